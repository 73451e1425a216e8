// Triggered services: the start handshakes with LSIM, the trigger timers, the assistance asked at
// each trigger, the reports, the area-event decision, the stop conditions and the fall-backs.
#include "gnm20Triggered.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "geoF02Core.h"
#include "gnm01PosReq.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm05AccCodes.h"
#include "gnm05AidRequest.h"
#include "gnm05FixDelivery.h"
#include "gnm05GadConvert.h"
#include "gnm05TimeUtils.h"
#include "gnm12AidStatus.h"
#include "gnm12NetPos.h"
#include "gnm14NavMsgs.h"
#include "gnm19MoLoc.h"
#include "gnm41GeoFence.h"

namespace {

// Past a session's next expected update, the time its deadline waits for the report.
constexpr uint32_t k_RecoveryMarginMs = 300;
// Deadline of a chip geofence or an area-event chip start that replaced a network service.
constexpr uint32_t k_FallbackRecoveryMs = 300;
// A start delay up to this asks for assistance at once; the chip answers within it.
constexpr uint32_t k_ChipLeadMs = 25000;
constexpr uint32_t k_ChipLeadS = 25000;
// Start and stop times of a network area event above this many seconds are taken as 0.
constexpr uint32_t k_MaxAreaTimeS = 4294966;
// MO types of a client session.
constexpr uint32_t k_MoTypeAssist = 1;
constexpr uint32_t k_MoTypeLocation = 2;
constexpr uint32_t k_MoTypeNone = GNM_MO_TYPE_NONE;
// Kind bits of a client session.
constexpr uint8_t k_KindPeriodic = 0x02;
constexpr uint8_t k_KindAreaEvent = 0x08;
constexpr uint8_t k_KindNetworkEnded = 0x10;
constexpr uint8_t k_KindPeriodicReporting = 0x12;
// Session types of the interface.
constexpr uint32_t k_TypeClient = 1;
constexpr uint32_t k_TypeNetwork = 2;
// Chip start of an area-event position.
constexpr uint8_t k_OutputGad = 2;
constexpr uint16_t k_AccuracyMax = 0xFFFFu;

constexpr uint32_t k_Sat32 = 0xFFFFFFFFu;

uint32_t Sat32(uint64_t v) {
    return v > k_Sat32 ? k_Sat32 : uint32_t(v);
}
// Seconds from the network as milliseconds, the longest interval when they do not fit.
uint32_t SecondsToMs(uint32_t s) {
    return Sat32(uint64_t(s) * 1000u);
}
// Milliseconds as whole seconds, rounded.
uint32_t MsToSeconds(uint64_t ms) {
    return Sat32((ms + 500u) / 1000u);
}
uint32_t Now() {
    return Gnm05_00GetClockTicks();
}
uint32_t Since(uint32_t tick) {
    return Gnm05_02GetTimeDiffMs(tick, Now());
}

bool Final(uint8_t respStat) {
    return respStat == GNM_RESP_VALID_FINAL || respStat == GNM_RESP_INVALID_FINAL;
}

GnmAssistRecord* AssistOf(const GnmInstance* p) {
    return p != nullptr && p->u32_Kind == GNM_INSTN_KIND_ASSIST
               ? static_cast<GnmAssistRecord*>(p->p_Record)
               : nullptr;
}
// The record of a session the network triggers.
GnmAssistRecord* TriggeredOf(const GnmInstance* p) {
    GnmAssistRecord* a = AssistOf(p);
    return a != nullptr && a->u32_SessionType == 1 ? a : nullptr;
}

bool TriggerRuns(const GnmNafRecord& n) {
    return n.u32_TrigState == GNM_TRIG_STATE_REQUESTED || n.u32_TrigState == GNM_TRIG_STATE_RUNNING;
}
bool IsAreaEvent(const GnmNafRecord& n) {
    return n.u8_PosType == k_KindAreaEvent;
}
bool IsPeriodic(const GnmNafRecord& n) {
    return (n.u8_PosType & k_KindPeriodic) != 0;
}

// The instance that owns a client record.
GnmInstance* InstanceOf(const GnmNafRecord* p_Naf) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->p_Record == p_Naf) return p;
    return nullptr;
}

// The session a message of the interface names: a client session by its instance id, or a
// network-triggered session by LSIM's id.
GnmInstance* FindByType(uint32_t sessionId, uint32_t sessionType) {
    if (sessionType == k_TypeClient) {
        if (sessionId > 0xFFFFu) return nullptr;
        GnmInstance* p = Gnm02_31GetInstnFromInstnId(uint16_t(sessionId));
        return NafOf(p) != nullptr ? p : nullptr;
    }
    if (sessionType == k_TypeNetwork) return Gnm02_33GetInstnFromAssistId(sessionId, 1);
    return nullptr;
}

// Posts to LSIM; false when the post failed. A refused post frees the payload itself, so its
// nested blocks are freed here from a copy taken before.
template <typename T>
bool Post(uint32_t msgId, T* p_Payload) {
    T copy = *p_Payload;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, msgId, p_Payload) != 1) {
        GnmLsim_FreeNestedBlocks(msgId, &copy);
        return false;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM :TRGS %s", GnmMsgName(msgId));
    return true;
}

void ArmNafRecovery(const GnmInstance* p_Instn, const GnmNafRecord& n) {
    Gnm04_22StartRecoveryTimer(
        p_Instn->u16_InstanceId,
        Sat32(uint64_t(Gnm02_55DetermineNafUpdateEvent(&n)) + k_RecoveryMarginMs));
}
void ArmAssistRecovery(const GnmInstance* p_Instn, const GnmAssistRecord& a) {
    Gnm04_22StartRecoveryTimer(
        p_Instn->u16_InstanceId,
        Sat32(uint64_t(Gnm02_56DetermineAssistUpdateEvent(&a)) + k_RecoveryMarginMs));
}

// The trigger fires now: its assistance answer goes to LSIM.
void TriggerNow(GnmInstance* p_Instn) {
    p_Instn->u8_TriggerMark = 1;
    Gnm05_53HandleIntlAssistStatusReq(p_Instn);
}

void ArmTrigger(GnmInstance* p_Instn, uint32_t ms, GnmTimerCb p_Cb) {
    // A session holds one trigger timer.
    Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    p_Instn->u8_TimerHandle = Gnm04_12StartGeneralTimer(ms, p_Cb);
}

// Interval, start tick, stop time (0 none), maximum reports (0 none) and reports sent of a
// triggered session.
struct TrigTimes {
    uint32_t interval;
    uint32_t startTick;
    uint64_t stopTime;
    uint32_t maxReports;
    uint32_t reportsSent;
};

bool TimesOf(const GnmInstance* p_Instn, TrigTimes* p_Out) {
    if (const GnmNafRecord* n = NafOf(p_Instn)) {
        *p_Out = {n->u32_FixInterval, n->u32_RequestTick, n->u64_StopTimeMs, n->u16_NumFixes,
                  n->u32_FixesDelivered};
        return true;
    }
    if (const GnmAssistRecord* a = TriggeredOf(p_Instn)) {
        *p_Out = {a->u32_Interval, a->u32_SessionStartTick, a->u32_StopTime, a->u32_MaxReports,
                  a->u32_ReportCount};
        return true;
    }
    return false;
}

// The client texts block of a start request, or null.
GnmLsimClientTexts* TextsOf(const GnmNafRecord& n, bool* p_Failed) {
    if (n.p_ClientTexts == nullptr) return nullptr;
    GnmLsimClientTexts* t =
        static_cast<GnmLsimClientTexts*>(PORTICO_CALLOC(1, sizeof(GnmLsimClientTexts)));
    if (t == nullptr) {
        *p_Failed = true;
        return nullptr;
    }
    static_assert(sizeof(GnmLsimClientTexts) == GNM_CLIENT_TEXTS_LEN, "three client texts");
    memcpy(t, n.p_ClientTexts, sizeof *t);
    return t;
}

