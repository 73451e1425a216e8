// eCall indications: the value travels with the message and is not used; no state is kept.
#include "lsim04ecall.h"

#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim09supl.h"

namespace {
struct EcallInd {
    AgpsFsmMsgHdr hdr;
    uint32_t v_Ecall;
};
static_assert(sizeof(EcallInd) == 12, "eCall indication is 12 bytes");

void PostEcall(uint32_t msgId, uint32_t value) {
    EcallInd* ind = static_cast<EcallInd*>(PORTICO_CALLOC(1, sizeof(EcallInd)));
    if (ind == nullptr) return;
    ind->v_Ecall = value;
    AgpsSendFsmMsg(LSIM_MODULE_ID, LSIM_MODULE_ID, msgId, ind);
}
}  // namespace

void GNS_EcallStart(uint32_t ecall) {
    PostEcall(GNS_LSIM_ECALL_START_IND, ecall);
}

void GNS_EcallStop(uint32_t ecall) {
    PostEcall(GNS_LSIM_ECALL_STOP_IND, ecall);
}

const AgpsFsmStateRow* lsim4_58HandleEcallStartInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_ECALL_START_IND --> LSIM");
    lsim9_20SetEcallState(true);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_59HandleEcallStopInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_ECALL_STOP_IND --> LSIM");
    lsim9_20SetEcallState(false);
    return nullptr;
}
