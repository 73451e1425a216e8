#include "gnssServer00Main.h"

#include "LbsOsaTrace.h"

namespace {

// Nothing is sent to clients yet: every message is traced and its payload left to the service.
const AgpsFsmStateRow* gnssServer00_02DefaultHandler(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) return nullptr;
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_SERVER, LBS_OSA_SEV_WARNING, 0,
                      "gnssServer : Unexpected message received. MID : %X", p_Obj->msgId);
    return nullptr;
}

}  // namespace

extern const AgpsFsmStateRow a_ServerTxInitState[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, gnssServer00_02DefaultHandler, 0u},
};

void gnssServer00_00TxInit(void) {}

void gnssServer00_01TxDeInit(void) {}
