// Mobile-originated location requests of client sessions: the start and stop messages to LSIM,
// and the fall-back to the chip's own positioning.
#include "gnm19MoLoc.h"

#include <cstdlib>
#include <cstring>

#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm01PosReq.h"
#include "gnm05AccCodes.h"
#include "gnm05AidRequest.h"
#include "gnm05TimeUtils.h"

namespace {

constexpr uint8_t k_MoTypeNotGiven = 255;
constexpr uint8_t k_MoTypeOtherParties = 2;
constexpr uint32_t k_MsPerSecond = 1000;

void CopyOtherParty(GnmLsimThirdParty& out, const GnmOtherParty& in) {
    out.v_Byte0 = in.a_Head[0];
    out.v_Byte1 = in.a_Head[1];
    out.v_Byte2 = in.a_Head[2];
    out.v_Byte3 = in.a_Head[3];
    // Longer texts are cut to what the message carries; a length beyond the client's own field
    // is taken as that field.
    size_t n1 = in.u8_Text1Len < sizeof in.a_Text1 ? in.u8_Text1Len : sizeof in.a_Text1;
    if (n1 > sizeof out.a_Text1) n1 = sizeof out.a_Text1;
    memcpy(out.a_Text1, in.a_Text1, n1);
    out.v_Text1Len = uint8_t(n1);
    size_t n2 = in.u8_Text2Len < sizeof in.a_Text2 ? in.u8_Text2Len : sizeof in.a_Text2;
    if (n2 > sizeof out.a_Text2) n2 = sizeof out.a_Text2;
    memcpy(out.a_Text2, in.a_Text2, n2);
    out.v_Text2Len = uint8_t(n2);
    out.v_Word = in.u32_Word;
    memcpy(out.a_Name, in.a_Name, sizeof out.a_Name);
}

uint32_t Reduced(uint32_t value, uint32_t by) {
    return value > by ? value - by : 0;
}

}  // namespace

uint32_t Gnm18_00MapMoType(uint32_t confirmMoType) {
    switch (confirmMoType) {
        case 0:
            return GNM_MO_TYPE_ASSIST;
        case 1:
            return GNM_MO_TYPE_LOCATION;
        case 2:
            return GNM_MO_TYPE_4;
        case 3:
            return GNM_MO_TYPE_8;
        default:
            return GNM_MO_TYPE_NONE;
    }
}

uint8_t Gnm19_01SendMOStartReq(GnmNafRecord* p_Naf, const GnmAsstStatus* p_Status) {
    if (p_Naf == nullptr) return 0;
    GnmLsimMoStartReq* req =
        static_cast<GnmLsimMoStartReq*>(PORTICO_CALLOC(1, sizeof(GnmLsimMoStartReq)));
    if (req == nullptr) return 0;
    const GnmNafRecord& n = *p_Naf;
    req->v_SessionId = n.u32_NafId;
    req->v_Flags = GNM_LSIM_MO_LOCATION;
    req->v_MoType = k_MoTypeNotGiven;
    const uint8_t required =
        p_Status != nullptr ? Gnm05_25PopulateGnssAidReq(p_Status, &req->aidReq, GNM_ALLOW_ALL_GNSS)
                            : Gnm05_27PopulateDefaultGnssAidReq(&req->aidReq, GNM_DEFAULT_AID_GNSS);
    if (required) req->v_Flags |= GNM_LSIM_MO_ASSIST;
    if (n.u8_ElementCount != 0 && n.p_Elements != nullptr) {
        const GnmOtherParty* parties = static_cast<const GnmOtherParty*>(n.p_Elements);
        const uint8_t count = n.u8_ElementCount < GNM_LSIM_MAX_THIRD_PARTIES
                                  ? n.u8_ElementCount
                                  : uint8_t(GNM_LSIM_MAX_THIRD_PARTIES);
        req->v_Flags |= GNM_LSIM_MO_THIRD_PARTIES;
        req->v_MoType = k_MoTypeOtherParties;
        req->v_NumThirdParties = count;
        for (uint8_t i = 0; i < count; ++i) CopyOtherParty(req->a_ThirdParties[i], parties[i]);
    }
    req->v_HorAcc = Gnm05_16ConvertHorAccMtstoK(n.u16_HorAcc);
    req->v_VerAcc = Gnm05_17ConvertVerAccMtstoK(n.u16_VerAcc);
    req->v_MaxAge = n.u8_PosType == GNM_POS_TYPE_GEOFENCE ? 0 : n.u32_AgeLimit / k_MsPerSecond;
    req->v_ResponseTime = n.u32_Timeout;
    if (n.p_ClientTexts != nullptr) {
        req->v_Flags |= GNM_LSIM_MO_CLIENT_TEXTS;
        memcpy(&req->texts, n.p_ClientTexts, sizeof req->texts);
    }
    const AidRequest blocks = req->aidReq;
    if (!(req->v_Flags & (GNM_LSIM_MO_ASSIST | GNM_LSIM_MO_THIRD_PARTIES))) {
        GnmLsim_FreeAidRequest(req->aidReq);
        free(req);
        return 0;
    }
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_MO_START_REQ, req) != 1) {
        AidRequest left = blocks;
        GnmLsim_FreeAidRequest(left);
        return 0;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(GNM_LSIM_MO_START_REQ));
    return 1;
}

uint8_t Gnm19_02SendMOStopInd(uint32_t moSessionId, uint32_t* p_MoState) {
    if (p_MoState == nullptr ||
        (*p_MoState != GNM_MO_STATE_REQUESTED && *p_MoState != GNM_MO_STATE_CONFIRMED))
        return 0;
    GnmLsimSessionMsg* msg =
        static_cast<GnmLsimSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimSessionMsg)));
    if (msg == nullptr) return 0;
    msg->v_SessionId = moSessionId;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_MO_STOP_IND, msg) != 1) return 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(GNM_LSIM_MO_STOP_IND));
    return 1;
}

void Gnm05_58HandlePosFallback(GnmInstance* p_Instn) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_58HandlePosFallback v_NafId = %d", int(n->u32_NafId));
    uint32_t e = 0;
    if (Gnm05_01GetElapsedTime(n->u32_RequestTick, &e)) {
        if (e < n->u64_StartTimeMs) {
            n->u64_StartTimeMs -= e;
        } else if (n->u32_FixInterval != 0) {
            // A start delay that has passed becomes the wait for the next fix of the period.
            n->u64_StartTimeMs =
                n->u32_FixInterval - (uint64_t(e) - n->u64_StartTimeMs) % n->u32_FixInterval;
        } else {
            n->u64_StartTimeMs = 0;
        }
        if (n->u64_StopTimeMs != 0)
            n->u64_StopTimeMs = n->u64_StopTimeMs > e ? n->u64_StopTimeMs - e : 0;
        if (n->u8_PosType & (GNM_POS_TYPE_SINGLE | GNM_POS_TYPE_SINGLE_THEN_PERIODIC))
            n->u32_Timeout = Reduced(n->u32_Timeout, e);
    }
    if ((n->u8_PosType & GNM_POS_TYPE_PERIODIC) && n->u16_NumFixes != 0)
        n->u16_NumFixes = uint16_t(Reduced(n->u16_NumFixes, n->u32_FixesDelivered));
    Gnm05_57SendPosStart(p_Instn);
}
