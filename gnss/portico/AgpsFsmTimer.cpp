// Timers of the module messaging: one service thread sleeps until the earliest due time and posts
// each expiry as a message to the module in the timer id's module byte.
#include <pthread.h>

#include <cstdint>
#include <ctime>

#include "AgpsFsm.h"
#include "AgpsFsmInternal.h"
#include "LbsOsaTrace.h"
#include "PorticoThread.h"

namespace {

struct TimerSlot {
    uint8_t used;
    uint8_t queued;  // expiry posted, not yet handled
    AgpsMsgId id;
    uint64_t dueNs;
    uint32_t generation;  // tells a queued expiry of an older start from the current one
};

pthread_mutex_t v_TimerLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t v_TimerCond;
pthread_once_t v_TimerOnce = PTHREAD_ONCE_INIT;
TimerSlot v_Timers[AGPS_FSM_MAX_TIMERS];
uint32_t v_TimerGeneration;
// The due time the service thread sleeps until; UINT64_MAX while it waits for a first timer, 0
// while it is not waiting (it looks at every timer before it waits again).
uint64_t v_ServiceSleepsUntil;
uint8_t v_ServiceRunning;
uint8_t v_ServiceStop;
pthread_t v_ServiceThread;

void InitCond() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&v_TimerCond, &attr);
    pthread_condattr_destroy(&attr);
}

uint64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Caller holds v_TimerLock.
TimerSlot* FindTimer(AgpsMsgId id) {
    for (TimerSlot& t : v_Timers) {
        if (t.used && t.id == id) return &t;
    }
    return nullptr;
}

void* ServiceThread(void*) {
    pthread_mutex_lock(&v_TimerLock);
    while (!v_ServiceStop) {
        TimerSlot* next = nullptr;
        for (TimerSlot& t : v_Timers) {
            if (t.used && !t.queued && (next == nullptr || t.dueNs < next->dueNs)) next = &t;
        }
        if (next == nullptr) {
            v_ServiceSleepsUntil = UINT64_MAX;
            pthread_cond_wait(&v_TimerCond, &v_TimerLock);
            v_ServiceSleepsUntil = 0;
            continue;
        }
        uint64_t now = NowNs();
        if (next->dueNs > now) {
            timespec due;
            due.tv_sec = static_cast<time_t>(next->dueNs / 1000000000u);
            due.tv_nsec = static_cast<long>(next->dueNs % 1000000000u);
            v_ServiceSleepsUntil = next->dueNs;
            pthread_cond_timedwait(&v_TimerCond, &v_TimerLock, &due);
            v_ServiceSleepsUntil = 0;
            continue;
        }
        next->queued = 1;
        AgpsMsgId id = next->id;
        uint32_t generation = next->generation;
        pthread_mutex_unlock(&v_TimerLock);
        uint8_t posted = AgpsFsm_PostTimerExpiry(AGPS_MSG_ID_MODULE(id), id, generation);
        pthread_mutex_lock(&v_TimerLock);
        if (!posted) {
            TimerSlot* t = FindTimer(id);
            if (t != nullptr && t->generation == generation) t->used = 0;
        }
    }
    pthread_mutex_unlock(&v_TimerLock);
    return nullptr;
}

}  // namespace

uint8_t AgpsFsmStartTimer(AgpsMsgId timerId, uint32_t durationMs) {
    if (!AgpsFsm_ModuleRunning(AGPS_MSG_ID_MODULE(timerId))) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsFsmStartTimer : no module for timer 0x%08X", timerId);
        return 0;
    }
    pthread_once(&v_TimerOnce, InitCond);
    pthread_mutex_lock(&v_TimerLock);
    TimerSlot* t = FindTimer(timerId);
    if (t == nullptr) {
        for (TimerSlot& s : v_Timers) {
            if (!s.used) {
                t = &s;
                break;
            }
        }
    }
    if (t == nullptr) {
        pthread_mutex_unlock(&v_TimerLock);
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsFsmStartTimer : all %d timers in use, 0x%08X not started",
                          AGPS_FSM_MAX_TIMERS, timerId);
        return 0;
    }
    if (!v_ServiceRunning) {
        v_ServiceStop = 0;
        if (!portico_CreateThread("AgpsFsmStartTimer", __LINE__, &v_ServiceThread, 0, ServiceThread,
                                  nullptr, 0, 0, 0)) {
            pthread_mutex_unlock(&v_TimerLock);
            return 0;
        }
        v_ServiceRunning = 1;
    }
    t->used = 1;
    t->queued = 0;
    t->id = timerId;
    t->dueNs = NowNs() + static_cast<uint64_t>(durationMs) * 1000000u;
    t->generation = ++v_TimerGeneration;
    // Woken only when this timer is due before the time it sleeps until: otherwise it finds the
    // timer when it wakes anyway (a restart of the timer it sleeps for costs one early look).
    if (t->dueNs < v_ServiceSleepsUntil) pthread_cond_signal(&v_TimerCond);
    pthread_mutex_unlock(&v_TimerLock);
    return 1;
}

uint8_t AgpsFsmStopTimer(AgpsMsgId timerId) {
    pthread_mutex_lock(&v_TimerLock);
    TimerSlot* t = FindTimer(timerId);
    if (t != nullptr) t->used = 0;  // a queued expiry then fails its claim and is dropped
    pthread_mutex_unlock(&v_TimerLock);
    return t != nullptr ? 1 : 0;
}

bool AgpsFsmTimer_Claim(AgpsMsgId timerId, uint32_t generation) {
    pthread_mutex_lock(&v_TimerLock);
    TimerSlot* t = FindTimer(timerId);
    bool wanted = t != nullptr && t->queued && t->generation == generation;
    if (wanted) t->used = 0;
    pthread_mutex_unlock(&v_TimerLock);
    return wanted;
}

void AgpsFsmTimer_CancelModule(uint8_t module) {
    pthread_mutex_lock(&v_TimerLock);
    for (TimerSlot& t : v_Timers) {
        if (t.used && AGPS_MSG_ID_MODULE(t.id) == module) t.used = 0;
    }
    pthread_mutex_unlock(&v_TimerLock);
}

void AgpsFsmTimer_StopService(void) {
    pthread_mutex_lock(&v_TimerLock);
    if (!v_ServiceRunning) {
        pthread_mutex_unlock(&v_TimerLock);
        return;
    }
    v_ServiceStop = 1;
    pthread_cond_signal(&v_TimerCond);
    pthread_mutex_unlock(&v_TimerLock);
    pthread_join(v_ServiceThread, nullptr);
    pthread_mutex_lock(&v_TimerLock);
    v_ServiceRunning = 0;
    for (TimerSlot& t : v_Timers) t.used = 0;
    pthread_mutex_unlock(&v_TimerLock);
}
