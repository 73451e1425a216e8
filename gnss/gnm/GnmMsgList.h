#pragma once
// Every message id of GNM, described once: the id constants, the names and senders of the
// handlers' trace lines, the nested blocks that the receiver frees and the request that answers
// a waiting caller all derive from GNM_MSG_LIST (GNM's own ids) and GNM_LSIM_MSG_LIST (the ids
// of the interface with LSIM, GnmLsimInterface.h), and every row of GNM's state tables must name
// an id of the two lists (the build checks it).
//
// X(name, id, sender, blocks, caller), sorted by id:
//   sender  who posts it, as the receiving handler traces it ("HAL-->GNM : ...");
//   blocks  the function of GnmNestedBuffers.cpp that frees and clears the blocks the payload
//           points to, NoBlocks when it points to none;
//   caller  the request type whose p_Status answers a caller waiting on the call (see
//           gnm00SyncCall.h), NoCaller when nobody waits.
// A new id is one line here, plus its rows in the state tables.
#include <cstdint>

#include "GnmLsimInterface.h"

// clang-format off
#define GNM_MSG_LIST(X) \
    X(GNM_INIT,                              0x800003u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_DEINIT,                            0x800103u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_DISABLE_GNSS,                      0x800203u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_CLEAR_GNSS_CACHE,                  0x800303u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_UTC_CORRUPTED_IND,                 0x800403u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_USER_CONFIG,                   0x800503u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_PLTFM_CONFIG,                  0x800603u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_TRACE_CONFIG,                  0x800703u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_MOD_TRACE_CONFIG,              0x800803u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_ME_TRACE_CONFIG,               0x800903u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_GET_CONFIG,                        0x800A03u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SRVC_START_REQ,                    0x800B03u, GNM,  NoBlocks,             GnmSrvcStartReq) \
    X(GNM_SRVC_STOP_REQ,                     0x800C03u, GNM,  NoBlocks,             GnmSrvcStopReq) \
    X(GNM_REG_POS_REQ,                       0x800D03u, GNM,  NoBlocks,             GnmRegPosReq) \
    X(GNM_REG_RETRIEVE_TPLOC_REQ,            0x800F03u, GNM,  NoBlocks,             GnmLocRetReq) \
    X(GNM_HAL_HW_REV_IND,                    0x801003u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_HAL_START_CNF,                     0x801101u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_HAL_STOP_CNF,                      0x801201u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_RX_DATA_IND,                       0x801303u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_HW_STATUS_IND,                     0x801403u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_GENERAL_TIMER_EXPIRY,              0x801506u, OSAL, NoBlocks,             NoCaller) \
    X(GNM_ASSIST_STATUS_TIMER_EXPIRY,        0x802A06u, OSA,  NoBlocks,             NoCaller) \
    X(GNM_CLOCK_CALIB_EXPIRY,                0x802B06u, OSA,  NoBlocks,             NoCaller) \
    X(GNM_RECOVERY_TIMER_EXPIRY,             0x802C06u, OSA,  NoBlocks,             NoCaller) \
    X(GNM_REG_GEO_FENCE_POS_REQ,             0x802D03u, GNM,  FreeGeoFenceArea,     GnmRegGeoFenceReq) \
    X(GNM_DEREG_GEO_FENCE_POS_REQ,           0x802E03u, GNM,  NoBlocks,             GnmDeregGeoFenceReq) \
    X(GNM_UPDATE_GEO_FENCE_POS_REQ,          0x802F03u, GNM,  NoBlocks,             GnmUpdateGeoFenceReq) \
    X(GNM_REG_POS_CACHE,                     0x803003u, GNM,  NoBlocks,             GnmRegPosCacheReq) \
    X(GNM_DEREG_POS_CACHE,                   0x803103u, GNM,  NoBlocks,             GnmDeregPosCacheReq) \
    X(GNM_GET_POS_CACHE_RECORDS,             0x803203u, GNM,  NoBlocks,             GnmGetPosCacheRecordsReq) \
    X(GNM_CALIB_STORE,                       0x803300u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_CALIB_READ,                        0x803400u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_HOST_CAPABILITY_IND,               0x803500u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_HW_INIT_STATUS_REQ,                0x803600u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_HAL_INIT_FAIL,                     0x803700u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_HOST_STATUS_IND,                   0x803803u, HAL,  NoBlocks,             NoCaller) \
    X(GNM_SEND_ZX_MES,                       0x803900u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_TA_TRACE_CONFIG,               0x803E03u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_TA_MOD_TRACE_CONFIG,           0x803F03u, GNM,  NoBlocks,             NoCaller) \
    X(GNM_SET_SLP_ADDR,                      0x804003u, GNM,  NoBlocks,             NoCaller)
// clang-format on

#define GNM_MSG_ID_CONSTANT(name, id, sender, blocks, caller) constexpr uint32_t name = id;
GNM_MSG_LIST(GNM_MSG_ID_CONSTANT)
#undef GNM_MSG_ID_CONSTANT

// GNM_GENERAL_TIMER_EXPIRY is the first of the general timers' ids, one per timer slot, 0x100
// apart; all of them are that message.
#define GNM_NUM_GENERAL_TIMERS 20u
#define GNM_GENERAL_TIMER_ID(slot) (GNM_GENERAL_TIMER_EXPIRY + uint32_t(slot) * 0x100u)

constexpr bool GnmIsGeneralTimer(uint32_t msgId) {
    return msgId >= GNM_GENERAL_TIMER_EXPIRY &&
           msgId <= GNM_GENERAL_TIMER_ID(GNM_NUM_GENERAL_TIMERS - 1u) &&
           (msgId - GNM_GENERAL_TIMER_EXPIRY) % 0x100u == 0u;
}

// True for an id of the two lists, the general timers' included.
constexpr bool GnmMsgListed(uint32_t msgId) {
    switch (msgId) {
#define GNM_MSG_LISTED_CASE(name, id, sender, blocks, caller) case name:
        GNM_MSG_LIST(GNM_MSG_LISTED_CASE)
#undef GNM_MSG_LISTED_CASE
        return true;
        default:
            return GnmIsGeneralTimer(msgId) || GnmLsimMsgListed(msgId);
    }
}
