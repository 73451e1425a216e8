// Notification and verification: a network request shown to the user, the user's answer (or
// the request's default) carried back to the network, and the withdrawal when time runs out.
#include "lsim05notif.h"

#include <cstring>
#include <initializer_list>

#include "HalLittleEndian.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04posn.h"
#include "lsim11sessions.h"
#include "lsim12timers.h"
#include "lsim13config.h"

LsimNotification s_LsimNotification[LSIM_NUM_NOTIF_SLOTS];
uint8_t vg_LSIM_Notification_Count = 0;
std::atomic<GnsNotificationCallback> vg_NotificationCallback{nullptr};

namespace {

// Offsets in the notification request.
enum : uint32_t {
    k_ReqVerification = 0,
    k_ReqDefaultKind = 4,
    k_ReqServiceType = 12,
    k_ReqPassOn1 = 13,
    k_ReqPassOn2 = 14,
    k_ReqIdentifier = 15,
    k_ReqClientName = 57,
    k_ReqClientNameEnc = 122,
    k_ReqClientNameLen = 123,
    k_ReqRequestorId = 124,
    k_ReqRequestorIdEnc = 189,
    k_ReqRequestorIdLen = 190,
    k_ReqThirdText = 191,
    k_ReqThirdTextEnc = 256,
    k_ReqThirdTextLen = 257,
};

using namespace lsimnotif;

enum : uint32_t {
    k_TypeNotifyOnly = 1,
    k_TypeAllowedUnanswered = 2,
    k_TypeRefusedUnanswered = 3,
    k_TypeWithdrawn = 5,
};

constexpr uint32_t k_IdentifierBytes = 42;
constexpr uint32_t k_NotPresent = 0x7FFFFFFFu;
constexpr uint32_t k_WithdrawnServiceType = 8;

void FreeSlot(uint32_t slot) {
    s_LsimNotification[slot] = LsimNotification{1u, LSIM_NOTIF_DEFAULT_TIMEOUT_MS, 0u, 0u};
}

void Uncount() {
    if (vg_LSIM_Notification_Count > 0) --vg_LSIM_Notification_Count;
}

// The answer a default-answer kind gives: only kind 1 allows; any other kind is treated as not
// allowed, so that the network always gets an answer and the session entry is freed.
uint32_t DefaultAnswer(uint32_t kind) {
    return kind == 1u ? 1u : 0u;
}

void SendWithdrawal(uint32_t slot) {
    uint8_t rec[LSIM_NOTIF_RECORD_BYTES] = {};
    Hal_StoreLe32(rec + k_RecKind, 1u);
    Hal_StoreLe32(rec + k_RecHandle, slot);
    Hal_StoreLe32(rec + k_RecType, k_TypeWithdrawn);
    for (uint32_t off : {k_RecRequestorIdEnc, k_RecReserved1, k_RecClientNameEnc, k_RecReserved2,
                         k_RecThirdTextEnc})
        Hal_StoreLe32(rec + off, k_NotPresent);
    Hal_StoreLe32(rec + k_RecServiceType, k_WithdrawnServiceType);
    GNS_ExecuteNotificationCallback(rec);
}

void CopyText(uint8_t* p_Rec, uint32_t recText, uint32_t recLen, const uint8_t* p_Req,
              uint32_t reqText, uint32_t reqLen, uint8_t maxLen) {
    const uint8_t len = p_Req[reqLen] > maxLen ? maxLen : p_Req[reqLen];
    memcpy(p_Rec + recText, p_Req + reqText, len);
    p_Rec[recLen] = len;
}

void lsim05_03SendNotification(uint32_t slot, const uint8_t* p_Req, uint8_t origin) {
    const LsimNotification& n = s_LsimNotification[slot];
    uint8_t rec[LSIM_NOTIF_RECORD_BYTES] = {};
    uint32_t type = k_TypeNotifyOnly;
    if (Hal_LoadLe32(p_Req + k_ReqVerification) != 0u)
        type = Hal_LoadLe32(p_Req + k_ReqDefaultKind) == 1u ? k_TypeAllowedUnanswered
                                                            : k_TypeRefusedUnanswered;
    Hal_StoreLe32(rec + k_RecKind, 1u);
    Hal_StoreLe32(rec + k_RecHandle, slot);
    Hal_StoreLe32(rec + k_RecType, type);
    CopyText(rec, k_RecRequestorId, k_RecRequestorIdLen, p_Req, k_ReqRequestorId,
             k_ReqRequestorIdLen, 65);
    CopyText(rec, k_RecClientName, k_RecClientNameLen, p_Req, k_ReqClientName, k_ReqClientNameLen,
             64);
    CopyText(rec, k_RecThirdText, k_RecThirdTextLen, p_Req, k_ReqThirdText, k_ReqThirdTextLen, 65);
    Hal_StoreLe32(rec + k_RecRequestorIdEnc,
                  lsim05_08NotificationEncodingType(p_Req[k_ReqRequestorIdEnc]));
    Hal_StoreLe32(rec + k_RecClientNameEnc,
                  lsim05_08NotificationEncodingType(p_Req[k_ReqClientNameEnc]));
    Hal_StoreLe32(rec + k_RecThirdTextEnc,
                  lsim05_08NotificationEncodingType(p_Req[k_ReqThirdTextEnc]));
    memcpy(rec + k_RecIdentifier, p_Req + k_ReqIdentifier, k_IdentifierBytes);
    const uint8_t service = p_Req[k_ReqServiceType];
    Hal_StoreLe32(rec + k_RecServiceType, service <= 11u ? service : k_NotPresent);
    rec[k_RecPassOn1] = p_Req[k_ReqPassOn1];
    rec[k_RecPassOn2] = p_Req[k_ReqPassOn2];
    Hal_StoreLe32(rec + k_RecOrigin, origin == LSIM_NOTIF_ORIGIN_CP ? 3u : 2u);
    Hal_StoreLe32(rec + k_RecTimeoutS, n.v_TimeoutMs / 1000u);
    GNS_ExecuteNotificationCallback(rec);
    // Without its answer timer the network would wait for ever: the time is up at once.
    if (type != k_TypeNotifyOnly &&
        lsim12_01StartTimer(lsim05_07NotificationExpired, int32_t(slot), n.v_TimeoutMs,
                            LSIM_NOTIF_TIMER_SOURCE) != 1)
        lsim05_07NotificationExpired(slot);
}

}  // namespace

