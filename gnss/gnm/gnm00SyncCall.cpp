// The calling model of the synchronous Gnm_* functions.
#include "gnm00SyncCall.h"

#include <errno.h>

#include "GnmMsgList.h"
#include "GnmNestedBuffers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm19MoLoc.h"
#include "gnm41GeoFence.h"
#include "gnm43PosCache.h"

bool Gnm00_PostAndWait(uint32_t msgId, void* p_Payload) {
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, p_Payload) != 1) return false;
    // GNM must be woken before the wait, also when the caller holds its wake-ups back.
    AgpsFsm_WakeHeld();
    LbsOsaTrace_FlushBatch();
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

namespace {

// The caller column of GNM_MSG_LIST: the request whose status pointer answers the caller, or
// NoCaller.
struct NoCaller;

template <typename Request>
uint32_t* StatusOf(void* p_Payload) {
    return static_cast<Request*>(p_Payload)->p_Status;
}

template <>
uint32_t* StatusOf<NoCaller>(void*) {
    return nullptr;
}

}  // namespace

uint32_t* Gnm00_SyncStatusPtr(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return nullptr;
    switch (msgId) {
#define GNM_SYNC_STATUS_CASE(name, id, sender, blocks, caller) \
    case name:                                                 \
        return StatusOf<caller>(p_Payload);
        GNM_MSG_LIST(GNM_SYNC_STATUS_CASE)
#undef GNM_SYNC_STATUS_CASE
        default:
            return nullptr;
    }
}

namespace {

void Answer(AgpsFsmObject* p_Obj, void* p_Payload, uint32_t status) {
    // A holder without payload still stands for a caller who waits.
    if (p_Obj == nullptr) return;
    uint32_t* p_Status = Gnm00_SyncStatusPtr(p_Obj->msgId, p_Payload);
    Gnm01_FreeNestedBuffers(p_Obj->msgId, p_Payload);
    Gnm00_ReleaseCaller(p_Status, status);
}

}  // namespace

void Gnm00_RefuseChipNotStarted(AgpsFsmObject* p_Obj, const char* nameIfNull) {
    Answer(p_Obj, Gnm01_HandlerEntry(p_Obj, nameIfNull), GNM_STATUS_CHIP_NOT_STARTED);
}

