// Thread creation for the module threads and timers, the chip link's threads and the socket
// server.
#include "PorticoThread.h"

#include <sched.h>

#include <cerrno>
#include <cstring>

#include "LbsOsaTrace.h"

namespace {

int StartRealTime(pthread_t* thread, PorticoThreadEntry entry, void* arg, uint8_t priority) {
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) return rc;
    sched_param param;
    memset(&param, 0, sizeof(param));
    int maxPrio = sched_get_priority_max(SCHED_FIFO);
    int minPrio = sched_get_priority_min(SCHED_FIFO);
    int prio = priority;
    if (maxPrio >= 0 && prio > maxPrio) prio = maxPrio;
    if (minPrio >= 0 && prio < minPrio) prio = minPrio;
    param.sched_priority = prio;
    rc = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    if (rc == 0) rc = pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    if (rc == 0) rc = pthread_attr_setschedparam(&attr, &param);
    if (rc == 0) rc = pthread_create(thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    return rc;
}

}  // namespace

uint8_t portico_CreateThread(const char* name, uint32_t line, pthread_t* thread, uint32_t,
                             PorticoThreadEntry entry, void* arg, uint32_t, uint32_t,
                             uint8_t priority) {
    if (thread == nullptr || entry == nullptr) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_CreateThread : bad arguments from %s %u", name ? name : "?",
                          line);
        return 0;
    }
    int rc = -1;
    if (priority > 0) {
        rc = StartRealTime(thread, entry, arg, priority);
        if (rc != 0) {
            // Real-time scheduling needs a privilege the daemon may lack (tests, containers).
            LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_WARNING, 0,
                              "portico_CreateThread : %s %u priority %u refused (%s), default "
                              "policy used",
                              name ? name : "?", line, priority, strerror(rc));
        }
    }
    if (rc != 0) rc = pthread_create(thread, nullptr, entry, arg);
    if (rc != 0) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_CreateThread : %s %u failed (%s)", name ? name : "?", line,
                          strerror(rc));
        return 0;
    }
    if (name != nullptr) {
        char shortName[16];
        strncpy(shortName, name, sizeof(shortName) - 1);
        shortName[sizeof(shortName) - 1] = '\0';
        pthread_setname_np(*thread, shortName);
    }
    return 1;
}
