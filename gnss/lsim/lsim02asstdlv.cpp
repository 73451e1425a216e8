// What the network has delivered lately (the aid-request filter skips it), and GNM's requests
// for outside reference time and position.
#include "lsim02asstdlv.h"

#include <cstring>

#include "PorticoClock.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim02posn.h"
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

namespace {
const char* YesNo(uint32_t word, uint32_t bit) {
    return (word & bit) != 0u ? "Y" : "N";
}
}  // namespace

void lsim02_26CheckWithDeliveredAssistance(AidRequest* p_Req) {
    const LsimAsstDelivered& d = g_lsimAsstDelivered;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "========================= DELIVERED ASST -Last Update(ms): %u.",
               unsigned(d.v_LastUpdate));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMDA: RefTime Delivered : %s",
               YesNo(d.v_Common, LSIM_ASST_REF_TIME));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMDA: RefPos  Delivered : %s",
               YesNo(d.v_Common, LSIM_ASST_REF_POS));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMDA: Iono    Delivered : %s",
               YesNo(d.v_Common, LSIM_ASST_IONO));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMDA : Constel  Alm  Eph  AcqA UtcM TimM Rti  Aux  DBit GrIo");
    const struct {
        const char* name;
        uint32_t word;
    } lines[] = {{"GPS    ", d.v_Gps},     {"GLONASS", d.v_Glonass}, {"BEIDOU ", d.v_Beidou},
                 {"GALILEO", d.v_Galileo}, {"QZSS   ", d.v_Qzss},    {"SBAS   ", d.v_Sbas}};
    for (const auto& l : lines)
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   " LSIMDA : %s  %s    %s    %s    %s    %s    %s    %s    %s    %s", l.name,
                   YesNo(l.word, LSIM_ASST_ALMANAC), YesNo(l.word, LSIM_ASST_NAV_MODEL),
                   YesNo(l.word, LSIM_ASST_ACQ), YesNo(l.word, LSIM_ASST_UTC_MODEL),
                   YesNo(l.word, LSIM_ASST_TIME_MODEL), YesNo(l.word, LSIM_ASST_RTI),
                   YesNo(l.word, LSIM_ASST_AUX_INFO), YesNo(l.word, LSIM_ASST_DATA_BITS),
                   YesNo(l.word, LSIM_ASST_GRID_IONO));
    if (p_Req == nullptr || p_Req->p_Flags == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Input Parameters", __func__);
        return;
    }
    if (!lsim02_27DeliveredAsstCheckNeeded()) return;
    uint8_t* f = p_Req->p_Flags;
    if ((d.v_Common & LSIM_ASST_IONO) != 0u) f[AID_REQ_FLAG_IONO] = 0;
    if ((d.v_Common & LSIM_ASST_REF_POS) != 0u) f[AID_REQ_FLAG_REF_POS] = 0;
    if ((d.v_Common & LSIM_ASST_REF_TIME) != 0u) f[AID_REQ_FLAG_REF_TIME] = 0;
    for (const LsimAidConstel& c : k_LsimAidConstels) {
        const uint32_t* p_Word = WordOf(c.v_GnssId);
        if (p_Word == nullptr) continue;
        uint32_t bits = *p_Word;
        if (c.v_GnssId != LSIM_GNSS_BEIDOU) bits &= ~uint32_t(LSIM_ASST_GRID_IONO);
        lsim2_23ClearItems(lsim2_22PresentRecord(*p_Req, c), bits);
    }
}
