// Shared steps of the GNS_* functions (keeping blocks, posting to LSIM, the not-registered trace),
// used by the GNS_* interface files on the caller's thread, and the OS assistance callback.
#include "lsim01gnsapi.h"

#include <cstdlib>

std::atomic<GnsAsstOsRefCallback> vg_GnsAsstOsRefCallback{nullptr};

namespace {

const char* const k_NotRegistered[LSIM_GNS_NUM_CLIENTS] = {
    "%s:OS Asst Functionality Not Registered", "%s:CP Functionality Not Registered",
    "%s:POSP Functionality Not Registered",    "%s:FA Functionality Not Registered",
    "%s:FTA Functionality Not Registered",     "%s:DataConn Functionality Not Registered",
    "%s:Epdn Functionality Not Registered",    "%s:Notif Functionality Not Registered",
    "%s:CpEx Functionality Not Registered",    "%s:WL Functionality Not Registered",
    "%s:CI Functionality Not Registered",      "%s:SimInfo Functionality Not Registered",
    "%s:SIB16 Functionality Not Registered",
};

void FreeBlocks(LsimGnsCall* p_Call, uint32_t first) {
    for (uint32_t i = first; i < p_Call->v_Count; ++i) {
        free(p_Call->a_Blocks[i]);
        p_Call->a_Blocks[i] = nullptr;
    }
    p_Call->v_Count = 0;
}

}  // namespace

void* lsim0_10GnsKeep(LsimGnsCall* p_Call, void* p_Block) {
    if (p_Block == nullptr || p_Call->v_Count == LSIM_GNS_MAX_BLOCKS) {
        free(p_Block);
        p_Call->v_Failed = true;
        return nullptr;
    }
    p_Call->a_Blocks[p_Call->v_Count++] = p_Block;
    return p_Block;
}

uint8_t lsim0_11GnsPost(LsimGnsCall* p_Call, uint32_t msgId) {
    if (p_Call->v_Failed || p_Call->v_Count == 0) {
        FreeBlocks(p_Call, 0);
        return 0;
    }
    if (AgpsSendFsmMsg(LSIM_MODULE_ID, LSIM_MODULE_ID, msgId, p_Call->a_Blocks[0]) != 1) {
        // The messaging service has freed the payload; the blocks it pointed to are still ours.
        FreeBlocks(p_Call, 1);
        return 0;
    }
    p_Call->v_Count = 0;
    return 1;
}

void lsim0_13TraceNotRegistered(LsimGnsClient client, const char* p_Function, uint8_t severity) {
    if (client >= LSIM_GNS_NUM_CLIENTS) return;
    LSIM_TRACE(severity, k_NotRegistered[client], p_Function);
}

uint8_t GNS_AsstOsSrcInitialize(GnsAsstOsRefCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsAsstOsRefCallback, p_Callback, __func__);
    return 1;
}

void GNS_ExecuteOsAsstCallback(uint32_t event) {
    lsim0_14GnsRaise(vg_GnsAsstOsRefCallback, LSIM_GNS_CLIENT_OS_ASST, __func__, event);
}