// The area's target-area entry of a start request; false for a shape LSIM does not know or an
// allocation failure (*p_Failed).
bool PutTargetArea(const GnmGeoFenceArea& a, TriggerTargetArea* p_Out, bool* p_Failed) {
    switch (a.u32_Shape) {
        case GNM_GEOF_SHAPE_CIRCLE:
            p_Out->v_Shape = TRIGGER_AREA_CIRCLE;
            p_Out->u.circle.v_LatSign = a.a_LatSign[0];
            p_Out->u.circle.v_Latitude = a.a_Lat[0];
            p_Out->u.circle.v_Longitude = a.a_Lon[0];
            p_Out->u.circle.v_Radius = a.u32_Radius;
            return true;
        case GNM_GEOF_SHAPE_ELLIPSE:
            p_Out->v_Shape = TRIGGER_AREA_ELLIPSE;
            p_Out->u.ellipse.v_LatSign = a.a_LatSign[0];
            p_Out->u.ellipse.v_Latitude = a.a_Lat[0];
            p_Out->u.ellipse.v_Longitude = a.a_Lon[0];
            p_Out->u.ellipse.v_SemiMajor = a.u32_SemiMajor;
            p_Out->u.ellipse.v_SemiMinor = a.u32_SemiMinor;
            p_Out->u.ellipse.v_Angle = a.u8_Angle;
            return true;
        case GNM_GEOF_SHAPE_POLYGON: {
            const uint8_t n = a.u8_NumPoints < TRIGGER_AREA_MAX_POINTS
                                  ? a.u8_NumPoints
                                  : uint8_t(TRIGGER_AREA_MAX_POINTS);
            TriggerAreaPoint* pts = static_cast<TriggerAreaPoint*>(
                PORTICO_CALLOC(TRIGGER_AREA_MAX_POINTS, sizeof(TriggerAreaPoint)));
            if (pts == nullptr) {
                *p_Failed = true;
                return false;
            }
            for (uint8_t i = 0; i < n; ++i) {
                pts[i].v_LatSign = a.a_LatSign[i];
                pts[i].v_Latitude = int32_t(a.a_Lat[i]);
                pts[i].v_Longitude = a.a_Lon[i];
            }
            p_Out->v_Shape = TRIGGER_AREA_POLYGON;
            p_Out->u.polygon.v_NumPoints = n;
            p_Out->u.polygon.p_Points = pts;
            return true;
        }
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "%s :TRGS Area event type not set",
                      "Gnm20_27SendMoAetStartReq");
            return false;
    }
}

// LSIM's area as the session keeps it; false for a shape GNM does not know.
bool CopyTargetArea(const TriggerTargetArea& in, GnmGeoFenceArea* p_Out) {
    GnmGeoFenceArea& a = *p_Out;
    memset(&a, 0, sizeof a);
    a.u32_Shape = in.v_Shape;
    switch (in.v_Shape) {
        case TRIGGER_AREA_CIRCLE:
            a.a_LatSign[0] = in.u.circle.v_LatSign;
            a.a_Lat[0] = in.u.circle.v_Latitude;
            a.a_Lon[0] = in.u.circle.v_Longitude;
            a.u32_Radius = in.u.circle.v_Radius;
            return true;
        case TRIGGER_AREA_ELLIPSE:
            a.a_LatSign[0] = in.u.ellipse.v_LatSign;
            a.a_Lat[0] = in.u.ellipse.v_Latitude;
            a.a_Lon[0] = in.u.ellipse.v_Longitude;
            a.u32_SemiMajor = in.u.ellipse.v_SemiMajor;
            a.u32_SemiMinor = in.u.ellipse.v_SemiMinor;
            a.u8_Angle = uint8_t(in.u.ellipse.v_Angle);
            return true;
        case TRIGGER_AREA_POLYGON: {
            const TriggerAreaPoint* pts = in.u.polygon.p_Points;
            uint8_t n = pts == nullptr ? 0 : in.u.polygon.v_NumPoints;
            if (n > TRIGGER_AREA_MAX_POINTS) n = TRIGGER_AREA_MAX_POINTS;
            a.u8_NumPoints = n;
            for (uint8_t i = 0; i < n; ++i) {
                a.a_LatSign[i] = pts[i].v_LatSign;
                a.a_Lat[i] = uint32_t(pts[i].v_Latitude);
                a.a_Lon[i] = pts[i].v_Longitude;
            }
            return true;
        }
        default:
            return false;
    }
}

// The area-event parameters of a network start; false on an error (traced).
bool FillAreaEvent(GnmAssistRecord& a, const TriggerAreaEventParams& e) {
    const char* fn = "Gnm20_42HandleTriggeredStartInd";
    a.u8_AreaIdListPresent = e.v_AreaIdListPresent != 0 ? 1 : 0;
    a.u32_MaxReports = e.v_MaxReports;
    a.u16_NumReports = e.v_MaxReports > 0xFFFFu ? uint16_t(0xFFFFu) : uint16_t(e.v_MaxReports);
    a.u32_Interval = SecondsToMs(e.v_MinInterval);
    if (e.v_StartTime > k_MaxAreaTimeS) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS Defaulting StartTime to 0. Input StartTime[%d]", fn,
                  int(e.v_StartTime));
        a.u32_StartTime = 0;
    } else {
        a.u32_StartTime = e.v_StartTime * 1000u;
    }
    if (e.v_StopTime > k_MaxAreaTimeS) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS Defaulting StopTime to 0. Input StopTime[%d]", fn,
                  int(e.v_StopTime));
        a.u32_StopTime = 0;
    } else {
        a.u32_StopTime = e.v_StopTime * 1000u;
    }
    a.u8_ReportingMode = GNM_ASSIST_MODE_AREA;
    a.u32_SessionStartTick = Now();
    a.u32_PrevReportTick = a.u32_SessionStartTick;
    a.u8_PosState = GEOF_POS_UNKNOWN;
    a.u32_FirstTimerDelay = a.u32_StartTime;
    a.u8_PendingAreaEvent = 0;
    a.u32_ReportCount = 0;
    switch (e.v_AreaEvent) {
        case 0:
        case 1:
        case 2:
        case 3:
            a.u8_AreaEventBit = uint8_t(1u << e.v_AreaEvent);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "%s:TRGS Unexpected AET %d", fn, int(e.v_AreaEvent));
            return false;
    }
    // A session started again replaces its areas; the caller frees the old ones once the start
    // is taken.
    a.p_Areas = nullptr;
    a.u8_NumAreas = 0;
    const uint8_t count = e.p_Areas == nullptr                ? 0
                          : e.v_NumAreas < GNM_TRIG_MAX_AREAS ? e.v_NumAreas
                                                              : uint8_t(GNM_TRIG_MAX_AREAS);
    if (count == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS GeoTargetArea Params not present in Input", fn);
        return true;
    }
    GnmGeoFenceArea* areas =
        static_cast<GnmGeoFenceArea*>(PORTICO_CALLOC(count, sizeof(GnmGeoFenceArea)));
    if (areas == nullptr) return false;
    for (uint8_t i = 0; i < count; ++i) {
        if (!CopyTargetArea(e.p_Areas[i], &areas[i])) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "%s:TRGS Unexpected AET %d", fn,
                      int(e.p_Areas[i].v_Shape));
            free(areas);
            return false;
        }
    }
    a.p_Areas = areas;
    a.u8_NumAreas = count;
    return true;
}

// Reduces a client session's times by the time it has run, as its local service starts now:
// the start delay becomes what is left of it (or of the current interval), the duration what is
// left of it.
void ReduceByElapsed(GnmNafRecord& n, uint64_t elapsed) {
    if (elapsed < n.u64_StartTimeMs)
        n.u64_StartTimeMs -= elapsed;
    else if (n.u32_FixInterval != 0)
        n.u64_StartTimeMs = n.u32_FixInterval - (elapsed - n.u64_StartTimeMs) % n.u32_FixInterval;
    else
        n.u64_StartTimeMs = 0;
    if (n.u64_StopTimeMs != 0)
        n.u64_StopTimeMs = n.u64_StopTimeMs > elapsed ? n.u64_StopTimeMs - elapsed : 0;
}

// The chip positioning of a client periodic session that the network no longer serves.
void PeriodicFallback(GnmInstance* p_Instn, GnmNafRecord& n) {
    n.u8_PosStarted = 1;
    Gnm05_58HandlePosFallback(p_Instn);
    ArmNafRecovery(p_Instn, n);
}

