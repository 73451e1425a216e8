#pragma once
// SUPL: the two SUPL contexts and their data connections, SUPL start and stop, and the SUPL
// server information a data-connection client gets when the data SIM changes. SUPL sessions are
// not supported: nothing activates a context, and what arrives for SUPL is dropped.
#include <cstdint>

#include "lsim13config.h"
#include "lsim19areaid.h"

#define LSIM_NUM_SUPL_CONTEXTS 2u
#define LSIM_SUPL_HANDLE_FREE 0xFFFFFFFFu
#define LSIM_SUPL_KIND_DETAIL_NONE 127u

// Connection states of a context.
enum {
    LSIM_SUPL_IDLE = 0,
    LSIM_SUPL_CONNECT_PENDING = 1,
    LSIM_SUPL_WAIT_CONNECT_RSP = 2,
    LSIM_SUPL_CONNECTED = 3,
    LSIM_SUPL_DISCONNECT_PENDING = 4,
    LSIM_SUPL_WAIT_DISCONNECT_RSP = 5,
};

// Session kinds of a context.
enum {
    LSIM_SUPL_KIND_NONE = 0,
    LSIM_SUPL_KIND_MO = 1,
};

#define LSIM_SUPL_CONNECT_TIMEOUT_MS 30000u
#define LSIM_SUPL_DISCONNECT_TIMEOUT_MS 2000u

typedef struct LsimSuplContext {
    uint32_t v_SuplHandle;  // LSIM_SUPL_HANDLE_FREE when free
    uint32_t v_GnmSessionId;
    uint32_t v_ConnState;
    uint8_t v_Epdn;  // 1: the link runs over the emergency PDN
    uint8_t v_LinkOption;
    char a_ServerAddress[LSIM_SLP_ADDRESS_SIZE];  // terminated
    uint32_t v_AddressType;
    uint16_t v_Port;
    uint8_t v_Active;
    uint32_t v_SessionKind;
    uint32_t v_KindDetail;  // LSIM_SUPL_KIND_DETAIL_NONE while free
    uint32_t v_Triggered;
    LsimAreaIdSet* p_AreaIdSets;
    uint8_t v_NumAreaIdSets;
} LsimSuplContext;

extern LsimSuplContext s_LsimupSupl[LSIM_NUM_SUPL_CONTEXTS];
// Number of active contexts.
extern uint8_t vg_LSIMUP_Supl_Count;

// Start: both contexts free, the count 0, the server table at its start values; LSIM's copy of
// the user configuration without platform version and with preferred method 2.
void lsim05_00InitSupl(void);
// Stop: every positioning-protocol session closed, SUPL sessions closed, the connection timers
// stopped, the positioning-protocol and positioning-PDU callbacks cleared.
void lsim05_99DeInitSupl(void);
uint8_t lsim05_GetSuplCount(void);
// The eCall state as the eCall indications report it; only traced.
void lsim05_13SuplNotifyEcallStatus(bool ongoing);
void lsim10_01SuplTimerExpiry(uint32_t timerId);

// Ends the SUPL sessions of a category (none is ever open).
void lsim1_41CloseSuplSessions(uint8_t category);
// Raises the SUPL server of the data SIM (or, with no SIM active, the WLAN server) to the
// data-connection client.
void lsim09_04SendClientSlpInfo(void);
