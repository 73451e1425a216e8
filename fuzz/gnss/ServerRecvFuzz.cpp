// Receive loop of the client socket on a socket pair: the input is written in random pieces by
// a writer thread that then closes its end, while the loop reads as the connection loop would.
// Every frame that is whole, within the receive limit and decodable must be dispatched exactly
// once, nothing after the first frame that breaks the stream, and the client must be ended.
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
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

std::atomic<uint32_t> v_Dispatched{0};

void CountDispatch(void*, uint8_t module, uint8_t, const char* text, uint32_t length) {
    const std::string line(text, length);
    if (module == LBS_OSA_TRACE_MOD_SERVER && line.rfind("Client FD[", 0) == 0 &&
        line.find("] -> Server :: ") != std::string::npos) {
        v_Dispatched.fetch_add(1);
    }
}

// What the loop must dispatch: frames up to the first one that cannot be read whole.
uint32_t Expected(const std::vector<uint8_t>& stream) {
    uint32_t count = 0;
    size_t off = 0;
    while (stream.size() - off >= SOCKET_FRAME_HEADER_SIZE) {
        if (!agpscodec_IsHeaderPresent(stream.data() + off)) break;
        uint32_t length;
        memcpy(&length, stream.data() + off + 12, 4);
        if (length > GNSS_SERVER_RECV_LIMIT) break;
        const size_t total = size_t(length) + SOCKET_FRAME_OVERHEAD;
        if (stream.size() - off < total) break;
        SocketCommand cmd = {0, 0, nullptr};
        if (agpscodec_DecodeCommand(&cmd, stream.data() + off, uint32_t(total)) != 0) ++count;
        gnssServer04_02ReleaseCommand(&cmd);
        off += total;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The dispatcher's console lines go nowhere; the server's trace lines only to the hook.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    const LbsOsaTraceModuleCfg off = {LBS_OSA_DEST_NONE, 0, 0};
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_MODULES; ++m) LbsOsaTrace_UpdateModuleConfig(m, &off);
    const LbsOsaTraceModuleCfg server = {
        LBS_OSA_DEST_APPL, 0, LBS_OSA_SEV_ERROR | LBS_OSA_SEV_WARNING | LBS_OSA_SEV_INFO};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_SERVER, &server);
    LbsOsaTrace_SetHook(CountDispatch, nullptr);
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
    v_Dispatched.store(0);

    std::thread writer([&stream, seed, fd = sv[0]]() mutable {
        size_t off = 0;
        while (off < stream.size()) {
            seed = seed * 1103515245u + 12345u;
            const size_t piece = std::min<size_t>(1 + (seed >> 16) % 48, stream.size() - off);
            if (send(fd, stream.data() + off, piece, MSG_NOSIGNAL) <= 0) break;
            off += piece;
            if ((seed & 0x300) == 0) std::this_thread::yield();
        }
        close(fd);
    });
    while (GnssServer03_18FindClientConnection(sv[1]) != 0) {
        struct pollfd p = {sv[1], POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) __builtin_trap();  // the loop must end the client
        uint32_t events = 0;
        if (p.revents & POLLIN) events |= EPOLLIN;
        if (p.revents & POLLHUP) events |= EPOLLHUP;
        if (p.revents & POLLERR) events |= EPOLLERR;
        gnssServer02_02ClientEvent(sv[1], events);
    }
    writer.join();
    if (v_Dispatched.load() != Expected(stream)) __builtin_trap();
    return 0;
}