// The chip geofence of an area-event session that the network no longer serves.
void AreaEventFallback(GnmInstance* p_Instn, GnmNafRecord& n) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm20_47HandleAetFallback v_SessionId = %d",
              int(p_Instn->u16_InstanceId));
    uint32_t elapsed = 0;
    if (Gnm05_01GetElapsedTime(n.u32_RequestTick, &elapsed))
        ReduceByElapsed(n, uint64_t(elapsed / 1000u) * 1000u);
    if (n.u16_NumFixes != 0)
        n.u16_NumFixes = n.u32_FixesDelivered < n.u16_NumFixes
                             ? uint16_t(n.u16_NumFixes - n.u32_FixesDelivered)
                             : uint16_t(0);
    if (Gnm20_02CreateNafGeoInstance(p_Instn) != 0) n.u8_PosStarted = 1;
    Gnm04_22StartRecoveryTimer(p_Instn->u16_InstanceId, k_FallbackRecoveryMs);
}

// A navigation solution without a fix, all three parts with the status.
void NoFixSolution(GnmNavSolution* p_Soln, uint8_t status) {
    memset(p_Soln, 0, sizeof *p_Soln);
    p_Soln->nav.v_RespStat = status;
    p_Soln->sv.v_RespStat = status;
    p_Soln->asst.v_RespStat = status;
    p_Soln->v_MergeTick = Now();
}

// Periodic reporting to LSIM after a chip report of a session whose reports the network
// receives: the stop check, then the end of the reports or the next deadline.
void AfterPeriodicReport(GnmInstance* p_Instn, uint8_t respStat, bool client) {
    if (Gnm20_14CheckForStopTrigger(p_Instn)) return;
    if (Final(respStat)) {
        if (client) {
            GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Trigger Completion, Sending Stop Req ");
            GnmNafRecord* n = NafOf(p_Instn);
            Gnm20_24SendTriggeredStopReq(p_Instn->u16_InstanceId, k_TypeClient,
                                         GNM_TRIG_CAUSE_COMPLETE);
            Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
            n->u32_TrigState = 0;
        } else {
            GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Periodic Trigger Completion, Sending Stop Ind ");
            Gnm20_24SendTriggeredStopReq(TriggeredOf(p_Instn)->u32_AssistId, k_TypeNetwork,
                                         GNM_TRIG_CAUSE_COMPLETE);
            Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
        }
        Gnm20_07ClearTriggeredSession(p_Instn, GNM_TRIG_CAUSE_MAX_REPORTS);
        return;
    }
    if (respStat != GNM_RESP_VALID_MORE) return;
    if (client)
        ArmNafRecovery(p_Instn, *NafOf(p_Instn));
    else
        ArmAssistRecovery(p_Instn, *TriggeredOf(p_Instn));
}

// The area-id event, as the reports number it.
uint8_t ReportedEvent(uint8_t pending) {
    switch (pending) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        case 8:
            return 4;
        default:
            return 0;
    }
}

// The geofence event record of a position.
GnmGeoEventRecord EventRecord(const GadPosition& p) {
    GnmGeoEventRecord r{};
    float lat = float(double(p.v_Latitude) * 90.0 / 8388608.0);
    if (p.v_LatSign == 1) lat = -lat;
    r.f_Latitude = lat;
    r.f_Longitude = float(double(p.v_Longitude) * 360.0 / 16777216.0);
    int32_t alt = p.v_Altitude;
    if (p.v_AltDirection == 1) alt = -alt;
    r.u16_Altitude = uint16_t(alt);
    r.u16_UncSemiMajor = Gnm41_UncertaintyMetres(p.v_UncSemiMajor);
    r.u16_UncSemiMinor = Gnm41_UncertaintyMetres(p.v_UncSemiMinor);
    return r;
}

int32_t SignedLat(uint8_t sign, uint32_t lat) {
    return sign == 1 ? -int32_t(lat & 0x7FFFFFu) : int32_t(lat & 0x7FFFFFu);
}

void FreeStartInd(void* p_Payload) {
    GnmLsim_FreeNestedBlocks(LSIM_GNM_TRIGGERED_START_IND, p_Payload);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client-originated starts

namespace {

// A triggered start for the client session of the record, or null when the session has no
// instance or the message cannot be allocated.
GnmLsimTrigStartReq* NewTrigStartReq(const GnmNafRecord* p_Naf) {
    const GnmInstance* instn = InstanceOf(p_Naf);
    if (instn == nullptr) return nullptr;
    GnmLsimTrigStartReq* msg =
        static_cast<GnmLsimTrigStartReq*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigStartReq)));
    if (msg != nullptr) msg->v_SessionId = instn->u16_InstanceId;
    return msg;
}

// Frees the start with every block it holds when any of them could not be allocated.
bool FreedOnFailure(GnmLsimTrigStartReq* msg, bool failed) {
    if (!failed) return false;
    GnmLsim_FreeTrigStartReq(msg);
    free(msg);
    return true;
}

}  // namespace

uint8_t Gnm20_26SendMoPtStartReq(const GnmNafRecord* p_Naf) {
    GnmLsimTrigStartReq* msg = NewTrigStartReq(p_Naf);
    if (msg == nullptr) return 0;
    const GnmNafRecord& n = *p_Naf;
    bool failed = false;
    msg->p_Periodic =
        static_cast<TriggerPeriodicParams*>(PORTICO_CALLOC(1, sizeof(TriggerPeriodicParams)));
    if (msg->p_Periodic == nullptr)
        failed = true;
    else {
        msg->p_Periodic->v_NumReports = n.u16_NumFixes;
        msg->p_Periodic->v_Interval = MsToSeconds(n.u32_FixInterval);
        msg->p_Periodic->v_StartTime = MsToSeconds(n.u64_StartTimeMs);
    }
    if (n.u8_ElementCount != 0 && n.p_Elements != nullptr) {
        const GnmOtherParty* parties = static_cast<const GnmOtherParty*>(n.p_Elements);
        const uint8_t count = n.u8_ElementCount < GNM_LSIM_MAX_THIRD_PARTIES
                                  ? n.u8_ElementCount
                                  : uint8_t(GNM_LSIM_MAX_THIRD_PARTIES);
        msg->v_NumThirdParties = count;
        for (uint8_t i = 0; i < count && !failed; ++i) {
            GnmLsimThirdParty* e =
                static_cast<GnmLsimThirdParty*>(PORTICO_CALLOC(1, sizeof(GnmLsimThirdParty)));
            msg->a_ThirdParties[i] = e;
            if (e == nullptr) {
                failed = true;
                break;
            }
            // A triggered start names each party by its word and name; the head bytes and the
            // texts stay empty.
            e->v_Word = parties[i].u32_Word;
            memcpy(e->a_Name, parties[i].a_Name, sizeof e->a_Name);
        }
    }
    msg->p_Texts = TextsOf(n, &failed);
    if (FreedOnFailure(msg, failed)) return 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS v_NumOfReports=%d v_Interval=%d v_StartTime=%d",
              int(msg->p_Periodic->v_NumReports), int(msg->p_Periodic->v_Interval),
              int(msg->p_Periodic->v_StartTime));
    return Post(GNM_LSIM_TRIGGERED_START_REQ, msg) ? 1 : 0;
}

