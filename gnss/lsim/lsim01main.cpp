#include "lsim01main.h"

#include <stdlib.h>

#include "GnmLsimConfig.h"
#include "LbsOsaTrace.h"

namespace {

// No location service is offered yet: every message is traced and its payload left to the
// messaging service. The records that a configuration message points to are LSIM's and are
// freed here.
const AgpsFsmStateRow* lsim0_03DefaultHandler(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) return nullptr;
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_SEV_WARNING, 0,
                      "LSIM : Unexpected message received. MID : %X", p_Obj->msgId);
    if (p_Obj->msgId == GNM_LSIM_LSIM_CONFIG_IND && p_Obj->p_MsgData != nullptr) {
        GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Obj->p_MsgData);
        free(msg->p_UserCfg);
        free(msg->p_PltfmCfg);
        msg->p_UserCfg = nullptr;
        msg->p_PltfmCfg = nullptr;
    }
    return nullptr;
}

}  // namespace

extern const AgpsFsmStateRow a_LSIMInitState[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, lsim0_03DefaultHandler, 0u},
};

void lsim0_01Init(void) {}

void lsim0_02DeInit(void) {}
