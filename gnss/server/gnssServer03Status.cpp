// Mapping of Gnm_* results to client status codes, used by the command dispatcher.
#include "gnssServer03Status.h"

extern const char* const g_StatusString[GNSS_STATUS_COUNT] = {
    "SUCCESS",          "INVALID PARAMETER",      "UNSUPPORTED SERVICE", "INVALID HANDLE",
    "CHIP NOT STARTED", "NO AVAILABLE HANDLE",    "NO RESOURCE",         "NO FIX",
    "GNSS DISABLED",    "CLIENT NOT INITIALIZED", "NO STATUS AVAILABLE", "SESSION ABORTED",
    "ECALL ONGOING",
};

uint32_t gnssServer03_15ConvertGnmToAppError(uint32_t result) {
    return result < GNSS_STATUS_COUNT ? result : uint32_t(GNSS_STATUS_NO_STATUS_AVAILABLE);
}
