// The positioning-protocol client's calls (on its thread) and the closing of its sessions (on
// LSIM's thread). Requests and aborts take the same path as the control plane's.
#include "lsim09posp.h"

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04posn.h"
#include "lsim11sessions.h"

std::atomic<GnsPospCallback> vg_GnsPospCallback{nullptr};

namespace {

bool Registered(const char* p_Function, uint8_t severity) {
    if (vg_GnsPospCallback.load() != nullptr) return true;
    lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_POSP, p_Function, severity);
    return false;
}

}  // namespace

uint8_t GNS_PospInitialize(GnsPospCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsPospCallback, p_Callback, __func__);
    return 1;
}

void GNS_PospLocReq(uint32_t sessionId, const LocInfoRequest* p_Req, uint8_t emergency) {
    if (!Registered(__func__, LBS_OSA_SEV_WARNING)) return;
    lsim4_38SendLocInfoReq(sessionId, p_Req, LSIM_SOURCE_POSP, emergency);
}

void GNS_PospAbort(uint32_t sessionId) {
    if (!Registered(__func__, LBS_OSA_SEV_ERROR)) return;
    lsim4_39SendAbortInd(sessionId, LSIM_SOURCE_POSP);
}

void GNS_PospClearData(void) {
    if (!Registered(__func__, LBS_OSA_SEV_ERROR)) return;
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "Control Plane and/or SUPL sessions are not supported");
}

void GNS_ExecutePospCallback(uint32_t event, uint32_t length, void* p_Data) {
    lsim0_14GnsRaise(vg_GnsPospCallback, LSIM_GNS_CLIENT_POSP, __func__, event, length, p_Data);
}

void lsim1_44ClosePospSessions(uint32_t category) {
    if (category != LSIM_POSP_CLOSE_NON_EMERGENCY && category != LSIM_POSP_CLOSE_ALL) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Unsupported Session Category: %d", __func__,
                   int(category));
        return;
    }
    for (uint8_t slot = 0; slot < LSIM_NUM_GNM_SESSIONS; ++slot) {
        const LsimGnmSession s = vs_lsimsm_GnmSession[slot];
        if (s.v_Type != LSIM_SESSION_POSP) continue;
        if (s.v_Emergency != 0u && category != LSIM_POSP_CLOSE_ALL) continue;
        if (s.v_PosMethod == 2)
            lsim4_34GnssPosnResultInd(s.v_NativeId, nullptr, LSIM_SOURCE_POSP);
        else if (s.v_PosMethod == 1)
            lsim4_33GnssMeasResultInd(s.v_NativeId, nullptr, LSIM_SOURCE_POSP);
        // The slot is free before GNM confirms: the confirm, when it comes, is not the next
        // session's.
        if (lsim4_14AbortInd(s.v_NativeId, LSIM_SOURCE_POSP) == 1) lsim11_23GnmOweAbortCnf(slot);
        lsim11_04GnmResetSession(slot);
    }
}
