// Network positioning requests and the client events that answer them.
#include "lsim04posn.h"

#include <cstdlib>
#include <cstring>

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04cp.h"
#include "lsim07fta.h"
#include "lsim09posp.h"
#include "lsim11sessions.h"
#include "lsim13config.h"

namespace {

constexpr uint32_t k_RespTimeMin = 1000u;
constexpr uint32_t k_RespTimeMax = 7200000u;
constexpr uint32_t k_Mask1Gnss = 0x01u;
constexpr uint32_t k_Mask1Mt = 0x80u;

// Event numbers and lengths of one client event, for each source.
struct LsimEvent {
    uint32_t v_Cp;
    uint32_t v_Posp;
    uint32_t v_Length;
    const char* p_Name;
};
constexpr LsimEvent k_AbortCnf{E_gnsCP_ABORT_CNF, 0u, 4u, "E_gnsCP_ABORT_CNF"};
constexpr LsimEvent k_MeasRes{E_gnsCP_MEAS_RES_IND, 1u, sizeof(GnssMeasurementResult),
                              "E_gnsCP_MEAS_RES_IND"};
constexpr LsimEvent k_PosnRes{E_gnsCP_POSN_RES_IND, 2u, sizeof(GnssPositionResult),
                              "E_gnsCP_POSN_RES_IND"};
constexpr LsimEvent k_AidReq{E_gnsCP_GNSS_AID_REQ, 3u, sizeof(AidRequest), "E_gnsCP_GNSS_AID_REQ"};
static_assert(sizeof(GnssMeasurementResult) + 4u == LSIM_EVENT_BLOCK_SIZE, "event block size");

uint8_t* NewEventBlock() {
    return static_cast<uint8_t*>(PORTICO_CALLOC(1, LSIM_EVENT_BLOCK_SIZE));
}

// Traces the event, hands the block to the source's client and frees it once the call returns.
void Raise(const LsimEvent& event, uint32_t source, uint8_t* p_Block) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:%s --> GNS", event.p_Name);
    if (source == LSIM_SOURCE_CP)
        GNS_ExecuteCpCb(event.v_Cp, event.v_Length, p_Block);
    else
        GNS_ExecutePospCallback(event.v_Posp, event.v_Length, p_Block);
    free(p_Block);
}

}  // namespace

void lsim4_38SendLocInfoReq(uint32_t nativeId, const LocInfoRequest* p_Req, uint8_t source,
                            uint8_t emergency) {
    const char* fn = __func__;
#define LSIM_REFUSE(cond, ...)                      \
    if (cond) {                                     \
        LSIM_TRACE(LBS_OSA_SEV_ERROR, __VA_ARGS__); \
        return;                                     \
    }
    LSIM_REFUSE(p_Req == nullptr, "%s: Invalid Location Request. SessionId:%u", fn,
                unsigned(nativeId));
    const LocInfoRequest& r = *p_Req;
    LSIM_REFUSE(r.v_LocationType > 1u, "%s: Unsupported LocType %d", fn, int(r.v_LocationType));
    LSIM_REFUSE(r.v_ReportingType != 1u && r.v_ReportingType != 2u,
                "%s: Unsupported Pos Report Type %d", fn, int(r.v_ReportingType));
    LSIM_REFUSE(r.v_HorAcc >= 128u && r.v_HorAcc <= 254u, "%s: HorAcc Out of Range[0..127,255]: %d",
                fn, int(r.v_HorAcc));
    LSIM_REFUSE(r.v_VerAcc >= 128u && r.v_VerAcc <= 254u,
                "%s: VertAcc Out of Range[0..127,255]: %d", fn, int(r.v_VerAcc));
    LSIM_REFUSE(r.v_HorAccConf >= 101u && r.v_HorAccConf <= 254u,
                "%s: HorAccConf Out of Range[0..100,255]: %d", fn, int(r.v_HorAccConf));
    LSIM_REFUSE(r.v_VerAccConf >= 101u && r.v_VerAccConf <= 254u,
                "%s: VertAccConf Out of Range[0..100,255]: %d", fn, int(r.v_VerAccConf));
    LSIM_REFUSE(r.v_ResponseTime < k_RespTimeMin || r.v_ResponseTime > k_RespTimeMax,
                "%s: RespTime Out of Range[1000..7200000]: %d", fn, int(r.v_ResponseTime));
    LSIM_REFUSE(
        r.v_EarlyResponseTime != 0u &&
            (r.v_EarlyResponseTime < k_RespTimeMin || r.v_EarlyResponseTime > k_RespTimeMax),
        "%s: EarlyRespTime Out of Range[1000..7200000]: %d", fn, int(r.v_EarlyResponseTime));
    LSIM_REFUSE(r.v_AgeLimit != 0u && (r.v_ReportingType != 1u || r.v_LocationType != 1u),
                "%s: Invalid AgeLimit Request. AgeLimit[%d], PosReportType{%d], LocInfoType[%d]",
                fn, int(r.v_AgeLimit), int(r.v_ReportingType), int(r.v_LocationType));
    LSIM_REFUSE(r.v_ShapeTypes > 31u, "%s: LocShapeTypes Out of Range %d", fn, int(r.v_ShapeTypes));
    LSIM_REFUSE(r.v_VelocityTypes > 15u, "%s: VelReqType Out of Range %d", fn,
                int(r.v_VelocityTypes));
    LSIM_REFUSE(r.v_Gnss == 0u || r.v_Gnss > 127u, "%s: v_GnssID Out of Range %d", fn,
                int(r.v_Gnss));
    LSIM_REFUSE(source > 1u, "%s: Unsupported Source %d", fn, int(source));
#undef LSIM_REFUSE
    LsimGnsCall call{};
    GnsLsimLocInfoReq* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimLocInfoReq, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_NativeId = int32_t(nativeId);
        p_Msg->req = r;
        p_Msg->v_Source = source;
        p_Msg->v_Emergency = emergency;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_LOC_INFO_REQ);
}

