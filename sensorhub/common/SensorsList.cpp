#include "SensorsList.h"

#include <cstdlib>

SensorsListPtr AllocateSensorsList(unsigned count) {
    if (count > kMaxSensors) return nullptr;
    SensorsListPtr list(static_cast<stm32l051_sensors_list_cmd*>(
        std::calloc(1, sizeof(stm32l051_sensors_list_cmd) + count * sizeof(stm32l051_sensor_t))));
    if (list) list->num_sensors = count;
    return list;
}

void ClampSensorsList(stm32l051_sensors_list_cmd& list, unsigned requested) {
    if (list.num_sensors > requested) list.num_sensors = requested;
    for (unsigned i = 0; i < list.num_sensors; ++i)
        list.sensors[i].name[STM32L051_SENSOR_NAME_MAX_LENGTH - 1] = '\0';
}
