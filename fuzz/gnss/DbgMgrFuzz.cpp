// Chip debug frames and exception frames of any content and length: the debug-log manager and
// the exception report must read only inside the frame they are given.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "GnssDbgMgr.h"
#include "LbsOsaTrace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lines are formatted and written as in the daemon, but to nowhere.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    LbsOsaTrace_Init();
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_MODULES; ++m) {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_APPL, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(m, &cfg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) size = 2048;
    // An exact-size copy, so that any read past the frame is caught.
    std::vector<uint8_t> frame(data, data + size);
    GnssDbgMgr_HandleExceptionEvent(static_cast<uint16_t>(frame.size()), frame.data());
    GnssDbgMgr_HandleDebugClass(frame.data(), static_cast<uint16_t>(frame.size()));
    return 0;
}