void lsim4_39SendAbortInd(uint32_t nativeId, uint8_t source) {
    LsimGnsCall call{};
    GnsLsimAbortInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimAbortInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_NativeId = int32_t(nativeId);
        p_Msg->v_Source = source;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_ABORT_IND);
}

void lsim4_18SendResetGpsDataReq(void) {
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "Control Plane and/or SUPL sessions are not supported");
}

const AgpsFsmStateRow* lsim4_37HandleLocInfoReq(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_LOC_INFO_REQ --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimLocInfoReq* p_Msg = static_cast<const GnsLsimLocInfoReq*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: SessionId:%d, Source:%d, Emergency:%d", __func__,
               int(p_Msg->v_NativeId), int(p_Msg->v_Source), int(p_Msg->v_Emergency));
    lsim4_32LocInfoReqInd(p_Msg->v_NativeId, &p_Msg->req, p_Msg->v_Source, p_Msg->v_Emergency);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_36HandleAbortInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_ABORT_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimAbortInd* p_Msg = static_cast<const GnsLsimAbortInd*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "SessionId:%d, Source:%d", int(p_Msg->v_NativeId),
               int(p_Msg->v_Source));
    lsim4_14AbortInd(p_Msg->v_NativeId, p_Msg->v_Source);
    return nullptr;
}