uint32_t lsim05_08NotificationEncodingType(uint8_t encoding) {
    static const uint32_t k_Map[] = {5u, 3u, 0u, 4u, 5u, 1u, 2u};
    return encoding < sizeof k_Map / sizeof k_Map[0] ? k_Map[encoding] : 0u;
}

uint8_t GNS_NotificationInitialize(GnsNotificationCallback p_Callback) {
    lsim0_12GnsRegister(vg_NotificationCallback, p_Callback, __func__);
    return 1;
}

bool GNS_NotificationCallbackRegistered(void) {
    return vg_NotificationCallback.load() != nullptr;
}

void GNS_ExecuteNotificationCallback(const uint8_t* p_Record) {
    lsim0_14GnsRaise(vg_NotificationCallback, LSIM_GNS_CLIENT_NOTIF, __func__, p_Record);
}

void GNS_NotificationUserAnswer(uint32_t answer, uint32_t handle) {
    if (!GNS_NotificationCallbackRegistered()) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_NOTIF, __func__, LBS_OSA_SEV_WARNING);
        return;
    }
    LsimGnsCall call{};
    GnsLsimNotifUserAns* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimNotifUserAns, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Answer = answer <= 1u ? uint8_t(answer) : uint8_t(2);
        p_Msg->v_Handle = handle;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_NOTIF_USER_ANS);
}

void lsim05_11SetNotificationTimeout(uint32_t seconds) {
    g_LsimNotifTimeoutMs = seconds * 1000u;
}

