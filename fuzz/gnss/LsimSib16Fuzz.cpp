// SIB16 times with arbitrary contents: the client-side checks, the conversion (its time of week
// always within the week), and the handler with the record unchecked, on arbitrary SIM and cell
// records so that the fine-time pulse is seeded too. Input: the 24-byte record, the SIM id, the
// four active SIM ids, a switch byte (bit 0 fine time on, bit 1 the SIM camped on LTE), then more
// records. A module in GNM's place takes and frees what LSIM sends.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GnmSinkModule.h"
#include "lsim01main.h"
#include "lsim07fta.h"
#include "lsim13config.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"
#include "lsim18sib16.h"

namespace {

using fuzzgnm::SpawnSink;

void Sib16Client(uint32_t, uint32_t, const void*) {}
void FtaClient(uint32_t, uint32_t length, void*) {
    if (length != sizeof(GnsFtaPulseReq)) abort();
}

constexpr size_t k_Round = sizeof(GnsSib16Time) + 1 + LSIM_NUM_SIMS + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool spawned = SpawnSink();
    (void)spawned;
    GNS_Sib16Initialize(Sib16Client);
    vg_GnsFtaCallback.store(FtaClient);
    lsim17_00SimInfoInit();
    lsim15_21InitMobileInfo();
    lsim7_08FtaClearInfo();
    vg_FtaPulseReqOngoing = 0;
    vg_LastPulseCnfOsTime = 0;
    while (size >= k_Round) {
        GnsLsimSib16TimeInd m{};
        memcpy(&m.time, data, sizeof m.time);
        m.v_SimId = data[sizeof m.time];
        memcpy(g_SimInfoDB.a_ActiveSimIds, data + sizeof m.time + 1, LSIM_NUM_SIMS);
        const uint8_t sw = data[k_Round - 1];
        data += k_Round;
        size -= k_Round;

        g_LsimUserConfig.u32_Capabilities = (sw & 1u) != 0 ? GNM_LSIM_CAP_CP_FTA : 0u;
        GnsCellInfoRecord& cell = vg_LsimMobInfo.a_Cells[0];
        cell.v_SimId = m.v_SimId;
        cell.v_CellPresent = 1;
        cell.v_CellType = (sw & 2u) != 0 ? 4u : 1u;
        vg_LsimMobInfo.v_Flags = LSIM_MOBINFO_FLAG_CELL;

        GNS_Sib16RefTimeInd(&m.time, m.v_SimId);
        if (lsim18_01UtcToGpsTime(m.time).v_TowMs >= 604800000u) abort();
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_SIB16_TIME_IND, &m};
        lsim18_02HandleSib16RefTimeInd(&obj);
        vg_FtaPulseReqOngoing = 0;
    }
    GNS_Sib16Initialize(nullptr);
    vg_GnsFtaCallback.store(nullptr);
    return 0;
}