void lsim4_32LocInfoReqInd(int32_t nativeId, const LocInfoRequest* p_Req, uint32_t source,
                           uint8_t emergency) {
    if (p_Req == nullptr) return;
    const int32_t method = p_Req->v_LocationType == 1u ? 2 : 1;
    auto fail = [&]() {
        if (method == 2)
            lsim4_34GnssPosnResultInd(nativeId, nullptr, source);
        else
            lsim4_33GnssMeasResultInd(nativeId, nullptr, source);
    };
    const uint32_t mask1 = g_LsimUserConfig.u32_Capabilities;
    if (emergency == 0u && ((mask1 & k_Mask1Gnss) == 0u || (mask1 & k_Mask1Mt) == 0u)) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Non-Emergency Session not allowed as per Configuration");
        fail();
        return;
    }
    int32_t type;
    if (source == LSIM_SOURCE_CP) {
        type = LSIM_SESSION_CP;
    } else if (source == LSIM_SOURCE_POSP) {
        type = LSIM_SESSION_POSP;
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Unsupported Session Source: %d", int(source));
        fail();
        return;
    }
    uint8_t slot = 0;
    bool created = false;
    if (lsim11_03GnmGetOrCreateSession(nativeId, type, method, emergency, p_Req->v_Gnss, &slot,
                                       &created) != 1) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Unable to create LSIM <=> GNM session");
        fail();
        return;
    }
    const LocInfoRequest& r = *p_Req;
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "%s:AsstAvail:%d, GnssID:%d, LocInfoType:%d, VelTypes:%d, LocShapeTypes:%d",
               __func__, int(r.v_AsstAvailable), int(r.v_Gnss), int(r.v_LocationType),
               int(r.v_VelocityTypes), int(r.v_ShapeTypes));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "%s:HorAccConf:%d, HorAcc:%d, PosRepType:%d, RepAmt:%d, RespTime:%d, "
               "VertAccConf:%d, VertAcc:%d",
               __func__, int(r.v_HorAccConf), int(r.v_HorAcc), int(r.v_ReportingType),
               int(r.v_ReportAmount), int(r.v_ResponseTime), int(r.v_VerAccConf), int(r.v_VerAcc));
    LsimGnmPosnStartReq* p_Start =
        static_cast<LsimGnmPosnStartReq*>(PORTICO_CALLOC(1, sizeof(LsimGnmPosnStartReq)));
    if (p_Start == nullptr) {
        // GNM never hears of this request: it ends here, and only a slot it made goes with it.
        if (created) lsim11_04GnmResetSession(slot);
        fail();
        return;
    }
    p_Start->v_SessionId = slot;
    p_Start->v_Emergency = emergency;
    p_Start->locInfo = r;
    if (r.v_LocationType == 1u)
        lsim0_07SendToGnm(LSIM_GNM_POSN_START_MSB_GNSS_REQ, "LSIM_GNM_POSN_START_MSB_GNSS_REQ",
                          p_Start);
    else
        lsim0_07SendToGnm(LSIM_GNM_POSN_START_MSA_GNSS_REQ, "LSIM_GNM_POSN_START_MSA_GNSS_REQ",
                          p_Start);
}

uint8_t lsim4_14AbortInd(int32_t nativeId, uint32_t source) {
    int32_t type;
    if (source == LSIM_SOURCE_CP) {
        type = LSIM_SESSION_CP;
    } else if (source == LSIM_SOURCE_POSP) {
        type = LSIM_SESSION_POSP;
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Unknown/Unsupported Source", __func__);
        return 0;
    }
    uint8_t slot = 0;
    if (lsim11_07GnmGetSessionFromNativeId(nativeId, type, &slot) != 1) return 0;
    if (lsim7_00FtaEnabled()) lsim7_08FtaClearInfo();
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%.08s: SessionId:%d, GnmSessionId:%d, Source:%d", __func__,
               int(nativeId), int(slot), int(source));
    GnmLsimSessionMsg* p_Abort =
        static_cast<GnmLsimSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimSessionMsg)));
    uint8_t sent = 0;
    if (p_Abort != nullptr) {
        p_Abort->v_SessionId = slot;
        sent = lsim0_07SendToGnm(LSIM_GNM_POSN_ABORT_REQ, "LSIM_GNM_POSN_ABORT_REQ", p_Abort);
    }
    // A new session starts with no gap to wait for and nothing counted as delivered.
    lsim11_21ClearAsstReqTime();
    memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
    return sent;
}

void lsim4_15AbortCnf(int32_t nativeId, uint32_t source) {
    if (source > LSIM_SOURCE_POSP) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Unsupported Source %d", __func__, int(source));
        return;
    }
    uint8_t* p_Block = NewEventBlock();
    if (p_Block == nullptr) return;
    memcpy(p_Block, &nativeId, sizeof nativeId);
    Raise(k_AbortCnf, source, p_Block);
}

void lsim4_33GnssMeasResultInd(int32_t nativeId, const GnssMeasurementResult* p_Result,
                               uint32_t source) {
    if (lsim7_00FtaEnabled()) lsim7_08FtaClearInfo();
    if (source > LSIM_SOURCE_POSP) return;
    uint8_t* p_Block = NewEventBlock();
    if (p_Block == nullptr) return;
    GnssMeasurementResult* p_Out = reinterpret_cast<GnssMeasurementResult*>(p_Block);
    if (p_Result != nullptr) {
        memcpy(p_Out, p_Result, sizeof *p_Out);
    } else {
        p_Out->v_FinalReport = 1;
        p_Out->v_NoGpsMeas = 1;
        p_Out->v_NoGnssMeas = 1;
    }
    p_Out->v_Session = uint32_t(nativeId);
    Raise(k_MeasRes, source, p_Block);
}

