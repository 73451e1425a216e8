// Texts of the HAL error codes, for the traces of the init summary.
#include "Hal02_ErrCode.h"

namespace {
const char* const kErrText[] = {
    "Success",
    "General Error",
    "Mem alloc failed",
    "File Open failed",
    "File Not found ",
    "File Size zero",
    "Retry failed",
    "Send failed",
    "Incorrect response received",
    "Sem timeout failed with no response",
    "Chip reported error message",
    "Sem wait failed",
    "NO Action",
    "Patch Download Failed",
    "Sem Init Failed",
};
}  // namespace

const char* Hal02_GetErrCodeStr(int32_t code) {
    if (code > 0 || code < -14) return "Not valid Error code";
    return kErrText[-code];
}
