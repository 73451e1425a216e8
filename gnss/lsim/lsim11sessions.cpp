// GNM-session and notification slots, used by LSIM's positioning and notification handlers on
// LSIM's thread.
#include "lsim11sessions.h"

#include <cstring>

#include "lsim01main.h"
#include "lsim02asstdlv.h"

LsimGnmSession vs_lsimsm_GnmSession[LSIM_NUM_GNM_SESSIONS];
LsimNotifSession vs_lsimsm_NotifSession[LSIM_NUM_NOTIF_SESSIONS];

namespace {
uint8_t v_lsimsm_OwedAbortCnf[LSIM_NUM_GNM_SESSIONS];

void ClearGnmSession(LsimGnmSession& s) {
    s.v_Type = LSIM_SESSION_FREE;
    s.v_PosMethod = 0;
    s.v_Emergency = 0;
    s.v_GnssIds = 0;
}
}  // namespace

uint8_t lsim11_01InitSessionMgmt(void) {
    for (LsimGnmSession& s : vs_lsimsm_GnmSession) ClearGnmSession(s);
    for (LsimNotifSession& s : vs_lsimsm_NotifSession) s.v_Type = LSIM_SESSION_FREE;
    memset(v_lsimsm_OwedAbortCnf, 0, sizeof v_lsimsm_OwedAbortCnf);
    return 1;
}

void lsim11_23GnmOweAbortCnf(uint8_t gnmSessionId) {
    if (gnmSessionId < LSIM_NUM_GNM_SESSIONS && v_lsimsm_OwedAbortCnf[gnmSessionId] < UINT8_MAX)
        ++v_lsimsm_OwedAbortCnf[gnmSessionId];
}

uint8_t lsim11_24GnmAbortCnfOwed(uint32_t gnmSessionId) {
    return gnmSessionId < LSIM_NUM_GNM_SESSIONS && v_lsimsm_OwedAbortCnf[gnmSessionId] != 0u;
}

void lsim11_25GnmTakeOwedAbortCnf(uint32_t gnmSessionId) {
    if (lsim11_24GnmAbortCnfOwed(gnmSessionId)) --v_lsimsm_OwedAbortCnf[gnmSessionId];
}

uint8_t lsim11_02GnmCreateSession(int32_t nativeId, int32_t type, int32_t posMethod,
                                  uint8_t emergency, uint8_t gnssIds, uint8_t* p_GnmSessionId) {
    if (p_GnmSessionId == nullptr || type == LSIM_SESSION_FREE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Data", __func__);
        return 0;
    }
    for (uint8_t i = 0; i < LSIM_NUM_GNM_SESSIONS; ++i) {
        LsimGnmSession& s = vs_lsimsm_GnmSession[i];
        if (s.v_Type != LSIM_SESSION_FREE) continue;
        s.v_NativeId = nativeId;
        s.v_Type = type;
        s.v_PosMethod = posMethod;
        s.v_Emergency = emergency;
        s.v_GnssIds = gnssIds;
        *p_GnmSessionId = i;
        return 1;
    }
    return 0;
}

uint8_t lsim11_03GnmGetOrCreateSession(int32_t nativeId, int32_t type, int32_t posMethod,
                                       uint8_t emergency, uint8_t gnssIds, uint8_t* p_GnmSessionId,
                                       bool* p_Created) {
    if (p_Created != nullptr) *p_Created = false;
    if (p_GnmSessionId != nullptr && type != LSIM_SESSION_FREE &&
        lsim11_07GnmGetSessionFromNativeId(nativeId, type, p_GnmSessionId) == 1) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "Session Id[%d] already in use: Re-using same session",
                   int(*p_GnmSessionId));
        return 1;
    }
    const uint8_t created =
        lsim11_02GnmCreateSession(nativeId, type, posMethod, emergency, gnssIds, p_GnmSessionId);
    if (p_Created != nullptr) *p_Created = created == 1;
    return created;
}

uint8_t lsim11_04GnmResetSession(uint8_t gnmSessionId) {
    if (gnmSessionId >= LSIM_NUM_GNM_SESSIONS) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid Session Index", __func__);
        return 0;
    }
    ClearGnmSession(vs_lsimsm_GnmSession[gnmSessionId]);
    return 1;
}

uint8_t lsim11_05GnmGetSessionInfo(uint8_t gnmSessionId, int32_t* p_NativeId, int32_t* p_PosMethod,
                                   uint8_t* p_Emergency, uint8_t* p_GnssIds, uint8_t* p_IsCp) {
    if (gnmSessionId >= LSIM_NUM_GNM_SESSIONS) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Invalid GnmSessionID", __func__);
        return 0;
    }
    const LsimGnmSession& s = vs_lsimsm_GnmSession[gnmSessionId];
    if (p_NativeId != nullptr) *p_NativeId = s.v_NativeId;
    if (p_PosMethod != nullptr) *p_PosMethod = s.v_PosMethod;
    if (p_Emergency != nullptr) *p_Emergency = s.v_Emergency;
    if (p_GnssIds != nullptr) *p_GnssIds = s.v_GnssIds;
    if (s.v_Type != LSIM_SESSION_CP && s.v_Type != LSIM_SESSION_POSP) {
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s: SessionID %d unused", __func__, int(gnmSessionId));
        return 0;
    }
    const bool cp = s.v_Type == LSIM_SESSION_CP;
    if (p_IsCp != nullptr) *p_IsCp = cp ? 1 : 0;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s: NativeId:%d, GnmId:%d PosM:%d, Emer:%d, GnssIds:0x%X, CP=%s",
               __func__, int(s.v_NativeId), int(gnmSessionId), int(s.v_PosMethod),
               int(s.v_Emergency), unsigned(s.v_GnssIds), cp ? "Y" : "N");
    return 1;
}

