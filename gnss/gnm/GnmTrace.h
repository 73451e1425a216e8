#pragma once
// GNM's traces (trace module 13) and the id-to-name table that every handler's first line uses.
#include <cstdint>

#include "AgpsFsm.h"
#include "LbsOsaTrace.h"

#define GNM_TRACE(severity, ...) \
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, (severity), 0, __VA_ARGS__)

// Entry and exit lines of the Gnm_* functions.
#define GNM_FN_ENTRY(name) GNM_TRACE(LBS_OSA_SEV_FLOW, "+%s", (name))
#define GNM_FN_EXIT(name) GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s", (name))

// Name of a message id ("GNM_INIT"), or null for an id GNM does not know.
const char* GnmMsgName(uint32_t msgId);
// Who sends it, as the handlers name it ("GNM", "HAL", "LSIM", "OSAL", "OSA"); "UNKNOWN" for an
// unknown id.
const char* GnmMsgSender(uint32_t msgId);

// First step of every GNM handler. No holder: "NULL FSM Object - <nameIfNull>". No payload:
// "NULL MSG Data contents - <name>". Otherwise "<sender>-->GNM : <name>" (debug for received
// data and the general timers, info for the rest). Returns the payload, or null when the handler
// has nothing to work on.
void* Gnm01_HandlerEntry(const AgpsFsmObject* p_Obj, const char* nameIfNull);

