#pragma once
// SIM information: which SIMs are active, which one carries data and which the control plane,
// as the SIM-information client reports them. The record is written and read on LSIM's thread
// only; the callback slot is written by the registering thread.
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"
#include "lsim15mobinfo.h"

#define LSIM_NUM_SIMS GNM_LSIM_NUM_SIMS

typedef struct LsimSimInfoDB {
    uint8_t v_Unused;
    uint8_t v_InfoReceived;  // 1 once the client has reported
    uint8_t v_NumActiveSims;
    uint8_t a_ActiveSimIds[LSIM_NUM_SIMS];  // 255: none
    uint8_t v_DataSimId;                    // 255: none
    uint8_t v_PrefCpSimId;                  // 255: none
} LsimSimInfoDB;

extern LsimSimInfoDB g_SimInfoDB;

// The record of GNS_SimsInfoInd (the client's 7 bytes and a spare one).
typedef struct GnsSimsInfo {
    uint8_t v_NumActiveSims;
    uint8_t a_ActiveSimIds[LSIM_NUM_SIMS];
    uint8_t v_DataSimId;
    uint8_t v_CpSimId;
    uint8_t v_Spare;
} GnsSimsInfo;
static_assert(sizeof(GnsSimsInfo) == 8, "SIM information record is 8 bytes");

typedef struct GnsLsimSimInfoUpdateInd {  // GNS_LSIM_SIMINFO_UPDATE_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_NumActiveSims;
    uint8_t a_ActiveSimIds[LSIM_NUM_SIMS];
    uint8_t v_DataSimId;
    uint8_t v_CpSimId;
} GnsLsimSimInfoUpdateInd;

// The SIM-information client is asked for the SIM state by a call of its callback
// (E_gnsSI_SIMS_INFO_REQ).
typedef void (*GnsSimInfoCallback)(void);
extern std::atomic<GnsSimInfoCallback> vg_SimInfoCallback;

// Registers (or, with null, de-registers) the client; 0 when the registration message cannot be
// allocated, else 1.
uint8_t GNS_SimsInfoInitialize(GnsSimInfoCallback p_Callback);
// Hands the SIM state to LSIM (caller's thread, copied); a GNS_INFO_* result.
uint8_t GNS_SimsInfoInd(const GnsSimsInfo* p_Info);

// Start: no information, every id 255. Stop: the callback cleared.
void lsim17_00SimInfoInit(void);
void lsim17_01SimInfoDeInit(void);

uint8_t lsim17_11GetDataSimId(void);
uint8_t lsim17_12GetPrefCpSimId(void);
// The first active SIM id that is not 255, else 255.
uint8_t lsim17_13GetFirstValidSimId(void);
// True when the id is one of the four active-SIM bytes (255 passes while fewer than four SIMs
// are active).
bool lsim17_14IsValidActiveSim(uint8_t simId);
// Copies the four active ids when the buffer holds at least four; false otherwise.
bool lsim17_15GetActiveSimIds(uint8_t* p_Ids, uint32_t size);
bool lsim17_16IsSimInfoAvailable(void);
uint8_t lsim17_17GetNumActiveSims(void);
