#pragma once
// The control-plane client's interface: its one callback, its calls, and the closing of its
// network sessions.
#include <atomic>
#include <cstdint>

// Control-plane events.
enum {
    E_gnsCP_ABORT_CNF = 0,
    E_gnsCP_NOTIFY_RSP = 1,
    E_gnsCP_MOSTOP_IND = 3,
    E_gnsCP_MEAS_RES_IND = 4,
    E_gnsCP_POSN_RES_IND = 5,
    E_gnsCP_GNSS_AID_REQ = 6,
};

typedef void (*GnsCpCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsCpCallback> vg_GnsCpCallback;

// Registers (or, with null, de-registers) the control-plane callback; returns 1.
uint8_t GNS_CpInitialize(GnsCpCallback p_Callback);
void GNS_CpLocReq(uint32_t sessionId, const struct LocInfoRequest* p_Req, uint8_t emergency);
void GNS_CpLocAbort(const uint32_t* p_SessionId);
// p_Request points to the 264-byte notification request.
void GNS_CpNotifReq(uint32_t nativeId, const uint8_t* p_Request);
// p_Notif points to two words: modem notification type, positioning method.
void GNS_CpModemNotif(const uint32_t* p_Notif);
void GNS_CpNotifAbortReq(uint32_t nativeId);
void GNS_CpClearData(void);
// LSIM's thread: raises an event to the client.
void GNS_ExecuteCpCb(uint32_t event, uint32_t length, void* p_Data);

// Categories of lsim1_40CloseCpNiSessions.
enum {
    LSIM_CLOSE_NON_EMERGENCY = 1,
    LSIM_CLOSE_NON_EMERGENCY_ALT = 4,
    LSIM_CLOSE_ALL = 255,
};
void lsim1_40CloseCpNiSessions(uint32_t category);
// 1 when an emergency session of the kind (2 control plane, 1 positioning protocol) is open.
uint8_t lsim1_41CheckEmergencySessions(uint32_t kind);
// LSIM's stop: MO-LR sessions and every control-plane session closed, then the callback cleared.
void lsim04_01DeInitCp(void);
