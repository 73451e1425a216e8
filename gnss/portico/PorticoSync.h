#pragma once
// Semaphore wait with time-out and critical sections for locatord.
#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

enum {
    LINUX_SEM_POSTED = 0,
    LINUX_SEM_TIMEOUT = 1,
    LINUX_SEM_FAILED = 2,
};

// Waits up to timeoutMs on the monotonic clock (a change of the wall clock neither shortens nor
// lengthens the wait). A signal only resumes the wait for the time left. Returns 0 when the
// semaphore was taken, 1 on time-out, 2 when the wait failed (null or invalid semaphore).
int LinuxSemWaitTimeOut(sem_t* sem, uint32_t timeoutMs);

// A mutex. A zero-filled critical section that was never initialised behaves as an unlocked one
// (the all-zero mutex is the default mutex on Linux), so static records need no init call.
typedef struct OSA_LinuxCriticalSection {
    pthread_mutex_t mutex;
} OSA_LinuxCriticalSection;

// Each returns 0 on success, else the error code (a null pointer gives EINVAL).
int OSA_LinuxInitCriticalSection(OSA_LinuxCriticalSection* cs);
int OSA_LinuxEnterCriticalSection(OSA_LinuxCriticalSection* cs);
int OSA_LinuxExitCriticalSection(OSA_LinuxCriticalSection* cs);
