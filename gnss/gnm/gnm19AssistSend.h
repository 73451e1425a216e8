#pragma once
// Class A messages to the chip: assistance data and assistance commands. GNM's thread only.
#include <cstdint>

// 'A' 'r' "CLEAR POSN DATA": clears stored GNSS data of this kind ('C', 'F', 'H', 'O', 'T', 'V'
// or 'W'); kind 'O' clears the items of the mask. True when it went into ring 1.
bool Gnm19_12SendClearNv(uint8_t kind, uint16_t itemMask);
