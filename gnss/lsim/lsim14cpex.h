#pragma once
// The modem relay client (RRLP PDUs to and from the network over the control plane, and the
// fine-time pulse the modem measures): its callback, its calls, the messages they post, and
// LSIM's side of the relay.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"

typedef void (*GnsCpExCallback)(uint32_t event, uint32_t length, void* p_Pdu, uint16_t pduLength);
extern std::atomic<GnsCpExCallback> v_GnsCpExCallback;

// Relay event: an encoded PDU to send to the network (valid only during the call).
enum { E_gnsCPEX_PDU_OUT = 0 };
#define LSIM_CPEX_PDU_OUT_LENGTH 16u
// The largest PDU the relay carries (its length travels as 16 bits).
#define LSIM_CPEX_MAX_PDU_LENGTH 0xFFFFu

// Time types of a modem fine-time pulse.
enum {
    LSIM_CPEX_TIME_GPS = 0,
    LSIM_CPEX_TIME_GNSS = 1,
};

typedef struct GnsCpExFtaPulse {
    uint32_t v_TimeType;
    union {
        struct {
            uint32_t v_TowMs;
            uint16_t v_Week;
            uint16_t v_TowFracUs;
            uint32_t v_TimeUncUs;
        } gps;
        struct {
            uint32_t v_GnssId;
            uint32_t v_DayNumber;
            uint16_t v_TodMs;
            uint16_t v_TodFracUs;
            uint32_t v_TimeUnc;
        } gnss;
    } u;
    uint8_t v_MultiplePulses;  // traced only
} GnsCpExFtaPulse;
static_assert(sizeof(GnsCpExFtaPulse) == 24 && offsetof(GnsCpExFtaPulse, v_MultiplePulses) == 20,
              "modem fine-time pulse is 24 bytes");

typedef struct GnsLsimAdsDataInd {  // GNS_LSIM_ADS_DATA_IND
    AgpsFsmMsgHdr hdr;
    uint8_t* p_Pdu;  // or null
    uint16_t v_PduLength;
    uint8_t v_PduType;
} GnsLsimAdsDataInd;

typedef struct GnsLsimAdsFtaPulseInd {  // GNS_LSIM_ADS_FTA_PULSE_IND
    AgpsFsmMsgHdr hdr;
    GnsCpExFtaPulse pulse;
} GnsLsimAdsFtaPulseInd;

// Registers (or, with null, de-registers) the callback; returns 1.
uint8_t GNS_CpExInitialize(GnsCpExCallback p_Callback);
// An RRLP PDU from the network; lengths above LSIM_CPEX_MAX_PDU_LENGTH are refused.
void GNS_CpExRrlpDataInd(const uint8_t* p_Pdu, uint32_t length);
void GNS_CpExFtaPulseInd(GnsCpExFtaPulse pulse);

// LSIM's thread: an encoded PDU to the modem; the end of the modem's sequence. A handle other
// than the relay's aborts that codec session.
void lsim14_02CpExPduOut(uint32_t handle, const uint8_t* p_Pdu, uint16_t length);
void lsim14_03CpExEndSequence(uint32_t handle);
