// Names and senders of GNM's message ids, looked up by the trace lines of every handler.
#include <cstddef>

#include "GnmMsgList.h"
#include "GnmTrace.h"

namespace {

struct GnmMsgNameRow {
    uint32_t id;
    const char* name;
    const char* sender;
};

#define GNM_MSG_NAME_ROW(name, id, sender, blocks, caller) {name, #name, #sender},
#define GNM_LSIM_MSG_NAME_ROW(name, id, sender, blocks, gnmName) {name, #gnmName, #sender},
// GNM's own ids are below the interface's, so the two lists joined stay sorted.
constexpr GnmMsgNameRow k_GnmMsgNames[] = {GNM_MSG_LIST(GNM_MSG_NAME_ROW)
                                               GNM_LSIM_MSG_LIST(GNM_LSIM_MSG_NAME_ROW)};
#undef GNM_LSIM_MSG_NAME_ROW
#undef GNM_MSG_NAME_ROW

constexpr bool SortedById() {
    for (size_t i = 1; i < sizeof k_GnmMsgNames / sizeof k_GnmMsgNames[0]; ++i)
        if (k_GnmMsgNames[i - 1].id >= k_GnmMsgNames[i].id) return false;
    return true;
}
static_assert(SortedById(),
              "GNM_MSG_LIST and GNM_LSIM_MSG_LIST must be sorted by id, each id once");

const GnmMsgNameRow* FindRow(uint32_t msgId) {
    if (GnmIsGeneralTimer(msgId)) msgId = GNM_GENERAL_TIMER_EXPIRY;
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
    const bool quiet = p_Obj->msgId == GNM_RX_DATA_IND || GnmIsGeneralTimer(p_Obj->msgId);
    GNM_TRACE(quiet ? LBS_OSA_SEV_DEBUG : LBS_OSA_SEV_INFO, "%s-->GNM : %s",
              GnmMsgSender(p_Obj->msgId), name);
    return p_Obj->p_MsgData;
}