uint32_t lsim05_12GetNotificationTimeout(void) {
    return g_LsimNotifTimeoutMs;
}

void lsim05_01InitNotifSessions(void) {
    for (uint32_t i = 0; i < LSIM_NUM_NOTIF_SLOTS; ++i) FreeSlot(i);
    vg_LSIM_Notification_Count = 0;
}

void lsim05_10DeInitNotifSessions(void) {
    for (uint32_t i = 0; i < LSIM_NUM_NOTIF_SLOTS; ++i) {
        if (s_LsimNotification[i].v_Pending == 0u) continue;
        lsim2_07HandleGpsLocNotifyCnf(uint8_t(s_LsimNotification[i].v_SessionIndex), 0u);
        lsim12_02StopTimer(int32_t(i), LSIM_NOTIF_TIMER_SOURCE);
        SendWithdrawal(i);
        Uncount();
        FreeSlot(i);
    }
}

void lsim2_07HandleGpsLocNotifyCnf(uint8_t sessionIndex, uint32_t answer) {
    int32_t nativeId = 0;
    uint8_t isCp = 0;
    if (lsim11_11NotifGetNativeHandle(sessionIndex, &nativeId, &isCp) != 1) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Native handle not found", __func__);
        return;
    }
    // A SUPL notification gets no answer: SUPL sessions are not supported.
    if (isCp != 0) lsim4_17SendLocNotifyRsp(nativeId, answer);
    lsim11_10NotifResetSession(sessionIndex);
}

const AgpsFsmStateRow* lsim05_02NotfiyReq(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_LOC_NOTIFY_REQ --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const LsimLocNotifyReq* p_Msg = static_cast<const LsimLocNotifyReq*>(p_Obj->p_MsgData);
    const uint8_t* p_Req = p_Msg->a_Request;
    uint8_t index = 0;
    if (p_Msg->v_Origin == LSIM_NOTIF_ORIGIN_SUPL) {
        if (lsim11_08NotifCreateSession(int32_t(p_Msg->v_NativeId), 1, &index) != 1) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Unable to create SUPL Notif session", __func__);
            return nullptr;
        }
    } else if (p_Msg->v_Origin == LSIM_NOTIF_ORIGIN_CP) {
        if (lsim11_08NotifCreateSession(int32_t(p_Msg->v_NativeId), 2, &index) != 1) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Unable to create Control Plane Notif session",
                       __func__);
            return nullptr;
        }
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Unsupported Notification session", __func__);
        return nullptr;
    }
    const uint32_t verification = Hal_LoadLe32(p_Req + k_ReqVerification);
    const uint32_t kind = Hal_LoadLe32(p_Req + k_ReqDefaultKind);
    uint32_t slot = LSIM_NUM_NOTIF_SLOTS;
    if (!GNS_NotificationCallbackRegistered()) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Notification Callback Not Registered", __func__);
    } else {
        for (uint32_t i = 0; i < LSIM_NUM_NOTIF_SLOTS && slot == LSIM_NUM_NOTIF_SLOTS; ++i)
            if (s_LsimNotification[i].v_Pending == 0u) slot = i;
        if (slot == LSIM_NUM_NOTIF_SLOTS)
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Notif Handle not available!", __func__);
    }
    if (slot == LSIM_NUM_NOTIF_SLOTS) {
        // Nobody can answer: the network gets the default at once. Any flag but 0 asks for a
        // verification, which the network waits for.
        if (verification != 0u)
            lsim2_07HandleGpsLocNotifyCnf(index, DefaultAnswer(kind));
        else
            lsim11_10NotifResetSession(index);
        return nullptr;
    }
    LsimNotification& n = s_LsimNotification[slot];
    n.v_SessionIndex = index;
    n.v_TimeoutMs = p_Msg->v_TimeoutMs != 0u     ? p_Msg->v_TimeoutMs
                    : g_LsimNotifTimeoutMs != 0u ? g_LsimNotifTimeoutMs
                                                 : LSIM_NOTIF_DEFAULT_TIMEOUT_MS;
    if (verification != 0u) {
        n.v_Pending = 1;
        ++vg_LSIM_Notification_Count;
        n.v_DefaultKind = kind;
        lsim05_03SendNotification(slot, p_Req, p_Msg->v_Origin);
    } else {
        lsim05_03SendNotification(slot, p_Req, p_Msg->v_Origin);
        lsim11_10NotifResetSession(index);
    }
    return nullptr;
}

