// LSIM's timer pool: started and stopped by LSIM's handlers; the expiry row of LSIM's state
// table calls back the owner.
#include "lsim12timers.h"

LsimTimer vg_LSIM_TimerArray[LSIM_NUM_TIMERS];

namespace {
void FreeSlot(LsimTimer& t) {
    t.v_Active = 0;
    t.p_Callback = nullptr;
    t.v_SourceId = -1;
    t.v_SourceType = 0;
}
}  // namespace

void lsim12_00TimersInit(void) {
    for (uint32_t i = 0; i < LSIM_NUM_TIMERS; ++i) {
        FreeSlot(vg_LSIM_TimerArray[i]);
        vg_LSIM_TimerArray[i].v_TimerId = LSIM_TIMER_ID(i);
    }
}

uint8_t lsim12_01StartTimer(LsimTimerCb p_Callback, int32_t sourceId, uint32_t durationMs,
                            int32_t sourceType) {
    for (LsimTimer& t : vg_LSIM_TimerArray) {
        if (t.v_Active != 0) continue;
        t.v_Active = 1;
        t.p_Callback = p_Callback;
        t.v_SourceId = sourceId;
        t.v_SourceType = sourceType;
        if (AgpsFsmStartTimer(t.v_TimerId, durationMs) != 1) {
            // No timer runs behind the slot: it stays free and the owner learns of it.
            FreeSlot(t);
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Timer:%d with SourceID: %d not started", __func__,
                       int(t.v_TimerId), int(sourceId));
            return 0;
        }
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s: Timer:%d for duration:%dms with SourceID: %d started",
                   __func__, int(t.v_TimerId), int(durationMs), int(sourceId));
        return 1;
    }
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                      "%s %d TIMS : Insufficient LSIM Timers", __func__, __LINE__);
    LbsOsaTrace_FlushLogFiles();
    return 0;
}

uint8_t lsim12_02StopTimer(int32_t sourceId, int32_t sourceType) {
    for (LsimTimer& t : vg_LSIM_TimerArray) {
        if (t.v_Active == 0 || t.v_SourceId != sourceId || t.v_SourceType != sourceType) continue;
        AgpsFsmStopTimer(t.v_TimerId);
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s: Timer:%d with SourceID %d stopped", __func__,
                   int(t.v_TimerId), int(sourceId));
        FreeSlot(t);
        return 1;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "Timer ID 0x%X not found", unsigned(sourceId));
    return 0;
}

void lsim12_04TimersDeinit(void) {
    for (LsimTimer& t : vg_LSIM_TimerArray) {
        if (t.v_Active == 0) continue;
        AgpsFsmStopTimer(t.v_TimerId);
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s: Timer:%d with SourceID %d stopped", __func__,
                   int(t.v_TimerId), int(t.v_SourceId));
        FreeSlot(t);
    }
}

const AgpsFsmStateRow* lsim12_05TimerExpiry(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIMUP_TIMER_EXPIRY --> LSIM");
    if (p_Obj == nullptr) return nullptr;
    for (uint32_t i = 0; i < LSIM_NUM_TIMERS; ++i) {
        LsimTimer& t = vg_LSIM_TimerArray[i];
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "Index:%d ->Timer:%d, SourceID:%d, SourceType:%d, Status:%s",
                   int(i), int(t.v_TimerId), int(t.v_SourceId), int(t.v_SourceType),
                   t.v_Active != 0 ? "ACTIVE" : "NOT USED");
        if (t.v_TimerId != p_Obj->msgId) continue;
        if (t.p_Callback != nullptr) {
            LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s: Timer:%d with SourceID:%d Expired", __func__,
                       int(t.v_TimerId), int(t.v_SourceId));
            // The slot stays taken while the callback runs: a timer it starts takes another.
            t.p_Callback(uint32_t(t.v_SourceId));
        } else {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "Callback Not provided!");
        }
        FreeSlot(t);
        return nullptr;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "Handle for LsimTimer %d not found", int(p_Obj->msgId));
    return nullptr;
}
