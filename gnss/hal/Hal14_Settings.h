#pragma once
// Platform settings store and the hardware state word.
#include <cstdint>

#include "HalTypes.h"

extern HalPltHWSettings g_PltHWSettings;

void Hal14_SetPltHWConfigurations(const HalPltHWSettings* settings);
// The comm configuration, or null when none was given.
const HalCommConfig* Hal14_GetCommConfiguration(void);
// Writes the product index; the settings block, or null when none was given.
const uint8_t* Hal14_GetGnssHWSettings(uint32_t* productIndex);
void Hal14_SetHWState(uint32_t state);
uint32_t Hal14_GetHWState(void);
