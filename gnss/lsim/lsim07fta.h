#pragma once
// Fine-time assistance: a reference time and the cell time it was valid at are kept; the FTA
// client is asked for a time pulse, answers with the cell time at the pulse, and GNM gets the
// reference time with the cell time elapsed since (the delta, microseconds).
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "lsim04asst.h"

// Cell-time types of requests, confirmations and stored cell times.
enum {
    LSIM_FTA_CELL_NONE = 0,
    LSIM_FTA_CELL_GSM = 1,
    LSIM_FTA_CELL_WCDMA_FDD = 2,
    LSIM_FTA_CELL_WCDMA_TDD = 3,
    LSIM_FTA_CELL_LTE = 4,
};

// Kinds of the stored reference time.
enum {
    LSIM_FTA_REF_NONE = 0,
    LSIM_FTA_REF_GPS = 1,
    LSIM_FTA_REF_GNSS = 2,
    LSIM_FTA_REF_SIB16 = 3,
};

// Where the stored cell time came from.
enum {
    LSIM_FTA_ORIGIN_NONE = 0,
    LSIM_FTA_ORIGIN_CELL_TIME = 1,
    LSIM_FTA_ORIGIN_NETWORK_TIME = 2,
    LSIM_FTA_ORIGIN_SIB16 = 3,
};

// Triggers of a pulse request and its confirmation.
enum {
    LSIM_FTA_TRIGGER_SIB16 = 2,
};

// Fewer milliseconds than this after the last confirmation refuse a pulse request.
#define LSIM_FTA_MIN_GAP_MS 4000u
// An unconfirmed pulse request is given up after this many milliseconds.
#define LSIM_FTA_PULSE_GIVE_UP_MS 10000u
// The delta when it cannot be computed.
#define LSIM_FTA_NO_DELTA 0xFFFFFFFFu
#define LSIM_FTA_CELL_TIME_BYTES 20u

// The 20 bytes of a cell time after its type word, the same in the stored measured cell time and
// in a confirmation. GSM: u32 frame number 0, u16 quarter-bit number 4, u16 BCCH carrier 6, u8
// time slot 8. WCDMA: u32 cell frame time low 0, u16 high 4, u32 cell frame 8, u16 SFN 12, u16
// scrambling code 14 (FDD), u8 cell parameter id 16 (TDD). LTE: u16 frame number 6.
enum {
    LSIM_FTA_GSM_FRAME = 0,
    LSIM_FTA_GSM_QBIT = 4,
    LSIM_FTA_GSM_SLOT = 8,
    LSIM_FTA_WCDMA_TIME_LOW = 0,
    LSIM_FTA_WCDMA_TIME_HIGH = 4,
    LSIM_FTA_WCDMA_SFN = 12,
    LSIM_FTA_WCDMA_PSC = 14,
    LSIM_FTA_WCDMA_CPID = 16,
    LSIM_FTA_LTE_FRAME = 6,
};

// A pulse confirmation as the FTA client gives it (28 bytes).
typedef struct GnsFtaPulseCnf {
    uint32_t v_CellTimeType;  // 0 not defined, 1 to 4
    uint8_t a_CellTime[LSIM_FTA_CELL_TIME_BYTES];
    uint32_t v_TriggerSource;  // 0, 1 or 2
} GnsFtaPulseCnf;
static_assert(sizeof(GnsFtaPulseCnf) == 28, "pulse confirmation is 28 bytes");

// A pulse request to the FTA client (event 0, 12 bytes).
typedef struct GnsFtaPulseReq {
    uint32_t v_CellTimeType;
    uint16_t v_CellIdentity;  // scrambling code, cell parameter id or EARFCN; 0xFFFF none
    uint8_t v_SimId;
    uint8_t v_Reserved;
    uint32_t v_Trigger;
} GnsFtaPulseReq;
static_assert(sizeof(GnsFtaPulseReq) == 12, "pulse request is 12 bytes");

// The EUTRAN identity inside a network time block: u16 MCC, MNC, physical cell id, EARFCN, then
// u32 cell id.
#define LSIM_FTA_NWT_EARFCN 6u

typedef struct LsimFtaInfo {
    uint32_t v_RefTimeKind;
    GpsRefTime gpsTime;    // kinds 1 and 3; its block references always empty
    GnssRefTime gnssTime;  // kind 2; its block references always empty
    uint32_t v_GnssSource;
    uint32_t v_CellTimeOrigin;
    uint32_t v_CellType;
    uint8_t a_CellTime[LSIM_FTA_CELL_TIME_BYTES];
    NetworkTime networkTime;
    uint16_t v_Sib16Frame;
    uint8_t v_SimId;  // of the pulse request
} LsimFtaInfo;

typedef struct GnsLsimFtaPulseCnf {  // GNS_LSIM_FTA_PULSE_CNF
    AgpsFsmMsgHdr hdr;
    GnsFtaPulseCnf cnf;
    uint8_t v_SimId;
} GnsLsimFtaPulseCnf;

typedef struct GnsLsimFtaInitInd {  // GNS_LSIM_FTA_INIT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Registered;  // 1 a callback, 0 de-registration
} GnsLsimFtaInitInd;

typedef void (*GnsFtaCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsFtaCallback> vg_GnsFtaCallback;

// LSIM's thread alone uses these.
extern LsimFtaInfo vg_FtaInfo;
extern uint8_t vg_FtaPulseReqOngoing;
// Millisecond tick of the last confirmation (0 before the first) and of the request out.
extern uint32_t vg_LastPulseCnfOsTime;
extern uint32_t vg_FtaPulseReqOsTime;

// Client's thread.
uint8_t GNS_FtaInitialize(GnsFtaCallback p_Callback);
void GNS_FtaPulseCnf(const GnsFtaPulseCnf* p_Cnf, uint8_t simId);

// True when the user configuration switches fine-time assistance on.
bool lsim7_00FtaEnabled(void);
// Stores a reference time with its block references emptied; ignored while a request is out.
void lsim7_09FtaUpdateGpsRefTime(const GpsRefTime* p_Time);
void lsim7_11FtaUpdateSib16RefTime(const GpsRefTime* p_Time);
// True when stored (not over a GPS reference time).
bool lsim7_15FtaUpdateGnssRefTime(const GnssRefTime* p_Time, uint32_t gnssSource);
// Stores the first of the three given; ignored while a request is out.
void lsim7_04FtaStoreCelltime(const CellTime* p_CellTime, const NetworkTime* p_NetworkTime,
                              const uint16_t* p_Sib16Frame);
// Asks the FTA client for a pulse (trigger source 0, 1 or 4 for SIB16).
void lsim7_01HandleFtaPulseReq(uint32_t triggerSource, uint8_t simId);
// Forgets the stored reference and cell time.
void lsim7_08FtaClearInfo(void);
// The delta of a confirmation against the stored cell time; LSIM_FTA_NO_DELTA when it cannot be
// computed. May set the stored GPS time of week from a WCDMA cell time.
uint32_t lsim7_05FtaComputeDelta(const GnsFtaPulseCnf& cnf);
