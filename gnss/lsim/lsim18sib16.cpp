// SIB16 reference time: the client's registration and time, checked on its thread, and on
// LSIM's thread the conversion to GPS time, the reference-time assistance to GNM and the seeding
// of a fine-time pulse on an LTE cell.
#include "lsim18sib16.h"

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim07fta.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

std::atomic<GnsSib16Callback> vg_Sib16Callback{nullptr};

namespace {

constexpr int64_t k_MsPerDay = 86400000;
constexpr int64_t k_MsPerWeek = 604800000;
constexpr int32_t k_GpsEpochYear = 1980;
constexpr int32_t k_GpsEpochDay = 6;  // 1980-01-06
constexpr uint16_t k_MaxFrame = 1023;
constexpr uint16_t k_MinYear = 2000;
constexpr uint16_t k_MaxYear = 2100;
constexpr uint32_t k_Sib16Source = 4u;
constexpr uint32_t k_FtaTriggerSib16 = 4u;
constexpr uint32_t k_NoTowUnc = 0xFFFFFFFFu;
constexpr uint8_t k_NoRate = 127u;

constexpr int32_t k_DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years from 1 to n (n >= 0).
int64_t LeapsUpTo(int64_t n) {
    return n / 4 - n / 100 + n / 400;
}

// The SIM's serving cell is LTE (while the last stored cell record describes a serving cell); a
// SIM without a cell record has none.
bool CampedOnLte(uint8_t simId) {
    if ((vg_LsimMobInfo.v_Flags & LSIM_MOBINFO_FLAG_CELL) == 0u || simId == LSIM_SIM_ID_NONE)
        return false;
    for (const GnsCellInfoRecord& cell : vg_LsimMobInfo.a_Cells)
        if (cell.v_SimId == simId) return cell.v_CellPresent == 1u && cell.v_CellType == 4u;
    return false;
}

}  // namespace

LsimGpsTime lsim18_01UtcToGpsTime(const GnsSib16Time& utc) {
    const int64_t year = utc.v_Year;
    const int64_t monthIndex = utc.v_Month >= 1 && utc.v_Month <= 12 ? utc.v_Month - 1 : 0;
    int64_t days = 365 * (year - k_GpsEpochYear) + LeapsUpTo(year - 1) -
                   LeapsUpTo(k_GpsEpochYear - 1) + k_DaysBeforeMonth[monthIndex] +
                   (monthIndex >= 2 && IsLeap(year) ? 1 : 0) + int64_t(utc.v_Day) - k_GpsEpochDay;
    const int64_t ms =
        days * k_MsPerDay + int64_t(utc.v_Hours) * 3600000 + int64_t(utc.v_Minutes) * 60000 +
        (int64_t(utc.v_Seconds) + int64_t(utc.v_LeapSeconds)) * 1000 + int64_t(utc.v_Milliseconds);
    // Floor division keeps the time of week within the week also before the epoch.
    int64_t week = ms / k_MsPerWeek;
    int64_t tow = ms % k_MsPerWeek;
    if (tow < 0) {
        tow += k_MsPerWeek;
        --week;
    }
    return LsimGpsTime{uint32_t(week), uint32_t(tow)};
}

uint8_t GNS_Sib16Initialize(GnsSib16Callback p_Callback) {
    lsim0_12GnsRegister(vg_Sib16Callback, p_Callback, __func__);
    return 1;
}

void GNS_ExecuteSib16Callback(uint32_t event, uint32_t length, const uint8_t* p_Data) {
    lsim0_14GnsRaise(vg_Sib16Callback, LSIM_GNS_CLIENT_SIB16, __func__, event, length,
                     static_cast<const void*>(p_Data));
}

void GNS_Sib16RefTimeInd(const GnsSib16Time* p_Time, uint8_t simId) {
    if (vg_Sib16Callback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_SIB16, __func__, LBS_OSA_SEV_WARNING);
        return;
    }
    if (p_Time == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid data for RefTime", __func__);
        return;
    }
    const GnsSib16Time& t = *p_Time;
