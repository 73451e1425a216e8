// Assistance answers and aid requests from GNM to LSIM.
#include <cstdlib>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm05AidRequest.h"
#include "gnm05GadConvert.h"
#include "gnm12AidStatus.h"
#include "gnm15DataStore.h"

namespace {

// Fills the request from the status or by default; 1 when assistance is required.
uint8_t FillAidRequest(AidRequest* p_Req, const GnmAsstStatus* p_Status, uint8_t allowedGnss) {
    if (p_Status != nullptr) return Gnm05_25PopulateGnssAidReq(p_Status, p_Req, allowedGnss);
    return Gnm05_27PopulateDefaultGnssAidReq(p_Req, allowedGnss);
}

// Posts a payload whose nested blocks belong to LSIM once it is queued. A refused post frees the
// payload only: the blocks, remembered before the post, are freed here.
bool PostToLsim(uint32_t msgId, void* p_Msg, const AidRequest& req) {
    AidRequest blocks = req;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, msgId, p_Msg) != 1) {
        GnmLsim_FreeAidRequest(blocks);
        return false;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(msgId));
    return true;
}

}  // namespace

void Gnm02_24SendAidStatusCnf(const GnmAsstStatus* p_Status) {
    GnmAidPending& r = g_GnmAidPending;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_24 : AssistStatus: ExtReq=%d, IntReq=%d",
              int(r.u8_ExternalRequest), int(r.u8_InternalRequest));
    if (!r.u8_ExternalRequest) return;
    LsimGnmAidStatusCnf* msg =
        static_cast<LsimGnmAidStatusCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmAidStatusCnf)));
    if (msg == nullptr) return;
    if (p_Status != nullptr) {
        Gnm12_20StopAssistStatusTimer();
        msg->v_AsstRequired =
            Gnm05_25PopulateGnssAidReq(p_Status, &msg->aidReq, GNM_ALLOW_ALL_GNSS);
    } else {
        msg->v_AsstRequired = Gnm05_27PopulateDefaultGnssAidReq(&msg->aidReq, GNM_DEFAULT_AID_GNSS);
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_24 : g_PosEstimate.v_RespStat=%d",
              int(g_PosEstimate.v_RespStat));
    if (g_PosEstimate.v_RespStat == 0) {
        Gnm05_43ConvertNavDataToGAD(&msg->position, &msg->dateTime, &g_PosEstimate);
        msg->v_PosIncluded = 1;
    }
    msg->v_RequestId = r.s32_RequestId;
    r.s32_RequestId = -1;
    PostToLsim(LSIM_GNM_AID_STATUS_CNF, msg, msg->aidReq);
    r.u8_ExternalRequest = 0;
}

void Gnm02_25SendErrAssistStatus(void) {
    GnmAidPending& r = g_GnmAidPending;
    if (!r.u8_ExternalRequest) return;
    LsimGnmAidStatusCnf* msg =
        static_cast<LsimGnmAidStatusCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmAidStatusCnf)));
    if (msg == nullptr) return;
    msg->v_RequestId = r.s32_RequestId;
    r.s32_RequestId = -1;
    PostToLsim(LSIM_GNM_AID_STATUS_CNF, msg, msg->aidReq);
    r.u8_ExternalRequest = 0;
}

void Gnm02_36SendGnssPosAidReq(uint32_t lsimSessionId, const GnmAsstStatus* p_Status,
                               uint8_t allowedGnss) {
    GnmLsimGnssAidReqInd* msg =
        static_cast<GnmLsimGnssAidReqInd*>(PORTICO_CALLOC(1, sizeof(GnmLsimGnssAidReqInd)));
    if (msg == nullptr) return;
    if (!FillAidRequest(&msg->aidReq, p_Status, allowedGnss)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_36 : Aid data not required");
        GnmLsim_FreeAidRequest(msg->aidReq);
        free(msg);
        return;
    }
    msg->v_SessionId = lsimSessionId;
    PostToLsim(GNM_LSIM_POSN_GNSS_AID_REQ_IND, msg, msg->aidReq);
}

void Gnm02_38SendExtPosAidReq(const GnmAsstStatus* p_Status, uint8_t allowedGnss) {
    GnmLsimExtAidReqInd* msg =
        static_cast<GnmLsimExtAidReqInd*>(PORTICO_CALLOC(1, sizeof(GnmLsimExtAidReqInd)));
    if (msg == nullptr) return;
    if (!FillAidRequest(&msg->aidReq, p_Status, allowedGnss)) {
        GnmLsim_FreeAidRequest(msg->aidReq);
        free(msg);
        return;
    }
    PostToLsim(GNM_LSIM_EXT_AID_REQ_IND, msg, msg->aidReq);
}
