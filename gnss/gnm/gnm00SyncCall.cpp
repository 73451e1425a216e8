// The calling model of the synchronous Gnm_* functions.
#include "gnm00SyncCall.h"

#include <errno.h>

#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"

bool Gnm00_PostAndWait(uint32_t msgId, void* p_Payload) {
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, p_Payload) != 1) return false;
    // The handler writes the caller's status and then posts: returning before the post would
    // leave that write to a frame that is gone, and the post to the next call.
    while (sem_wait(&g_GnmSem2) != 0) {
        const int err = errno;
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Acquire Sem( g_GnmSem2) failed %d", err);
        // Only a semaphore that is not valid fails otherwise; its post would fail as well.
        if (err != EINTR) break;
    }
    return true;
}

void Gnm00_ReleaseCaller(uint32_t* p_Status, uint32_t status) {
    if (p_Status != nullptr) *p_Status = status;
    if (sem_post(&g_GnmSem2) != 0)
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Release Sem( g_GnmSem2) failed %d", errno);
}

uint32_t* Gnm00_SyncStatusPtr(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return nullptr;
    switch (msgId) {
        case GNM_SRVC_START_REQ:
            return static_cast<GnmSrvcStartReq*>(p_Payload)->p_Status;
        case GNM_SRVC_STOP_REQ:
            return static_cast<GnmSrvcStopReq*>(p_Payload)->p_Status;
        case GNM_REG_POS_REQ:
            return static_cast<GnmRegPosReq*>(p_Payload)->p_Status;
        default:
            return nullptr;
    }
}
