// eCall indications: the value travels with the message and is not used; no state is kept.
#include "lsim04ecall.h"

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim09supl.h"

namespace {
struct EcallInd {
    AgpsFsmMsgHdr hdr;
    uint32_t v_Ecall;
};
static_assert(sizeof(EcallInd) == 12, "eCall indication is 12 bytes");

}  // namespace

void GNS_EcallStart(uint32_t ecall) {
    LsimGnsCall call{};
    EcallInd* ind = LSIM_GNS_ALLOC(&call, EcallInd, 1);
    if (ind != nullptr) ind->v_Ecall = ecall;
    lsim0_11GnsPost(&call, GNS_LSIM_ECALL_START_IND);
}

void GNS_EcallStop(uint32_t ecall) {
    LsimGnsCall call{};
    EcallInd* ind = LSIM_GNS_ALLOC(&call, EcallInd, 1);
    if (ind != nullptr) ind->v_Ecall = ecall;
    lsim0_11GnsPost(&call, GNS_LSIM_ECALL_STOP_IND);
}

const AgpsFsmStateRow* lsim4_58HandleEcallStartInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_ECALL_START_IND --> LSIM");
    lsim05_13SuplNotifyEcallStatus(true);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_59HandleEcallStopInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_ECALL_STOP_IND --> LSIM");
    lsim05_13SuplNotifyEcallStatus(false);
    return nullptr;
}
