#pragma once
// Serial port of the chip: the device named by the HAL configuration file, raw 8N1.
#include <atomic>
#include <cstddef>
#include <cstdint>

#define HAL_CONFIG_FILE "/etc/gnss/HalConfigTessel_linux.cfg"
#define HAL_PORT_NAME_LEN 64u

// Open descriptor of the serial device; -1 when closed.
extern std::atomic<int> g_TtyHandle;

// Reads the "COM " line of the HAL configuration file into name (at most size - 1 characters).
// true when a name was found.
bool Hal06_Get_TtyPort(char* name, size_t size);
// 0 on success (the handle is set), -1 on failure.
int Hal06_OpenTtyPort(const char* name);
// Raw 8N1 at the given rate, RTS/CTS when flowControl; 0, or -1 (the port is then closed).
int Hal06_SetTtyProperties(uint32_t baud, bool flowControl);
// The termios speed of a rate, 0 for a rate outside the map.
uint32_t Hal06_GetTtyBaudValue(uint32_t baud);
// 0, or -1 (the port is then closed); a rate outside the map is refused without a change.
int Hal06_ChangeTtyBaud(uint32_t baud);
void Hal06_CloseTtyPort(void);
int Hal06_SetTtyRTS(bool on);
// 0 or 1 for the CTS line, -1 when it cannot be read.
int Hal06_GetTtyCTS(void);
bool Hal06_IsTtyTxBufferEmpty(void);
