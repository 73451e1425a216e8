#pragma once

#include "stm32l051.h"

// Highest byte offset at which a whole EEPROM block still fits the request's 16-bit address.
constexpr unsigned kMaxEepromOffset = 65536 - STM32L051_EEPROM_BLOCK_LENGTH;
