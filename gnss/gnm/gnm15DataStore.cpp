// GNSS data store: collecting one epoch's class N reports, merging them into a navigation
// solution and handing it to its session; network session reports and the position estimate.
#include "gnm15DataStore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "GnmTrace.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm05AccCodes.h"
#include "gnm05FixDelivery.h"
#include "gnm05GadShape.h"
#include "gnm05NavData.h"
#include "gnm05PrintSoln.h"
#include "gnm05TimeUtils.h"
#include "gnm12NetPos.h"
#include "gnm20Triggered.h"
#include "gnm24TestLog.h"

GnmNavSolution g_NavUpdateList[2];
GnmGadStore g_GadSoln;
GnmMeasStore g_GnssMeasList;
GnmDetailMeasStore g_DetailMeasList;
GnmPosEstimateRec g_PosEstimate;

namespace {

// Past a session's next expected update, the time its deadline waits for the report.
constexpr uint32_t k_RecoveryMarginMs = 300;
// Measurement qualifiers of the update callback.
constexpr uint32_t k_MeasQualFinal = 2;
constexpr uint32_t k_MeasQualMore = 1;
constexpr uint8_t k_GadConfidence = 67;

GnmNavSolution& Collected() {
    return g_NavUpdateList[1];
}
const GnmNavSolution& LastDelivered() {
    return g_NavUpdateList[0];
}

bool Valid(uint8_t respStat) {
    return respStat < GNM_RESP_INVALID_MORE;
}
bool Final(uint8_t respStat) {
    return respStat == GNM_RESP_VALID_FINAL || respStat == GNM_RESP_INVALID_FINAL;
}

// A NAF instance of a fix type (single, periodic, single then periodic), or null.
GnmNafRecord* FixSessionOf(GnmInstance* p) {
    GnmNafRecord* n = NafOf(p);
    if (n == nullptr) return nullptr;
    const uint8_t t = n->u8_PosType;
    return t == GNM_POS_TYPE_SINGLE || t == GNM_POS_TYPE_PERIODIC ||
                   t == GNM_POS_TYPE_SINGLE_THEN_PERIODIC
               ? n
               : nullptr;
}

bool NmeaOnly(GnmInstance* p) {
    const GnmNafRecord* n = NafOf(p);
    return n != nullptr && n->u8_OutputBits == GNM_OUT_NMEA;
}

void MoveRecoveryDeadline(const GnmInstance* p_Instn, const GnmNafRecord* n) {
    const uint64_t ms = uint64_t(Gnm02_55DetermineNafUpdateEvent(n)) + k_RecoveryMarginMs;
    Gnm04_22StartRecoveryTimer(p_Instn->u16_InstanceId,
                               ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms));
}

void FreeAppMeasList(void) {
    free(g_DetailMeasList.appList.p_Entries);
    g_DetailMeasList.appList.p_Entries = nullptr;
}

// Latitude and longitude of the chip in degrees.
double LatitudeDeg(int32_t v) {
    return double(v) * 90.0 / 2147483647.0;
}
double LongitudeDeg(int32_t v) {
    return double(v) * 180.0 / 2147483648.0;
}

}  // namespace

void Gnm15_00InitializeGNSSData(void) {
    memset(g_NavUpdateList, 0, sizeof g_NavUpdateList);
    memset(&g_GadSoln, 0, sizeof g_GadSoln);
    memset(&g_GnssMeasList, 0, sizeof g_GnssMeasList);
    FreeAppMeasList();
    memset(&g_DetailMeasList, 0, sizeof g_DetailMeasList);
}

void Gnm15_05UpdateNavData(const void* p_NavData) {
    const GnmNavDataRec* rec = static_cast<const GnmNavDataRec*>(p_NavData);
    if (Gnm02_31GetInstnFromInstnId(rec->v_SessionId) == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_05 : p_GnmInstance is NULL");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_05 v_RespStat =%d", int(rec->v_RespStat));
    GnmNavSolution& c = Collected();
    c.nav.v_RespStat = rec->v_RespStat;
    if (!Valid(rec->v_RespStat)) {
        // Whose report it is still counts: an invalid final report ends that session.
        c.nav.v_SessionId = rec->v_SessionId;
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_05 : NAV STATUS TTAG %u BBTick %u",
              unsigned(rec->fix.v_TimeTag), unsigned(rec->fix.v_BBTick));
    memcpy(&c.nav, rec, sizeof c.nav);
}

