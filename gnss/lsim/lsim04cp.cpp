// The control-plane client's interface. Its calls run on the client's thread and only post; its
// events are raised on LSIM's thread.
#include "lsim04cp.h"

#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04posn.h"
#include "lsim05notif.h"
#include "lsim11sessions.h"
#include "lsim20molr.h"

std::atomic<GnsCpCallback> vg_GnsCpCallback{nullptr};

namespace {

constexpr uint32_t k_NotifTimeoutOffset = 260u;

bool Registered(const char* p_Function) {
    if (vg_GnsCpCallback.load() != nullptr) return true;
    lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_CP, p_Function, LBS_OSA_SEV_WARNING);
    return false;
}

}  // namespace

uint8_t GNS_CpInitialize(GnsCpCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsCpCallback, p_Callback, __func__);
    return 1;
}

void GNS_CpLocReq(uint32_t sessionId, const LocInfoRequest* p_Req, uint8_t emergency) {
    if (!Registered(__func__)) return;
    lsim4_38SendLocInfoReq(sessionId, p_Req, LSIM_SOURCE_CP, emergency);
}

void GNS_CpLocAbort(const uint32_t* p_SessionId) {
    if (!Registered(__func__)) return;
    if (p_SessionId == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid data for CP Abort", __func__);
        return;
    }
    lsim4_39SendAbortInd(*p_SessionId, LSIM_SOURCE_CP);
}

void GNS_CpNotifReq(uint32_t nativeId, const uint8_t* p_Request) {
    if (!Registered(__func__)) return;
    if (p_Request == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid data for CP Notif Request", __func__);
        return;
    }
    LsimGnsCall call{};
    LsimLocNotifyReq* p_Msg = LSIM_GNS_ALLOC(&call, LsimLocNotifyReq, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_NativeId = nativeId;
        // The whole 32-bit time-out: 70000 ms must stay 70 s.
        memcpy(&p_Msg->v_TimeoutMs, p_Request + k_NotifTimeoutOffset, sizeof p_Msg->v_TimeoutMs);
        p_Msg->v_Origin = LSIM_NOTIF_ORIGIN_CP;
        memcpy(p_Msg->a_Request, p_Request, LSIM_NOTIF_REQ_BYTES);
    }
    lsim0_11GnsPost(&call, LSIM_LOC_NOTIFY_REQ);
}

void GNS_CpModemNotif(const uint32_t* p_Notif) {
    if (!Registered(__func__)) return;
    if (p_Notif == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid data for Modem Notif", __func__);
        return;
    }
    LsimGnsCall call{};
    GnsLsimModemNotifInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimModemNotifInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Type = p_Notif[0];
        p_Msg->v_PosMethod = p_Notif[1];
    }
    lsim0_11GnsPost(&call, GNS_LSIM_MODEM_NOTIF_IND);
}

void GNS_CpNotifAbortReq(uint32_t nativeId) {
    if (!Registered(__func__)) return;
    LsimGnsCall call{};
    LsimLocNotifyAbortInd* p_Msg = LSIM_GNS_ALLOC(&call, LsimLocNotifyAbortInd, 1);
    if (p_Msg != nullptr) p_Msg->v_NativeId = nativeId;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_LOC_NOTIFY_ABORT_IND --> GNM");
    lsim0_11GnsPost(&call, LSIM_LOC_NOTIFY_ABORT_IND);
}

void GNS_CpClearData(void) {
    if (!Registered(__func__)) return;
    lsim4_18SendResetGpsDataReq();
}

void GNS_ExecuteCpCb(uint32_t event, uint32_t length, void* p_Data) {
    lsim0_14GnsRaise(vg_GnsCpCallback, LSIM_GNS_CLIENT_CP, __func__, event, length, p_Data);
}

void lsim1_40CloseCpNiSessions(uint32_t category) {
    if (category != LSIM_CLOSE_ALL && category != LSIM_CLOSE_NON_EMERGENCY &&
        category != LSIM_CLOSE_NON_EMERGENCY_ALT) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Unsupported Session Category: %d", __func__,
                   int(category));
        return;
    }
    for (const LsimGnmSession& s : vs_lsimsm_GnmSession) {
        if (s.v_Type != LSIM_SESSION_CP) continue;
        if (s.v_Emergency != 0u && category != LSIM_CLOSE_ALL) continue;
        if (s.v_PosMethod == 2)
            lsim4_34GnssPosnResultInd(s.v_NativeId, nullptr, LSIM_SOURCE_CP);
        else if (s.v_PosMethod == 1)
            lsim4_33GnssMeasResultInd(s.v_NativeId, nullptr, LSIM_SOURCE_CP);
        // Asked of GNM here, on LSIM's thread: a message to LSIM's own queue would wait behind
        // LSIM's stop and be dropped. GNM's confirm frees the slot and tells the client.
        lsim4_14AbortInd(s.v_NativeId, LSIM_SOURCE_CP);
    }
}

uint8_t lsim1_41CheckEmergencySessions(uint32_t kind) {
    const int32_t owner = kind == 2u ? LSIM_SESSION_CP : LSIM_SESSION_POSP;
    for (const LsimGnmSession& s : vs_lsimsm_GnmSession) {
        if (s.v_Type == LSIM_SESSION_FREE || s.v_Emergency != 1u || s.v_Type != owner) continue;
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Emergency Session", __func__);
        return 1;
    }
    return 0;
}

void lsim04_01DeInitCp(void) {
    lsim20_13CloseCpMoSessions();
    lsim1_40CloseCpNiSessions(LSIM_CLOSE_ALL);
    vg_GnsCpCallback.store(nullptr);
}
