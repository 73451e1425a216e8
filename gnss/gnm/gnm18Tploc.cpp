// Retrieval of another party's location through LSIM: the request, its confirm and the
// location.
#include <cstdlib>
#include <cstring>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm02Sessions.h"
#include "gnm05AccCodes.h"
#include "gnm05FixDelivery.h"
#include "gnm05GadConvert.h"
#include "gnm05TimeUtils.h"
#include "gnm19MoLoc.h"

namespace {

constexpr uint32_t k_MaxIdType = 12;
constexpr uint32_t k_MsPerSecond = 1000;

// Status code of a refused retrieval: the codes that name the reason pass, the rest say only
// that it failed.
uint32_t StatusOfResult(uint32_t result) {
    switch (result) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 11:
            return result;
        default:
            return GNM_STATUS_INVALID_PARAMETER;
    }
}

// The client session of a retrieval answer, or null (traced).
GnmInstance* RetrievalOf(uint32_t sessionId, const char* name) {
    GnmInstance* instn = Gnm02_32GetInstnFromNafId(sessionId);
    const GnmNafRecord* n = NafOf(instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Wrong session ID in %s", name);
        return nullptr;
    }
    if (!(n->u8_PosType & GNM_POS_KIND_OTHER_PARTY)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Invalid Instance type : %s", name);
        return nullptr;
    }
    return instn;
}

uint32_t Request(const GnmLocRetReq& req) {
    GnmInstance* instn = Gnm02_32GetInstnFromNafId(req.u32_NafId);
    GnmNafRecord* n = NafOf(instn);
    if (n == nullptr || n->u32_State == 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "Handle not registered / Instance not created with handle provided");
        return GNM_STATUS_INVALID_HANDLE;
    }
    GnmLsimTplocReq* msg =
        static_cast<GnmLsimTplocReq*>(PORTICO_CALLOC(1, sizeof(GnmLsimTplocReq)));
    if (msg == nullptr) return GNM_STATUS_NO_RESOURCE;
    if (n->p_ClientTexts != nullptr) {
        msg->p_Texts =
            static_cast<GnmLsimClientTexts*>(PORTICO_CALLOC(1, sizeof(GnmLsimClientTexts)));
        if (msg->p_Texts == nullptr) {
            free(msg);
            return GNM_STATUS_NO_RESOURCE;
        }
        memcpy(msg->p_Texts, n->p_ClientTexts, sizeof *msg->p_Texts);
    }
    n->u8_PosType = GNM_POS_KIND_OTHER_PARTY;
    n->callback.p_Fix = req.p_Callback;
    n->u32_CallbackKind = GNM_CB_KIND_FIX;
    msg->v_SessionId = n->u32_NafId;
    msg->v_HorAcc = Gnm05_16ConvertHorAccMtstoK(req.u16_HorAcc);
    msg->v_VerAcc = Gnm05_17ConvertVerAccMtstoK(req.u16_VerAcc);
    msg->v_MaxAge = req.u32_MaxAge / k_MsPerSecond;
    msg->v_ResponseTime = req.u32_ResponseTime;
    msg->v_IdType = req.u32_IdType >= 1 && req.u32_IdType <= k_MaxIdType ? req.u32_IdType : 0;
    memcpy(msg->a_Id, req.a_Id, sizeof msg->a_Id);
    GnmLsimClientTexts* texts = msg->p_Texts;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_RETRIVE_TPLOC_REQ, msg) != 1) {
        free(texts);
        return GNM_STATUS_NO_RESOURCE;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(GNM_LSIM_RETRIVE_TPLOC_REQ));
    return GNM_STATUS_SUCCESS;
}

}  // namespace

const AgpsFsmStateRow* Gnm19_04LocRetReq(AgpsFsmObject* p_Obj) {
    GnmLocRetReq* req =
        static_cast<GnmLocRetReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_REG_RETRIEVE_TPLOC_REQ"));
    if (req == nullptr) {
        // The caller waits all the same; its status stays as it preset it.
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    Gnm00_ReleaseCaller(req->p_Status, Request(*req));
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_12HandleTplocCnf(AgpsFsmObject* p_Obj) {
    static const char k_Name[] = "GNM_LSIM_RETRIVE_TPLOC_CNF";
    const LsimGnmTplocCnf* msg =
        static_cast<const LsimGnmTplocCnf*>(Gnm01_HandlerEntry(p_Obj, k_Name));
    if (msg == nullptr) return nullptr;
    GnmInstance* instn = RetrievalOf(msg->v_SessionId, k_Name);
    if (instn == nullptr || msg->v_Result == 0) return nullptr;  // the location follows
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm12_32 Loc Ret Request not Successful in GNM_LSIM_RETRIVE_TPLOC_CNF");
    const GnmNafRecord& n = *NafOf(instn);
    if (n.callback.p_Fix != nullptr)
        n.callback.p_Fix(StatusOfResult(msg->v_Result), n.u32_NafId,
                         GnmFixData{nullptr, 0, 0, GNM_NAV_STATUS_FINAL});
    Gnm02_23RemoveNafSession(instn);
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_11HandleTplocPosInd(AgpsFsmObject* p_Obj) {
    static const char k_Name[] = "LSIM_GNM_TPLOC_IND";
    const LsimGnmPosReportInd* msg =
        static_cast<const LsimGnmPosReportInd*>(Gnm01_HandlerEntry(p_Obj, k_Name));
    if (msg == nullptr) return nullptr;
    GnmInstance* instn = RetrievalOf(msg->v_SessionId, k_Name);
    if (instn == nullptr) return nullptr;
    static GnmNavSolution s_Soln;  // GNM's thread only; too large for its stack
    memset(&s_Soln, 0, sizeof s_Soln);
    const uint8_t converted = Gnm05_44ConvertGadToNavData(&s_Soln, &msg->position, &msg->dateTime);
    if (msg->v_Status != 0 || !converted) {
        s_Soln.nav.fix.v_FixValid = 0;
        s_Soln.nav.fix.v_PosValid = 0;
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_31: Invalid Data");
    }
    s_Soln.v_MergeTick = Gnm05_00GetClockTicks();
    Gnm05_20SendAppNavData(instn, &s_Soln, GNM_NAV_STATUS_FINAL);
    Gnm02_23RemoveNafSession(instn);
    return nullptr;
}
