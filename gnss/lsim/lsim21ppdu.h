#pragma once
// The positioning-PDU codec: its callback, the events LSIM raises to it (a session opened with a
// PDU from the modem, a session aborted), its calls, and the messages those calls post.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"

typedef void (*GnsPpduCallback)(uint32_t event, uint32_t length, void* p_Data);
extern std::atomic<GnsPpduCallback> vg_GnsPpduCallback;

// Codec events.
enum {
    E_gnsPPDU_SESSION_START = 0,
    E_gnsPPDU_SESSION_ABORT = 3,
};

// The only relay handle, and the control-plane session type.
#define LSIM_PPDU_HANDLE 1u
#define LSIM_PPDU_SESSION_CP 1u
#define LSIM_PPDU_SESSION_UP 2u
// Content type of an encoded PDU for the modem.
#define LSIM_PPDU_CONTENT_RRLP 3u
#define LSIM_PPDU_ABORT_REASON 1u
#define LSIM_PPDU_NUM_ASST_BLOCKS 6u
#define LSIM_PPDU_ASST_BLOCK_SIZE 272u

typedef struct GnsPpduSessionStart {  // E_gnsPPDU_SESSION_START
    uint32_t v_Handle;                // always LSIM_PPDU_HANDLE
    uint32_t v_SessionType;           // LSIM_PPDU_SESSION_CP
    uint8_t a_Unused[8];              // 0
    uint16_t v_PduLength;
    const uint8_t* p_Pdu;  // valid only during the call
    uint32_t v_Tail;       // always 1
} GnsPpduSessionStart;
static_assert(sizeof(GnsPpduSessionStart) == 40 &&
                  offsetof(GnsPpduSessionStart, v_PduLength) == 16 &&
                  offsetof(GnsPpduSessionStart, p_Pdu) == 24 &&
                  offsetof(GnsPpduSessionStart, v_Tail) == 32,
              "codec session start is 40 bytes");

typedef struct GnsPpduSessionAbort {  // E_gnsPPDU_SESSION_ABORT
    uint32_t v_Handle;
    uint32_t v_Reason;
    uint32_t v_Unused;
} GnsPpduSessionAbort;
static_assert(sizeof(GnsPpduSessionAbort) == 12, "codec session abort is 12 bytes");

// An encoded PDU as the codec hands it over.
typedef struct GnsPpduPdu {
    uint16_t v_Size;
    const uint8_t* p_Pdu;
} GnsPpduPdu;

typedef struct GnsLsimPpduDeliveryInd {  // GNS_LSIM_PPDU_DELIVERY_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Handle;
    uint32_t v_ContentType;
    uint32_t v_SessionType;
    uint32_t v_PduType;
    uint32_t v_EncStatus;
    uint16_t v_PduSize;
    uint8_t* p_Pdu;
} GnsLsimPpduDeliveryInd;

typedef struct GnsLsimPpduSessionEndInd {  // GNS_LSIM_PPDU_SESSIONEND_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Handle;
    uint32_t v_SessionType;
    uint32_t v_Status;
} GnsLsimPpduSessionEndInd;

typedef struct GnsLsimPpduAsstInfoInd {  // GNS_LSIM_PPDU_ASSTINFO_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Handle;
    uint8_t* a_Blocks[LSIM_PPDU_NUM_ASST_BLOCKS];  // each 272 bytes, or null
} GnsLsimPpduAsstInfoInd;

// A null callback is refused (0) and leaves the slot as it was; otherwise stored, 1.
uint8_t GNS_PpduInitialize(GnsPpduCallback p_Callback);
// 1 when posted; 0 for an empty PDU or when an allocation fails.
uint8_t GNS_PpduEncodedPdu(uint32_t handle, uint32_t contentType, uint32_t sessionType,
                           uint32_t pduType, uint32_t encStatus, GnsPpduPdu pdu);
uint8_t GNS_PpduSessionEnd(uint32_t handle, uint32_t sessionType, uint32_t status);
// Each given block (272 bytes) is copied; null entries, or a null array, stay empty.
uint8_t GNS_PpduDelivAsstInfo(uint32_t handle,
                              const uint8_t* const a_Blocks[LSIM_PPDU_NUM_ASST_BLOCKS]);

// LSIM's thread: opens a codec session with a modem PDU; aborts a codec session.
void lsim21_04PpduSessionStart(const GnsPpduSessionStart* p_Start);
void lsim21_05PpduSessionAbort(uint32_t handle, uint32_t reason);
