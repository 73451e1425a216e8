"""Runs the random NMEA writer and parses every standard sentence with pynmea2, checksum
included; checks field counts, satellite counts of GSV groups, and that positions and dates
agree with the values the writer noted before each block.

    nmea_check.py <writer> <output file>
"""
import subprocess
import sys

import pynmea2

FIELDS = {"GGA": {14}, "GLL": {7}, "GST": {8}, "RMC": {13}, "VTG": {9}, "ZDA": {6}}


def fail(where, text):
    sys.exit("%s: %s" % (where, text))


def check_block(number, note, lines):
    valid, lat, lon, time_valid, date_valid, used, date = note
    gsv = {}
    for line in lines:
        where = "block %d: %r" % (number, line)
        if not line.startswith("$"):
            fail(where, "not a sentence")
        kind = line[3:6]
        if kind == "ZCD":
            body, _, checksum = line[1:].partition("*")
            if int(checksum, 16) != pynmea2.NMEASentence.checksum(body):
                fail(where, "checksum")
            continue
        try:
            msg = pynmea2.parse(line, check=True)
        except pynmea2.ParseError as e:
            fail(where, e)
        count = len(msg.data)
        if kind == "GSA":
            expected = {17} if msg.talker == "GP" else {18}
        elif kind == "GSV":
            expected = {8, 12, 16, 20}
        else:
            expected = FIELDS[kind]
        if count not in expected:
            fail(where, "%d fields" % count)
        if kind == "GGA":
            if valid:
                if abs(msg.latitude - lat) > 1e-6 or abs(msg.longitude - lon) > 1e-6:
                    fail(where, "position %r %r, expected %r %r"
                         % (msg.latitude, msg.longitude, lat, lon))
                if int(msg.num_sats) != used:
                    fail(where, "satellites used")
            elif msg.lat or msg.gps_qual != 0:
                fail(where, "position without a fix")
            if time_valid and msg.timestamp is None:
                fail(where, "time")
        if kind == "RMC":
            if date_valid and msg.data[8] != date:
                fail(where, "date %s, expected %s" % (msg.data[8], date))
            if date_valid and msg.datestamp is None:
                fail(where, "date")
        if kind == "GSV":
            group = gsv.setdefault(msg.talker, [int(msg.num_messages), int(msg.num_sv_in_view), 0, 0])
            group[2] += 1
            group[3] += (count - 4) // 4
            if int(msg.msg_num) != group[2]:
                fail(where, "sentence number")
    for talker, (sentences, in_view, seen, satellites) in gsv.items():
        if sentences != seen or in_view != satellites:
            fail("block %d" % number, "%sGSV lists %d of %d satellites in %d of %d sentences"
                 % (talker, satellites, in_view, seen, sentences))


def main():
    writer, path = sys.argv[1], sys.argv[2]
    subprocess.run([writer, path], check=True)
    with open(path, newline="") as f:
        text = f.read()
    blocks = 0
    sentences = 0
    for number, chunk in enumerate(text.split("#")[1:]):
        head, _, body = chunk.partition("\n")
        v = head.split()
        note = (v[0] == "1", float(v[1]), float(v[2]), v[3] == "1", v[4] == "1", int(v[5]), v[6])
        if body and not body.endswith("\r\n\r\n"):
            fail("block %d" % number, "no closing empty line")
        lines = body.split("\r\n")[:-2] if body else []
        check_block(number, note, lines)
        blocks += 1
        sentences += len(lines)
    if blocks == 0 or sentences == 0:
        fail(path, "nothing written")
    print("%d blocks, %d sentences parsed" % (blocks, sentences))


if __name__ == "__main__":
    main()
