// Semaphore wait with time-out and critical sections used across the modules.
#include "PorticoSync.h"

#include <cerrno>
#include <ctime>

#include "AgpsFsm.h"
#include "LbsOsaTrace.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PORTICO_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PORTICO_TSAN 1
#endif
#ifdef PORTICO_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {
// ThreadSanitizer sees sem_post but not sem_clockwait: without this, what a poster wrote before
// its post looks unordered with what the waiter reads after the wait.
void TakenAfterPost(sem_t* sem) {
#ifdef PORTICO_TSAN
    __tsan_acquire(sem);
#else
    (void)sem;
#endif
}
}  // namespace

int LinuxSemWaitTimeOut(sem_t* sem, uint32_t timeoutMs) {
    if (sem == nullptr) return LINUX_SEM_FAILED;
    // Nothing this thread holds back may wait for the semaphore, nor make it come.
    LbsOsaTrace_FlushBatch();
    AgpsFsm_WakeHeld();
    timespec deadline;
    if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return LINUX_SEM_FAILED;
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        // An absolute deadline makes a retry after EINTR wait only for the time left.
        if (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) == 0) {
            TakenAfterPost(sem);
            return LINUX_SEM_POSTED;
        }
        if (errno == EINTR) continue;
        return errno == ETIMEDOUT ? LINUX_SEM_TIMEOUT : LINUX_SEM_FAILED;
    }
}

int OSA_LinuxInitCriticalSection(OSA_LinuxCriticalSection* cs) {
    if (cs == nullptr) return EINVAL;
    return pthread_mutex_init(&cs->mutex, nullptr);
}

int OSA_LinuxEnterCriticalSection(OSA_LinuxCriticalSection* cs) {
    if (cs == nullptr) return EINVAL;
    return pthread_mutex_lock(&cs->mutex);
}

int OSA_LinuxExitCriticalSection(OSA_LinuxCriticalSection* cs) {
    if (cs == nullptr) return EINVAL;
    return pthread_mutex_unlock(&cs->mutex);
}