void Gnm15_06UpdateSvStatus(const void* p_SvStatus) {
    const GnmSvStatusRec* rec = static_cast<const GnmSvStatusRec*>(p_SvStatus);
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(rec->v_SessionId);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_06 : p_GnmInstance is NULL");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_06 v_RespStat =%d", int(rec->v_RespStat));
    GnmNavSolution& c = Collected();
    c.sv.v_RespStat = rec->v_RespStat;
    if (Valid(rec->v_RespStat)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_06 : SV STATUS TTAG %u", unsigned(rec->list.v_TimeTag));
        memcpy(&c.sv, rec, sizeof c.sv);
    } else if (NmeaOnly(instn)) {
        // The NMEA client still hears of the epoch: its satellites without a position.
        GnmNavSolution* img = static_cast<GnmNavSolution*>(calloc(1, sizeof(GnmNavSolution)));
        if (img != nullptr) {
            memcpy(&img->sv, rec, sizeof img->sv);
            Gnm15_11NavSolutionUpdate(instn->u16_InstanceId, img, rec->v_RespStat);
            free(img);
        }
    }
    if (NmeaOnly(instn)) Gnm15_04UpdatePrevNavSoln();
}

void Gnm15_07UpdateAssistStatus(const void* p_AssistStatus) {
    const GnmAsstStatusRec* rec = static_cast<const GnmAsstStatusRec*>(p_AssistStatus);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_07 Assist Status Rcvd =%d", int(rec->v_RespStat));
    if (Gnm02_31GetInstnFromInstnId(rec->v_SessionId) == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_06 : p_GnmInstance is NULL");
        return;
    }
    GnmNavSolution& c = Collected();
    c.asst.v_RespStat = rec->v_RespStat;
    if (Valid(rec->v_RespStat)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_06 : Assist Status TTAG %u",
                  unsigned(rec->status.v_TimeTag));
        memcpy(&c.asst, rec, sizeof c.asst);
    }
    Gnm15_04UpdatePrevNavSoln();
}

void Gnm15_04UpdatePrevNavSoln(void) {
    GnmNavSolution& c = Collected();
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(c.nav.v_SessionId);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_04 : p_GnmInstance is NULL");
        return;
    }
    const uint32_t tag = c.nav.fix.v_TimeTag;
    if (c.nav.v_RespStat == GNM_RESP_INVALID_FINAL) {
        // An invalid report keeps no time tag of its own, so the tags say nothing about it; its
        // status is the session's end, delivered once: the delivery ends the fix session.
        if (FixSessionOf(instn) == nullptr) return;
    } else {
        if (c.sv.list.v_TimeTag == 0 || c.sv.list.v_TimeTag != tag ||
            c.sv.v_SessionId != c.nav.v_SessionId)
            return;
        // An epoch goes to its session once: an NMEA-only session merges on the satellite
        // status and again on the assistance status, and reports that came invalid since leave
        // the last epoch's data in place.
        const GnmNavSolution& last = LastDelivered();
        if (last.nav.v_SessionId == c.nav.v_SessionId && last.nav.fix.v_TimeTag == tag) return;
    }
    if (c.asst.status.v_TimeTag != tag) {
        memset(&c.asst, 0, sizeof c.asst);
        c.asst.v_RespStat = GNM_RESP_INVALID_MORE;
    }
    c.v_MergeTick = Gnm05_00GetClockTicks();
    memcpy(&g_NavUpdateList[0], &c, sizeof c);
    Gnm05_31PrintNavSoln(&g_NavUpdateList[0].nav, "NAV SOLN");
    Gnm15_11NavSolutionUpdate(instn->u16_InstanceId, &g_NavUpdateList[0],
                              g_NavUpdateList[0].nav.v_RespStat);
}

void Gnm15_11NavSolutionUpdate(uint16_t instanceId, const GnmNavSolution* p_Soln,
                               uint8_t respStat) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_11: v_InstnId=%d,v_RespStat=%d", int(instanceId),
              int(respStat));
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(instanceId);
    GnmNafRecord* n = FixSessionOf(instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_11 : Provided session id is not valid ");
        return;
    }
    if (Final(respStat)) {
        Gnm05_23UpdateByOutputType(instn, p_Soln, GNM_NAV_STATUS_FINAL);
        if (n->u8_PosType == GNM_POS_TYPE_PERIODIC && n->u32_TrigState == 4)
            Gnm20_14CheckForStopTrigger(instn);
        else
            Gnm02_23RemoveNafSession(instn);
        return;
    }
    Gnm05_23UpdateByOutputType(instn, p_Soln, GNM_NAV_STATUS_MORE);
    if ((respStat == GNM_RESP_VALID_MORE || respStat == GNM_RESP_INVALID_MORE) &&
        n->u8_PosType == GNM_POS_TYPE_PERIODIC)
        MoveRecoveryDeadline(instn, n);
}