const AgpsFsmStateRow* lsim05_04HandleUserAnswer(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_NOTIF_USER_ANS --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimNotifUserAns* p_Msg = static_cast<const GnsLsimNotifUserAns*>(p_Obj->p_MsgData);
    const uint32_t slot = p_Msg->v_Handle;
    if (slot >= LSIM_NUM_NOTIF_SLOTS || s_LsimNotification[slot].v_Pending == 0u) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: No pending notification", __func__);
        return nullptr;
    }
    const LsimNotification& n = s_LsimNotification[slot];
    const uint32_t answer =
        p_Msg->v_Answer <= 1u ? p_Msg->v_Answer : DefaultAnswer(n.v_DefaultKind);
    lsim2_07HandleGpsLocNotifyCnf(uint8_t(n.v_SessionIndex), answer);
    lsim12_02StopTimer(int32_t(slot), LSIM_NOTIF_TIMER_SOURCE);
    Uncount();
    FreeSlot(slot);
    return nullptr;
}

void lsim05_07NotificationExpired(uint32_t slot) {
    if (slot >= LSIM_NUM_NOTIF_SLOTS || s_LsimNotification[slot].v_Pending == 0u) return;
    const LsimNotification& n = s_LsimNotification[slot];
    if (n.v_DefaultKind != 1u && n.v_DefaultKind != 2u)
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Unexpected flow for %d Default Notification Type",
                   __func__, int(n.v_DefaultKind));
    lsim2_07HandleGpsLocNotifyCnf(uint8_t(n.v_SessionIndex), DefaultAnswer(n.v_DefaultKind));
    SendWithdrawal(slot);
    Uncount();
    FreeSlot(slot);
}

const AgpsFsmStateRow* lsim05_06NotifyAbortInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_LOC_NOTIFY_ABORT_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const LsimLocNotifyAbortInd* p_Msg =
        static_cast<const LsimLocNotifyAbortInd*>(p_Obj->p_MsgData);
    if (vg_LSIM_Notification_Count == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: No active Notification sessions", __func__);
        return nullptr;
    }
    uint8_t index = 0;
    if (lsim11_12NotifFindSession(int32_t(p_Msg->v_NativeId), 2, &index) != 1) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Notification Session Not Found!", __func__);
        return nullptr;
    }
    for (uint32_t i = 0; i < LSIM_NUM_NOTIF_SLOTS; ++i) {
        const LsimNotification& n = s_LsimNotification[i];
        if (n.v_Pending == 0u || n.v_SessionIndex != index) continue;
        lsim12_02StopTimer(int32_t(i), LSIM_NOTIF_TIMER_SOURCE);
        lsim11_10NotifResetSession(index);
        Uncount();
        FreeSlot(i);
        return nullptr;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Notification Handle not found or already cleared!",
               __func__);
    return nullptr;
}

const AgpsFsmStateRow* lsim05_13ModemNotifInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_MODEM_NOTIF_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimModemNotifInd* p_Msg = static_cast<const GnsLsimModemNotifInd*>(p_Obj->p_MsgData);
    if (!GNS_NotificationCallbackRegistered()) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Notification Callback Not Registered", __func__);
        return nullptr;
    }
    uint8_t rec[LSIM_NOTIF_RECORD_BYTES] = {};
    Hal_StoreLe32(rec + k_RecKind, 2u);
    Hal_StoreLe32(rec + k_RecHandle, p_Msg->v_Type);
    Hal_StoreLe32(rec + k_RecType, p_Msg->v_PosMethod);
    GNS_ExecuteNotificationCallback(rec);
    return nullptr;
}
