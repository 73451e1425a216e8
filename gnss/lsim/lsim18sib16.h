#pragma once
// SIB16 reference time.
#include <cstdint>

// Events raised to the SIB16 client.
enum { E_gnsSIB16_REFTIME_REQ = 0 };

// Raises an event with its data to the SIB16 client; no client registers yet, so the event is
// traced as not registered and dropped.
void GNS_ExecuteSib16Callback(uint32_t event, uint32_t length, const uint8_t* p_Data);
