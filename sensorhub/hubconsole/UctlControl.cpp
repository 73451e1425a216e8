#include "UctlControl.h"

#include <cstdio>

ScopedPause::ScopedPause(stm32l051_state state, UctlControl& c) : deviceState(state), control(&c) {
    if (deviceState == STM32L051_START) control->PauseStreaming();
}

ScopedPause::~ScopedPause() {
    if (deviceState == STM32L051_START) control->StartStreaming();
}

UctlControl::UctlControl(const std::string& name) : uctlDevice(name) {}

UctlControl::~UctlControl() {
    ClearSensors();
    uctlDevice.Uninit();
    uctlDevice.Close();
}

void UctlControl::ClearSensors() {
    sensorsList.reset();
    while (!sensors.empty()) sensors.pop_back();
}

UctlControl::InitDeviceStatus UctlControl::InitDevice() {
    stm32l051_init_cmd_status status = STM32L051_INIT_STATUS_INTERNAL_ERROR;
    if (uctlDevice.Init(status) == -1) {
        printf("Device is not opened\n");
        return DeviceNotOpened;
    }
    switch (status) {
        case STM32L051_INIT_STATUS_SUCCESS:
            break;
        case STM32L051_INIT_STATUS_FW_CORRUPTED:
            return FwCorrupted;
        case STM32L051_INIT_STATUS_FAILED_TO_POWER_UP:
            printf("Failed to power up device, please check connections\n");
            return FailedToPowerUp;
        default:
            printf("Unknown error %d, please check driver / FW\n", int(status));
            return OtherError;
    }
    if (UpdateSensorsList() != 0) {
        printf("Failed to get sensors list, please check driver / FW\n");
        return FailedToGetSensorsList;
    }
    return Success;
}

int UctlControl::CloseDevice() {
    const int result = uctlDevice.Uninit();
    uctlDevice.Close();
    // A node opened again starts stopped; keeping the old state would skip the next start.
    deviceState = STM32L051_STOP;
    return result;
}

int UctlControl::SetDeviceState(stm32l051_state state) {
    if (deviceState == state) return 0;
    const int result = uctlDevice.SetState(state);
    if (result == 0) deviceState = state;
    return result;
}

int UctlControl::UpdateSensorsList() {
    ClearSensors();
    sensorsList = uctlDevice.GetSensorsList();
    if (!sensorsList) return -1;
    int externalIndex = 0;
    for (unsigned i = 0; i < sensorsList->num_sensors; ++i) {
        const stm32l051_sensor_t& entry = sensorsList->sensors[i];
        switch (entry.type) {
            case STM32L051_SENSOR_TYPE_ACCELOROMETER:
                sensors.push_back(std::make_unique<AccelerometerSensor>(entry));
                accelerometerHandle = entry.handle;
                break;
            case STM32L051_SENSOR_TYPE_GYROSCOPE:
                sensors.push_back(std::make_unique<GyroscopeSensor>(entry));
                gyroHandle = entry.handle;
                break;
            case STM32L051_SENSOR_TYPE_DEPTH_CAMERA:
                sensors.push_back(std::make_unique<CameraSensor>(entry));
                depthCameraHandle = entry.handle;
                break;
            case STM32L051_SENSOR_TYPE_MOTION_CAMERA:
                sensors.push_back(std::make_unique<CameraSensor>(entry));
                motionCameraHandle = entry.handle;
                break;
            case STM32L051_SENSOR_TYPE_EXTERNAL:
                if (externalIndex < NUM_EXTERNAL_SENSORS) {
                    sensors.push_back(std::make_unique<ExternalSensor>(entry, externalIndex));
                    externalSensorHandle[externalIndex] = entry.handle;
                    ++externalIndex;
                }
                break;
            default:
                break;
        }
    }
    return 0;
}

int UctlControl::ConfigAccelerometer(stm32l051_acc_range range, stm32l051_acc_bw bandwidth,
                                     bool enabled) {
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetAccelerometerConfig(accelerometerHandle, range, bandwidth, enabled);
}

int UctlControl::ConfigGyro(stm32l051_gyro_range range, stm32l051_gyro_bw bandwidth, bool enabled) {
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetGyroConfig(gyroHandle, range, bandwidth, enabled);
}

int UctlControl::ConfigExternalSensor(int index, bool enabled, bool falling_edge, bool master) {
    if (index < 0 || index >= NUM_EXTERNAL_SENSORS) return -1;
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetExternalSensorConfig(externalSensorHandle[index], enabled, falling_edge,
                                              master);
}

int UctlControl::ConfigHwSync(bool enabled) {
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetHwSyncConfig(enabled);
}

int UctlControl::ConfigLatencyTolerance(unsigned char ts_fifo_length,
                                        unsigned char imu_fifo_length) {
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetLtrConfig(ts_fifo_length, imu_fifo_length);
}

int UctlControl::ConfigTimestamp(unsigned long reset_value, unsigned long prescaler) {
    ScopedPause pause(deviceState, *this);
    return uctlDevice.SetTimestampConfig(reset_value, prescaler);
}

int UctlControl::UpdateFirmware(const unsigned char* image, size_t length) {
    const stm32l051_state kept = deviceState;
    if (kept != STM32L051_STOP) StopStreaming();
    const int result = uctlDevice.UpdateFirmware(image, length);
    if (result == 0 && kept != STM32L051_STOP) SetDeviceState(kept);
    return result;
}

void UctlControl::PrintDeviceInfo() {
    stm32l051_device_info_cmd info{};
    if (uctlDevice.GetDeviceInfo(info) != 0) {
        printf("Failed to get device info\n");
        return;
    }
    printf("timestamp_reset_value = %lld\n", static_cast<long long>(info.timestamp_reset_value));
    printf("timestamp_prescaler = %d\n", int(info.timestamp_prescaler));
    printf("driver_version = %x\n", info.driver_version);
    printf("fw_version = %x\n", info.fw_version);
    printf("num_sensors = %d\n", int(info.num_sensors));
    printf("hw_sync_enabled = %d\n", int(info.hw_sync_enabled));
    printf("ts_fifo_length = %d\n", int(info.ts_fifo_length));
    printf("imu_fifo_length = %d\n", int(info.imu_fifo_length));
    printf("state = %d\n", int(info.state));
}

void UctlControl::PrintSensorsList() {
    if (UpdateSensorsList() != 0) {
        printf("Failed to update sensors list\n");
        return;
    }
    for (const auto& sensor : sensors) sensor->Print();
}

std::unique_ptr<SensorData> UctlControl::ConvertSensorData(
    const stm32l051_sensor_data& data) const {
    for (const auto& sensor : sensors) {
        if (sensor->GetHandle() != data.handle) continue;
        if (!sensor->IsPrintDataEnabled()) return nullptr;
        return sensor->ConvertData(data);
    }
    return nullptr;
}
