#pragma once
// What GNM knows of the chip and its start: the revision the chip link reported, the init failure
// code, the reset in progress, the hardware status report for clients and the chip predicates.
// GNM's thread only, except the callbacks given to the chip link (they only post).
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"

#define GNM_SW_VERSION_MAJOR "7"
#define GNM_SW_VERSION_MINOR "11"

enum {
    GNM_INIT_FAILURE_CLEARED = 100,  // GNM_INIT cleared the record
    GNM_INIT_FAILURE_STARTED = 101,  // the chip started
};

#define GNM_REV_TEXT_LEN 20u

// The chip's revision as the chip link reports it (the 184 bytes after its tag).
typedef struct GnmChipRevision {
    uint32_t u32_ProductId;  // 5 Fenrix3x, 256 Brindle, 512 Cobblerun, 3431 Vanta88
    uint32_t u32_SubId;
    uint32_t u32_PMajor;
    uint32_t u32_PMinor;
    uint32_t u32_MMajor;
    uint32_t u32_MMinor;
    char a_Texts[8][GNM_REV_TEXT_LEN];  // P fw, P patch, P date, P time, then the same for M
} GnmChipRevision;
static_assert(sizeof(GnmChipRevision) == 184, "revision record is 184 bytes");

typedef struct GnmHwStatus {
    uint8_t u8_RevisionKnown;
    GnmChipRevision revision;
    uint32_t u32_InitFailure;
} GnmHwStatus;

typedef struct GnmResetInfo {
    const AgpsFsmStateRow* p_SavedState;  // the state GNM was in when the reset began
    uint8_t u8_StartAttempts;
    uint8_t u8_StopAttempts;
    // Set once the stop of a reset is confirmed and the link is started again: start reports
    // before that belong to the start the reset interrupted.
    uint8_t u8_RestartRequested;
} GnmResetInfo;

// What clients get from a hardware status request.
typedef struct GnmHwStatusReport {
    uint32_t u32_Ready;        // 1 in Idle or Active
    uint32_t u32_InitFailure;  // the init failure code; everything after it is zero when not ready
    uint16_t u16_ProductId;
    uint8_t u8_PMajor;
    uint8_t u8_PMinor;
    uint8_t u8_MMajor;
    uint8_t u8_MMinor;
    char a_Texts[8][GNM_REV_TEXT_LEN];
    uint8_t u8_SwMajor;  // 7
    uint8_t u8_SwMinor;  // 11
} GnmHwStatusReport;
static_assert(sizeof(GnmHwStatusReport) == 176, "hardware status report is 176 bytes");

typedef void (*GnmHwStatusCb)(uint32_t status, uint32_t handle, const GnmHwStatusReport* report);

// Payloads.
typedef struct GnmHalHwRevInd {
    AgpsFsmMsgHdr hdr;
    GnmChipRevision revision;
    uint8_t u8_LaterReport;  // 1: reported after a resumed start
} GnmHalHwRevInd;

typedef struct GnmU32Msg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Value;  // failure code, start result 0, or stop failed flag
} GnmU32Msg;

typedef struct GnmHwStatusInd {
    AgpsFsmMsgHdr hdr;
    uint8_t u8_Status;
} GnmHwStatusInd;

typedef struct GnmHwInitStatusReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmHwStatusCb p_Callback;
} GnmHwInitStatusReq;

extern GnmHwStatus g_HWStatus;
extern GnmResetInfo g_ResetInfo;

// The start and stop limits: six restarts after failed starts, five more stops after a failed one.
#define GNM_MAX_START_RETRIES 5u
#define GNM_MAX_STOP_RETRIES 5u

// Callbacks handed to the chip link; they run on its threads and only post to GNM.
void Gnm_HalStartCnf(uint32_t type, void* data);
void Gnm_HalStopCnf(uint32_t type, void* data);
void Gnm_HardwareStatusNotif(uint32_t hwState);

// Called right before each start of the chip link: the next start report is the one taken.
void Gnm03_00ExpectStartReport(void);
// Starts the chip link with the platform's hardware settings; the next start report is the one
// GNM acts on.
void Gnm03_01StartLink(void);

uint32_t Gnm03_02GetInitFailure(void);
// Text of a GNM HW status byte ("No Error" ... "Transport Error").
const char* Gnm03_03HwStatusText(uint8_t status);
// The report as it stands in the given state.
void Gnm03_04BuildHwStatusReport(const AgpsFsmStateRow* state, GnmHwStatusReport* out);

bool Gnm03_22IsHWVerInitialized(void);
bool Gnm03_23IsFenrix3xPG2(void);
bool Gnm03_24IsFenrix30(void);
bool Gnm03_25IsFenrix31(void);
bool Gnm03_26IsBrindleCbnVanta88(void);
bool Gnm03_27IsBrindleCbnA0A1(void);
bool Gnm03_28IsBrindleCbnB0(void);
