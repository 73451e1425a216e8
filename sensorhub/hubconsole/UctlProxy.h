#pragma once

#include <sys/epoll.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "HubDeviceIo.h"
#include "SensorsList.h"
#include "stm32l051.h"

// One open sensor-hub node: each driver request is one call, reads are a plain read or an
// edge-triggered epoll wait followed by a read. Reads wait for records as the node does (a
// blocking node's read and every epoll wait block until a record comes) unless a read wait is
// set, which the console's endless read uses to notice that it was asked to stop. A read that
// finds nothing yet (an empty FIFO, or a wait that ended without records) sets errno to EAGAIN.
// A wait without a limit also ends once the stop's descriptor is readable (see WatchStop).
class UctlProxy {
public:
    // Largest read request in records; keeps n x 36 well inside an int.
    static constexpr int kMaxReadEntries = 65536;

    explicit UctlProxy(const std::string& name);
    ~UctlProxy();
    UctlProxy(const UctlProxy&) = delete;
    UctlProxy& operator=(const UctlProxy&) = delete;

    int Open(bool blocking);
    int Close();
    int Init(stm32l051_init_cmd_status& status);
    int Uninit();
    int GetDeviceInfo(stm32l051_device_info_cmd& info);
    SensorsListPtr GetSensorsList();
    int SetState(stm32l051_state state);
    int SetAccelerometerConfig(unsigned long handle, stm32l051_acc_range range,
                               stm32l051_acc_bw bandwidth, bool enabled);
    int SetGyroConfig(unsigned long handle, stm32l051_gyro_range range, stm32l051_gyro_bw bandwidth,
                      bool enabled);
    int SetExternalSensorConfig(unsigned long handle, bool enabled, bool falling_edge, bool master);
    int SetHwSyncConfig(bool enabled);
    int SetLtrConfig(unsigned char ts_fifo_length, unsigned char imu_fifo_length);
    int SetTimestampConfig(unsigned long reset_value, unsigned long prescaler);
    int UpdateFirmware(const unsigned char* image, size_t length);
    int SynchronousRead(stm32l051_sensor_data* entries, int n);
    int AsynchronousRead(stm32l051_sensor_data* entries, int n);
    int ReadEeprom(stm32l051_eeprom_access_cmd& cmd);
    int WriteEeprom(stm32l051_eeprom_access_cmd& cmd);
    int GetDriverError(stm32l051_get_device_error_cmd& cmd);
    int ReadTimestamp(unsigned long& timestamp);
    int GetDeviceHandle() const { return device_handle; }
    const std::string& GetDeviceName() const { return devname; }

    // Longest wait of one read for records to arrive, in milliseconds; negative: no limit.
    void SetReadWait(int milliseconds) { readWaitMs = milliseconds; }
    // A read that would wait without a limit waits for fd as well (-1: none): once fd is readable
    // and no record is there, it fails with EINTR at once, as a read that a signal cut short
    // does, whatever the driver's read does with the signal.
    void WatchStop(int fd) { stopFd = fd; }

private:
    template <typename T>
    int Ioctl(unsigned int code, T& arg) {
        if (device_handle == -1) return -1;
        return HubDeviceIo::Instance().Ioctl(device_handle, code, &arg);
    }

    // One read of up to n records: the whole records read, or -1 with errno.
    int ReadRecords(stm32l051_sensor_data* entries, int n);
    // Waits without a limit until fd is readable (0) or the stop came first (-1 with EINTR).
    int WaitUnlessStopped(int fd) const;

    std::string devname;
    bool deviceInitialized;
    int device_handle;
    std::unique_ptr<epoll_event[]> events;
    int efd;
    epoll_event event;
    int readWaitMs = -1;
    bool blockingNode = false;
    int stopFd = -1;
};
