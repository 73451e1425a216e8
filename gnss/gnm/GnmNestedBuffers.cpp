// Freeing the buffers that a GNM message payload points to; called by the default handler, the
// synchronous calls and the geofence handlers.
#include "GnmNestedBuffers.h"

#include "GnmLsimInterface.h"
#include "GnmMsgList.h"
#include "gnm41GeoFence.h"

namespace {

// The blocks column of GNM_MSG_LIST names one of these for each payload that points to blocks.
constexpr GnmNestedFreeFn NoBlocks = nullptr;

void FreeGeoFenceArea(void* p_Payload) {
    GnmLsim_FreeBlock(static_cast<GnmRegGeoFenceReq*>(p_Payload)->p_Area);
}

GnmNestedFreeFn NestedFreeOf(uint32_t msgId) {
    switch (msgId) {
#define GNM_NESTED_FREE_CASE(name, id, sender, blocks, caller) \
    case name:                                                 \
        return blocks;
        GNM_MSG_LIST(GNM_NESTED_FREE_CASE)
#undef GNM_NESTED_FREE_CASE
        default:
            // The ids of the interface with LSIM carry their own.
            return GnmLsim_NestedFreeOf(msgId);
    }
}

}  // namespace

void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    const GnmNestedFreeFn p_Free = NestedFreeOf(msgId);
    if (p_Free != nullptr) p_Free(p_Payload);
}