#define SIB16_REFUSE(cond, text, value)                                   \
    if (cond) {                                                           \
        LSIM_TRACE(LBS_OSA_SEV_WARNING, text, __func__, unsigned(value)); \
        return;                                                           \
    }
    SIB16_REFUSE(t.v_FrameNumber > k_MaxFrame, "%s:Invalid data for SFN[%u]", t.v_FrameNumber);
    SIB16_REFUSE(t.v_Year < k_MinYear || t.v_Year > k_MaxYear, "%s:Invalid data for Year[%u]",
                 t.v_Year);
    SIB16_REFUSE(t.v_Month < 1 || t.v_Month > 12, "%s:Invalid data for Month[%u]", t.v_Month);
    SIB16_REFUSE(t.v_Day < 1 || t.v_Day > 31, "%s:Invalid data for Day[%u]", t.v_Day);
    SIB16_REFUSE(t.v_Hours > 23, "%s:Invalid data for Hour[%u]", t.v_Hours);
    SIB16_REFUSE(t.v_Minutes > 59, "%s:Invalid data for Minute[%u]", t.v_Minutes);
    SIB16_REFUSE(t.v_Seconds > 59, "%s:Invalid data for Seconds[%u]", t.v_Seconds);
    SIB16_REFUSE(t.v_Milliseconds > 999, "%s:Invalid data for Milliseconds[%u]", t.v_Milliseconds);
#undef SIB16_REFUSE
    LsimGnsCall call{};
    GnsLsimSib16TimeInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimSib16TimeInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->time = t;
        p_Msg->v_SimId = simId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_SIB16_TIME_IND);
}

const AgpsFsmStateRow* lsim18_02HandleSib16RefTimeInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_SIB16_TIME_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimSib16TimeInd* p_Msg = static_cast<const GnsLsimSib16TimeInd*>(p_Obj->p_MsgData);
    const GnsSib16Time& t = p_Msg->time;
    const uint8_t simId = p_Msg->v_SimId;
    if (!lsim17_14IsValidActiveSim(simId)) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s: Invalid Sim information injected", __func__);
        return nullptr;
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "GNSS RFT: TimeUnc :%d, LeapSeconds :%d, FrameNum :%d",
               int(t.v_TimeUnc), int(t.v_LeapSeconds), int(t.v_FrameNumber));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "GNSS RFT: UTC %04u-%02u-%02u %02u:%02u:%02u.%03u",
               unsigned(t.v_Year), unsigned(t.v_Month), unsigned(t.v_Day), unsigned(t.v_Hours),
               unsigned(t.v_Minutes), unsigned(t.v_Seconds), unsigned(t.v_Milliseconds));

    const LsimGpsTime gps = lsim18_01UtcToGpsTime(t);
    LsimGnmGpsTimeInd* p_Fwd =
        static_cast<LsimGnmGpsTimeInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmGpsTimeInd)));
    if (p_Fwd == nullptr) return nullptr;
    GpsRefTime& ref = p_Fwd->time;
    ref.v_Tow = gps.v_TowMs;
    ref.v_TowUnc = k_NoTowUnc;
    ref.v_Time = 0;
    ref.v_Week = uint16_t(gps.v_Week);
    ref.v_TimeUnc = t.v_TimeUnc;
    ref.v_Rate = k_NoRate;
    ref.v_NumTowAssist = 0;
    p_Fwd->v_Source = k_Sib16Source;
    p_Fwd->v_End = -1;

    if (lsim7_00FtaEnabled() && CampedOnLte(simId)) {
        lsim7_11FtaUpdateSib16RefTime(&ref);
        lsim7_04FtaStoreCelltime(nullptr, nullptr, &t.v_FrameNumber);
        lsim7_01HandleFtaPulseReq(k_FtaTriggerSib16, simId);
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "TOW %d, Wk%d", int(ref.v_Tow), int(ref.v_Week));
    lsim0_07SendToGnm(LSIM_GNM_POSN_ASSIST_TIME_IND, "LSIM_GNM_POSN_ASSIST_TIME_IND", p_Fwd);
    return nullptr;
}
