// What the network has delivered lately (the aid-request filter skips it), and GNM's requests
// for outside reference time and position.
#include "lsim02asstdlv.h"

#include <cstring>

#include "PorticoClock.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04asst.h"
#include "lsim15mobinfo.h"
#include "lsim16cbrp.h"
#include "lsim18sib16.h"

LsimAsstDelivered g_lsimAsstDelivered = {};
std::atomic<LsimClockFn> g_LsimClockTicks{AgpsLinuxGetClockTicks};

namespace {

uint32_t* WordOf(uint32_t gnssId) {
    switch (gnssId) {
        case LSIM_GNSS_GPS:
            return &g_lsimAsstDelivered.v_Gps;
        case LSIM_GNSS_GALILEO:
            return &g_lsimAsstDelivered.v_Galileo;
        case LSIM_GNSS_SBAS:
            return &g_lsimAsstDelivered.v_Sbas;
        case LSIM_GNSS_QZSS:
            return &g_lsimAsstDelivered.v_Qzss;
        case LSIM_GNSS_GLONASS:
            return &g_lsimAsstDelivered.v_Glonass;
        case LSIM_GNSS_BEIDOU:
            return &g_lsimAsstDelivered.v_Beidou;
        default:
            return nullptr;
    }
}

}  // namespace

bool lsim02_27DeliveredAsstCheckNeeded(void) {
    const uint32_t now = g_LsimClockTicks.load()();
    if (now == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Could not get OS Ms Count", __func__);
        return true;
    }
    const uint32_t last = g_lsimAsstDelivered.v_LastUpdate;
    if (last == 0) return true;
    if (now >= last) {
        const uint32_t elapsed = now - last;
        if (elapsed < LSIM_ASST_DELIVERED_VALID_MS) return true;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "-%s: Last update was done %dms earlier.Max Gap should be %dms", __func__,
                   int(elapsed), int(LSIM_ASST_DELIVERED_VALID_MS));
        return false;
    }
    const uint32_t elapsed = now + (0xFFFFFFFFu - last);
    if (elapsed < LSIM_ASST_DELIVERED_VALID_MS) return true;
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "-%s: Last update was done %d(ms) earlier.OsTimeRollover Occured. Max Gap should "
               "be %d(ms)",
               __func__, int(elapsed), int(LSIM_ASST_DELIVERED_VALID_MS));
    return false;
}

void lsim02_29UpdateAsstBitmask(uint32_t gnssId, uint32_t bits) {
    if (!lsim02_27DeliveredAsstCheckNeeded())
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
    if (bits & LSIM_ASST_COMMON_BITS) {
        g_lsimAsstDelivered.v_Common |= bits;
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: AsstBitmask[%d] Common for all Constellations", __func__,
                   int(bits));
    } else if ((bits & LSIM_ASST_GNSS_BITS) == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Unsupported AssistanceBitmask:%d", __func__,
                   int(bits));
        return;
    } else {
        uint32_t* p_Word = WordOf(gnssId);
        if (p_Word == nullptr) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Unsupported GnssID:%d", __func__, int(gnssId));
            return;
        }
        *p_Word |= bits;
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Constellation[%d] Specific AsstBitmask[%d]", __func__,
                   int(gnssId), int(bits));
    }
    g_lsimAsstDelivered.v_LastUpdate = g_LsimClockTicks.load()();
}

const AgpsFsmStateRow* lsim02_25HandleExtAidReq(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_EXT_AID_REQ_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnmLsimExtAidReqInd* p_Msg = static_cast<GnmLsimExtAidReqInd*>(p_Obj->p_MsgData);
    const uint8_t* p_Flags = p_Msg->aidReq.p_Flags;
    const bool wantTime = p_Flags != nullptr && p_Flags[AID_REQ_FLAG_REF_TIME] == 1;
    const bool wantPos = p_Flags != nullptr && p_Flags[AID_REQ_FLAG_REF_POS] == 1;
    // A simulated network has no real reference source behind it.
    const bool simulated = lsim15_04IsSimulatedNetwork();
    if (wantPos) {
        if (!simulated) {
            GNS_ExecuteOsAsstCallback(E_gnsAsst_OS_REF_LOCATION);
            LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsAsst_OS_REF_LOCATION --> GNS");
        }
        lsim16_06GetCbrpRefPos();
    }
    if (wantTime) {
        const uint8_t anySim = 0xFF;
        GNS_ExecuteSib16Callback(E_gnsSIB16_REFTIME_REQ, 1, &anySim);
        LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsSIB16_REFTIME_REQ --> GNS");
        if (!simulated) {
            GNS_ExecuteOsAsstCallback(E_gnsAsst_OS_REF_TIME);
            LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsAsst_OS_REF_TIME --> GNS");
        }
    }
    GnmLsim_FreeAidRequest(p_Msg->aidReq);
    return nullptr;
}
