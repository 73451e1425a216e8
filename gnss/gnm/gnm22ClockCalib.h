#pragma once
// Clock calibration: the chip calibrates its oscillator against the modem's network-locked clock.
// GNM asks LSIM for the modem's clock, hands a usable frequency to the chip as reference
// frequency aiding ('A' 'f'), lets the chip calibrate and then ends the aiding on the chip and
// the request in LSIM. One small state machine, driven by LSIM's indication, the chip's answers
// ('A' 'F') and the clock-calibration timer. GNM's thread only.
#include <cstdint>

enum {
    GNM_CC_IDLE = 0,
    GNM_CC_START_REQUESTED = 1,  // waiting for LSIM's clock indication
    GNM_CC_FREQ_SENT = 2,        // 'H' sent, waiting for the chip's answer
    GNM_CC_CALIBRATING = 3,      // the chip calibrates, the calibration time runs
    GNM_CC_STOP_SENT = 4,        // 'T' sent, waiting for the chip's answer
    GNM_CC_STOP_REQUESTED = 5,   // stop asked from LSIM, waiting for its last indication
};

#define GNM_CC_ANSWER_WAIT_MS 1000u
#define GNM_CC_CALIBRATION_MS 6000u
// A new RMS error further than this from the one the chip was started with ends the calibration.
#define GNM_CC_MAX_RMS_CHANGE_PPB 100u
// Unanswered stops sent to the chip before GNM gives up on its answer.
#define GNM_CC_MAX_STOP_RETRIES 3u

typedef struct GnmClockCalib {
    uint32_t u32_State;      // GNM_CC_*
    uint32_t u32_RmsErrPpb;  // the RMS error the chip was started with
    uint8_t u8_StopCount;    // stops sent to the chip
} GnmClockCalib;

extern GnmClockCalib g_ClockCalib;

// Record of "SET REF FREQ" ('A' 'f', 12 bytes): mode 'H' starts the aiding with the frequency and
// the RMS error, 'T' stops it (the other fields zero).
typedef struct GnmRefFreqRec {
    uint8_t a_Pad0[3];
    uint8_t v_Mode;
    uint32_t v_FrequencyHz;
    uint16_t v_RmsErrPpb;
    uint8_t a_Pad10[2];
} GnmRefFreqRec;
static_assert(sizeof(GnmRefFreqRec) == 12, "SET REF FREQ record");

// The chip's answer ('A' 'F', 4 bytes): the mode it answers and status 0 for success.
typedef struct GnmRefFreqAnswer {
    uint8_t v_Type;
    uint8_t v_Status;
    uint8_t a_Pad2[2];
} GnmRefFreqAnswer;
static_assert(sizeof(GnmRefFreqAnswer) == 4, "frequency aiding answer");

// Idle, no stop counted (GNM start-up).
void Gnm22_00InitClockCalib(void);
// Starts an exchange: asks LSIM for the modem's clock.
void Gnm22_10ActivateClockCalib(void);
// The chip's reference-frequency answer (a GnmRefFreqAnswer).
void Gnm22_12HandleCCHwResp(const void* p_Answer);
// The clock-calibration timer expired.
void Gnm22_13HandleCCTimerExpiry(void);
// Ends a running exchange (GNM de-initialised).
void Gnm22_14StopClockCalib(void);
// Sends the stop ('T') to the chip and waits for its answer.
void Gnm22_03CCSendStopGnc(void);
// Posts the stop request to LSIM: 1, or 0 when the payload cannot be allocated.
uint8_t Gnm22_04SendStopLsim(void);
