#pragma once
// Thread creation for locatord.
#include <pthread.h>

#include <cstdint>

typedef void* (*PorticoThreadEntry)(void* arg);

// Starts entry(arg) on a new joinable POSIX thread and stores its handle in *thread. A priority
// above 0 asks for real-time FIFO scheduling at that priority (clamped to what the system offers);
// when the process may not use it, the thread is started with the default policy and a warning is
// traced on the OSAL module. The thread is named after the caller (first 15 characters).
// Returns 1 when started, 0 otherwise. The three reserved arguments are ignored.
uint8_t portico_CreateThread(const char* name, uint32_t line, pthread_t* thread, uint32_t reserved1,
                             PorticoThreadEntry entry, void* arg, uint32_t reserved2,
                             uint32_t reserved3, uint8_t priority);
