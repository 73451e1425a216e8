#pragma once
// Fix registrations of GNM's public interface: five synchronous functions that check their
// arguments, build one GNM_REG_POS_REQ record and wait for GNM's answer.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm02Instance.h"

// Request kinds.
enum {
    GNM_REQ_KIND_SINGLE = 1,
    GNM_REQ_KIND_PERIODIC = 2,
    GNM_REQ_KIND_SINGLE_THEN_PERIODIC = 4,
};

// Output types to output bits.
#define GNM_OUTPUT_BITS_NMEA 0x40u
#define GNM_OUTPUT_BITS_NAV 0x15u
#define GNM_OUTPUT_BITS_BOTH 0x55u
#define GNM_OUTPUT_BITS_UPDATES 0x20u
// The only output request of an update registration.
#define GNM_OUTPUT_REQ_UPDATES 20u

#define GNM_FIX_RATE_MIN 100u
#define GNM_FIX_RATE_MAX 604800000u
#define GNM_FIX_RATE_DEFAULT 1000u
#define GNM_TIMEOUT_MIN 1000u
#define GNM_TIMEOUT_MAX 3600000u
#define GNM_AGE_LIMIT_MAX 86400000u
#define GNM_START_TIME_MAX 2678400u
#define GNM_STOP_TIME_MAX 11318399u
#define GNM_NMEA_MASK_MAX 511u
#define GNM_DEFAULT_HOR_ACC 100u
#define GNM_DEFAULT_VER_ACC 150u

// Positioning parameters passed by value (times in ms, start and stop in s).
typedef struct PositioningParams {
    uint32_t v_Timeout;
    uint32_t v_AgeLimit;
    uint32_t v_FixInterval;
    uint32_t v_StartTime;
    uint32_t v_StopTime;
    uint16_t v_NumberOfFixes;
    uint16_t v_HorizAccuracy;
    uint16_t v_VertAccuracy;
} PositioningParams;

// GNM_REG_POS_REQ payload.
typedef struct GnmRegPosReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmPosCallback callback;
    uint32_t* p_Status;
    uint32_t u32_Timeout;
    uint32_t u32_AgeLimit;
    uint32_t u32_FixInterval;
    uint32_t u32_StartTime;  // s
    uint32_t u32_StopTime;   // s
    uint16_t u16_NumFixes;
    uint8_t u8_OutputBits;
    uint16_t u16_NmeaMask;
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
    uint8_t u8_ReqKind;
    uint8_t u8_ElementCount;
    uint32_t u32_CallbackKind;
    void* p_Elements;
} GnmRegPosReq;

uint32_t Gnm_RegisterPeriodicFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                 uint16_t nmeaMask, uint32_t fixRate);
uint32_t Gnm_RegisterPeriodicFix2(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                  uint16_t nmeaMask, PositioningParams params);
uint32_t Gnm_RegisterSingleShotFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                   uint16_t nmeaMask, uint32_t timeout, uint16_t horAcc,
                                   uint16_t verAcc, uint32_t ageLimit);
uint32_t Gnm_RegisterFix(uint32_t handle, GnmFixCb callback, uint8_t outputType, uint16_t nmeaMask,
                         uint32_t fixRate, uint32_t timeout, uint16_t horAcc, uint16_t verAcc,
                         uint32_t ageLimit);
uint32_t Gnm_ReqPeriodicUpdates(uint32_t handle, GnmUpdateCb callback, uint8_t outputRequest,
                                uint16_t updateSelection, PositioningParams params);

// The five registrations as one argument set, for the checks and the record on their own.
enum GnmFixFunction {
    GNM_FIX_PERIODIC = 0,   // Gnm_RegisterPeriodicFix
    GNM_FIX_PERIODIC2 = 1,  // Gnm_RegisterPeriodicFix2
    GNM_FIX_SINGLE = 2,     // Gnm_RegisterSingleShotFix
    GNM_FIX_FIX = 3,        // Gnm_RegisterFix
    GNM_FIX_UPDATES = 4,    // Gnm_ReqPeriodicUpdates
};

typedef struct GnmFixArgs {
    GnmFixFunction function;
    uint32_t handle;
    GnmPosCallback callback;
    uint8_t outputType;  // the output request for GNM_FIX_UPDATES
    uint16_t nmeaMask;   // the update selection for GNM_FIX_UPDATES
    uint32_t fixRate;    // GNM_FIX_PERIODIC, GNM_FIX_FIX
    uint32_t timeout;    // GNM_FIX_SINGLE, GNM_FIX_FIX
    uint16_t horAcc;     // GNM_FIX_SINGLE, GNM_FIX_FIX
    uint16_t verAcc;
    uint32_t ageLimit;
    PositioningParams params;  // GNM_FIX_PERIODIC2, GNM_FIX_UPDATES
} GnmFixArgs;

// The checks of the function, in order, each failure traced: 0 passed, 1 refused.
uint32_t Gnm00_20CheckFixArgs(const GnmFixArgs* p_Args);
// The request record of the function from checked arguments (header and status pointer left
// zero).
void Gnm00_21FillPosReq(const GnmFixArgs* p_Args, GnmRegPosReq* p_Req);