uint8_t Gnm20_27SendMoAetStartReq(const GnmNafRecord* p_Naf) {
    GnmLsimTrigStartReq* msg = NewTrigStartReq(p_Naf);
    if (msg == nullptr) return 0;
    const GnmNafRecord& n = *p_Naf;
    bool failed = false;
    TriggerAreaEventParams* e =
        static_cast<TriggerAreaEventParams*>(PORTICO_CALLOC(1, sizeof(TriggerAreaEventParams)));
    msg->p_AreaEvent = e;
    if (e == nullptr) {
        failed = true;
    } else {
        switch (n.u8_AreaEventType) {
            case 1:
                e->v_AreaEvent = 0;
                break;
            case 2:
                e->v_AreaEvent = 1;
                break;
            case 4:
                e->v_AreaEvent = 2;
                break;
            case 8:
                e->v_AreaEvent = 3;
                break;
            default:
                GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Invalid Parameter AreaEventType %d ",
                          int(n.u8_AreaEventType));
                e->v_AreaEvent = 0;
                break;
        }
        e->v_One = 1;
        e->v_MinInterval = MsToSeconds(n.u32_FixInterval);
        e->v_MaxReports = n.u16_NumFixes;
        e->v_StartTime = MsToSeconds(n.u64_StartTimeMs);
        e->v_StopTime = MsToSeconds(n.u64_StopTimeMs);
        const GnmGeoFenceArea* area = static_cast<const GnmGeoFenceArea*>(n.p_GeofenceArea);
        if (area != nullptr) {
            e->p_Areas =
                static_cast<TriggerTargetArea*>(PORTICO_CALLOC(1, sizeof(TriggerTargetArea)));
            if (e->p_Areas == nullptr)
                failed = true;
            else if (PutTargetArea(*area, e->p_Areas, &failed))
                e->v_NumAreas = 1;
        }
    }
    msg->p_Texts = TextsOf(n, &failed);
    if (FreedOnFailure(msg, failed)) return 0;
    return Post(GNM_LSIM_TRIGGERED_START_REQ, msg) ? 1 : 0;
}

void Gnm20_24SendTriggeredStopReq(uint32_t sessionId, uint32_t sessionType, uint32_t cause) {
    GnmLsimTrigSessionMsg* msg =
        static_cast<GnmLsimTrigSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigSessionMsg)));
    if (msg == nullptr) return;
    msg->v_SessionId = sessionId;
    msg->v_SessionType = sessionType;
    msg->v_Value =
        (cause == 0 || (cause >= 2 && cause <= 11)) ? cause : uint32_t(GNM_TRIG_CAUSE_OTHER);
    Post(GNM_LSIM_TRIGGERED_STOP_REQ, msg);
}

void Gnm20_21SendTrigReportInd(uint32_t sessionId, uint32_t reportNum, const GnmGadFix* p_Chip,
                               const GadPosition* p_Pos, uint32_t sessionType,
                               const DateTime* p_Date) {
    GnmLsimTrigReportInd* msg =
        static_cast<GnmLsimTrigReportInd*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigReportInd)));
    if (msg == nullptr) return;
    msg->v_SessionId = sessionId;
    msg->v_SessionType = sessionType;
    msg->v_ReportNum = reportNum;
    if (p_Chip != nullptr) {
        Gnm05_45ConvertGpsGadData(&msg->position, &msg->dateTime, p_Chip);
    } else if (p_Pos != nullptr) {
        msg->position = *p_Pos;
    } else {
        msg->position.v_NoPosition = 1;
    }
    if (p_Date != nullptr) msg->dateTime = *p_Date;
    msg->v_NoPosition = msg->position.v_NoPosition != 0 ? 1 : 0;
    Post(GNM_LSIM_TRIGGER_REPORT_IND, msg);
}

void Gnm20_28SendTriggerInd(GnmInstance* p_Instn, const GnmAsstStatus* p_Status) {
    if (p_Instn == nullptr) return;
    GnmLsimTriggerInd* msg =
        static_cast<GnmLsimTriggerInd*>(PORTICO_CALLOC(1, sizeof(GnmLsimTriggerInd)));
    if (msg == nullptr) return;
    const GnmNafRecord* n = NafOf(p_Instn);
    const GnmAssistRecord* a = AssistOf(p_Instn);
    uint8_t gnss = GNM_DEFAULT_AID_GNSS;
    if (n != nullptr) {
        msg->v_SessionId = p_Instn->u16_InstanceId;
        msg->v_SessionType = k_TypeClient;
        msg->v_ReportNum = n->u32_FixesDelivered + 1;
        gnss = p_Status != nullptr ? uint8_t(GNM_ALLOW_ALL_GNSS) : uint8_t(GNM_DEFAULT_AID_GNSS);
    } else if (a != nullptr) {
        msg->v_SessionId = a->u32_AssistId;
        msg->v_SessionType = k_TypeNetwork;
        msg->v_ReportNum = a->u32_ReportCount + 1;
        gnss = a->u8_AllowedGnss;
    } else {
        msg->v_SessionId = p_Instn->u16_InstanceId;
        msg->v_SessionType = 0;
    }
    if (p_Status != nullptr) {
        Gnm12_20StopAssistStatusTimer();
        msg->v_AsstRequired = Gnm05_25PopulateGnssAidReq(p_Status, &msg->aidReq, gnss);
        if (msg->v_AsstRequired == 0 && msg->aidReq.p_Flags == nullptr) {
            // Nothing could be allocated: the message is dropped.
            GnmLsim_FreeTriggerInd(msg);
            free(msg);
            return;
        }
    } else if (Gnm05_27PopulateDefaultGnssAidReq(&msg->aidReq, gnss)) {
        msg->v_AsstRequired = 1;
    } else {
        free(msg);
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS  v_AidRequired = %d", int(msg->v_AsstRequired));
    Post(GNM_LSIM_TRIGGER_IND, msg);
}

// ---------------------------------------------------------------------------------------------
// Handlers of LSIM's messages

const AgpsFsmStateRow* Gnm20_41HandleTriggeredStartCnf(AgpsFsmObject* p_Obj) {
    const LsimGnmTrigStartCnf* cnf = static_cast<const LsimGnmTrigStartCnf*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_LSIM_TRIGGERED_START_CNF"));
    if (cnf == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "TRGS MO Triggered Start Confirmation Response:v_Result=%d,v_MoType=%d, "
              "AreaInfoMapping =%d",
              int(cnf->v_Result), int(cnf->v_MoType), int(cnf->v_AreaIdMapping));
    GnmInstance* instn = FindByType(cnf->v_SessionId, k_TypeClient);
    GnmNafRecord* n = NafOf(instn);
    if (n == nullptr || n->u32_TrigState != GNM_TRIG_STATE_REQUESTED) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "TRGS MO session never requested for session ID in "
                  "GNM_LSIM_TRIGGERED_START_CNF");
        return nullptr;
    }
    if (cnf->v_Result != 0) {
        // The session is served locally.
        n->u8_MoAllowed = 1;
        n->u8_MoRepeatAllowed = 1;
        n->u32_TrigState = 0;
        n->u32_MoReqType = k_MoTypeNone;
        n->u8_AreaInfoMapping = 0;
        if (IsAreaEvent(*n)) {
            if (Gnm20_02CreateNafGeoInstance(instn) != 0) n->u8_PosStarted = 1;
            if (n->u64_StartTimeMs == 0) Gnm05_53HandleIntlAssistStatusReq(instn);
            Gnm04_22StartRecoveryTimer(instn->u16_InstanceId, k_FallbackRecoveryMs);
        } else {
            n->u8_PosStarted = 1;
            Gnm05_57SendPosStart(instn);
            if (n->u64_StartTimeMs == 0) Gnm05_53HandleIntlAssistStatusReq(instn);
            ArmNafRecovery(instn, *n);
        }
        return nullptr;
    }
    n->u32_TrigState = GNM_TRIG_STATE_RUNNING;
    n->u32_MoReqType = Gnm18_00MapMoType(cnf->v_MoType);
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s:TRGS v_MOSessionParams.v_ReqType=%d",
              "Gnm20_41HandleTriggeredStartCnf", int(n->u32_MoReqType));
    if (IsAreaEvent(*n)) {
        n->u32_RequestTick = Now();
        n->u8_AreaInfoMapping =
            uint8_t(cnf->v_AreaIdMapping > 0xFFu ? 0xFFu : cnf->v_AreaIdMapping);
        if (n->p_GeoStatusCb != nullptr) n->p_GeoStatusCb(n->u32_NafId, 0);
        if (n->u64_StartTimeMs != 0)
            ArmTrigger(instn, Sat32(n->u64_StartTimeMs), Gnm20_36HandleAetTimerExpiry);
        else
            Gnm20_35HandleAetSessionFlow(instn);
        return nullptr;
    }
    if (!IsPeriodic(*n)) return nullptr;
    if (n->u32_MoReqType == k_MoTypeLocation) {
        if (n->u64_StartTimeMs != 0) {
            ArmTrigger(instn, Sat32(n->u64_StartTimeMs), Gnm20_33HandlePtSessionFlow);
        } else {
            TriggerNow(instn);
            if (n->u32_FixInterval != 0)
                ArmTrigger(instn, n->u32_FixInterval, Gnm20_33HandlePtSessionFlow);
        }
    } else if (n->u32_MoReqType == k_MoTypeAssist) {
        n->u8_PosStarted = 1;
        Gnm05_57SendPosStart(instn);
        if (n->u64_StartTimeMs <= k_ChipLeadMs) TriggerNow(instn);
        Gnm04_22StartRecoveryTimer(instn->u16_InstanceId,
                                   Sat32(n->u64_StartTimeMs + k_RecoveryMarginMs));
    }
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_42HandleTriggeredStartInd(AgpsFsmObject* p_Obj) {
    LsimGnmTriggeredStartInd* ind = static_cast<LsimGnmTriggeredStartInd*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_TRIGGERED_START_IND"));
    if (ind == nullptr) return nullptr;
    const char* fn = "Gnm20_42HandleTriggeredStartInd";
    if (ind->p_Periodic == nullptr && ind->p_AreaEvent == nullptr) return nullptr;
    uint8_t modify = 0;
    GnmInstance* instn =
        Gnm02_12ReqAssistInstn(ind->v_SessionId, "LSIM_GNM_TRIGGERED_START_IND", 1, &modify);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "%s:TRGS GNM instance creation error for LSIM_GNM_TRIGGERED_START_IND", fn);
        FreeStartInd(ind);
        return nullptr;
    }
    GnmAssistRecord& a = *static_cast<GnmAssistRecord*>(instn->p_Record);
    // A refused start leaves a running session as it was.
    const GnmAssistRecord before = a;
    switch (ind->v_Method) {
        case 1:
            a.u8_RequestType = GNM_ASSIST_REQ_MSA;
            break;
        case 0:
            a.u8_RequestType = GNM_ASSIST_REQ_MSB;
            break;
        case 2:
            a.u8_RequestType = 1;
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS Unexpected AET %d, defaulting to MSB", fn,
                      int(ind->v_Method));
            a.u8_RequestType = GNM_ASSIST_REQ_MSB;
            break;
    }
    a.u8_AllowedGnss =
        ind->v_AllowedGnss == 0 ? uint8_t(GNM_DEFAULT_AID_GNSS) : uint8_t(ind->v_AllowedGnss);
    if (const TriggerPeriodicParams* p = ind->p_Periodic) {
        a.u32_MaxReports = p->v_NumReports;
        a.u16_NumReports =
            p->v_NumReports > 0xFFFFu ? uint16_t(0xFFFFu) : uint16_t(p->v_NumReports);
        a.u32_Interval = SecondsToMs(p->v_Interval);
        a.u32_StartTime = SecondsToMs(p->v_StartTime);
        a.u32_SessionStartTick = Now();
        a.u32_PrevReportTick = a.u32_SessionStartTick;
        a.u8_ReportingMode = GNM_ASSIST_MODE_PERIODIC;
        a.u32_ReportCount = 0;
        GNM_TRACE(LBS_OSA_SEV_INFO,
                  "TRGS v_SessionID=%d,v_NumOfUpdates=%d,v_UpdateInt=%d,v_StartTime=%d,"
                  "v_ReqType=%d",
                  int(a.u32_AssistId), int(a.u32_MaxReports), int(a.u32_Interval),
                  int(a.u32_StartTime), int(a.u8_RequestType));
        if (ind->v_Method == 0) {
            Gnm02_05SendAssistPosStart(&a, instn->u16_InstanceId);
            ArmAssistRecovery(instn, a);
            if (p->v_StartTime <= k_ChipLeadS) TriggerNow(instn);
        } else if (ind->v_Method == 1) {
            if (a.u32_StartTime != 0) {
                ArmTrigger(instn, a.u32_StartTime, Gnm20_33HandlePtSessionFlow);
            } else {
                TriggerNow(instn);
                if (a.u32_Interval != 0)
                    ArmTrigger(instn, a.u32_Interval, Gnm20_33HandlePtSessionFlow);
            }
        }
    } else {
        if (!FillAreaEvent(a, *ind->p_AreaEvent)) {
            GNM_TRACE(LBS_OSA_SEV_ERROR,
                      "%s:TRGS Error in populating area event params from "
                      "LSIM_GNM_TRIGGERED_START_IND",
                      fn);
            // A session made for this start only does not outlive its refusal.
            if (modify)
                a = before;
            else
                Gnm02_21DeleteInstn(instn);
            FreeStartInd(ind);
            return nullptr;
        }
        free(before.p_Areas);
        if (a.u32_FirstTimerDelay != 0)
            ArmTrigger(instn, a.u32_FirstTimerDelay, Gnm20_36HandleAetTimerExpiry);
        else
            Gnm20_35HandleAetSessionFlow(instn);
    }
    FreeStartInd(ind);
    return a_GnmActiveState;
}

