#pragma once
// Operations on one SUPL context for the user plane: open and close its link, send data on it,
// delete it, stop its GNM session, and find a context by handle or by connection state. Nothing
// in this system calls them (no context is ever activated).
#include <cstdint>

void lsim9_29EstablishTcpIpSession(uint8_t index);
void lsim9_30DisconnectTcpIpSession(uint8_t index);
void lsim3_03SendDataReq(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length, uint8_t epdn);
void lsim1_51DeleteSuplContext(uint8_t index);
void lsim05_14StopActiveGnmSession(uint8_t index);

// Each lookup answers the context index 0 or 1 (context 0 first), or -1.
int8_t lsim9_47GetSuplInstIndex(uint32_t suplHandle);
typedef enum LsimSuplLookup {
    LSIM_SUPL_FIND_CONNECT_PENDING,       // normal link, state 1
    LSIM_SUPL_FIND_WAIT_CONNECT,          // normal link, state 2, active
    LSIM_SUPL_FIND_DISCONNECT_PENDING,    // normal link, state 4
    LSIM_SUPL_FIND_EPDN_CONNECT_PENDING,  // emergency PDN, state 1
    LSIM_SUPL_FIND_EPDN_WAIT_CONNECT,     // emergency PDN, state 2, active
    LSIM_SUPL_FIND_EPDN_WAIT_DISCONNECT,  // emergency PDN, state 5
} LsimSuplLookup;
int8_t lsim9_48FindSuplContext(LsimSuplLookup lookup);
