// Platform settings given to the HAL module, read by the link, and the hardware state word that
// the link, the bring-up and the chip events keep.
#include "Hal14_Settings.h"

#include <atomic>
#include <cstring>

#include "LbsOsaTrace.h"

HalPltHWSettings g_PltHWSettings;

namespace {
// Set by chip events on the reader thread, read on the HAL thread.
std::atomic<uint32_t> g_HardwareState{0};
}  // namespace

void Hal14_SetPltHWConfigurations(const HalPltHWSettings* settings) {
    if (settings == nullptr) {
        LbsOsaTrace_Print(
            LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_ERROR, 0,
            "Hal14_SetPltHWConfigurations : Platform & GnssHW settings passed as NULL");
        return;
    }
    memcpy(&g_PltHWSettings, settings, sizeof g_PltHWSettings);
}

const HalCommConfig* Hal14_GetCommConfiguration(void) {
    return g_PltHWSettings.u8_CommPresent != 0 ? &g_PltHWSettings.commConfig : nullptr;
}

const uint8_t* Hal14_GetGnssHWSettings(uint32_t* productIndex) {
    if (productIndex != nullptr) *productIndex = g_PltHWSettings.u32_ProductIndex;
    return g_PltHWSettings.u8_SettingsPresent != 0 ? g_PltHWSettings.a_Settings : nullptr;
}

void Hal14_SetHWState(uint32_t state) {
    g_HardwareState.store(state);
}

uint32_t Hal14_GetHWState(void) {
    return g_HardwareState.load();
}
