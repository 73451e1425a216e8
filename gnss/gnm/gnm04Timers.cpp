// GNM's general, clock-calibration and recovery timers and their expiries.
#include "gnm04Timers.h"

#include "AgpsFsm.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm02Sessions.h"
#include "gnm05TimeUtils.h"
#include "gnm22ClockCalib.h"

GnmGeneralTimer g_GnmGeneralTimers[GNM_NUM_GENERAL_TIMERS];
GnmRecoveryTimer g_RecoveryTimer;

namespace {

// Deadlines are compared by their signed distance, so that the order holds across the clock's
// wrap at 2^32 (deadlines are never more than 2^31 ms apart).
int32_t Distance(uint32_t from, uint32_t to) {
    return int32_t(to - from);
}

// Arms the messaging-service timer for the earliest used deadline, or stops it when none is left.
void RearmRecoveryTimer() {
    const uint32_t now = Gnm05_00GetClockTicks();
    GnmRecoveryTimer& r = g_RecoveryTimer;
    const GnmRecoveryEntry* earliest = nullptr;
    for (const GnmRecoveryEntry& e : r.a_Entries) {
        if (e.u8_Used && (earliest == nullptr ||
                          Distance(now, e.u32_DueTime) < Distance(now, earliest->u32_DueTime)))
            earliest = &e;
    }
    const uint32_t minTime = earliest != nullptr ? earliest->u32_DueTime : 0;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_21: v_MinTime =%d,v_CurTimerExpiry=%d,v_TimerState=%d",
              int(minTime), int(r.u32_ArmedDueTime), int(r.u8_Armed));
    if (earliest == nullptr) {
        if (r.u8_Armed) {
            AgpsFsmStopTimer(GNM_RECOVERY_TIMER_EXPIRY);
            r.u8_Armed = 0;
            r.u32_ArmedDueTime = 0;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_31: Timer Stopped");
        } else {
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_31: No Active recovery timer set");
        }
        return;
    }
    if (r.u8_Armed) {
        if (r.u32_ArmedDueTime == minTime) {
            GNM_TRACE(LBS_OSA_SEV_DEBUG,
                      "Gnm04_31: Timer already running for lowest recovery time");
            return;
        }
        AgpsFsmStopTimer(GNM_RECOVERY_TIMER_EXPIRY);
        r.u32_ArmedDueTime = minTime;
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_31: Timer Restarted for recovery time =%d",
                  int(minTime));
    } else {
        r.u32_ArmedDueTime = minTime;
        r.u8_Armed = 1;
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_31: Timer started for recovery time =%d", int(minTime));
    }
    // A deadline already passed expires at once.
    const int32_t wait = Distance(now, minTime);
    AgpsFsmStartTimer(GNM_RECOVERY_TIMER_EXPIRY, wait > 0 ? uint32_t(wait) : 0u);
}

}  // namespace

void Gnm04_01InitTimers(void) {
    for (uint32_t i = 0; i < GNM_NUM_GENERAL_TIMERS; ++i) {
        g_GnmGeneralTimers[i].u32_TimerId = GNM_GENERAL_TIMER_ID(i);
        g_GnmGeneralTimers[i].u8_Running = 0;
        g_GnmGeneralTimers[i].p_Callback = nullptr;
    }
}

uint8_t Gnm04_12StartGeneralTimer(uint32_t ms, GnmTimerCb callback) {
    if (ms == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm04_12: Timer requested with 0ms expiry");
        return GNM_TIMER_NONE;
    }
    for (uint8_t i = 0; i < GNM_NUM_GENERAL_TIMERS; ++i) {
        GnmGeneralTimer& t = g_GnmGeneralTimers[i];
        if (t.u8_Running) continue;
        // A timer the messaging service did not take would never expire and keep its slot.
        if (AgpsFsmStartTimer(t.u32_TimerId, ms) != 1) return GNM_TIMER_NONE;
        t.p_Callback = callback;
        t.u8_Running = 1;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm10: GNM_GENERAL_TIMER%d for duration:%d ms started",
                  int(i) + 1, int(ms));
        return i;
    }
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                      "%s %d TIMS : Insufficient GNM Timers", "Gnm04_12StartGeneralTimer",
                      __LINE__);
    LbsOsaTrace_FlushLogFiles();
    return GNM_TIMER_NONE;
}

