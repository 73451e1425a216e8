#pragma once
// The HAL module (0x81): its state table, its public functions (called by the GNSS manager on its
// own thread; they only store or post) and its message handlers (run on the HAL module thread).
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"
#include "HalTypes.h"
#include "tmBufMgt.h"

#define HAL_INIT_REQ 0x810000u
#define HAL_RESUME_INIT_REQ 0x810100u
#define HAL_DEINIT_REQ 0x810200u
#define HAL_RESET_REQ 0x810300u
#define HAL_WRITE_DATA_REQ 0x810500u
#define HAL_HOST_STATE_REQ 0x810900u
// Expiry of the wait for a Tessel PG2 chip's calibration-complete event after the first half of
// its bring-up; a start that never sees the event then fails instead of waiting for ever.
#define HAL_CALIB_TIMER 0x810A06u
#define HAL_CALIB_WAIT_MS 5000u

typedef struct HalInitReqMsg {
    AgpsFsmMsgHdr hdr;
    HalStartCb p_StartCb;
} HalInitReqMsg;

typedef struct HalWriteDataReqMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Length;
} HalWriteDataReqMsg;

typedef struct HalDeInitReqMsg {
    AgpsFsmMsgHdr hdr;
    HalStopCb p_StopCb;
} HalDeInitReqMsg;

typedef struct HalHostStateReqMsg {
    AgpsFsmMsgHdr hdr;
    uint8_t a_HostState[3];  // host power, battery state, charging mode; 255 = not given
} HalHostStateReqMsg;

typedef struct HalResetReqMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_ResetType;  // 0 baseband, 1 watchdog, 2 hard
    HalResetCb p_ResetCb;
} HalResetReqMsg;

extern const AgpsFsmStateRow aHalState[];
extern HalCallbacks g_HalCallbacks;
extern uint8_t g_IsFSMDeInit;
// Ring-1 bytes whose write request could not be posted.
extern std::atomic<uint32_t> g_HalRing1Unposted;

HalCallbacks* Hal_Init(void);
// Hal_Init in the shape of a module-table init function.
void Hal_ModuleInit(void);
void Hal_DeInit(void);
void Hal_SetConfigurations(const HalPltHWSettings* settings);
void Hal_StartConn(HalStartCb callback);
void Hal_StopConn(HalStopCb callback);
void Hal_RegHwStatusCb(HalHwStatusCb callback);
void Hal_RegHostStatusCb(HalHostStatusCb callback);
void Hal_SendHostStatus(const uint8_t* hostState);
void Hal_ResetGnssHW(uint32_t type, HalResetCb callback);
void Hal00_06ReadBufNtf(uint8_t source, uint16_t length, uint16_t writePos, tmBufMgtStruct* ring);
void Hal22_TransportAdaptNtf(uint32_t type, const uint8_t* data);
void Hal01_SetGnmCallback(HalStartCb callback);
bool Hal01_GetRevisionInfo(HalStartResult* startResult, uint32_t type, HalStartCb callback,
                           bool afterInit);

const AgpsFsmStateRow* Hal01_01HandleInitReq(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_01HandleResumeInit(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_03WriteDataToChip(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_02HandleDeInitReq(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_HandleHostStateReq(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_HandleSoftResetReq(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal01_HandleCalibTimeout(AgpsFsmObject* obj);
const AgpsFsmStateRow* Hal00_03DefaultMsgHandler(AgpsFsmObject* obj);