const AgpsFsmStateRow* Gnm20_43HandleCheckAreaIdEventCnf(AgpsFsmObject* p_Obj) {
    const GnmLsimTrigSessionMsg* cnf = static_cast<const GnmLsimTrigSessionMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_LSIM_CHECK_AREAID_EVENT_CNF"));
    if (cnf == nullptr) return nullptr;
    const char* fn = "Gnm20_43HandleCheckAreaIdEventCnf";
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "%s:TRGS Area ID request Confirmation v_SessionID=%d,v_SessionType =%d, "
              "PositionStatus =%d",
              fn, int(cnf->v_SessionId), int(cnf->v_SessionType), int(cnf->v_Value));
    GnmInstance* instn = FindByType(cnf->v_SessionId, cnf->v_SessionType);
    GnmNafRecord* n = NafOf(instn);
    GnmAssistRecord* a = TriggeredOf(instn);
    if (n == nullptr && a == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "%s:TRGS Wrong session ID in GNM_LSIM_CHECK_AREAID_EVENT_CNF", fn);
        return nullptr;
    }
    const uint8_t g = cnf->v_Value <= 1 ? uint8_t(cnf->v_Value) : uint8_t(GEOF_POS_UNKNOWN);
    uint8_t& state = n != nullptr ? n->u8_PrevPosStatus : a->u8_PosState;
    uint8_t& pending = n != nullptr ? n->u8_PendingAreaEvent : a->u8_PendingAreaEvent;
    const uint8_t bits = n != nullptr ? n->u8_AreaEventType : a->u8_AreaEventBit;
    const uint8_t mapping = n != nullptr ? n->u8_AreaInfoMapping : 0;
    pending = 0;
    const uint8_t p = state;
    // The event if its bit is subscribed, else the fall-back.
    auto pick = [bits](uint8_t event, uint8_t fallback) -> uint8_t {
        return (bits & event) != 0 ? event : fallback;
    };
    uint8_t event = 0;
    if (g == GEOF_POS_UNKNOWN) {
        event = GNM_TRIG_EVENT_UNDETERMINED;
    } else if (p == GEOF_POS_OUTSIDE && g == GEOF_POS_INSIDE) {
        event = pick(1, 2);
    } else if ((p == GEOF_POS_UNKNOWN || p == GEOF_POS_INSIDE) && g == GEOF_POS_INSIDE) {
        event = pick(2, 0);
    } else if (p == GEOF_POS_INSIDE && g == GEOF_POS_OUTSIDE) {
        event = pick(8, 4);
    } else if ((p == GEOF_POS_OUTSIDE || p == GEOF_POS_UNKNOWN) && g == GEOF_POS_OUTSIDE) {
        event = pick(4, 0);
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS - Unknown Position status", fn);
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s:TRGS Event Type:%d", fn, int(event));
    if (event == 0) {
        state = g;
        // The flow armed its timer only up to a stop time: without one the area is checked again
        // at the session's interval.
        Gnm20_37HandleAetTimer(instn, 1);
        return nullptr;
    }
    pending = event;
    if (mapping == 2) state = g;
    Gnm20_34HandleAetPositioning(instn);
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_44HandleTriggerPosInd(AgpsFsmObject* p_Obj) {
    const LsimGnmTriggerPosInd* ind = static_cast<const LsimGnmTriggerPosInd*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_TRIGGER_POS_IND"));
    if (ind == nullptr) return nullptr;
    GnmInstance* instn = FindByType(ind->v_SessionId, ind->v_SessionType);
    GadPosition pos = ind->position;
    if (ind->v_NoPosition != 0 && pos.v_NoPosition == 0) pos.v_NoPosition = 1;
    if (GnmNafRecord* n = NafOf(instn)) {
        if (n->u32_TrigState != GNM_TRIG_STATE_RUNNING || n->u32_MoReqType != k_MoTypeLocation ||
            !(IsAreaEvent(*n) || IsPeriodic(*n))) {
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "TRGS MO session never requested for session ID in LSIM_GNM_TRIGGER_POS_IND");
            return nullptr;
        }
        if (IsAreaEvent(*n)) {
            Gnm20_31HandleAetReporting(instn, &pos, &ind->dateTime);
            return nullptr;
        }
        if (n->u8_PosType & k_KindNetworkEnded) return nullptr;
        GnmNavSolution* soln =
            static_cast<GnmNavSolution*>(PORTICO_CALLOC(1, sizeof(GnmNavSolution)));
        if (soln == nullptr) return nullptr;
        const bool valid = Gnm05_44ConvertGadToNavData(soln, &pos, &ind->dateTime) != 0;
        if (!valid) GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Invalid Data");
        const bool final =
            (n->u16_NumFixes != 0 && uint64_t(n->u32_FixesDelivered) + 1 >= n->u16_NumFixes) ||
            (n->u64_StopTimeMs != 0 && Since(n->u32_RequestTick) >= n->u64_StopTimeMs);
        soln->nav.v_RespStat = valid ? (final ? GNM_RESP_VALID_FINAL : GNM_RESP_VALID_MORE)
                                     : (final ? GNM_RESP_INVALID_FINAL : GNM_RESP_INVALID_MORE);
        soln->sv.v_RespStat = final ? GNM_RESP_INVALID_FINAL : GNM_RESP_INVALID_MORE;
        Gnm05_23UpdateByOutputType(instn, soln, final ? GNM_NAV_STATUS_FINAL : GNM_NAV_STATUS_MORE);
        free(soln);
        Gnm20_14CheckForStopTrigger(instn);
        return nullptr;
    }
    GnmAssistRecord* a = TriggeredOf(instn);
    if (a != nullptr && a->u8_RequestType == GNM_ASSIST_REQ_MSA) {
        if (a->u8_ReportingMode == GNM_ASSIST_MODE_AREA) {
            Gnm20_31HandleAetReporting(instn, &pos, &ind->dateTime);
            return nullptr;
        }
        if (a->u8_ReportingMode == GNM_ASSIST_MODE_PERIODIC) {
            ++a->u32_ReportCount;
            Gnm20_14CheckForStopTrigger(instn);
            return nullptr;
        }
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Wrong session ID in LSIM_GNM_TRIGGER_POS_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_45HandleTriggeredStopInd(AgpsFsmObject* p_Obj) {
    const GnmLsimTrigSessionMsg* ind = static_cast<const GnmLsimTrigSessionMsg*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_TRIGGERED_STOP_IND"));
    if (ind == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "TRGS MO Triggered Stop Confirmation v_SessionID=%d,v_SessionType =%d",
              int(ind->v_SessionId), int(ind->v_SessionType));
    if (ind->v_SessionType != k_TypeClient && ind->v_SessionType != k_TypeNetwork) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS  Unknown session Type");
        return nullptr;
    }
    GnmInstance* instn = FindByType(ind->v_SessionId, ind->v_SessionType);
    GnmNafRecord* n = NafOf(instn);
    if (n != nullptr && n->u32_TrigState == GNM_TRIG_STATE_RUNNING) {
        if (n->u32_MoReqType == k_MoTypeLocation && n->u8_PosType == k_KindPeriodic) {
            n->u32_TrigState = 0;
            n->u32_MoReqType = k_MoTypeNone;
            Gnm04_13StopGeneralTimer(&instn->u8_TimerHandle);
            PeriodicFallback(instn, *n);
            return nullptr;
        }
        if (IsAreaEvent(*n)) {
            n->u32_TrigState = 0;
            n->u32_MoReqType = k_MoTypeNone;  // also the chip-geofence route
            n->u8_AreaInfoMapping = 0;
            Gnm02_58StopPositioning(instn);
            Gnm04_13StopGeneralTimer(&instn->u8_TimerHandle);
            AreaEventFallback(instn, *n);
            return nullptr;
        }
    }
    Gnm20_07ClearTriggeredSession(instn, GNM_TRIG_CAUSE_NETWORK_STOP);
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_46HandleTriggeredStopCnf(AgpsFsmObject* p_Obj) {
    const LsimGnmTrigStopCnf* cnf = static_cast<const LsimGnmTrigStopCnf*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_LSIM_TRIGGERED_STOP_CNF"));
    if (cnf == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Triggered Stop Confirmation v_SessionID=%d,v_SessionType =%d",
              int(cnf->v_SessionId), int(cnf->v_SessionType));
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Triggers, reports and stops

namespace {

// The instance whose trigger timer of this general-timer slot expired, its timer handle cleared;
// null, traced, when no instance holds the slot.
GnmInstance* ExpiredTriggerInstance(uint8_t slot) {
    GnmInstance* instn = Gnm02_37GetInstnFromTriggerTimerId(slot);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "TRGS GNM Instance not found for Trigger GNM_GENERAL_TIMER%d", int(slot) + 1);
        return nullptr;
    }
    instn->u8_TimerHandle = GNM_TIMER_NONE;
    return instn;
}

}  // namespace

void Gnm20_33HandlePtSessionFlow(uint8_t slot) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Periodic Trigger GNM_GENERAL_TIMER%d expired.",
              int(slot) + 1);
    GnmInstance* instn = ExpiredTriggerInstance(slot);
    if (instn == nullptr) return;
    TriggerNow(instn);
    TrigTimes t{};
    if (TimesOf(instn, &t) && t.interval != 0)
        ArmTrigger(instn, t.interval, Gnm20_33HandlePtSessionFlow);
}