void Gnm15_14EncodeGadPosition(const GnmNavFix* p_Fix, GnssRefPosition* p_Pos) {
    memset(p_Pos, 0, sizeof *p_Pos);
    const double lat = LatitudeDeg(p_Fix->v_Latitude);
    const double lon = LongitudeDeg(p_Fix->v_Longitude);
    p_Pos->v_Status = 0;
    p_Pos->v_3DFix = p_Fix->v_FixType == 3 ? 1 : 0;
    p_Pos->v_LatSign = lat < 0 ? 1 : 0;
    double latCode = std::floor(std::fabs(lat) / 90.0 * 8388608.0 + 0.5);
    if (latCode > 8388607.0) latCode = 8388607.0;
    p_Pos->v_Latitude = uint32_t(latCode);
    int64_t lonCode = int64_t(std::floor(lon / 360.0 * 16777216.0 + 0.5));
    // 180 degrees east is the meridian of 180 west, the one the 24 bits can hold.
    if (lonCode >= 8388608) lonCode -= 16777216;
    p_Pos->v_Longitude = int32_t(lonCode);
    const int32_t altM = p_Fix->v_AltEllipsoid / 10;
    const uint32_t altMag = uint32_t(altM < 0 ? -int64_t(altM) : int64_t(altM));
    p_Pos->v_Altitude = uint16_t(altMag > 32767 ? 32767 : altMag);
    p_Pos->v_AltDirection = altM < 0 ? 1 : 0;
    p_Pos->v_UncSemiMajor = Gnm05_16ConvertHorAccMtstoK(p_Fix->v_HorAccMajor);
    p_Pos->v_UncSemiMinor = Gnm05_16ConvertHorAccMtstoK(p_Fix->v_HorAccMinor);
    p_Pos->v_Orientation = uint8_t(p_Fix->v_HorAccBearing / 2);
    p_Pos->v_AltUnc = Gnm05_17ConvertVerAccMtstoK(p_Fix->v_AltAcc);
    p_Pos->v_Confidence = k_GadConfidence;
    p_Pos->v_IncludedAngle = GAD_NONE;
    p_Pos->v_OffsetAngle = GAD_NONE;
    p_Pos->v_InnerRadius = -1;
}

void Gnm15_14UpdtUnsolicitedNavPos(const GnmNavSolution* p_Soln) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "+Gnm15_14UpdtUnsolicitedNavPos");
    const GnmNavFix& fix = p_Soln->nav.fix;
    if (!Valid(p_Soln->nav.v_RespStat) || fix.v_FixValid == 0 || fix.v_PosValid == 0) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_14 Not Sending Update RespStat %d, VSF %d, VNM %d",
                  int(p_Soln->nav.v_RespStat), int(fix.v_FixValid), int(fix.v_PosValid));
        return;
    }
    GnssRefPosition pos;
    Gnm15_14EncodeGadPosition(&fix, &pos);
    Gnm05_22PopulateGnssShapeType(&pos, 0);
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 1,
                      "Gnm15_14UpdtUnsolicitedNavPos Lat(%d)(%d) LatSign(%d) Long(%d)(%d)",
                      int(fix.v_Latitude), int(pos.v_Latitude), int(pos.v_LatSign),
                      int(fix.v_Longitude), int(pos.v_Longitude));
    Gnm02_74SendUnSolicitedPosToLsim(&pos);
}

void Gnm15_24UpdtUnsolicitedGeoPos(const uint8_t* p_Pos) {
    GnssRefPosition pos;
    memset(&pos, 0, sizeof pos);
    pos.v_LatSign = p_Pos[0];
    memcpy(&pos.v_Latitude, p_Pos + 4, sizeof pos.v_Latitude);
    memcpy(&pos.v_Longitude, p_Pos + 8, sizeof pos.v_Longitude);
    int16_t alt;
    memcpy(&alt, p_Pos + 12, sizeof alt);
    pos.v_Altitude = uint16_t(alt < 0 ? -int32_t(alt) : int32_t(alt));
    pos.v_UncSemiMajor = p_Pos[20];
    pos.v_UncSemiMinor = p_Pos[21];
    pos.v_AltUnc = p_Pos[23];
    pos.v_Confidence = p_Pos[24];
    pos.v_IncludedAngle = GAD_NONE;
    pos.v_OffsetAngle = GAD_NONE;
    pos.v_InnerRadius = -1;
    Gnm05_22PopulateGnssShapeType(&pos, GAD_ACCEPT_CIRCLE);
    Gnm02_74SendUnSolicitedPosToLsim(&pos);
}

