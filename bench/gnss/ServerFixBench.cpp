// Fix delivery through the client server: ten clients with a session each get every navigation
// epoch that GNM's fix callback hands over, as fast as they take them, while an eleventh client
// never reads. Reports fixes per second per client and in all, the transmitter's NAVDATA frames
// per second against a plain send loop of the same frames over the same socket kind in the same
// run, frames the stalled client lost (whole frames only) and the change of resident memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "AgpsFsm.h"
#include "agpscodec.h"
#include "gnssServer00Main.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer07FixCallbacks.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReaders = 10;
constexpr uint32_t kFrame = GNSS_NAVDATA_SIZE + SOCKET_FRAME_OVERHEAD;
constexpr uint32_t kWindow = 8;  // epochs GNM may be ahead of the slowest reader

long ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads whole NAVDATA frames and checks that their epochs follow one another.
struct Reader {
    int fd = -1;
    std::atomic<uint32_t> frames{0};
    std::atomic<bool> broken{false};
    std::vector<uint8_t> buf;

    void run(const std::atomic<bool>& stop, uint32_t expected) {
        uint8_t chunk[65536];
        while (frames.load() < expected && !stop.load()) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buf.insert(buf.end(), chunk, chunk + n);
            size_t at = 0;
            for (; buf.size() - at >= kFrame; at += kFrame) {
                uint32_t epoch;
                memcpy(&epoch, buf.data() + at + SOCKET_FRAME_HEADER_SIZE, 4);
                if (epoch != frames.load()) broken = true;
                frames.fetch_add(1);
            }
            buf.erase(buf.begin(), buf.begin() + long(at));
        }
    }
};

bool SpawnTransmitter() {
    static const AgpsFsmEntry table[] = {
        {0xAEu,
         GNSS_SERVER_TX_MODULE_ID,
         a_ServerTxInitState,
         gnssServer00_00TxInit,
         gnssServer00_01TxDeInit,
         22u,
         {nullptr, nullptr}},
        {0xAEu, 0u, nullptr, nullptr, nullptr, 22u, {nullptr, nullptr}},
    };
    return AgpsSpawnFsm(table) == 1;
}

// A client in the table with a started request id; returns the test's end and the handle.
bool AddClient(int* clientEnd, uint32_t* handle) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    uint8_t index = 0;
    if (!GnssServer03_10FindFreeClientIndex(&index)) return false;
    if (GnssServer03_17AddClient(index, sv[1]) == 0) return false;
    fcntl(sv[1], F_SETFL, fcntl(sv[1], F_GETFL) | O_NONBLOCK);
    *clientEnd = sv[0];
    return GnssServer03_03MapRequestHandle(sv[1], 7, handle);
}

// Plain sends of the same NAVDATA frame over a socket pair to a reading thread.
double PlainFramesPerSecond(uint32_t count) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    uint8_t record[GNSS_NAVDATA_SIZE] = {};
    SocketPayload payload = {sizeof record, record};
    SocketCommand cmd = {GNSS_SOCKET_NAVDATA, 7, &payload};
    SocketEncodedFrame frame;
    if (agpscodec_EncodeCommand(&cmd, &frame) == 0) return 0;
    std::atomic<bool> stop{false};
    Reader r;
    r.fd = sv[0];
    std::thread t([&] { r.run(stop, count); });
    const auto t0 = Clock::now();
    for (uint32_t i = 0; i < count; ++i) {
        memcpy(frame.buffer + SOCKET_FRAME_HEADER_SIZE, &i, 4);
        // The frame's check byte is not checked by this reader.
        if (send(sv[1], frame.buffer, frame.length, MSG_NOSIGNAL) != ssize_t(frame.length)) break;
    }
    t.join();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    free(frame.buffer);
    close(sv[0]);
    close(sv[1]);
    return s > 0 ? r.frames.load() / s : 0;
}

void BM_FixDeliveryToTenClients(benchmark::State& state) {
    const uint32_t epochs = uint32_t(state.range(0));
    GnssServer03_00InitClientDB();
    if (!SpawnTransmitter()) {
        state.SkipWithError("transmitter did not start");
        return;
    }
    Reader readers[kReaders];
    uint32_t handles[kReaders + 1];
    int stalled = -1;
    bool ok = true;
    for (int i = 0; i < kReaders; ++i) ok = ok && AddClient(&readers[i].fd, &handles[i]);
    ok = ok && AddClient(&stalled, &handles[kReaders]);
    if (!ok) {
        state.SkipWithError("clients not set up");
        AgpsShutdownAllFsm();
        return;
    }

    double deliverySeconds = 0, plain = 0;
    long kbBefore = 0, kbAfter = 0;
    bool complete = true, inOrder = true;
    uint64_t stalledBytes = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        for (Reader& r : readers) r.frames = 0;
        std::vector<std::thread> threads;
        for (Reader& r : readers)
            threads.emplace_back([&r, &stop, epochs] { r.run(stop, epochs); });
        kbBefore = ResidentKb();
        uint8_t record[GNSS_NAVDATA_RECORD_SIZE];
        memset(record, 0x11, sizeof record);
        const auto t0 = Clock::now();
        for (uint32_t e = 0; e < epochs; ++e) {
            // GNM takes the next epoch once every reader is at most a few behind.
            for (const Reader& r : readers)
                while (r.frames.load() + kWindow < e && !stop.load()) std::this_thread::yield();
            memcpy(record, &e, 4);
            GnmFixData fix = {record, uint16_t(sizeof record), 1, 1};
            for (uint32_t h : handles) gnssServer07_00NafUpdateCb(0, h, fix);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (const Reader& r : readers)
            while (r.frames.load() < epochs && Clock::now() < deadline) std::this_thread::yield();
        deliverySeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        stop = true;
        for (auto& t : threads) t.join();
        kbAfter = ResidentKb();
        for (const Reader& r : readers) {
            complete = complete && r.frames.load() == epochs;
            inOrder = inOrder && !r.broken.load();
        }
        plain = PlainFramesPerSecond(epochs);
    }
    // The stalled client's buffer holds whole frames only.
    uint8_t chunk[65536];
    for (ssize_t n; (n = recv(stalled, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
        stalledBytes += uint64_t(n);
    const double fixes = double(epochs) * kReaders;
    state.counters["fixes_per_s_per_client"] = epochs / deliverySeconds;
    state.counters["fixes_per_s_all"] = fixes / deliverySeconds;
    state.counters["plain_frames_per_s"] = plain;
    state.counters["tx_to_plain_ratio"] = plain > 0 ? (fixes / deliverySeconds) / plain : 0;
    state.counters["stalled_frames_kept"] = double(stalledBytes / kFrame);
    state.counters["stalled_frames_lost"] = double(epochs) - double(stalledBytes / kFrame);
    state.counters["rss_change_kb"] = double(kbAfter - kbBefore);
    if (!complete) state.SkipWithError("a reading client missed epochs");
    if (!inOrder) state.SkipWithError("a reading client got epochs out of order");
    if (stalledBytes % kFrame != 0) state.SkipWithError("the stalled client got a cut frame");

    AgpsShutdownAllFsm();
    for (int i = 0; i < kReaders; ++i) close(readers[i].fd);
    close(stalled);
    GnssServer03_00InitClientDB();
}

BENCHMARK(BM_FixDeliveryToTenClients)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
