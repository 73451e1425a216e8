// Triggered services requested by GNM. LSIM serves none yet: a triggered start is refused at
// once, so that GNM never waits for it; a stop gets no answer.
#include "PorticoMem.h"
#include "lsim01main.h"

namespace {
constexpr uint32_t k_TrigStartRefused = 3u;
}  // namespace

const AgpsFsmStateRow* lsim19_21TriggeredStartReq(AgpsFsmObject* p_Obj) {
    lsim0_06PlaceholderHandler(p_Obj);
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimTrigStartReq* req = static_cast<const GnmLsimTrigStartReq*>(p_Obj->p_MsgData);
    LsimGnmTrigStartCnf* cnf =
        static_cast<LsimGnmTrigStartCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmTrigStartCnf)));
    if (cnf == nullptr) return nullptr;
    cnf->v_SessionId = req->v_SessionId;
    cnf->v_Result = k_TrigStartRefused;
    lsim0_07SendToGnm(GNM_LSIM_TRIGGERED_START_CNF, "GNM_LSIM_TRIGGERED_START_CNF", cnf);
    return nullptr;
}

LSIM_PLACEHOLDER(lsim19_22TriggerInd)
LSIM_PLACEHOLDER(lsim19_23TriggerReportInd)
LSIM_PLACEHOLDER(lsim19_24TriggerAreaIdEventCheck)
LSIM_PLACEHOLDER(lsim19_25TriggeredStopReq)
