#pragma once
// Status codes of the client protocol, the same space as the results of the Gnm_* functions.
#include <cstdint>

enum {
    GNSS_STATUS_SUCCESS = 0,
    GNSS_STATUS_INVALID_PARAMETER = 1,
    GNSS_STATUS_UNSUPPORTED_SERVICE = 2,
    GNSS_STATUS_INVALID_HANDLE = 3,
    GNSS_STATUS_CHIP_NOT_STARTED = 4,
    GNSS_STATUS_NO_AVAILABLE_HANDLE = 5,
    GNSS_STATUS_NO_RESOURCE = 6,
    GNSS_STATUS_NO_FIX = 7,
    GNSS_STATUS_GNSS_DISABLED = 8,
    GNSS_STATUS_CLIENT_NOT_INITIALIZED = 9,
    GNSS_STATUS_NO_STATUS_AVAILABLE = 10,
    GNSS_STATUS_SESSION_ABORTED = 11,
    GNSS_STATUS_ECALL_ONGOING = 12,
    GNSS_STATUS_COUNT = 13,
};

// Texts of codes 0 to 12.
extern const char* const g_StatusString[GNSS_STATUS_COUNT];

// A Gnm_* result as a client sees it: 0 to 12 unchanged, anything else NO STATUS AVAILABLE.
uint32_t gnssServer03_15ConvertGnmToAppError(uint32_t result);
