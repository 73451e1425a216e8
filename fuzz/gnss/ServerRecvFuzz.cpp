// Receive loop of the client socket on a socket pair: the input is written in random pieces by
// a writer thread that then closes its end, while the loop's passes run as in the daemon.
// The commands dispatched (id, request id and payload, in order) must be exactly those of a
// reference framer of this file, which computes the check byte itself: every frame that is
// whole, within the receive limit, intact and decodable, nothing after the first frame that
// breaks the stream; and the client must be ended.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "LbsOsaTrace.h"
#include "agpscodec.h"
#include "gnssServer02LinuxSock.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer04ProcessCmd.h"

// The loop's pauses only pace a real client; here they would only slow the fuzzer down.
extern "C" int usleep(useconds_t) {
    return 0;
}

namespace {

struct Dispatched {
    uint32_t command;
    uint32_t requestId;
    std::vector<uint8_t> payload;
    bool operator==(const Dispatched& o) const {
        return command == o.command && requestId == o.requestId && payload == o.payload;
    }
};

std::vector<Dispatched> v_Dispatched;

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inner blocks of the nested payloads must lie inside L (the inner length is kept in 16 bits).
bool NestedFits(uint32_t command, const uint8_t* body, uint32_t length) {
    if (length == 0) return true;
    switch (command) {
        case 9:   // NMEA_DATA: lead byte, three bytes, then the block
        case 42:  // SUPL_SMS_PUSH_IND
            return length >= 12 && U32(body + 8) <= length - 12 && U32(body + 8) <= 0xFFFF;
        case 40:  // SUPL_DATA_PDU_IN: a block with the value, then the block
        case 41:  // SUPL_DATA_PDU_OUT
            return length >= 20 && U32(body + 4) <= length - 8 && U32(body + 16) <= length - 20 &&
                   U32(body + 16) <= 0xFFFF;
        default:
            return true;
    }
}

// What the loop must dispatch, framed without the codec: magic 0xA53C7E5A, L at most the
// receive limit, the whole frame present, the check byte the XOR of the bytes before it.
std::vector<Dispatched> Reference(const std::vector<uint8_t>& stream) {
    std::vector<Dispatched> out;
    size_t off = 0;
    while (stream.size() - off >= 16) {
        const uint8_t* f = stream.data() + off;
        if (U32(f) != 0xA53C7E5Au) break;
        const uint32_t length = U32(f + 12);
        if (length > GNSS_SERVER_RECV_LIMIT) break;
        const size_t total = 16 + size_t(length) + 1;
        if (stream.size() - off < total) break;
        uint8_t check = 0;
        for (size_t i = 0; i + 1 < total; ++i) check ^= f[i];
        if (check == f[total - 1] && NestedFits(U32(f + 4), f + 16, length))
            out.push_back({U32(f + 4), U32(f + 8), std::vector<uint8_t>(f + 16, f + 16 + length)});
        off += total;
    }
    return out;
}

}  // namespace

// The loop's hand-over to the dispatcher, reached through the linker (--wrap): what decodes is
// what the dispatcher runs; it is noted with the payload bytes of the frame, then dispatched.
extern "C" void __real__Z26gnssServer04_00ProcessDataPKhij(const uint8_t* buffer, int32_t socket,
                                                           uint32_t size);
extern "C" void __wrap__Z26gnssServer04_00ProcessDataPKhij(const uint8_t* buffer, int32_t socket,
                                                           uint32_t size) {
    SocketCommand cmd = {0, 0, nullptr};
    if (size >= SOCKET_FRAME_OVERHEAD && agpscodec_DecodeCommand(&cmd, buffer, size) != 0) {
        v_Dispatched.push_back(
            {cmd.command, cmd.requestId, std::vector<uint8_t>(buffer + 16, buffer + size - 1)});
    }
    gnssServer04_02ReleaseCommand(&cmd);
    __real__Z26gnssServer04_00ProcessDataPKhij(buffer, socket, size);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The dispatcher's console lines and the server's trace go nowhere.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    const LbsOsaTraceModuleCfg off = {LBS_OSA_DEST_NONE, 0, 0};
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_MODULES; ++m) LbsOsaTrace_UpdateModuleConfig(m, &off);
    LbsOsaTrace_Init();
    GnssServer03_00InitClientDB();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 16384) return 0;
    // data: seed of the piece sizes, then the byte stream.
    uint32_t seed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | 1u;
    const std::vector<uint8_t> stream(data + 2, data + size);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    uint8_t index = 0;
    if (!GnssServer03_10FindFreeClientIndex(&index) || GnssServer03_17AddClient(index, sv[1]) == 0)
        __builtin_trap();
    FdSetNonBlock(sv[1]);
    v_Dispatched.clear();

    // Signals (libFuzzer's time-out alarm) interrupt calls; the writer and the loop go on.
    std::thread writer([&stream, seed, fd = sv[0]]() mutable {
        size_t off = 0;
        while (off < stream.size()) {
            seed = seed * 1103515245u + 12345u;
            const size_t piece = std::min<size_t>(1 + (seed >> 16) % 48, stream.size() - off);
            const ssize_t n = send(fd, stream.data() + off, piece, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            off += size_t(n);
            if ((seed & 0x300) == 0) std::this_thread::yield();
        }
        close(fd);
    });
    // The connection loop's passes, on an edge-triggered registration as in the daemon: a client
    // with frames left over gets no new event and must be served from the ready list.
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event reg = {};
    reg.events = EPOLLIN | EPOLLET;
    reg.data.fd = sv[1];
    if (ep < 0 || epoll_ctl(ep, EPOLL_CTL_ADD, sv[1], &reg) != 0) __builtin_trap();
    int32_t wait = -1;
    while (GnssServer03_18FindClientConnection(sv[1]) != 0) {
        struct epoll_event ev;
        int n;
        do {
            n = epoll_wait(ep, &ev, 1, wait < 0 ? 5000 : wait);
        } while (n < 0 && errno == EINTR);
        // Nothing left that would wake the loop, yet the client was not ended.
        if (n < 0 || (n == 0 && wait < 0)) __builtin_trap();
        if (n == 1) gnssServer02_02ClientEvent(sv[1], ev.events);
        gnssServer02_04ServeReadyClients();
        wait = gnssServer02_05ExpireFrames();
    }
    close(ep);
    writer.join();
    if (!(v_Dispatched == Reference(stream))) __builtin_trap();
    return 0;
}
