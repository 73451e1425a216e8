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

void Gnm_Init(void) {
    PostHeaderOnly("Gnm_Init", GNM_INIT);
}

void Gnm_Deinit(void) {
    PostHeaderOnly("Gnm_Deinit", GNM_DEINIT);
}

// Sessions are not served yet: both calls answer UNSUPPORTED without reaching GNM.
uint32_t Gnm_ServiceStartReq(uint32_t, const GnmClientTexts*) {
    GNM_FN_ENTRY("Gnm_ServiceStartReq");
    GNM_FN_EXIT("Gnm_ServiceStartReq");
    return GNM_STATUS_UNSUPPORTED;
}

uint32_t Gnm_ServiceStopReq(uint32_t) {
    GNM_FN_ENTRY("Gnm_ServiceStopReq");
    GNM_FN_EXIT("Gnm_ServiceStopReq");
    return GNM_STATUS_UNSUPPORTED;
}