void Gnm04_13StopGeneralTimer(uint8_t* handle) {
    if (handle == nullptr || *handle >= GNM_NUM_GENERAL_TIMERS) return;
    GnmGeneralTimer& t = g_GnmGeneralTimers[*handle];
    if (!t.u8_Running) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm04_13: GNM_GENERAL_TIMER%d Not running", int(*handle) + 1);
        return;
    }
    AgpsFsmStopTimer(t.u32_TimerId);
    t.u8_Running = 0;
    t.p_Callback = nullptr;
    *handle = GNM_TIMER_NONE;
}

void Gnm04_21CCStartTimer(uint32_t ms) {
    AgpsFsmStartTimer(GNM_CLOCK_CALIB_EXPIRY, ms);
}

void Gnm04_23CCStopTimer(void) {
    AgpsFsmStopTimer(GNM_CLOCK_CALIB_EXPIRY);
}

void Gnm04_22StartRecoveryTimer(uint16_t instanceId, uint32_t ms) {
    if (ms == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm04_32: Timer requested with 0ms expiry");
        return;
    }
    const uint32_t now = Gnm05_00GetClockTicks();
    const uint32_t due = now + ms;
    GnmRecoveryEntry* slot = nullptr;
    for (GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries) {
        if (e.u8_Used && e.u16_InstanceId == instanceId) {
            slot = &e;
            break;
        }
    }
    if (slot != nullptr) {
        slot->u32_DueTime = due;
        GNM_TRACE(LBS_OSA_SEV_DEBUG,
                  "Gnm04_32: Recovery timer updated InstnId=%d, DueTimeMs=%d CurTime=%d",
                  int(instanceId), int(due), int(now));
    } else {
        for (GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries) {
            if (!e.u8_Used) {
                slot = &e;
                break;
            }
        }
        if (slot != nullptr) {
            slot->u16_InstanceId = instanceId;
            slot->u32_DueTime = due;
            slot->u8_Used = 1;
            GNM_TRACE(LBS_OSA_SEV_DEBUG,
                      "Gnm04_32: Recovery timer added InstnId=%d, DueTimeMs=%d CurTime=%d",
                      int(instanceId), int(due), int(now));
        } else {
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      " Gnm04_21: All recovery timers used, unable to add new one");
        }
    }
    RearmRecoveryTimer();
}

void Gnm04_33StopRecoveryTimer(uint16_t instanceId) {
    for (GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries) {
        if (e.u8_Used && e.u16_InstanceId == instanceId) {
            e.u8_Used = 0;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_33: Timer Stopped InstnId=%d", int(instanceId));
            RearmRecoveryTimer();
            return;
        }
    }
}

const AgpsFsmStateRow* Gnm04_11GeneralTimerExpiry(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_GENERAL_TIMER_EXPIRY") == nullptr) return nullptr;
    for (uint8_t i = 0; i < GNM_NUM_GENERAL_TIMERS; ++i) {
        GnmGeneralTimer& t = g_GnmGeneralTimers[i];
        if (t.u32_TimerId != p_Obj->msgId || !t.u8_Running) continue;
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_04: GNM_GENERAL_TIMER%d Expired @ %u", int(i) + 1,
                  Gnm05_00GetClockTicks());
        // Free before the callback, which may start a timer at once and get this slot again.
        const GnmTimerCb callback = t.p_Callback;
        t.u8_Running = 0;
        t.p_Callback = nullptr;
        if (callback != nullptr) callback(i);
        return nullptr;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm04_04: Expired Timer ID[-%u] @ %10u but no matching session ID", p_Obj->msgId,
              Gnm05_00GetClockTicks());
    return nullptr;
}

const AgpsFsmStateRow* Gnm04_22CCTimerExpiry(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_CLOCK_CALIB_EXPIRY") == nullptr) return nullptr;
    Gnm22_13HandleCCTimerExpiry();
    return nullptr;
}

const AgpsFsmStateRow* Gnm04_34RecoveryTimerExpiry(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_RECOVERY_TIMER_EXPIRY") == nullptr) return nullptr;
    GnmRecoveryTimer& r = g_RecoveryTimer;
    for (GnmRecoveryEntry& e : r.a_Entries) {
        if (!e.u8_Used || Distance(r.u32_ArmedDueTime, e.u32_DueTime) > 0) continue;
        e.u8_Used = 0;
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm04_34: Recovery Timer Expired InsntId=%d",
                  int(e.u16_InstanceId));
        Gnm02_57HandleRecovery(e.u16_InstanceId);
    }
    r.u8_Armed = 0;
    RearmRecoveryTimer();
    return nullptr;
}
