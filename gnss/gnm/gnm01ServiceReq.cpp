// Service start and stop, clearing stored GNSS data, disabling GNSS, host status, and the refusals
// of requests that need a started chip.
#include <stdlib.h>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "HalModule.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm02Instance.h"
#include "gnm02Sessions.h"
#include "gnm15DataStore.h"
#include "gnm19AssistSend.h"

namespace {

// Idle and Active serve positioning; Init and Reset wait for the chip, and a client leaving
// there must not take GNM past its chip start.
bool ChipStarted() {
    const AgpsFsmStateRow* state = nullptr;
    if (AgpsGetFsmState(GNM_MODULE_ID, &state) != 1 || state == nullptr) return false;
    for (const AgpsFsmStateRow* row = state; row->msgId != AGPS_FSM_END_ROW_ID; ++row)
        if (row->msgId == GNM_REG_POS_REQ) return row->handler == Gnm01_04PositioningReq;
    return false;
}

// Idle once the last instance is gone, in a state where the chip runs.
const AgpsFsmStateRow* IdleWhenNoneLeft() {
    return Gnm02_41GetInstnCount() == 0 && ChipStarted() ? a_GnmIdleState : nullptr;
}

// The clear kind of the first named bit, in this order.
const struct {
    uint32_t bit;
    uint8_t kind;
} k_ClearKinds[] = {
    {0x40000u, 'F'},  {0x10000u, 'C'}, {0x20000u, 'W'},
    {0x100000u, 'H'}, {0x80000u, 'T'}, {0x200000u, 'V'},
};

// Items of kind 'O' from the field mask.
const struct {
    uint32_t field;
    uint16_t item;
} k_ClearItems[] = {
    {0x4u, 0x01},  {0x8u, 0x02}, {0x80u, 0x04}, {0x10u, 0x08},
    {0x20u, 0x10}, {0x1u, 0x20}, {0x2u, 0x40},  {0x40u, 0x80},
};

}  // namespace

const AgpsFsmStateRow* Gnm01_02ServiceStartReq(AgpsFsmObject* p_Obj) {
    GnmSrvcStartReq* req =
        static_cast<GnmSrvcStartReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_SRVC_START_REQ"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    uint32_t status = GNM_STATUS_SUCCESS;
    GnmInstance* instn = nullptr;
    if (req->u32_Handle >= GNM_NAR_MO_SESSION_BASE) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Handle %u reserved - GNM_SRVC_START_REQ",
                  unsigned(req->u32_Handle));
        status = GNM_STATUS_INVALID_HANDLE;
    } else if ((instn = Gnm02_11ReqNewInstn()) == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "New instance could not be created - GNM_SRVC_START_REQ");
        status = GNM_STATUS_NO_RESOURCE;
    } else if (!Gnm02_13AddNafParams(instn, req->u32_Handle, req->p_Texts)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "New Naf instance could not be created - GNM_SRVC_START_REQ");
        Gnm02_21DeleteInstn(instn);
        status = GNM_STATUS_NO_RESOURCE;
    }
    free(req->p_Texts);
    req->p_Texts = nullptr;
    Gnm00_ReleaseCaller(req->p_Status, status);
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_05DiscardPosReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_REG_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_06ServiceStopReq(AgpsFsmObject* p_Obj) {
    GnmSrvcStopReq* req =
        static_cast<GnmSrvcStopReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_SRVC_STOP_REQ"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    GnmInstance* instn = Gnm02_32GetInstnFromNafId(req->u32_Handle);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm01_06 p_GnmInstance is NULL");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_INVALID_HANDLE);
        return nullptr;
    }
    Gnm02_23RemoveNafSession(instn);
    Gnm02_21DeleteInstn(instn);
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    return IdleWhenNoneLeft();
}

const AgpsFsmStateRow* Gnm01_07DiscardClearGnss(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_CLEAR_GNSS_CACHE") == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_ERROR, "GNM_CLEAR_GNSS_CACHE message discarded");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_08HandleClearGnss(AgpsFsmObject* p_Obj) {
    const GnmClearGnssCache* msg =
        static_cast<const GnmClearGnssCache*>(Gnm01_HandlerEntry(p_Obj, "GNM_CLEAR_GNSS_CACHE"));
    if (msg == nullptr) return nullptr;
    const uint32_t mask = msg->u32_FieldMask;
    if (mask == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm01_08 No fields specified to be deleted.");
        return nullptr;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm01_08 Clear NV data = %d", int(mask));
    uint8_t kind = 'O';
    for (const auto& k : k_ClearKinds) {
        if (mask & k.bit) {
            kind = k.kind;
            break;
        }
    }
    uint16_t items = 0;
    if (kind == 'O') {
        for (const auto& i : k_ClearItems)
            if (mask & i.field) items |= i.item;
        if (items == 0) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm01_08 No supported fields specified to be deleted.");
            return nullptr;
        }
    }
    Gnm15_00InitializeGNSSData();
    Gnm19_12SendClearNv(kind, items);
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_22DisableGnss(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_DISABLE_GNSS") == nullptr) return nullptr;
    Gnm02_24AbortAllNafSessions(GNM_STATUS_GNSS_DISABLED);
    Gnm02_25AbortNarSession();
    return IdleWhenNoneLeft();
}

const AgpsFsmStateRow* Gnm03_18HandleHostStatus(AgpsFsmObject* p_Obj) {
    const GnmHostStatusInd* msg =
        static_cast<const GnmHostStatusInd*>(Gnm01_HandlerEntry(p_Obj, "GNM_HOST_STATUS_IND"));
    if (msg == nullptr) return nullptr;
    const uint8_t status[3] = {
        msg->u8_Present & GNM_HOST_ITEM_POWER ? msg->u8_HostPower : uint8_t(255),
        msg->u8_Present & GNM_HOST_ITEM_BATTERY ? msg->u8_Battery : uint8_t(255),
        msg->u8_Present & GNM_HOST_ITEM_CHARGING ? msg->u8_Charging : uint8_t(255),
    };
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm03_18: Send to HAL HostPwr %d, BattStat %d, ChargeMode %d",
              int(status[0]), int(status[1]), int(status[2]));
    Hal_SendHostStatus(status);
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_27RefuseSyncReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_UPDATE_GEO_FENCE_POS_REQ");
    return nullptr;
}
