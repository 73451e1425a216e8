// Frequency aiding with arbitrary client results and GNM requests: each round is a 12-byte
// result, a SIM id, the four active SIM ids and an action byte (bit 0: GNM asks first, bit 1:
// start or stop). The result goes through the client-side checks and, unchecked, through the
// handler. LSIM must stay in one of its two states.
// A module in GNM's place takes what LSIM reports.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GnmSinkModule.h"
#include "lsim01main.h"
#include "lsim06clkcal.h"
#include "lsim17siminfo.h"

namespace {

using fuzzgnm::SpawnSink;

void FaClient(uint32_t event, uint32_t length, void*) {
    if (event != 0 || length != sizeof(GnsFaReqMsg)) abort();
}

constexpr size_t k_Round = sizeof(GnsFaClockCalResult) + 1 + LSIM_NUM_SIMS + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool spawned = SpawnSink();
    (void)spawned;
    GNS_FaInitialize(FaClient);
    lsim6_00InitFa();
    lsim17_00SimInfoInit();
    while (size >= k_Round) {
        GnsLsimClockCalInd m{};
        memcpy(&m.result, data, sizeof m.result);
        m.v_SimId = data[sizeof m.result];
        memcpy(g_SimInfoDB.a_ActiveSimIds, data + sizeof m.result + 1, LSIM_NUM_SIMS);
        const uint8_t action = data[k_Round - 1];
        data += k_Round;
        size -= k_Round;

        if ((action & 1u) != 0) {
            GnmLsimClockCalReq req{};
            req.v_Request = (action >> 1) & 1u;
            AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_CLOCK_CAL_REQ, &req};
            lsim6_01HandleClockCalReq(&obj);
        }
        GNS_FaClockCalInd(&m.result, m.v_SimId);
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_CLOCK_CAL_IND, &m};
        lsim6_02HandleClockCalInd(&obj);
        if (g_FaState != LSIM_FA_IDLE && g_FaState != LSIM_FA_START_OUT) abort();
    }
    GNS_FaInitialize(nullptr);
    return 0;
}
