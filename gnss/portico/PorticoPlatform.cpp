// File length and platform settings, read by the downloads and the platform configuration.
#include "PorticoPlatform.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "LbsOsaTrace.h"

uint32_t portico_GetFileLen(FILE* file) {
    if (file == nullptr) return 0;
    int fd = fileno(file);
    if (fd < 0) return 0;
    // fstat leaves the stream position untouched, unlike a seek to the end and back.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > UINT32_MAX) return 0;
    return static_cast<uint32_t>(st.st_size);
}

namespace {

// Reads a single decimal digit from 0 to maxValue; anything else gives the default.
uint8_t ReadSetting(const char* name, uint8_t maxValue, uint8_t defaultValue) {
    const char* text = getenv(name);
    if (text == nullptr || text[0] == '\0') return defaultValue;
    if (text[1] == '\0' && text[0] >= '0' && text[0] <= '0' + maxValue) {
        return static_cast<uint8_t>(text[0] - '0');
    }
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_WARNING, 0,
                      "%s : value not 0 to %u, default %u used", name, maxValue, defaultValue);
    return defaultValue;
}

}  // namespace

uint8_t portico_GetGnssHwClkType(void) {
    return ReadSetting(PORTICO_ENV_HW_CLK_TYPE, 2, 0);
}

bool AgpsLinuxIsProdBootMode(void) {
    return ReadSetting(PORTICO_ENV_PROD_BOOT_MODE, 1, 0) == 1;
}

bool portico_IsFwProdKey(void) {
    return ReadSetting(PORTICO_ENV_FW_PROD_KEY, 1, 0) == 1;
}