void Gnm20_32HandleTriggeredReporting(uint16_t instanceId, const GnmGadFix* p_Gad,
                                      uint8_t respStat) {
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(instanceId);
    GadPosition pos{};
    DateTime date{};
    if (p_Gad != nullptr)
        Gnm05_45ConvertGpsGadData(&pos, &date, p_Gad);
    else
        pos.v_NoPosition = 1;
    if (GnmAssistRecord* a = TriggeredOf(instn)) {
        if (a->u8_ReportingMode == GNM_ASSIST_MODE_PERIODIC) {
            ++a->u32_ReportCount;
            Gnm20_21SendTrigReportInd(a->u32_AssistId, a->u32_ReportCount, p_Gad, nullptr,
                                      k_TypeNetwork, nullptr);
            a->u32_PrevReportTick = Now();
            AfterPeriodicReport(instn, respStat, false);
        } else if (a->u8_ReportingMode == GNM_ASSIST_MODE_AREA) {
            if (Final(respStat)) Gnm02_58StopPositioning(instn);
            Gnm20_31HandleAetReporting(instn, &pos, &date);
        }
        return;
    }
    GnmNafRecord* n = NafOf(instn);
    if (n == nullptr || (n->u32_MoReqType != k_MoTypeAssist && n->u32_MoReqType != 4)) return;
    if (n->u8_PosType == k_KindPeriodicReporting) {
        ++n->u32_FixesDelivered;
        Gnm20_21SendTrigReportInd(instn->u16_InstanceId, n->u32_FixesDelivered, p_Gad, nullptr,
                                  k_TypeClient, nullptr);
        n->u32_LastUpdateTick = Now();
        AfterPeriodicReport(instn, respStat, true);
    } else if (IsAreaEvent(*n)) {
        if (Final(respStat)) Gnm02_58StopPositioning(instn);
        Gnm20_31HandleAetReporting(instn, &pos, &date);
    }
}

