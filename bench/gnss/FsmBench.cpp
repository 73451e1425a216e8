// Module messaging figures in one run: the time from a post to the start of its handler, and how
// late a timer expiry reaches its handler against the time it was scheduled for.
#include <benchmark/benchmark.h>
#include <semaphore.h>

#include <chrono>
#include <cstdint>

#include "AgpsFsm.h"
#include "PorticoMem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kMod = 0xB0;
constexpr AgpsMsgId kPing = 0xB00103;
constexpr AgpsMsgId kTimer = 0xB00206;

struct PingMsg {
    AgpsFsmMsgHdr hdr;
    Clock::time_point sent;
};

sem_t g_Done;
Clock::duration g_Measured;
Clock::time_point g_Due;

const AgpsFsmStateRow* OnPing(AgpsFsmObject* obj) {
    g_Measured = Clock::now() - static_cast<PingMsg*>(obj->p_MsgData)->sent;
    sem_post(&g_Done);
    return nullptr;
}

const AgpsFsmStateRow* OnTimer(AgpsFsmObject*) {
    g_Measured = Clock::now() - g_Due;
    sem_post(&g_Done);
    return nullptr;
}

const AgpsFsmStateRow a_BenchState[] = {
    {kPing, OnPing, 0},
    {kTimer, OnTimer, 0},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0},
};

void WaitDone() {
    while (sem_wait(&g_Done) != 0) {
    }
}

void BM_PostToHandlerLatency(benchmark::State& state) {
    double totalUs = 0;
    for (auto _ : state) {
        PingMsg* msg = static_cast<PingMsg*>(PORTICO_CALLOC(1, sizeof(PingMsg)));
        msg->sent = Clock::now();
        AgpsSendFsmMsg(kMod, kMod, kPing, msg);
        WaitDone();
        double seconds = std::chrono::duration<double>(g_Measured).count();
        state.SetIterationTime(seconds);
        totalUs += seconds * 1e6;
    }
    state.counters["latency_us"] = totalUs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostToHandlerLatency)->UseManualTime()->Iterations(2000);

void BM_TimerLateness(benchmark::State& state) {
    const uint32_t durationMs = static_cast<uint32_t>(state.range(0));
    double totalUs = 0, worstUs = 0;
    for (auto _ : state) {
        g_Due = Clock::now() + std::chrono::milliseconds(durationMs);
        AgpsFsmStartTimer(kTimer, durationMs);
        WaitDone();
        double us = std::chrono::duration<double, std::micro>(g_Measured).count();
        state.SetIterationTime(us / 1e6);
        totalUs += us;
        if (us > worstUs) worstUs = us;
    }
    state.counters["late_us"] = totalUs / static_cast<double>(state.iterations());
    state.counters["worst_late_us"] = worstUs;
}
BENCHMARK(BM_TimerLateness)->Arg(1)->Arg(5)->UseManualTime()->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    sem_init(&g_Done, 0, 0);
    AgpsFsmEntry table[2] = {};
    table[0].moduleId = kMod;
    table[0].p_InitState = a_BenchState;
    if (!AgpsSpawnFsm(table)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    AgpsShutdownAllFsm();
    sem_destroy(&g_Done);
    return 0;
}
