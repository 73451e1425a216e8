// Mobile-originated location handlers of LSIM's state table, and the control-plane MO-LR slots
// that LSIM's start clears and the control-plane and configuration code close.
#include "lsim20molr.h"

#include "PorticoMem.h"
#include "lsim01main.h"

// No control-plane client is served yet: there are no MO-LR slots or sessions to clear or close,
// and GNM's MO and other-party requests are refused at once, so that GNM never waits for them.

namespace {
constexpr uint32_t k_MoStartRefused = 1u;
constexpr uint32_t k_TplocRefused = 3u;
}  // namespace

void lsim20_01InitMolrSlots(void) {}

const AgpsFsmStateRow* lsim20_31HandleMoStartInd(AgpsFsmObject* p_Obj) {
    lsim0_06PlaceholderHandler(p_Obj);
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimMoStartReq* req = static_cast<const GnmLsimMoStartReq*>(p_Obj->p_MsgData);
    LsimGnmMoStartCnf* cnf =
        static_cast<LsimGnmMoStartCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoStartCnf)));
    if (cnf == nullptr) return nullptr;
    cnf->v_SessionId = req->v_SessionId;
    cnf->v_Result = k_MoStartRefused;
    lsim0_07SendToGnm(GNM_LSIM_MO_START_CNF, "GNM_LSIM_MO_START_CNF", cnf);
    return nullptr;
}

const AgpsFsmStateRow* lsim20_21RetriveTpLocReq(AgpsFsmObject* p_Obj) {
    lsim0_06PlaceholderHandler(p_Obj);
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimTplocReq* req = static_cast<const GnmLsimTplocReq*>(p_Obj->p_MsgData);
    LsimGnmTplocCnf* cnf =
        static_cast<LsimGnmTplocCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmTplocCnf)));
    if (cnf == nullptr) return nullptr;
    cnf->v_SessionId = req->v_SessionId;
    cnf->v_Result = k_TplocRefused;
    lsim0_07SendToGnm(GNM_LSIM_RETRIVE_TPLOC_CNF, "GNM_LSIM_RETRIVE_TPLOC_CNF", cnf);
    return nullptr;
}

LSIM_PLACEHOLDER(lsim20_32HandleMolrStopInd)
LSIM_PLACEHOLDER(lsim20_14HandleMolrAbortInd)
LSIM_PLACEHOLDER(lsim20_12HandleMolrRspInd)

void lsim20_04CloseMolrSessions(void) {}
