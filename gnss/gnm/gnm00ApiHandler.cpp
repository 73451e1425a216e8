#include "gnm00ApiHandler.h"

#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"

namespace {

void PostHeaderOnly(const char* name, uint32_t msgId) {
    GNM_FN_ENTRY(name);
    void* payload = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
    if (payload == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", name);
        return;
    }
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, payload);
    GNM_FN_EXIT(name);
}

}  // namespace

void Gnm_Init(void) { PostHeaderOnly("Gnm_Init", GNM_INIT); }

void Gnm_Deinit(void) { PostHeaderOnly("Gnm_Deinit", GNM_DEINIT); }
