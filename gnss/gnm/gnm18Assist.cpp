// Assistance from LSIM that reaches the chip: reference position, UTC and GPS reference time,
// and the network's order to delete stored GPS data.
#include <cstring>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmTrace.h"
#include "gnm19AssistSend.h"
#include "gnm22ClockCalib.h"
#include "gnm30Config.h"
#include "gnm31UserCfg.h"

namespace {

constexpr uint16_t k_MaxChipAltitude = 32767;  // m: the most "SET POS" carries
constexpr uint32_t k_ChipAltDirMax = 1;        // 0 height, 1 depth
constexpr uint8_t k_TowAssistSent = 16;
constexpr uint16_t k_ClearGpsItems = 251;

// What the chip's "SET TOW ASSIST" entry can carry.
bool FitsTowEntry(const TowAssist& e) {
    return e.v_SvId <= 31 && e.v_Word <= 16383 && e.v_Spoof <= 1 && e.v_Alert <= 1 && e.v_Res <= 3;
}

bool FromMobile(uint32_t source) {
    return source == 0 || source == 1;
}

}  // namespace

static void Gnm18_01StartClockCalibOnAsst(void) {
    if (Gnm30_20GetConfigEle(GNM_USR_CFG_FREQ_AIDING)) Gnm22_10ActivateClockCalib();
}

const AgpsFsmStateRow* Gnm18_11HandleGnssRefPos(AgpsFsmObject* p_Obj) {
    const LsimGnmRefPosInd* msg = static_cast<const LsimGnmRefPosInd*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND"));
    if (msg == nullptr) return nullptr;
    if (FromMobile(msg->v_Source)) Gnm18_01StartClockCalibOnAsst();
    const GnssRefPosition& p = msg->position;
    GnmSetPosRec rec = {};
    rec.v_Gnss = 'G';
    // The chip takes the sign as 0 or 1 and an altitude only with a direction it knows and
    // within its range; anything else would make the whole position fail to encode.
    rec.v_LatSign = p.v_LatSign != 0 ? 1 : 0;
    rec.v_Latitude = p.v_Latitude;
    rec.v_Longitude = p.v_Longitude;
    if (p.v_AltDirection <= k_ChipAltDirMax && p.v_Altitude <= k_MaxChipAltitude) {
        rec.v_AltDir = uint8_t(p.v_AltDirection);
        rec.v_Altitude = p.v_Altitude;
    } else {
        rec.v_AltDir = GNM_A_NONE;
        rec.v_Altitude = p.v_Altitude <= k_MaxChipAltitude ? p.v_Altitude : 0;
    }
    rec.v_UncSemiMajor = p.v_UncSemiMajor;
    rec.v_UncSemiMinor = p.v_UncSemiMinor;
    rec.v_Orientation = p.v_Orientation < 180 ? uint8_t(p.v_Orientation / 2) : GNM_A_NONE;
    rec.v_AltUnc = p.v_AltUnc;
    rec.v_Confidence = p.v_Confidence;
    rec.v_VerDir = GNM_A_NONE;
    rec.v_Bearing = 0xFFFF;
    rec.v_HorSpeed = 0xFFFF;
    rec.v_VerSpeed = GNM_A_NONE;
    rec.v_HorSpeedUnc = GNM_A_NONE;
    rec.v_VerSpeedUnc = GNM_A_NONE;
    Gnm19_10SendRefPos(&rec);
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_12HandleUtcRefTime(AgpsFsmObject* p_Obj) {
    const LsimGnmUtcTimeInd* msg = static_cast<const LsimGnmUtcTimeInd*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_POSN_ASSIST_UTC_TIME_IND"));
    if (msg == nullptr) return nullptr;
    if (FromMobile(msg->v_Source)) Gnm18_01StartClockCalibOnAsst();
    GnmSetTimeRec rec = {};
    rec.v_Type = 'U';
    rec.u.utc.v_UtcMs = msg->v_UtcTime;
    rec.u.utc.v_Uncertainty = msg->v_Uncertainty;
    Gnm19_14SendRefTime(&rec);
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_13HandleGpsRefTime(AgpsFsmObject* p_Obj) {
    LsimGnmGpsTimeInd* msg =
        static_cast<LsimGnmGpsTimeInd*>(Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_POSN_ASSIST_TIME_IND"));
    if (msg == nullptr) return nullptr;
    const GpsRefTime& t = msg->time;
    if (FromMobile(msg->v_Source)) Gnm18_01StartClockCalibOnAsst();
    GnmSetTimeRec rec = {};
    rec.v_Type = 'G';
    rec.u.gps.v_Tow = t.v_Tow;
    rec.u.gps.v_Week = uint16_t(t.v_Week & 0xFFFFu);
    rec.u.gps.v_999 = 999;
    Gnm19_14SendRefTime(&rec);
    if (t.v_NumTowAssist != 0) {
        GnmTowAssistRec tow = {};
        tow.v_Tow = t.v_Tow;
        const uint8_t given =
            t.v_NumTowAssist < k_TowAssistSent ? t.v_NumTowAssist : k_TowAssistSent;
        // An entry the chip cannot carry would fail the whole message: only that entry is left.
        for (uint8_t i = 0; i < given; ++i) {
            const TowAssist& e = t.a_TowAssist[i];
            if (!FitsTowEntry(e)) {
                GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm18_13: TOW assist entry %d dropped, SvId=%d",
                          int(i), int(e.v_SvId));
                continue;
            }
            GnmTowAssistEntry& o = tow.a_Entries[tow.v_Count++];
            o.v_SvId = e.v_SvId;
            o.v_TlmWord = e.v_Word;
            o.v_AntiSpoof = e.v_Spoof;
            o.v_Alert = e.v_Alert;
            o.v_TlmReserved = e.v_Res;
        }
        if (tow.v_Count != 0) Gnm19_16SendTowAssist(&tow);
    }
    GnmLsim_FreeRefTimeBlocks(msg->time);
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_19DeleteGpsCache(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_RESET_GPS_DATA_IND") == nullptr) return nullptr;
    Gnm19_12SendClearNv('O', k_ClearGpsItems);
    return nullptr;
}
