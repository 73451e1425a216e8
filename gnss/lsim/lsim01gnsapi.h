#pragma once
// The calling model of the GNS_* interface: a GNS_* function runs on its caller's thread, checks
// its arguments, copies them into blocks of its own and posts them to LSIM; it never waits for
// LSIM. Registered client callbacks live in atomic slots, written by the registering thread and
// read by LSIM's thread when it calls out.
#include <atomic>
#include <cstdint>

#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim04asst.h"

// ---------------------------------------------------------------------------------------------
// Building and posting one call's message

#define LSIM_GNS_MAX_BLOCKS 16u

// The blocks one GNS_* call allocated: the payload first, then its nested blocks.
typedef struct LsimGnsCall {
    void* a_Blocks[LSIM_GNS_MAX_BLOCKS];
    uint32_t v_Count;
    bool v_Failed;
} LsimGnsCall;

// Keeps a block allocated for the call (the first one kept is the payload) and returns it; a
// null block (a failed allocation) marks the call failed.
void* lsim0_10GnsKeep(LsimGnsCall* p_Call, void* p_Block);

// Allocates `count` zeroed elements of `type` for the call with PORTICO_CALLOC, in the name of
// the calling function.
#define LSIM_GNS_ALLOC(p_Call, type, count) \
    static_cast<type*>(lsim0_10GnsKeep((p_Call), PORTICO_CALLOC((count), sizeof(type))))

// Posts the payload from LSIM to LSIM when every allocation of the call succeeded; otherwise
// frees every block of the call, without a trace, and posts nothing. Returns 1 when posted.
uint8_t lsim0_11GnsPost(LsimGnsCall* p_Call, uint32_t msgId);

// ---------------------------------------------------------------------------------------------
// Client callbacks

// The clients of the GNS_* interface that register a callback, each with its text for an event
// or a call while it has none.
typedef enum LsimGnsClient {
    LSIM_GNS_CLIENT_OS_ASST = 0,
    LSIM_GNS_CLIENT_CP,
    LSIM_GNS_CLIENT_POSP,
    LSIM_GNS_CLIENT_FA,
    LSIM_GNS_CLIENT_FTA,
    LSIM_GNS_CLIENT_DATA_CONN,
    LSIM_GNS_CLIENT_EPDN,
    LSIM_GNS_CLIENT_NOTIF,
    LSIM_GNS_CLIENT_CPEX,
    LSIM_GNS_CLIENT_WL,
    LSIM_GNS_CLIENT_CI,
    LSIM_GNS_CLIENT_SIM_INFO,
    LSIM_GNS_CLIENT_SIB16,
    LSIM_GNS_NUM_CLIENTS
} LsimGnsClient;

// "%s:<client> Functionality Not Registered" with the function's name, at the severity given.
void lsim0_13TraceNotRegistered(LsimGnsClient client, const char* p_Function, uint8_t severity);

// Stores a client's callback in its slot on the caller's thread; a null callback de-registers,
// traced "%s:Null callback Pointer, De-registering" with the registering function's name.
template <typename Callback>
void lsim0_12GnsRegister(std::atomic<Callback>& slot, Callback p_Callback, const char* p_Function) {
    if (p_Callback == nullptr)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s:Null callback Pointer, De-registering", p_Function);
    slot.store(p_Callback);
}

// Calls the client's registered callback with the arguments (on LSIM's thread); without one,
// traces the client's text at warning severity and drops the event. True when called.
template <typename Callback, typename... Args>
bool lsim0_14GnsRaise(const std::atomic<Callback>& slot, LsimGnsClient client,
                      const char* p_Function, Args... args) {
    const Callback p_Callback = slot.load();
    if (p_Callback == nullptr) {
        lsim0_13TraceNotRegistered(client, p_Function, LBS_OSA_SEV_WARNING);
        return false;
    }
    p_Callback(args...);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The reference-source client (the client that supplies reference location and time)

enum {
    E_gnsAsst_OS_REF_LOCATION = 1,
    E_gnsAsst_OS_REF_TIME = 2,
};

typedef void (*GnsAsstOsRefCallback)(uint32_t event);
extern std::atomic<GnsAsstOsRefCallback> vg_GnsAsstOsRefCallback;

// Registers (or, with null, de-registers) the reference-source callback; returns 1.
uint8_t GNS_AsstOsSrcInitialize(GnsAsstOsRefCallback p_Callback);
// Raises an event to the reference-source client (LSIM's thread).
void GNS_ExecuteOsAsstCallback(uint32_t event);
