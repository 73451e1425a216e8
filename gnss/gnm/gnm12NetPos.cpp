// Network-assisted positioning requests from LSIM.
// Not served yet: each handler traces the message it got and leaves GNM in its state, each
// function traces that it was called.
#include "gnm12NetPos.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm12_11RejectGnssMsaReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_11RejectGnssMsaReq", "LSIM_GNM_POSN_START_MSA_GNSS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_12ServiceGnssMsaReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_12ServiceGnssMsaReq",
                             "LSIM_GNM_POSN_START_MSA_GNSS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_13RejectGnssMsbReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_13RejectGnssMsbReq", "LSIM_GNM_POSN_START_MSB_GNSS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_14ServiceGnssMsbReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_14ServiceGnssMsbReq",
                             "LSIM_GNM_POSN_START_MSB_GNSS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_15AbortReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_15AbortReq", "LSIM_GNM_POSN_ABORT_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_41RegUnsolPosReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_41RegUnsolPosReq", "LSIM_GNM_UNSOL_UPDT_REG_IND");
    return nullptr;
}

void Gnm05_55StopPosResp(const void*) {
    Gnm01_PlaceholderCall("Gnm05_55StopPosResp");
}

void Gnm12_SendFinalNoResult(const GnmInstance*) {
    Gnm01_PlaceholderCall("Gnm12_SendFinalNoResult");
}

void Gnm05_28SendAsstGadData(uint16_t, const void*, uint8_t) {
    Gnm01_PlaceholderCall("Gnm05_28SendAsstGadData");
}

void Gnm05_33SendAsstGnssMeas(uint16_t, const void*, uint8_t) {
    Gnm01_PlaceholderCall("Gnm05_33SendAsstGnssMeas");
}

void Gnm02_74SendUnSolicitedPosToLsim(const GnssRefPosition*) {
    Gnm01_PlaceholderCall("Gnm02_74SendUnSolicitedPosToLsim");
}