uint8_t Gnm20_14CheckForStopTrigger(GnmInstance* p_Instn) {
    GnmNafRecord* n = NafOf(p_Instn);
    GnmAssistRecord* a = TriggeredOf(p_Instn);
    if (n != nullptr) {
        if (!TriggerRuns(*n) || !(IsAreaEvent(*n) || IsPeriodic(*n))) return 0;
    } else if (a != nullptr) {
        if (a->u8_ReportingMode != GNM_ASSIST_MODE_PERIODIC &&
            a->u8_ReportingMode != GNM_ASSIST_MODE_AREA)
            return 0;
    } else {
        return 0;
    }
    TrigTimes t{};
    TimesOf(p_Instn, &t);
    uint32_t cause;
    if (t.maxReports != 0 && t.reportsSent >= t.maxReports)
        cause = GNM_TRIG_CAUSE_MAX_REPORTS;
    else if (t.stopTime != 0 && Since(t.startTick) >= t.stopTime)
        cause = GNM_TRIG_CAUSE_STOP_TIME;
    else
        return 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Trigger Completion, Sending Stop Req");
    if (n != nullptr) {
        n->u32_TrigState = 0;
        Gnm20_24SendTriggeredStopReq(p_Instn->u16_InstanceId, k_TypeClient, cause);
    } else {
        Gnm20_24SendTriggeredStopReq(a->u32_AssistId, k_TypeNetwork, cause);
    }
    Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    Gnm20_07ClearTriggeredSession(p_Instn, cause);
    return 1;
}

void Gnm20_07ClearTriggeredSession(GnmInstance* p_Instn, uint32_t cause) {
    if (p_Instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s:Invalid Input Parameters",
                  "Gnm20_07ClearTriggeredSession");
        return;
    }
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) {
        if (AssistOf(p_Instn) != nullptr) {
            Gnm02_58StopPositioning(p_Instn);
            Gnm02_21DeleteInstn(p_Instn);
        }
        return;
    }
    if (IsAreaEvent(*n)) {
        uint32_t status = 0;
        if (cause == GNM_TRIG_CAUSE_CLIENT_ENDED || cause == GNM_TRIG_CAUSE_NETWORK_STOP)
            status = GNM_GEOF_STATUS_OTHER;
        else if (cause == GNM_TRIG_CAUSE_STOP_TIME)
            status = GNM_GEOF_STATUS_STOP_CODE_2;
        else if (cause == GNM_TRIG_CAUSE_MAX_REPORTS)
            status = GNM_GEOF_STATUS_STOP_CODE_1;
        if (status != 0 && n->p_GeoStatusCb != nullptr) n->p_GeoStatusCb(n->u32_NafId, status);
        Gnm02_58StopPositioning(p_Instn);
    } else if (n->u8_PosType == k_KindPeriodic) {
        Gnm02_58StopPositioning(p_Instn);
        if ((cause == GNM_TRIG_CAUSE_CLIENT_ENDED || cause == GNM_TRIG_CAUSE_NETWORK_STOP) &&
            n->u32_MoReqType == k_MoTypeLocation) {
            GnmNavSolution* soln =
                static_cast<GnmNavSolution*>(PORTICO_CALLOC(1, sizeof(GnmNavSolution)));
            if (soln != nullptr) {
                NoFixSolution(soln, GNM_RESP_INVALID_FINAL);
                Gnm05_23UpdateByOutputType(p_Instn, soln, GNM_NAV_STATUS_FINAL);
                free(soln);
            }
        }
    } else if (n->u8_PosType == k_KindPeriodicReporting) {
        Gnm02_58StopPositioning(p_Instn);
        Gnm02_21DeleteInstn(p_Instn);
    }
}

// ---------------------------------------------------------------------------------------------
// Area events

void Gnm20_35HandleAetSessionFlow(GnmInstance* p_Instn) {
    const char* fn = "Gnm20_35HandleAetSessionFlow";
    GnmNafRecord* n = NafOf(p_Instn);
    GnmAssistRecord* a = TriggeredOf(p_Instn);
    if ((n == nullptr && a == nullptr) ||
        (n != nullptr && n->u32_TrigState != GNM_TRIG_STATE_RUNNING)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s:TRGS Unsupported Instance Type %d", fn,
                  p_Instn != nullptr ? int(p_Instn->u32_Kind) : -1);
        return;
    }
    if (Gnm20_14CheckForStopTrigger(p_Instn)) return;
    Gnm20_37HandleAetTimer(p_Instn, 0);
    const bool areaIds = n != nullptr ? n->u8_AreaInfoMapping != 0 : a->u8_AreaIdListPresent != 0;
    if (!areaIds) {
        Gnm20_34HandleAetPositioning(p_Instn);
        return;
    }
    GnmLsimTrigSessionMsg* msg =
        static_cast<GnmLsimTrigSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigSessionMsg)));
    if (msg == nullptr) return;
    msg->v_SessionId = n != nullptr ? p_Instn->u16_InstanceId : a->u32_AssistId;
    msg->v_SessionType = n != nullptr ? k_TypeClient : k_TypeNetwork;
    Post(GNM_LSIM_CHECK_AREA_EVENT_REQ, msg);
}

void Gnm20_37HandleAetTimer(GnmInstance* p_Instn, uint8_t forced) {
    const char* fn = "Gnm20_37HandleAetTimer";
    if (p_Instn == nullptr) return;
    if (p_Instn->u8_TimerHandle != GNM_TIMER_NONE) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "%s:TRGS Timer already in progress %d", fn,
                  int(p_Instn->u8_TimerHandle));
        return;
    }
    TrigTimes t{};
    if (!TimesOf(p_Instn, &t)) return;
    if (t.stopTime != 0) {
        const uint32_t elapsed = Since(t.startTick);
        const uint64_t left = elapsed < t.stopTime ? t.stopTime - elapsed : 0;
        if (left < t.interval) {
            // At the stop time the flow's stop check ends the session.
            ArmTrigger(p_Instn, left == 0 ? 1u : uint32_t(left), Gnm20_36HandleAetTimerExpiry);
            return;
        }
    }
    if (forced)
        ArmTrigger(p_Instn, t.interval, Gnm20_36HandleAetTimerExpiry);
    else
        GNM_TRACE(LBS_OSA_SEV_DEBUG,
                  "%s:TRGS Stop Timer not started as Stop Time > Next Update Interval", fn);
}

void Gnm20_36HandleAetTimerExpiry(uint8_t slot) {
    const char* fn = "Gnm20_36HandleAetTimerExpiry";
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s:TRGS AreaEvent Trigger GNM_GENERAL_TIMER%d expired.", fn,
              int(slot) + 1);
    GnmInstance* instn = ExpiredTriggerInstance(slot);
    if (instn == nullptr) return;
    Gnm20_35HandleAetSessionFlow(instn);
}

void Gnm20_34HandleAetPositioning(GnmInstance* p_Instn) {
    if (p_Instn == nullptr) return;
    TriggerNow(p_Instn);
    if (const GnmNafRecord* n = NafOf(p_Instn)) {
        if (n->u32_TrigState == GNM_TRIG_STATE_RUNNING &&
            (n->u32_MoReqType == k_MoTypeAssist || n->u32_MoReqType == 4)) {
            Gnm20_22SendAetNafPosStart(p_Instn);
            ArmNafRecovery(p_Instn, *n);
        }
        return;
    }
    if (const GnmAssistRecord* a = TriggeredOf(p_Instn)) {
        if (a->u8_ReportingMode == GNM_ASSIST_MODE_AREA &&
            (a->u8_RequestType == GNM_ASSIST_REQ_MSB || a->u8_RequestType == 1)) {
            Gnm20_23SendAetAsstPosStart(p_Instn);
            ArmAssistRecovery(p_Instn, *a);
        }
    }
}

namespace {

void SendAetStart(const GnmNavStartBody& b) {
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "%s:TRGS v_SessionId =%d v_StartTime=%d v_StopTime=%d v_NoOfRep=%d v_FixInt=%d "
              "v_RespTime=%d v_HorAcc=%d v_VerAcc=%d v_PosOutput=%d v_ConstRep=%d",
              "Gnm20_22SendAetNafPosStart", int(b.u16_SessionId), int(b.u32_StartTime),
              int(b.u32_StopTime), int(b.u16_NumRep), int(b.u32_FixInterval),
              int(b.u32_ResponseTime), int(b.u16_HorAcc), int(b.u16_VerAcc), int(b.u8_PosOutput),
              int(b.u16_ConstMask));
    Gnm14_01SendPStart(&b);
}

