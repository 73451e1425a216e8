// Cell and WLAN records of any content through the client calls, LSIM's handler and its traces
// (every severity formatted): neighbour lists are read only as far as the record holds entries
// (the bounds checker sees any index past an array), a SIM id owns at most one slot, and the
// flags follow the stored records. Each round: a control byte (kind, SIM id, data SIM), then the
// record's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LbsOsaTrace.h"
#include "lsim01main.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

namespace {

void Client(uint32_t, uint32_t, void*) {}

// A message of another kind clears every slot to SIM id 0, so only 0 may repeat.
void CheckSlots() {
    for (uint32_t i = 0; i < LSIM_NUM_CELL_RECORDS; ++i)
        for (uint32_t j = i + 1; j < LSIM_NUM_CELL_RECORDS; ++j)
            if (vg_LsimMobInfo.a_Cells[i].v_SimId != LSIM_SIM_ID_NONE &&
                vg_LsimMobInfo.a_Cells[i].v_SimId != 0 &&
                vg_LsimMobInfo.a_Cells[i].v_SimId == vg_LsimMobInfo.a_Cells[j].v_SimId)
                abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    LbsOsaTrace_Init();
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_APPL, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_LSIM, &cfg);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lsim15_21InitMobileInfo();
    lsim17_00SimInfoInit();
    // The calls copy and post; LSIM does not run here, so the posts are dropped.
    GNS_CellInfoInitialize(Client);
    GNS_WlInitialize(Client);
    while (size > 0) {
        const uint8_t ctl = data[0];
        ++data;
        --size;
        const uint32_t kind = ctl & 3u;  // 1 cell, 2 WLAN, 0 and 3 another kind
        g_SimInfoDB.v_DataSimId = (ctl & 0x40u) != 0 ? uint8_t((ctl >> 2) & 7u) : 255;
        GnsLsimMobileInfoInd* p_Msg =
            static_cast<GnsLsimMobileInfoInd*>(calloc(1, sizeof(GnsLsimMobileInfoInd)));
        if (p_Msg == nullptr) return 0;
        uint8_t* p_Record = kind == LSIM_MOBINFO_KIND_WLAN
                                ? reinterpret_cast<uint8_t*>(&p_Msg->v_Wlan)
                                : reinterpret_cast<uint8_t*>(&p_Msg->v_Cell);
        const size_t full =
            kind == LSIM_MOBINFO_KIND_WLAN ? LSIM_WLAN_RECORD_BYTES : LSIM_CELL_RECORD_BYTES;
        const size_t n = size < full ? size : full;
        memcpy(p_Record, data, n);
        data += n;
        size -= n;
        // SIM ids 0 to 7 (more than the four slots), or 255.
        const uint8_t sim = (ctl & 0x20u) != 0 ? uint8_t(255) : uint8_t((ctl >> 2) & 7u);
        if (kind == LSIM_MOBINFO_KIND_CELL) {
            GNS_CellInfo(&p_Msg->v_Cell, sim);
            p_Msg->v_Cell.v_SimId = sim;
        } else if (kind == LSIM_MOBINFO_KIND_WLAN) {
            GNS_WlNwInfo(&p_Msg->v_Wlan);
        }
        p_Msg->v_Kind = kind;
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_MOBILE_INFO_IND, p_Msg};
        lsim15_12HandleMobileInfo(&obj);
        free(p_Msg);
        CheckSlots();
        const bool wlan = (vg_LsimMobInfo.v_Flags & LSIM_MOBINFO_FLAG_WLAN) != 0;
        if (wlan && (vg_LsimMobInfo.v_Wlan.v_Present != 1u ||
                     vg_LsimMobInfo.v_Wlan.v_NetworkType == LSIM_WLAN_TYPE_WIMAX))
            abort();
        GnsCellInfoRecord out;
        lsim15_05GetDataSimCellularInfo(&out);
        lsim15_04IsSimulatedNetwork();
    }
    GNS_CellInfoInitialize(nullptr);
    GNS_WlInitialize(nullptr);
    return 0;
}
