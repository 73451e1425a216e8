#pragma once

#include <memory>

#include "FreeDeleter.h"
#include "stm32l051.h"

// A sensors list as the driver fills it: num_sensors entries after the count.
using SensorsListPtr = std::unique_ptr<stm32l051_sensors_list_cmd, FreeDeleter>;

// More entries than any hub carries; bounds the allocation against a bad device information.
constexpr unsigned kMaxSensors = 255;

// A zeroed list with room for count entries and one more (the declared layout holds one), its
// num_sensors set to count; null when count exceeds kMaxSensors or memory is short.
SensorsListPtr AllocateSensorsList(unsigned count);

// Makes a list the driver filled safe to walk: a count beyond the room given (requested entries)
// is cut to that room, and every name ends within its field.
void ClampSensorsList(stm32l051_sensors_list_cmd& list, unsigned requested);
