#pragma once
// The positioning-protocol client: a second network-positioning client beside the control plane,
// with its own callback and event numbers, and the closing of its sessions.
#include <atomic>
#include <cstdint>

#include "GnmLsimInterface.h"

// Positioning-protocol events (in the control-plane event block).
enum {
    E_gnsPOSP_ABORT_CNF = 0,
    E_gnsPOSP_MEAS_RES_IND = 1,
    E_gnsPOSP_POSN_RES_IND = 2,
    E_gnsPOSP_GNSS_AID_REQ = 3,
};

typedef void (*GnsPospCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsPospCallback> vg_GnsPospCallback;

// Registers (or, with null, de-registers) the callback; returns 1.
uint8_t GNS_PospInitialize(GnsPospCallback p_Callback);
void GNS_PospLocReq(uint32_t sessionId, const LocInfoRequest* p_Req, uint8_t emergency);
void GNS_PospAbort(uint32_t sessionId);
void GNS_PospClearData(void);
// LSIM's thread: raises an event to the client.
void GNS_ExecutePospCallback(uint32_t event, uint32_t length, void* p_Data);

// Categories of lsim1_44ClosePospSessions.
enum {
    LSIM_POSP_CLOSE_NON_EMERGENCY = 4,
    LSIM_POSP_CLOSE_ALL = 255,
};
// LSIM's thread: ends every positioning-protocol session of the category with an empty result
// and an abort to GNM, and frees its slot at once (GNM's confirm then finds none).
void lsim1_44ClosePospSessions(uint32_t category);
