#include <cstdio>

#include "UctlControl.h"

namespace {

// The driver's name field need not be terminated; the copy we keep always is.
stm32l051_sensor_t terminated(const stm32l051_sensor_t& entry) {
    stm32l051_sensor_t copy = entry;
    copy.name[STM32L051_SENSOR_NAME_MAX_LENGTH - 1] = '\0';
    return copy;
}

}  // namespace

Sensor::Sensor(const stm32l051_sensor_t& entry) : myData(terminated(entry)) {}

void Sensor::Print() const {
    printf("%s: Type=%d, Handle=%d, enabled=%d\n", myData.name, int(myData.type),
           int(myData.handle), int(myData.enabled));
}

void Sensor::PrintConfiguration() const {
    printf("%24s: Handle=%d, Print data %s\n", myData.name, int(myData.handle),
           printDataEnabled ? "enabled" : "disabled");
}

void VectorialSensor::Print() const {
    Sensor::Print();
    printf("Range = %d, Bandwidth = %d\n", int(myData.configuration.vec_sensor_cfg.range),
           int(myData.configuration.vec_sensor_cfg.bandwidth));
}

std::unique_ptr<SensorData> AccelerometerSensor::ConvertData(
    const stm32l051_sensor_data& data) const {
    return std::make_unique<VectorialSensorData>(data, myData.name);
}

std::unique_ptr<SensorData> GyroscopeSensor::ConvertData(const stm32l051_sensor_data& data) const {
    return std::make_unique<VectorialSensorData>(data, myData.name);
}

void ExternalSensor::Print() const {
    Sensor::Print();
    printf("falling_edge = %d, master=%d\n",
           int(myData.configuration.external_sensor_cfg.falling_edge),
           int(myData.configuration.external_sensor_cfg.master));
}

std::unique_ptr<SensorData> ExternalSensor::ConvertData(const stm32l051_sensor_data& data) const {
    return std::make_unique<SensorData>(data, myData.name);
}

std::unique_ptr<SensorData> CameraSensor::ConvertData(const stm32l051_sensor_data& data) const {
    return std::make_unique<SensorData>(data, myData.name);
}