void Gnm15_23UpdateGadData(const void* p_Gad) {
    const GnmGadDataRec* rec = static_cast<const GnmGadDataRec*>(p_Gad);
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(rec->v_SessionId);
    if (instn == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_22 v_RespStat =%d", int(rec->v_RespStat));
    // Logged before the result goes out: a final result deletes the instance.
    if (instn->u32_Kind == GNM_INSTN_KIND_ASSIST) Gnm24_05CmccLogGadPosition(instn, 2, rec);
    if (Valid(rec->v_RespStat)) {
        memcpy(&g_GadSoln.gad, &rec->gad, sizeof g_GadSoln.gad);
        g_GadSoln.v_Tick = Gnm05_00GetClockTicks();
        g_GadSoln.v_InstanceId = rec->v_SessionId;
        Gnm05_28SendAsstGadData(rec->v_SessionId, &rec->gad, rec->v_RespStat);
        Gnm05_32PrintValidGadSoln(
            rec, rec->v_RespStat == GNM_RESP_VALID_MORE ? "GAD VALID MORE" : "GAD VALID FINAL");
    } else {
        Gnm05_28SendAsstGadData(rec->v_SessionId, nullptr, rec->v_RespStat);
    }
}

void Gnm15_46UpdateMeas(const void* p_Meas) {
    const GnmMeasRec* rec = static_cast<const GnmMeasRec*>(p_Meas);
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(rec->v_SessionId);
    if (instn == nullptr || instn->p_Record == nullptr) return;
    if (Valid(rec->v_RespStat)) {
        g_GnssMeasList.v_Tick = Gnm05_00GetClockTicks();
        memcpy(&g_GnssMeasList.meas, rec, sizeof g_GnssMeasList.meas);
        Gnm05_35PrintMeas(rec, rec->v_RespStat == GNM_RESP_VALID_MORE ? "MEAS VALID MORE   "
                                                                      : "MEAS VALID FINAL  ");
        Gnm05_33SendAsstGnssMeas(rec->v_SessionId, rec, rec->v_RespStat);
    } else {
        Gnm05_33SendAsstGnssMeas(rec->v_SessionId, nullptr, rec->v_RespStat);
    }
}

void Gnm15_52UpdateDetailedMeas(const void* p_Meas) {
    const GnmDetailMeasRec* rec = static_cast<const GnmDetailMeasRec*>(p_Meas);
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(rec->v_SessionId);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_52 : p_GnmInstance is NULL");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_52 v_RespStat =%d", int(rec->v_RespStat));
    if (Valid(rec->v_RespStat)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm15_52 : DETAILED_MEAS_DATA TTAG %u BBTick %u",
                  unsigned(rec->meas.v_TimeTag), unsigned(rec->meas.v_LocalTime));
        g_DetailMeasList.v_Tick = Gnm05_00GetClockTicks();
        memcpy(&g_DetailMeasList.meas, &rec->meas, sizeof g_DetailMeasList.meas);
    }
    GnmNafRecord* n = FixSessionOf(instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_11 : Provided session id is not valid ");
        return;
    }
    FreeAppMeasList();
    Gnm05_30PopulateAppMeasData(&g_DetailMeasList.meas, &g_DetailMeasList.appHeader,
                                &g_DetailMeasList.appList);
    Gnm05_24UpdateMeas(instn, &g_DetailMeasList.appHeader, &g_DetailMeasList.appList,
                       rec->v_RespStat == GNM_RESP_VALID_FINAL ? k_MeasQualFinal : k_MeasQualMore);
    if (Final(rec->v_RespStat))
        Gnm02_23RemoveNafSession(instn);
    else if ((rec->v_RespStat == GNM_RESP_VALID_MORE || rec->v_RespStat == GNM_RESP_INVALID_MORE) &&
             n->u8_PosType == GNM_POS_TYPE_PERIODIC)
        MoveRecoveryDeadline(instn, n);
}

void Gnm02_26UpdatePosEstimate(const void* p_Estimate) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_26 Pos Estimate Recevied");
    memcpy(&g_PosEstimate, p_Estimate, sizeof g_PosEstimate);
}
