#pragma once
// Notification and verification of network location requests.
#include <atomic>
#include <cstdint>

#include "AgpsFsm.h"

#define LSIM_NOTIF_REQ_BYTES 264u
#define LSIM_NOTIF_RECORD_BYTES 324u
#define LSIM_NUM_NOTIF_SLOTS 5u
#define LSIM_NOTIF_DEFAULT_TIMEOUT_MS 20000u
// Source type of a pool timer that waits for the user's answer.
#define LSIM_NOTIF_TIMER_SOURCE 3

// Byte offsets in the notification record LSIM raises to its notification client
// (LSIM_NOTIF_RECORD_BYTES bytes, little-endian words).
namespace lsimnotif {
enum RecordOffset : uint32_t {
    k_RecKind = 0,
    k_RecHandle = 4,
    k_RecType = 8,
    k_RecRequestorIdEnc = 12,
    k_RecReserved1 = 16,
    k_RecClientNameEnc = 20,
    k_RecReserved2 = 24,
    k_RecThirdTextEnc = 28,
    k_RecServiceType = 32,
    k_RecRequestorId = 36,
    k_RecClientName = 108,
    k_RecThirdText = 172,
    k_RecIdentifier = 244,
    k_RecRequestorIdLen = 308,
    k_RecClientNameLen = 309,
    k_RecThirdTextLen = 310,
    k_RecPassOn1 = 311,
    k_RecPassOn2 = 312,
    k_RecOrigin = 316,
    k_RecTimeoutS = 320,
};
}  // namespace lsimnotif

// Origins of a notification request.
enum {
    LSIM_NOTIF_ORIGIN_CP = 0,
    LSIM_NOTIF_ORIGIN_SUPL = 1,
};

typedef struct LsimLocNotifyReq {  // LSIM_LOC_NOTIFY_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_NativeId;
    uint32_t v_TimeoutMs;  // 0: the configured one
    uint8_t v_Origin;
    uint8_t a_Request[LSIM_NOTIF_REQ_BYTES];
} LsimLocNotifyReq;

typedef struct LsimLocNotifyAbortInd {  // LSIM_LOC_NOTIFY_ABORT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_NativeId;
} LsimLocNotifyAbortInd;

typedef struct GnsLsimModemNotifInd {  // GNS_LSIM_MODEM_NOTIF_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Type;
    uint32_t v_PosMethod;
} GnsLsimModemNotifInd;

typedef struct GnsLsimNotifUserAns {  // GNS_LSIM_NOTIF_USER_ANS
    AgpsFsmMsgHdr hdr;
    uint8_t v_Answer;  // 0 not allowed, 1 allowed, 2 no answer: the default
    uint32_t v_Handle;
} GnsLsimNotifUserAns;

// A pending notification; the slot index is the handle the user's answer names.
typedef struct LsimNotification {
    uint32_t v_DefaultKind;  // 1 allowed when unanswered, 2 not allowed
    uint32_t v_TimeoutMs;
    uint32_t v_SessionIndex;
    uint8_t v_Pending;
} LsimNotification;

extern LsimNotification s_LsimNotification[LSIM_NUM_NOTIF_SLOTS];
extern uint8_t vg_LSIM_Notification_Count;

// The user-facing client's sink for the 324-byte notification record.
typedef void (*GnsNotificationCallback)(const uint8_t* p_Record);
extern std::atomic<GnsNotificationCallback> vg_NotificationCallback;

uint8_t GNS_NotificationInitialize(GnsNotificationCallback p_Callback);
bool GNS_NotificationCallbackRegistered(void);
void GNS_ExecuteNotificationCallback(const uint8_t* p_Record);
void GNS_NotificationUserAnswer(uint32_t answer, uint32_t handle);

void lsim05_11SetNotificationTimeout(uint32_t seconds);
uint32_t lsim05_12GetNotificationTimeout(void);

// Start routine: all slots free, none counted.
void lsim05_01InitNotifSessions(void);
// Stop routine: every pending notification answered "not allowed" and withdrawn.
void lsim05_10DeInitNotifSessions(void);
void lsim05_07NotificationExpired(uint32_t slot);
// Answers the network for a notification session (0 not allowed, 1 allowed) and frees it.
void lsim2_07HandleGpsLocNotifyCnf(uint8_t sessionIndex, uint32_t answer);
// The record's encoding word for a request's encoding byte.
uint32_t lsim05_08NotificationEncodingType(uint8_t encoding);
