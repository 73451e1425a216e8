#pragma once
// Frequency aiding: GNM's clock-calibration requests go to the frequency-aiding client on the
// first active SIM, are retried on the other SIMs when one fails, and GNM always gets an answer.
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

// g_FaState.
enum {
    LSIM_FA_IDLE = 0,
    LSIM_FA_START_OUT = 1,
};

// Clock states reported to GNM.
enum {
    LSIM_FA_CLOCK_OK = 0,
    LSIM_FA_CLOCK_UNAVAILABLE = 2,
    LSIM_FA_CLOCK_WRONG_STATE = 255,
};

// The request handed to the frequency-aiding client (event 0, 12 bytes).
typedef struct GnsFaReqMsg {
    uint8_t v_SimId;
    uint8_t v_Start;  // 1 start, 0 stop
    uint8_t a_Reserved[2];
    uint32_t v_Param1;
    uint32_t v_Param2;
} GnsFaReqMsg;
static_assert(sizeof(GnsFaReqMsg) == 12, "frequency-aiding request is 12 bytes");

// The client's clock-calibration result (12 bytes).
typedef struct GnsFaClockCalResult {
    uint8_t v_ClockState;      // 0 to 3, or 255
    uint8_t v_FreqLockStatus;  // 0 or 1
    uint8_t a_Reserved[2];
    uint32_t v_RmsErrPpb;
    int32_t v_FrequencyHz;  // 100 to 50000000, or -1
} GnsFaClockCalResult;
static_assert(sizeof(GnsFaClockCalResult) == 12, "clock-calibration result is 12 bytes");

typedef struct GnsLsimClockCalInd {  // GNS_LSIM_CLOCK_CAL_IND
    AgpsFsmMsgHdr hdr;
    GnsFaClockCalResult result;
    uint8_t v_SimId;
} GnsLsimClockCalInd;

typedef void (*GnsFaCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsFaCallback> vg_GnsFaCallback;

// LSIM's thread alone uses these.
extern uint32_t g_FaState;
extern uint8_t g_FaSimId;
extern uint8_t g_UsedSimIdList[LSIM_NUM_SIMS];
extern GnsFaReqMsg g_ReqMsgData;

// Client's thread.
uint8_t GNS_FaInitialize(GnsFaCallback p_Callback);
void GNS_FaClockCalInd(const GnsFaClockCalResult* p_Result, uint8_t simId);
// LSIM's thread: hands the request to the client; without one GNM gets clock state 2.
void GNS_ExecuteFaCallback(uint32_t event, uint32_t length, GnsFaReqMsg* p_Req);

// LSIM's start: idle, no SIM, nothing failed.
void lsim6_00InitFa(void);
// Retries the start on an active SIM that has not failed yet; false when none is left.
bool lsim6_03HandleClockCalStartRetry(uint8_t failedSimId);
// Reports to GNM, becomes idle and forgets the failed SIMs.
void lsim6_04UpdateClockCalToGnm(uint8_t state, uint8_t lockStatus, uint32_t rmsErrPpb,
                                 uint32_t frequencyHz);
