// Every id that GNM's current state does not list.
#include "GnmHandlers.h"
#include "GnmNestedBuffers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_01DefaultMsgHandler(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "NULL FSM Object - Default Msg Handler");
        return nullptr;
    }
    uint32_t src = 0, dst = 0;
    if (p_Obj->p_MsgData != nullptr) {
        const AgpsFsmMsgHdr* hdr = static_cast<const AgpsFsmMsgHdr*>(p_Obj->p_MsgData);
        src = hdr->srcModule;
        dst = hdr->dstModule;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "-->GNM : Unexpected message received. MID : %X Srce : %d, Dest : %d",
              p_Obj->msgId, int(src), int(dst));
    Gnm01_FreeNestedBuffers(p_Obj->msgId, p_Obj->p_MsgData);
    return nullptr;
}
