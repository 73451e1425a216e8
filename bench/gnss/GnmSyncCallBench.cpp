// One synchronous Gnm_* call (a service stop of an unknown handle: allocation, post, GNM's
// handler with its instance lookup, the status written back and the semaphore) against a bare
// post-and-semaphore round trip through the messaging service, in the same run.
#include <benchmark/benchmark.h>
#include <semaphore.h>

#include <chrono>
#include <cstring>

#include "AgpsFsm.h"
#include "GnmStateTables.h"
#include "LbsOsaTrace.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00GnmSem.h"
#include "gnm02Instance.h"
#include "gnm31UserCfg.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kBare = 0xB3;
constexpr AgpsMsgId kPing = 0xB30003u;

sem_t g_Bare;

const AgpsFsmStateRow* OnPing(AgpsFsmObject*) {
    sem_post(&g_Bare);
    return nullptr;
}

const AgpsFsmStateRow k_BareState[] = {
    {kPing, OnPing, 0},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0},
};

double BareRoundTrip() {
    const auto t0 = Clock::now();
    AgpsSendFsmMsg(kBare, kBare, kPing, PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr)));
    while (sem_wait(&g_Bare) != 0) {
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double SyncCall(uint32_t* wrong) {
    const auto t0 = Clock::now();
    if (Gnm_ServiceStopReq(0xFFFFu) != 3u) ++*wrong;
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void BM_SyncCallAgainstBareRoundTrip(benchmark::State& state) {
    double callUs = 0, bareUs = 0;
    uint32_t wrong = 0;
    for (auto _ : state) {
        callUs += SyncCall(&wrong);
        bareUs += BareRoundTrip();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sync_call_us"] = callUs / n;
    state.counters["bare_round_trip_us"] = bareUs / n;
    state.counters["ratio"] = bareUs > 0 ? callUs / bareUs : 0;
    if (wrong != 0) state.SkipWithError("a call got another status than its own");
}
BENCHMARK(BM_SyncCallAgainstBareRoundTrip)->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
    // Warnings and errors of GNM stay out of the measurement.
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_NONE, 0, 0};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    sem_init(&g_Bare, 0, 0);
    Gnm00_01CreateSem2();
    Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
    AgpsFsmEntry table[3] = {};
    table[0].moduleId = GNM_MODULE_ID;
    table[0].p_InitState = a_GnmIdleState;
    table[1].moduleId = kBare;
    table[1].p_InitState = k_BareState;
    if (!AgpsSpawnFsm(table)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AgpsShutdownAllFsm();
    return 0;
}