void lsim4_34GnssPosnResultInd(int32_t nativeId, const GnssPositionResult* p_Result,
                               uint32_t source) {
    if (lsim7_00FtaEnabled()) lsim7_08FtaClearInfo();
    if (source > LSIM_SOURCE_POSP) return;
    uint8_t* p_Block = NewEventBlock();
    if (p_Block == nullptr) return;
    GnssPositionResult* p_Out = reinterpret_cast<GnssPositionResult*>(p_Block);
    if (p_Result != nullptr) {
        memcpy(p_Out, p_Result, sizeof *p_Out);
    } else {
        p_Out->v_FinalReport = 1;
        p_Out->position.v_Status = 1;
    }
    p_Out->v_Session = uint32_t(nativeId);
    Raise(k_PosnRes, source, p_Block);
}

void lsim4_35GnssAidRequest(int32_t nativeId, const AidRequest* p_Req, uint32_t source) {
    if (p_Req == nullptr || p_Req->p_Flags == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Input Parameters", __func__);
        return;
    }
    if (source > LSIM_SOURCE_POSP) return;
    uint8_t* p_Block = NewEventBlock();
    if (p_Block == nullptr) return;
    AidRequest* p_Out = reinterpret_cast<AidRequest*>(p_Block);
    p_Out->v_Session = uint32_t(nativeId);
    bool failed = false;
    p_Out->p_Flags = static_cast<uint8_t*>(PORTICO_CALLOC(AID_REQ_NUM_FLAGS, 1));
    if (p_Out->p_Flags == nullptr)
        failed = true;
    else
        memcpy(p_Out->p_Flags, p_Req->p_Flags, AID_REQ_NUM_FLAGS);
    struct Item {
        uint32_t flag;
        GnssAidRequest* const* p_In;
        GnssAidRequest** p_Copy;
    } const items[] = {
        {AID_REQ_FLAG_GPS, &p_Req->p_Gps, &p_Out->p_Gps},
        {AID_REQ_FLAG_GLONASS, &p_Req->p_Glonass, &p_Out->p_Glonass},
        {AID_REQ_FLAG_QZSS, &p_Req->p_Qzss, &p_Out->p_Qzss},
        {AID_REQ_FLAG_SBAS, &p_Req->p_Sbas, &p_Out->p_Sbas},
        {AID_REQ_FLAG_BEIDOU, &p_Req->p_Beidou, &p_Out->p_Beidou},
    };
    for (const Item& item : items) {
        if (failed || p_Req->p_Flags[item.flag] != 1u || *item.p_In == nullptr) continue;
        *item.p_Copy = static_cast<GnssAidRequest*>(PORTICO_CALLOC(1, sizeof(GnssAidRequest)));
        if (*item.p_Copy == nullptr)
            failed = true;
        else
            memcpy(*item.p_Copy, *item.p_In, sizeof(GnssAidRequest));
    }
    if (!failed) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsCP_GNSS_AID_REQ --> GNS");
        if (source == LSIM_SOURCE_CP)
            GNS_ExecuteCpCb(k_AidReq.v_Cp, k_AidReq.v_Length, p_Block);
        else
            GNS_ExecutePospCallback(k_AidReq.v_Posp, k_AidReq.v_Length, p_Block);
    }
    GnmLsim_FreeAidRequest(*p_Out);
    free(p_Block);
}

void lsim4_17SendLocNotifyRsp(int32_t nativeId, uint32_t answer) {
    uint8_t* p_Block = NewEventBlock();
    if (p_Block == nullptr) return;
    memcpy(p_Block, &nativeId, sizeof nativeId);
    memcpy(p_Block + 4, &answer, sizeof answer);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsCP_NOTIFY_RSP --> GNS");
    GNS_ExecuteCpCb(E_gnsCP_NOTIFY_RSP, 8u, p_Block);
    free(p_Block);
}
