// GNM's message routing: the time from a post to the start of the handler of the last row of the
// Active table (the longest search GNM makes) against a one-row table, in the same run.
#include <benchmark/benchmark.h>
#include <semaphore.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "AgpsFsm.h"
#include "GnmStateTables.h"
#include "PorticoMem.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kGnmLike = 0xB1;
constexpr uint8_t kToy = 0xB2;

struct PingMsg {
    AgpsFsmMsgHdr hdr;
    Clock::time_point sent;
};

sem_t g_Done;
Clock::duration g_Measured;

const AgpsFsmStateRow* OnPing(AgpsFsmObject* obj) {
    g_Measured = Clock::now() - static_cast<PingMsg*>(obj->p_MsgData)->sent;
    sem_post(&g_Done);
    return nullptr;
}

// GNM's Active table with the handler of its last message row replaced by the timing handler.
std::vector<AgpsFsmStateRow> g_ActiveCopy;
AgpsMsgId g_LastActiveId = 0;
std::vector<AgpsFsmStateRow> g_Toy;

double PostAndWait(uint8_t module, AgpsMsgId id) {
    PingMsg* msg = static_cast<PingMsg*>(PORTICO_CALLOC(1, sizeof(PingMsg)));
    msg->sent = Clock::now();
    AgpsSendFsmMsg(module, module, id, msg);
    while (sem_wait(&g_Done) != 0) {
    }
    return std::chrono::duration<double, std::micro>(g_Measured).count();
}

void BM_GnmActiveLastRowAgainstOneRow(benchmark::State& state) {
    double activeUs = 0, toyUs = 0;
    for (auto _ : state) {
        activeUs += PostAndWait(kGnmLike, g_LastActiveId);
        toyUs += PostAndWait(kToy, g_LastActiveId);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["active_last_row_us"] = activeUs / n;
    state.counters["one_row_us"] = toyUs / n;
    state.counters["ratio"] = toyUs > 0 ? activeUs / toyUs : 0;
}
BENCHMARK(BM_GnmActiveLastRowAgainstOneRow)->Iterations(5000);

}  // namespace

int main(int argc, char** argv) {
    sem_init(&g_Done, 0, 0);
    for (const AgpsFsmStateRow* r = a_GnmActiveState; r->msgId != AGPS_FSM_END_ROW_ID; ++r)
        g_ActiveCopy.push_back(*r);
    g_ActiveCopy.back().handler = OnPing;
    g_LastActiveId = g_ActiveCopy.back().msgId;
    g_ActiveCopy.push_back({AGPS_FSM_END_ROW_ID, nullptr, 0});
    g_ActiveCopy.push_back({AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0});
    g_Toy = {{g_LastActiveId, OnPing, 0},
             {AGPS_FSM_END_ROW_ID, nullptr, 0},
             {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0}};
    AgpsFsmEntry table[3] = {};
    table[0].moduleId = kGnmLike;
    table[0].p_InitState = g_ActiveCopy.data();
    table[1].moduleId = kToy;
    table[1].p_InitState = g_Toy.data();
    if (!AgpsSpawnFsm(table)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    AgpsShutdownAllFsm();
    sem_destroy(&g_Done);
    return 0;
}
