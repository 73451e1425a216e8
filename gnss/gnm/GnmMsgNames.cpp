#include <cstddef>

#include "GnmNestedBuffers.h"
#include "GnmTrace.h"

namespace {

struct GnmMsgNameRow {
    uint32_t id;
    const char* name;
    const char* sender;
};

// Sorted by id.
const GnmMsgNameRow k_GnmMsgNames[] = {
    {0x800003u, "GNM_INIT", "GNM"},
    {0x800103u, "GNM_DEINIT", "GNM"},
    {0x800203u, "GNM_DISABLE_GNSS", "GNM"},
    {0x800303u, "GNM_CLEAR_GNSS_CACHE", "GNM"},
    {0x800403u, "GNM_UTC_CORRUPTED_IND", "GNM"},
    {0x800503u, "GNM_SET_USER_CONFIG", "GNM"},
    {0x800603u, "GNM_SET_PLTFM_CONFIG", "GNM"},
    {0x800703u, "GNM_SET_TRACE_CONFIG", "GNM"},
    {0x800803u, "GNM_SET_MOD_TRACE_CONFIG", "GNM"},
    {0x800903u, "GNM_SET_ME_TRACE_CONFIG", "GNM"},
    {0x800A03u, "GNM_GET_CONFIG", "GNM"},
    {0x800B03u, "GNM_SRVC_START_REQ", "GNM"},
    {0x800C03u, "GNM_SRVC_STOP_REQ", "GNM"},
    {0x800D03u, "GNM_REG_POS_REQ", "GNM"},
    {0x800F03u, "GNM_REG_RETRIEVE_TPLOC_REQ", "GNM"},
    {0x801003u, "GNM_HAL_HW_REV_IND", "HAL"},
    {0x801101u, "GNM_HAL_START_CNF", "HAL"},
    {0x801201u, "GNM_HAL_STOP_CNF", "HAL"},
    {0x801303u, "GNM_RX_DATA_IND", "HAL"},
    {0x801403u, "GNM_HW_STATUS_IND", "HAL"},
    {0x801506u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801606u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801706u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801806u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801906u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801A06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801B06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801C06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801D06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801E06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x801F06u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802006u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802106u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802206u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802306u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802406u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802506u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802606u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802706u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802806u, "GNM_GENERAL_TIMER_EXPIRY", "OSAL"},
    {0x802A06u, "GNM_ASSIST_STATUS_TIMER_EXPIRY", "OSA"},
    {0x802B06u, "GNM_CLOCK_CALIB_EXPIRY", "OSA"},
    {0x802C06u, "GNM_RECOVERY_TIMER_EXPIRY", "OSA"},
    {0x802D03u, "GNM_REG_GEO_FENCE_POS_REQ", "GNM"},
    {0x802E03u, "GNM_DEREG_GEO_FENCE_POS_REQ", "GNM"},
    {0x802F03u, "GNM_UPDATE_GEO_FENCE_POS_REQ", "GNM"},
    {0x803003u, "GNM_REG_POS_CACHE", "GNM"},
    {0x803103u, "GNM_DEREG_POS_CACHE", "GNM"},
    {0x803203u, "GNM_GET_POS_CACHE_RECORDS", "GNM"},
    {0x803300u, "GNM_CALIB_STORE", "GNM"},
    {0x803400u, "GNM_CALIB_READ", "GNM"},
    {0x803500u, "GNM_HOST_CAPABILITY_IND", "GNM"},
    {0x803600u, "GNM_HW_INIT_STATUS_REQ", "GNM"},
    {0x803700u, "GNM_HAL_INIT_FAIL", "HAL"},
    {0x803803u, "GNM_HOST_STATUS_IND", "HAL"},
    {0x803900u, "GNM_SEND_ZX_MES", "GNM"},
    {0x803E03u, "GNM_SET_TA_TRACE_CONFIG", "GNM"},
    {0x803F03u, "GNM_SET_TA_MOD_TRACE_CONFIG", "GNM"},
    {0x804003u, "GNM_SET_SLP_ADDR", "GNM"},
    {0x83000Cu, "LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND", "LSIM"},
    {0x830103u, "LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND", "LSIM"},
    {0x830203u, "LSIM_GNM_POSN_ASSIST_UTC_TIME_IND", "LSIM"},
    {0x830303u, "LSIM_GNM_POSN_ASSIST_TIME_IND", "LSIM"},
    {0x830403u, "LSIM_GNM_POSN_ASSIST_NAVM_IND", "LSIM"},
    {0x830603u, "LSIM_GNM_POSN_ASSIST_ALMANAC_IND", "LSIM"},
    {0x830D03u, "LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND", "LSIM"},
    {0x830E03u, "LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND", "LSIM"},
    {0x831700u, "LSIM_GNM_AID_STATUS_REQ", "LSIM"},
    {0x831900u, "LSIM_GNM_POSN_ABORT_REQ", "LSIM"},
    {0x831C01u, "GNM_LSIM_MO_START_CNF", "LSIM"},
    {0x831D03u, "LSIM_GNM_MO_COMPLETE_IND", "LSIM"},
    {0x831F03u, "LSIM_GNM_MO_ABORT_IND", "LSIM"},
    {0x832201u, "GNM_LSIM_RETRIVE_TPLOC_CNF", "LSIM"},
    {0x832303u, "LSIM_GNM_TPLOC_IND", "LSIM"},
    {0x832603u, "LSIM_GNM_RESET_GPS_DATA_IND", "LSIM"},
    {0x832703u, "LSIM_GNM_FTA_PULSE_IND", "LSIM"},
    {0x832900u, "LSIM_GNM_POSN_START_MSB_GNSS_REQ", "LSIM"},
    {0x832A00u, "LSIM_GNM_POSN_START_MSA_GNSS_REQ", "LSIM"},
    {0x833201u, "GNM_LSIM_TRIGGERED_START_CNF", "LSIM"},
    {0x833401u, "GNM_LSIM_TRIGGERED_STOP_CNF", "LSIM"},
    {0x833503u, "LSIM_GNM_TRIGGERED_STOP_IND", "LSIM"},
    {0x833603u, "LSIM_GNM_TRIGGERED_START_IND", "LSIM"},
    {0x833901u, "GNM_LSIM_CHECK_AREA_EVENT_CNF", "LSIM"},
    {0x833A03u, "LSIM_GNM_TRIGGER_PARAMS_IND", "LSIM"},
    {0x833C03u, "LSIM_GNM_TRIGGER_POS_IND", "LSIM"},
    {0x833D03u, "LSIM_GNM_CLOCK_CAL_IND", "LSIM"},
    {0x834503u, "LSIM_GNM_CMCC_LOG_IND", "LSIM"},
    {0x834600u, "LSIM_GNM_UNSOL_UPDT_REG_IND", "LSIM"},
    {0x834803u, "LSIM_GNM_CELL_CHANGE_IND", "LSIM"},
};

const GnmMsgNameRow* FindRow(uint32_t msgId) {
    size_t lo = 0, hi = sizeof k_GnmMsgNames / sizeof k_GnmMsgNames[0];
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (k_GnmMsgNames[mid].id == msgId) return &k_GnmMsgNames[mid];
        if (k_GnmMsgNames[mid].id < msgId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

bool IsGeneralTimer(uint32_t msgId) {
    return msgId >= 0x801506u && msgId <= 0x802806u && (msgId & 0xFFu) == 0x06u;
}

}  // namespace

const char* GnmMsgName(uint32_t msgId) {
    const GnmMsgNameRow* row = FindRow(msgId);
    return row != nullptr ? row->name : nullptr;
}

const char* GnmMsgSender(uint32_t msgId) {
    const GnmMsgNameRow* row = FindRow(msgId);
    return row != nullptr ? row->sender : "UNKNOWN";
}

void* Gnm01_HandlerEntry(const AgpsFsmObject* p_Obj, const char* nameIfNull) {
    if (p_Obj == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "NULL FSM Object - %s", nameIfNull);
        return nullptr;
    }
    const char* name = GnmMsgName(p_Obj->msgId);
    if (name == nullptr) name = nameIfNull;
    if (p_Obj->p_MsgData == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NULL MSG Data contents - %s", name);
        return nullptr;
    }
    const bool quiet = p_Obj->msgId == 0x801303u || IsGeneralTimer(p_Obj->msgId);
    GNM_TRACE(quiet ? LBS_OSA_SEV_DEBUG : LBS_OSA_SEV_INFO, "%s-->GNM : %s",
              GnmMsgSender(p_Obj->msgId), name);
    return p_Obj->p_MsgData;
}

void Gnm01_PlaceholderHandler(AgpsFsmObject* p_Obj, const char* handlerName,
                              const char* nameIfNull) {
    void* payload = Gnm01_HandlerEntry(p_Obj, nameIfNull);
    if (payload == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "%s : not served yet", handlerName);
    Gnm01_FreeNestedBuffers(p_Obj->msgId, payload);
}

void Gnm01_PlaceholderCall(const char* name) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "%s : not served yet", name);
}
