#!/usr/bin/env python3
"""A client of locatord's socket "/tmp/gnss" with framing of its own.

Frames: u32 magic 0xA53C7E5A, u32 command, u32 request id, u32 payload length, the payload and
an XOR check byte over everything before it; integers little-endian. Exits 0 when every check
of the scenario holds, else 1 with the reason on standard error.
"""
import socket
import struct
import sys
import time

MAGIC = 0xA53C7E5A
SERVICE_START, SERVICE_STOP, PERIODIC_FIX, STATUS = 0, 2, 3, 59


def frame(command, request_id, payload=b""):
    head = struct.pack("<IIII", MAGIC, command, request_id, len(payload)) + payload
    check = 0
    for b in head:
        check ^= b
    return head + bytes([check])


class Client:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buf = b""

    def send(self, data):
        self.sock.sendall(data)

    def read_frame(self, timeout):
        """The next whole frame as (command, request id, payload), or None on time-out."""
        deadline = time.monotonic() + timeout
        while True:
            if len(self.buf) >= 17:
                magic, command, request_id, length = struct.unpack_from("<IIII", self.buf)
                if magic != MAGIC:
                    raise AssertionError("bytes that are not a frame: %r" % self.buf[:16])
                if len(self.buf) >= 17 + length:
                    whole = self.buf[: 17 + length]
                    check = 0
                    for b in whole[:-1]:
                        check ^= b
                    if check != whole[-1]:
                        raise AssertionError("frame with a wrong check byte")
                    self.buf = self.buf[17 + length:]
                    return command, request_id, whole[16:-1]
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                return None
            if not data:
                raise AssertionError("server closed the connection")
            self.buf += data

    def status(self, request_id, timeout=2.0):
        got = self.read_frame(timeout)
        if got is None:
            raise AssertionError("no answer to request %d" % request_id)
        command, rid, payload = got
        if command != STATUS or rid != request_id or len(payload) != 4:
            raise AssertionError("unexpected answer %r to request %d" % (got, request_id))
        return struct.unpack("<I", payload)[0]


def basic(path):
    c = Client(path)
    c.send(frame(SERVICE_START, 41))
    started = c.status(41)
    if started not in (0, 2):
        raise AssertionError("start answered %d" % started)
    c.send(frame(SERVICE_STOP, 41))
    stopped = c.status(41)
    if stopped != (0 if started == 0 else 3):
        raise AssertionError("stop after start %d answered %d" % (started, stopped))
    # Two frames in one write: both answered, in order.
    c.send(frame(SERVICE_STOP, 42) + frame(PERIODIC_FIX, 43, b"\0" * 4))
    if c.status(42) != 3:
        raise AssertionError("stop of an id never started is not INVALID HANDLE")
    if c.status(43) != 1:
        raise AssertionError("PERIODIC_FIX with 4 bytes is not INVALID PARAMETER")
    # A frame with a bad check byte gets no answer; the client stays connected.
    bad = bytearray(frame(SERVICE_STOP, 44))
    bad[-1] ^= 0x01
    c.send(bytes(bad))
    if c.read_frame(0.3) is not None:
        raise AssertionError("a frame with a bad check byte was answered")
    c.send(frame(SERVICE_STOP, 45))
    if c.status(45) != 3:
        raise AssertionError("no answer after the dropped frame")


def main():
    path = sys.argv[2] if len(sys.argv) > 2 else "/tmp/gnss"
    scenarios = {"basic": basic}
    try:
        scenarios[sys.argv[1]](path)
    except (AssertionError, OSError, KeyError, IndexError) as e:
        print("gnss_test_client: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
