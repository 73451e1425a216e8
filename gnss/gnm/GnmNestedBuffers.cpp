#include "GnmNestedBuffers.h"

#include <stdlib.h>

#include "GnmLsimConfig.h"
#include "GnmMsgList.h"
#include "gnm41GeoFence.h"

namespace {

// The blocks column of GNM_MSG_LIST names one of these for each payload that points to blocks.
constexpr GnmNestedFreeFn NoBlocks = nullptr;

void FreeGeoFenceArea(void* p_Payload) {
    GnmRegGeoFenceReq* req = static_cast<GnmRegGeoFenceReq*>(p_Payload);
    free(req->p_Area);
    req->p_Area = nullptr;
}

void FreeLsimConfig(void* p_Payload) {
    GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Payload);
    free(msg->p_UserCfg);
    free(msg->p_PltfmCfg);
    msg->p_UserCfg = nullptr;
    msg->p_PltfmCfg = nullptr;
}

GnmNestedFreeFn NestedFreeOf(uint32_t msgId) {
    switch (msgId) {
#define GNM_NESTED_FREE_CASE(name, id, sender, blocks, caller) \
    case name:                                                 \
        return blocks;
        GNM_MSG_LIST(GNM_NESTED_FREE_CASE)
#undef GNM_NESTED_FREE_CASE
        default:
            return NoBlocks;
    }
}

}  // namespace

void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    const GnmNestedFreeFn p_Free = NestedFreeOf(msgId);
    if (p_Free != nullptr) p_Free(p_Payload);
}
