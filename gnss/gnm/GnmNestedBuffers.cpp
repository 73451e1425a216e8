#include "GnmNestedBuffers.h"

#include <stdlib.h>

#include "GnmLsimConfig.h"
#include "GnmLsimMsgs.h"
#include "GnmMsgList.h"
#include "gnm41GeoFence.h"

namespace {

// The blocks column of GNM_MSG_LIST names one of these for each payload that points to blocks.
constexpr GnmNestedFreeFn NoBlocks = nullptr;

template <typename Block>
void FreeBlock(Block*& p_Block) {
    free(p_Block);
    p_Block = nullptr;
}

void FreeGeoFenceArea(void* p_Payload) {
    FreeBlock(static_cast<GnmRegGeoFenceReq*>(p_Payload)->p_Area);
}

void FreeLsimConfig(void* p_Payload) {
    GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Payload);
    FreeBlock(msg->p_UserCfg);
    FreeBlock(msg->p_PltfmCfg);
}

void FreeGnssEphList(void* p_Payload) {
    FreeBlock(static_cast<LsimGnmGnssEphInd*>(p_Payload)->p_Elements);
}

void FreeGpsNavModel(void* p_Payload) {
    FreeBlock(static_cast<LsimGnmNavModelInd*>(p_Payload)->p_Elements);
}

void FreeGpsAlmanac(void* p_Payload) {
    LsimGnmAlmanacInd* msg = static_cast<LsimGnmAlmanacInd*>(p_Payload);
    FreeBlock(msg->p_Elements);
    FreeBlock(msg->p_GlobalHealth);
}

void FreeGnssAlmList(void* p_Payload) {
    FreeBlock(static_cast<LsimGnmGnssAlmInd*>(p_Payload)->p_Elements);
}

template <typename RefTime>
void FreeRefTimeBlocks(RefTime& time) {
    FreeBlock(time.p_NetworkTime);
    FreeBlock(time.p_CellTime);
}

void FreeGnssRefTime(void* p_Payload) {
    FreeRefTimeBlocks(static_cast<LsimGnmGnssTimeInd*>(p_Payload)->time);
}

void FreeFtaPulse(void* p_Payload) {
    LsimGnmFtaPulseInd* msg = static_cast<LsimGnmFtaPulseInd*>(p_Payload);
    FreeRefTimeBlocks(msg->gpsTime);
    FreeRefTimeBlocks(msg->gnssTime);
}

// The periodic parameters, then the area-event parameters: the point array of every polygon
// area, the area array and the parameters themselves.
void FreeTriggerParams(void* p_Payload) {
    LsimGnmTriggeredStartInd* msg = static_cast<LsimGnmTriggeredStartInd*>(p_Payload);
    FreeBlock(msg->p_Periodic);
    TriggerAreaEventParams* p_Event = msg->p_AreaEvent;
    if (p_Event == nullptr) return;
    if (p_Event->p_Areas != nullptr) {
        for (uint8_t i = 0; i < p_Event->v_NumAreas; ++i) {
            TriggerTargetArea& area = p_Event->p_Areas[i];
            if (area.v_Shape == TRIGGER_AREA_POLYGON) FreeBlock(area.u.polygon.p_Points);
        }
        FreeBlock(p_Event->p_Areas);
    }
    FreeBlock(msg->p_AreaEvent);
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
