#pragma once
// Chip power through the GPIO value file, and the UART low-power handling with its CTS wake-up
// thread.
#include <cstdint>

#define HAL_GPIO_POWER_PATH "/sys/class/gpio/gpio415/value"

// Starts the wake-up thread (the port must be open). true when it runs.
bool Hal10_PlatformInit(void);
// Stops and joins the wake-up thread.
void Hal10_PlatformDeinit(void);
int Hal10_PowerOnChip(void);
int Hal10_PowerOffChip(void);
// Writes text (without terminator) to path; the count written, -1 for a short write, -19 when
// the file cannot be opened.
int Hal10_WriteCmdSysFs(const char* path, const char* text);
bool Hal10_CheckIfChipInLPM(uint32_t tries);
int Hal10_EnableUARTLowPower(void);
int Hal10_DisableUARTLowPower(void);
void* Hal10_WaitForWakeupEvent(void* arg);
// Low-power flag; starts set.
bool Hal10_IsUartLpmEnabled(void);
