#include "GnmNestedBuffers.h"

#include <stdlib.h>

#include "gnm41GeoFence.h"

namespace {

void FreeGeoFenceArea(void* p_Payload) {
    GnmRegGeoFenceReq* req = static_cast<GnmRegGeoFenceReq*>(p_Payload);
    free(req->p_Area);
    req->p_Area = nullptr;
}

}  // namespace

// Payloads that carry nested buffers join this table as their messages are served.
const GnmNestedFreeRow g_GnmNestedFreeTable[] = {
    {GNM_REG_GEO_FENCE_POS_REQ, FreeGeoFenceArea},
    {0u, nullptr},
};

void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    for (const GnmNestedFreeRow* row = g_GnmNestedFreeTable; row->p_Free != nullptr; ++row) {
        if (row->msgId == msgId) {
            row->p_Free(p_Payload);
            return;
        }
    }
}
