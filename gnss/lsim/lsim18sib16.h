#pragma once
// SIB16 reference time: UTC time that an LTE cell broadcasts, converted to GPS time and injected
// into GNM as reference-time assistance.
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"

// Events raised to the SIB16 client.
enum { E_gnsSIB16_REFTIME_REQ = 0 };

// UTC time of SIB16 as the client gives it (24 bytes).
typedef struct GnsSib16Time {
    uint16_t v_Milliseconds;
    uint8_t v_Seconds;
    uint8_t v_Minutes;
    uint8_t v_Hours;
    uint8_t v_Day;
    uint8_t v_Month;
    uint8_t v_Reserved1;
    uint16_t v_Year;
    uint8_t a_Reserved2[2];
    uint32_t v_TimeUnc;
    int32_t v_LeapSeconds;  // GPS minus UTC
    uint16_t v_FrameNumber;
    uint8_t a_Reserved3[2];
} GnsSib16Time;
static_assert(sizeof(GnsSib16Time) == 24, "SIB16 time record is 24 bytes");

typedef struct GnsLsimSib16TimeInd {  // GNS_LSIM_SIB16_TIME_IND
    AgpsFsmMsgHdr hdr;
    GnsSib16Time time;
    uint8_t v_SimId;
} GnsLsimSib16TimeInd;

typedef void (*GnsSib16Callback)(uint32_t event, uint32_t length, const void* p_Data);
extern std::atomic<GnsSib16Callback> vg_Sib16Callback;

// Client's thread: registers (null de-registers) the callback; returns 1.
uint8_t GNS_Sib16Initialize(GnsSib16Callback p_Callback);
// Client's thread: checks the time and posts it with the SIM id; a refusal is traced.
void GNS_Sib16RefTimeInd(const GnsSib16Time* p_Time, uint8_t simId);
// LSIM's thread: raises an event with its data to the SIB16 client.
void GNS_ExecuteSib16Callback(uint32_t event, uint32_t length, const uint8_t* p_Data);

// GPS week (not reduced modulo 1024) and time of week in ms of a UTC time with its leap seconds.
// A day the month does not have counts on into the next month.
typedef struct LsimGpsTime {
    uint32_t v_Week;
    uint32_t v_TowMs;
} LsimGpsTime;
LsimGpsTime lsim18_01UtcToGpsTime(const GnsSib16Time& utc);
