#include "lsim01main.h"

#include "GnmNestedBuffers.h"
#include "LbsOsaTrace.h"

namespace {

// No location service is offered yet: every message is traced and its payload left to the
// messaging service. The blocks that a message points to (the records of a configuration
// message) are LSIM's and are freed here.
const AgpsFsmStateRow* lsim0_03DefaultHandler(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) return nullptr;
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_SEV_WARNING, 0,
                      "LSIM : Unexpected message received. MID : %X", p_Obj->msgId);
    Gnm01_FreeNestedBuffers(p_Obj->msgId, p_Obj->p_MsgData);
    return nullptr;
}

}  // namespace

extern const AgpsFsmStateRow a_LSIMInitState[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, lsim0_03DefaultHandler, 0u},
};

void lsim0_01Init(void) {}

void lsim0_02DeInit(void) {}
