// Mobile-originated location sessions.
// Not served yet: the other-party location request is answered unsupported (2), releasing its
// caller; the other handlers trace the message they got and leave GNM in its state; the MO stop
// only traces that it was called and posts nothing.
#include "gnm19MoLoc.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm00SyncCall.h"

const AgpsFsmStateRow* Gnm19_04LocRetReq(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm19_04LocRetReq", "GNM_REG_RETRIEVE_TPLOC_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_01HandleMoStartCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_01HandleMoStartCnf", "GNM_LSIM_MO_START_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_02HandleMoCompleteInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_02HandleMoCompleteInd", "LSIM_GNM_MO_COMPLETE_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_03HandleMoAbortInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_03HandleMoAbortInd", "LSIM_GNM_MO_ABORT_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_11HandleTplocPosInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_11HandleTplocPosInd", "LSIM_GNM_TPLOC_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_12HandleTplocCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_12HandleTplocCnf", "GNM_LSIM_RETRIVE_TPLOC_CNF");
    return nullptr;
}

uint8_t Gnm19_02SendMOStopInd(uint32_t, uint32_t*) {
    Gnm01_PlaceholderCall("Gnm19_02SendMOStopInd");
    return 0;
}

uint8_t Gnm19_01SendMOStartReq(GnmNafRecord*, const GnmAsstStatus*) {
    Gnm01_PlaceholderCall("Gnm19_01SendMOStartReq");
    return 0;
}