uint8_t lsim11_06GnmGetSessionCount(int32_t type) {
    uint8_t count = 0;
    for (const LsimGnmSession& s : vs_lsimsm_GnmSession)
        if (s.v_Type == type) ++count;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "SessionCount:%d for Type:%d", int(count), int(type));
    return count;
}

uint8_t lsim11_07GnmGetSessionFromNativeId(int32_t nativeId, int32_t type,
                                           uint8_t* p_GnmSessionId) {
    if (p_GnmSessionId == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Invalid Pointer", __func__);
        return 0;
    }
    if (type != LSIM_SESSION_FREE) {
        for (uint8_t i = 0; i < LSIM_NUM_GNM_SESSIONS; ++i) {
            const LsimGnmSession& s = vs_lsimsm_GnmSession[i];
            if (s.v_Type == type && s.v_NativeId == nativeId) {
                *p_GnmSessionId = i;
                return 1;
            }
        }
    }
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s:Session Not Found", __func__);
    return 0;
}

uint8_t lsim11_08NotifCreateSession(int32_t nativeHandle, int32_t type, uint8_t* p_Index) {
    if (p_Index == nullptr || type == LSIM_SESSION_FREE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Parameters", __func__);
        return 0;
    }
    for (uint8_t i = 0; i < LSIM_NUM_NOTIF_SESSIONS; ++i) {
        LsimNotifSession& s = vs_lsimsm_NotifSession[i];
        if (s.v_Type != LSIM_SESSION_FREE) continue;
        s.v_NativeHandle = nativeHandle;
        s.v_Type = type;
        *p_Index = i;
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s: Index:%d", __func__, int(i));
        return 1;
    }
    return 0;
}

uint8_t lsim11_10NotifResetSession(uint8_t index) {
    if (index >= LSIM_NUM_NOTIF_SESSIONS) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid Session Index", __func__);
        return 0;
    }
    vs_lsimsm_NotifSession[index].v_Type = LSIM_SESSION_FREE;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s: Index:%d", __func__, int(index));
    return 1;
}

uint8_t lsim11_11NotifGetNativeHandle(uint8_t index, int32_t* p_NativeHandle, uint8_t* p_IsCp) {
    if (p_NativeHandle == nullptr || p_IsCp == nullptr || index >= LSIM_NUM_NOTIF_SESSIONS) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Input Parameter", __func__);
        return 0;
    }
    const LsimNotifSession& s = vs_lsimsm_NotifSession[index];
    if (s.v_Type != 1 && s.v_Type != 2) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid Session Type", __func__);
        return 0;
    }
    *p_NativeHandle = s.v_NativeHandle;
    *p_IsCp = s.v_Type == 2 ? 1 : 0;
    return 1;
}

uint8_t lsim11_12NotifFindSession(int32_t nativeHandle, int32_t type, uint8_t* p_Index) {
    if (p_Index == nullptr || type == LSIM_SESSION_FREE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Invalid Parameters", __func__);
        return 0;
    }
    for (uint8_t i = 0; i < LSIM_NUM_NOTIF_SESSIONS; ++i) {
        const LsimNotifSession& s = vs_lsimsm_NotifSession[i];
        if (s.v_Type == type && s.v_NativeHandle == nativeHandle) {
            *p_Index = i;
            return 1;
        }
    }
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s:Session Not Found", __func__);
    return 0;
}

uint32_t g_LsimLastAidReqTick = 0;

namespace {
constexpr uint32_t k_AidReqMinGapMs = 10000u;
}  // namespace

bool lsim11_20CheckAsstReqStatus(void) {
    const uint32_t now = g_LsimClockTicks.load()();
    if (now == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Could not get OS Ms Count, Allowing AR", __func__);
        return true;
    }
    const uint32_t last = g_LsimLastAidReqTick;
    if (last == 0) return true;
    if (now >= last) {
        const uint32_t elapsed = now - last;
        if (elapsed > k_AidReqMinGapMs) return true;
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: AR was done %d(ms) earlier.Min Gap should be %d(ms)",
                   __func__, int(elapsed), int(k_AidReqMinGapMs));
        return false;
    }
    const uint32_t elapsed = now + (0xFFFFFFFFu - last);
    if (elapsed > k_AidReqMinGapMs) return true;
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "-%s: AR was done %d(ms) earlier. OsTimeRollover Occured. Min Gap should be %d(ms)",
               __func__, int(elapsed), int(k_AidReqMinGapMs));
    return false;
}

void lsim11_21ClearAsstReqTime(void) {
    g_LsimLastAidReqTick = 0;
}

void lsim11_22SetAsstReqTime(void) {
    g_LsimLastAidReqTick = g_LsimClockTicks.load()();
}