// The fields every area-event chip start shares: a single fix of the session, GAD output, every
// constellation.
GnmNavStartBody AetStartBody(const GnmInstance* p_Instn) {
    GnmNavStartBody b;
    memset(&b, 0, sizeof b);
    b.u16_SessionId = p_Instn->u16_InstanceId;
    b.u8_Mode = GNM_NAV_MODE_SINGLE;
    b.u8_PosOutput = k_OutputGad;
    b.u16_ConstMask = GNM_NAV_CONSTELLATIONS;
    return b;
}

uint16_t Metres16(uint32_t metres) {
    return metres > k_AccuracyMax ? k_AccuracyMax : uint16_t(metres);
}

}  // namespace

void Gnm20_22SendAetNafPosStart(const GnmInstance* p_Instn) {
    const GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    GnmNavStartBody b = AetStartBody(p_Instn);
    b.u32_StopTime = MsToSeconds(n->u64_StopTimeMs);
    b.u32_ResponseTime = n->u32_Timeout < k_ChipLeadMs ? n->u32_Timeout : k_ChipLeadMs;
    b.u16_HorAcc = n->u16_HorAcc;
    b.u16_VerAcc = n->u16_VerAcc;
    SendAetStart(b);
}

void Gnm20_23SendAetAsstPosStart(const GnmInstance* p_Instn) {
    const GnmAssistRecord* a = TriggeredOf(p_Instn);
    if (a == nullptr) return;
    GnmNavStartBody b = AetStartBody(p_Instn);
    b.u32_StopTime = MsToSeconds(a->u32_StopTime);
    b.u32_ResponseTime = a->u32_Interval < k_ChipLeadMs ? a->u32_Interval : k_ChipLeadMs;
    b.u16_HorAcc = Metres16(Gnm05_14ConvertHorAccKtoMts(a->u8_HorAcc));
    b.u16_VerAcc = Metres16(Gnm05_15ConvertVerAccKtoMts(a->u8_VerAcc));
    SendAetStart(b);
}

void Gnm20_31HandleAetReporting(GnmInstance* p_Instn, const GadPosition* p_Pos,
                                const DateTime* p_Date) {
    GnmNafRecord* n = NafOf(p_Instn);
    GnmAssistRecord* a = TriggeredOf(p_Instn);
    if (n == nullptr && a == nullptr) return;
    const bool havePos = p_Pos != nullptr && p_Pos->v_NoPosition == 0;
    uint8_t event = 0;
    if (!havePos) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Gad Position not obtained for Reporting Event");
    } else {
        const uint8_t mapping = n != nullptr ? n->u8_AreaInfoMapping : 0;
        const uint8_t pending = n != nullptr ? n->u8_PendingAreaEvent : a->u8_PendingAreaEvent;
        const GnmGeoFenceArea* area = n != nullptr
                                          ? static_cast<const GnmGeoFenceArea*>(n->p_GeofenceArea)
                                          : (a->u8_NumAreas != 0 ? a->p_Areas : nullptr);
        if (mapping == 2 && pending != GNM_TRIG_EVENT_UNDETERMINED) {
            event = ReportedEvent(pending);
        } else if (area != nullptr) {
            event = Gnm20_15CheckAetGeofence(
                area, p_Pos, n != nullptr ? n->u8_AreaEventType : a->u8_AreaEventBit,
                n != nullptr ? &n->u8_PrevPosStatus : &a->u8_PosState);
        } else if (n != nullptr) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Target Area not present for NAF Session [%u]",
                      unsigned(p_Instn->u16_InstanceId));
        } else {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Target Area not present for Assist Session [%u]",
                      unsigned(p_Instn->u16_InstanceId));
        }
    }
    const uint32_t now = Now();
    if (event != 0 && n != nullptr) {
        if (n->p_GeoEventCb != nullptr) n->p_GeoEventCb(n->u32_NafId, event, EventRecord(*p_Pos));
        ++n->u32_FixesDelivered;
        GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS TRIGGER_REPORT NAF Session [%u] updated @ %10u,Status",
                  unsigned(p_Instn->u16_InstanceId), unsigned(now));
    } else if (event != 0) {
        ++a->u32_ReportCount;
        Gnm20_21SendTrigReportInd(a->u32_AssistId, a->u32_ReportCount, nullptr, p_Pos,
                                  k_TypeNetwork, p_Date);
        GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Assist Session [%u] updated @ %10u,Status",
                  unsigned(p_Instn->u16_InstanceId), unsigned(now));
    }
    if (n != nullptr)
        n->u32_LastUpdateTick = now;
    else
        a->u32_PrevReportTick = now;
    if (!Gnm20_14CheckForStopTrigger(p_Instn)) Gnm20_37HandleAetTimer(p_Instn, 1);
}

uint8_t Gnm20_15CheckAetGeofence(const GnmGeoFenceArea* p_Area, const GadPosition* p_Pos,
                                 uint8_t areaEventBits, uint8_t* p_PosState) {
    const GnmGeoFenceArea& a = *p_Area;
    if (a.u32_Shape > GNM_GEOF_SHAPE_POLYGON ||
        (a.u32_Shape == GNM_GEOF_SHAPE_POLYGON && a.u8_NumPoints > GNM_GEOF_MAX_POINTS)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Either Number Of Points or Shape Type %d is incorrect",
                  int(a.u32_Shape));
        return 0;
    }
    GeoF_TargetArea area;
    memset(&area, 0, sizeof area);
    int32_t lats[GNM_GEOF_MAX_POINTS];
    switch (a.u32_Shape) {
        case GNM_GEOF_SHAPE_CIRCLE:
            area.v_Circle.v_Lat = SignedLat(a.a_LatSign[0], a.a_Lat[0]);
            area.v_Circle.v_Lon = a.a_Lon[0];
            area.v_Circle.v_Radius = a.u32_Radius;
            break;
        case GNM_GEOF_SHAPE_ELLIPSE:
            area.v_Ellipse.v_Lat = SignedLat(a.a_LatSign[0], a.a_Lat[0]);
            area.v_Ellipse.v_Lon = a.a_Lon[0];
            area.v_Ellipse.v_SemiMajor = a.u32_SemiMajor;
            area.v_Ellipse.v_SemiMinor = a.u32_SemiMinor;
            // The axis direction from east toward north; an axis turned by 180 degrees is the
            // same, which keeps it within the geometry's 0 to 179.
            area.v_Ellipse.v_Angle = uint8_t(((90 - int(a.u8_Angle)) % 180 + 180) % 180);
            break;
        default:
            for (uint8_t i = 0; i < a.u8_NumPoints; ++i)
                lats[i] = SignedLat(a.a_LatSign[i], a.a_Lat[i]);
            area.v_Polygon.v_NumPoints = a.u8_NumPoints;
            area.v_Polygon.p_Lat = lats;
            area.v_Polygon.p_Lon = a.a_Lon;
            break;
    }
    GeoF_Point at;
    GeoF03_05ConvertGadToRadian(SignedLat(uint8_t(p_Pos->v_LatSign), p_Pos->v_Latitude),
                                p_Pos->v_Longitude, &at);
    GeoF_Position pos{at.v_Lat, at.v_Lon, GeoF03_01GetPosUncertainity(p_Pos->v_UncSemiMajor)};
    GeoF_Point work[GNM_GEOF_MAX_POINTS + 1];
    uint32_t status = *p_PosState;
    const uint8_t result =
        GeoF_CheckIsAreaEvent(&area, a.u32_Shape, areaEventBits, &status, &pos, work);
    const uint8_t event = result >= 1 && result <= 7 ? result : 0;
    if (event == 0) GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Event Not Occured");
    if (status == GEOF_POS_INSIDE || status == GEOF_POS_OUTSIDE || status == GEOF_POS_UNKNOWN)
        *p_PosState = uint8_t(status);
    else
        GNM_TRACE(LBS_OSA_SEV_WARNING, "TRGS Error in relative position state");
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS Event Occured %d Current Position %d", int(event),
              int(*p_PosState));
    return event;
}
