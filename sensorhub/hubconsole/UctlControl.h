#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>

#include "UctlProxy.h"
#include "stm32l051.h"

#define INVALUID_SENSOR_HANDLE 0xDEAD
#define NUM_EXTERNAL_SENSORS 2

// One sample record ready to print, tied to the sensor that produced it (whose name it shows), so
// it must not outlive that sensor object.
class SensorData {
public:
    SensorData(const stm32l051_sensor_data& data, const char* sensorName)
        : myData(data), name(sensorName) {}
    virtual ~SensorData() = default;
    virtual void Print() const;

protected:
    virtual void PrintInfo() const {}

    const stm32l051_sensor_data myData;
    const char* name;
};

class VectorialSensorData : public SensorData {
public:
    using SensorData::SensorData;

protected:
    void PrintInfo() const override;
};

// One entry of the hub's sensors list.
class Sensor {
public:
    explicit Sensor(const stm32l051_sensor_t& entry);
    virtual ~Sensor() = default;
    Sensor(const Sensor&) = delete;
    Sensor& operator=(const Sensor&) = delete;

    virtual void Print() const;
    virtual std::unique_ptr<SensorData> ConvertData(const stm32l051_sensor_data& data) const = 0;

    void EnablePrintData(bool enable) { printDataEnabled = enable; }
    bool IsPrintDataEnabled() const { return printDataEnabled; }
    void PrintConfiguration() const;
    const char* GetName() const { return myData.name; }
    unsigned long GetHandle() const { return myData.handle; }

protected:
    const stm32l051_sensor_t myData;
    bool printDataEnabled = true;
};

class VectorialSensor : public Sensor {
public:
    using Sensor::Sensor;
    void Print() const override;
};

class AccelerometerSensor : public VectorialSensor {
public:
    using VectorialSensor::VectorialSensor;
    std::unique_ptr<SensorData> ConvertData(const stm32l051_sensor_data& data) const override;
};

class GyroscopeSensor : public VectorialSensor {
public:
    using VectorialSensor::VectorialSensor;
    std::unique_ptr<SensorData> ConvertData(const stm32l051_sensor_data& data) const override;
};

class ExternalSensor : public Sensor {
public:
    ExternalSensor(const stm32l051_sensor_t& entry, int index) : Sensor(entry), myIndex(index) {}
    void Print() const override;
    std::unique_ptr<SensorData> ConvertData(const stm32l051_sensor_data& data) const override;
    int GetIndex() const { return myIndex; }

private:
    const int myIndex;
};

class CameraSensor : public Sensor {
public:
    using Sensor::Sensor;
    std::unique_ptr<SensorData> ConvertData(const stm32l051_sensor_data& data) const override;
};

// The hub as hubconsole sees it: the proxy, the sensors made from the last list, each sensor
// kind's handle and the streaming state last set.
class UctlControl {
public:
    enum InitDeviceStatus {
        Success = 0,
        FwCorrupted = 1,
        FailedToPowerUp = 2,
        FailedToGetSensorsList = 3,
        DeviceNotOpened = 4,
        OtherError = 5,
    };

    explicit UctlControl(const std::string& name);
    ~UctlControl();
    UctlControl(const UctlControl&) = delete;
    UctlControl& operator=(const UctlControl&) = delete;

    int OpenDevice(bool blocking) { return uctlDevice.Open(blocking); }
    InitDeviceStatus InitDevice();
    int CloseDevice();
    int StartStreaming() { return SetDeviceState(STM32L051_START); }
    int PauseStreaming() { return SetDeviceState(STM32L051_PAUSE); }
    int StopStreaming() { return SetDeviceState(STM32L051_STOP); }

    int ConfigAccelerometer(stm32l051_acc_range range, stm32l051_acc_bw bandwidth, bool enabled);
    int ConfigGyro(stm32l051_gyro_range range, stm32l051_gyro_bw bandwidth, bool enabled);
    int ConfigExternalSensor(int index, bool enabled, bool falling_edge, bool master);
    int ConfigHwSync(bool enabled);
    int ConfigLatencyTolerance(unsigned char ts_fifo_length, unsigned char imu_fifo_length);
    int ConfigTimestamp(unsigned long reset_value, unsigned long prescaler);
    int UpdateFirmware(const unsigned char* image, size_t length);

    void PrintDeviceInfo();
    void PrintSensorsList();
    std::unique_ptr<SensorData> ConvertSensorData(const stm32l051_sensor_data& data) const;
    std::list<std::unique_ptr<Sensor>>& GetSensorsList() { return sensors; }

    int SynchronousRead(stm32l051_sensor_data* entries, int n) {
        return uctlDevice.SynchronousRead(entries, n);
    }
    int AsynchronousRead(stm32l051_sensor_data* entries, int n) {
        return uctlDevice.AsynchronousRead(entries, n);
    }
    int ReadEeprom(stm32l051_eeprom_access_cmd& cmd) { return uctlDevice.ReadEeprom(cmd); }
    int WriteEeprom(stm32l051_eeprom_access_cmd& cmd) { return uctlDevice.WriteEeprom(cmd); }
    int GetDriverError(stm32l051_get_device_error_cmd& cmd) {
        return uctlDevice.GetDriverError(cmd);
    }
    int ReadTimestamp(unsigned long& timestamp) { return uctlDevice.ReadTimestamp(timestamp); }

    stm32l051_state GetDeviceState() const { return deviceState; }
    unsigned long GetAccelerometerHandle() const { return accelerometerHandle; }
    unsigned long GetGyroHandle() const { return gyroHandle; }
    unsigned long GetDepthCameraHandle() const { return depthCameraHandle; }
    unsigned long GetMotionCameraHandle() const { return motionCameraHandle; }
    unsigned long GetExternalSensorHandle(int index) const { return externalSensorHandle[index]; }
    UctlProxy& Proxy() { return uctlDevice; }

private:
    int SetDeviceState(stm32l051_state state);
    int UpdateSensorsList();
    void ClearSensors();

    UctlProxy uctlDevice;
    SensorsListPtr sensorsList;
    std::list<std::unique_ptr<Sensor>> sensors;
    stm32l051_state deviceState = STM32L051_STOP;
    unsigned long accelerometerHandle = INVALUID_SENSOR_HANDLE;
    unsigned long gyroHandle = INVALUID_SENSOR_HANDLE;
    unsigned long depthCameraHandle = INVALUID_SENSOR_HANDLE;
    unsigned long motionCameraHandle = INVALUID_SENSOR_HANDLE;
    unsigned long externalSensorHandle[NUM_EXTERNAL_SENSORS] = {INVALUID_SENSOR_HANDLE,
                                                                INVALUID_SENSOR_HANDLE};
};

// Pauses a streaming hub for the lifetime of a configuration request and resumes it afterwards.
class ScopedPause {
public:
    ScopedPause(stm32l051_state state, UctlControl& control);
    ~ScopedPause();
    ScopedPause(const ScopedPause&) = delete;
    ScopedPause& operator=(const ScopedPause&) = delete;

private:
    const stm32l051_state deviceState;
    UctlControl* control;
};
