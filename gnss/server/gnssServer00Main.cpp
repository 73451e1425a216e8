// The transmitter module's start, stop and default handler; the module table runs it on its own
// thread.
#include "gnssServer00Main.h"

#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

extern const AgpsFsmStateRow a_ServerTxInitState[] = {
    {SERVER_SEND_TX_MSG, gnssServer05_00Send, 0u},
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, gnssServer00_99DefaultMsgHandler, 0u},
};

void gnssServer00_00TxInit(void) {
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Server Tx Thread Initialized!");
}

void gnssServer00_01TxDeInit(void) {
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Server Tx Thread De-Initialized!");
}

const AgpsFsmStateRow* gnssServer00_99DefaultMsgHandler(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) return nullptr;
    const AgpsFsmMsgHdr* hdr = static_cast<const AgpsFsmMsgHdr*>(p_Obj->p_MsgData);
    SERVER_TRACE(LBS_OSA_SEV_WARNING,
                 "Server - Unexpected message received. Srce : %d, Dest : %d MID : %X ",
                 hdr != nullptr ? int(hdr->srcModule) : 0, hdr != nullptr ? int(hdr->dstModule) : 0,
                 unsigned(hdr != nullptr ? hdr->msgId : p_Obj->msgId));
    return nullptr;
}
