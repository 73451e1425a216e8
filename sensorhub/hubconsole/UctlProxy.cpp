#include "UctlProxy.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "OutputFailure.h"
#include "Timer.h"

#define MAXEVENTS 64

UctlProxy::UctlProxy(const std::string& name)
    : devname(name.empty() ? "/dev/stm32l051-0" : name),
      deviceInitialized(false),
      device_handle(-1),
      events(new epoll_event[MAXEVENTS]),
      efd(0),
      event() {}

UctlProxy::~UctlProxy() {
    // The device model closes the node; this only keeps an abandoned proxy from leaking it.
    if (device_handle != -1) Close();
}

int UctlProxy::Open(bool blocking) {
    if (device_handle != -1) Close();
    const int flags = blocking ? O_RDWR : (O_RDWR | O_NONBLOCK);
    const int handle = HubDeviceIo::Instance().Open(devname.c_str(), flags);
    if (handle < 0) {
        std::cout << "Can't open device (handle = " << handle << ")\n";
        return -1;
    }
    device_handle = handle;
    blockingNode = blocking;
    efd = epoll_create1(EPOLL_CLOEXEC);
    std::cout << "efd = " << efd << "\n";
    event = epoll_event();
    event.events = EPOLLIN | EPOLLET;
    event.data.fd = device_handle;
    const int status = efd >= 0 ? epoll_ctl(efd, EPOLL_CTL_ADD, device_handle, &event) : -1;
    if (status != 0) std::cout << "epoll_ctl failed with status" << status << "\n";
    return 0;
}

int UctlProxy::Close() {
    if (device_handle == -1) return 0;
    if (efd > 0) {
        epoll_ctl(efd, EPOLL_CTL_DEL, device_handle, &event);
        close(efd);
    }
    efd = 0;
    HubDeviceIo::Instance().Close(device_handle);
    device_handle = -1;
    deviceInitialized = false;
    return 0;
}

int UctlProxy::Init(stm32l051_init_cmd_status& status) {
    const int result = Ioctl(STM32L051_IOCTL_INIT, status);
    if (result != 0) {
        printf("Failed to init IMU with status %d\n", int(status));
    } else {
        deviceInitialized = true;
    }
    return result;
}

int UctlProxy::Uninit() {
    if (!deviceInitialized) return 0;
    int unused = 0;
    const int result = Ioctl(STM32L051_IOCTL_UNINIT, unused);
    if (result == 0) deviceInitialized = false;
    return result;
}

int UctlProxy::GetDeviceInfo(stm32l051_device_info_cmd& info) {
    return Ioctl(STM32L051_IOCTL_GET_DEVICE_INFO, info);
}

SensorsListPtr UctlProxy::GetSensorsList() {
    stm32l051_device_info_cmd info{};
    if (GetDeviceInfo(info) != 0) {
        printf("%s failed to send get sensors list IOCTL\n", devname.c_str());
        return nullptr;
    }
    if (info.num_sensors > kMaxSensors) {
        printf("%s reports %u sensors, more than %u\n", devname.c_str(), info.num_sensors,
               kMaxSensors);
        return nullptr;
    }
    const unsigned requested = info.num_sensors;
    SensorsListPtr list = AllocateSensorsList(requested);
    if (!list) return nullptr;
    if (Ioctl(STM32L051_IOCTL_GET_SENSORS_LIST, *list) != 0) {
        printf("failed to get sensors list\n");
        return nullptr;
    }
    ClampSensorsList(*list, requested);
    return list;
}

int UctlProxy::SetState(stm32l051_state state) {
    __u32 arg = state;
    return Ioctl(STM32L051_IOCTL_SET_STATE, arg);
}

int UctlProxy::SetAccelerometerConfig(unsigned long handle, stm32l051_acc_range range,
                                      stm32l051_acc_bw bandwidth, bool enabled) {
    stm32l051_vec_sensor_cfg_cmd cmd{};
    cmd.handle = __u32(handle);
    cmd.enabled = enabled ? 1 : 0;
    cmd.configuration.range = __u32(range);
    cmd.configuration.bandwidth = __u32(bandwidth);
    return Ioctl(STM32L051_IOCTL_SET_ACCL_CONFIG, cmd);
}

int UctlProxy::SetGyroConfig(unsigned long handle, stm32l051_gyro_range range,
                             stm32l051_gyro_bw bandwidth, bool enabled) {
    stm32l051_vec_sensor_cfg_cmd cmd{};
    cmd.handle = __u32(handle);
    cmd.enabled = enabled ? 1 : 0;
    cmd.configuration.range = __u32(range);
    cmd.configuration.bandwidth = __u32(bandwidth);
    return Ioctl(STM32L051_IOCTL_SET_GYRO_CONFIG, cmd);
}

int UctlProxy::SetExternalSensorConfig(unsigned long handle, bool enabled, bool falling_edge,
                                       bool master) {
    stm32l051_external_sensor_cfg_cmd cmd{};
    cmd.handle = __u32(handle);
    cmd.enabled = enabled ? 1 : 0;
    cmd.configuration.falling_edge = falling_edge ? 1 : 0;
    cmd.configuration.master = master ? 1 : 0;
    return Ioctl(STM32L051_IOCTL_SET_EXT_SENSOR_CONFIG, cmd);
}

int UctlProxy::SetHwSyncConfig(bool enabled) {
    stm32l051_hw_sync_cfg_cmd cmd{};
    cmd.enabled = enabled ? 1 : 0;
    return Ioctl(STM32L051_IOCTL_HW_SYNC_CONFIG, cmd);
}

int UctlProxy::SetLtrConfig(unsigned char ts_fifo_length, unsigned char imu_fifo_length) {
    stm32l051_ltr_cfg_cmd cmd{};
    cmd.ts_fifo_length = ts_fifo_length;
    cmd.imu_fifo_length = imu_fifo_length;
    return Ioctl(STM32L051_IOCTL_SET_LTR_CONFIG, cmd);
}

int UctlProxy::SetTimestampConfig(unsigned long reset_value, unsigned long prescaler) {
    stm32l051_timestamp_cfg_cmd cmd{};
    cmd.reset_value = __u32(reset_value);
    cmd.prescaler = __u32(prescaler);
    return Ioctl(STM32L051_IOCTL_SET_TIMESTAMP_CONFIG, cmd);
}

int UctlProxy::UpdateFirmware(const unsigned char* image, size_t length) {
    if (image == nullptr || length > 0xFFFFFFF0u) return -1;
    std::unique_ptr<unsigned char, FreeDeleter> buffer(
        static_cast<unsigned char*>(std::calloc(1, length + 7)));
    if (!buffer) return -1;
    auto* cmd = reinterpret_cast<stm32l051_fw_update_cmd*>(buffer.get());
    cmd->length = __u32(length);
    std::memcpy(buffer.get() + offsetof(stm32l051_fw_update_cmd, buffer), image, length);
    return Ioctl(STM32L051_IOCTL_UPDATE_FIRMWARE, *cmd);
}

int UctlProxy::ReadRecords(stm32l051_sensor_data* entries, int n) {
    const ssize_t bytes = HubDeviceIo::Instance().Read(device_handle, entries,
                                                       size_t(n) * sizeof(stm32l051_sensor_data));
    if (bytes < 0) return -1;
    const ssize_t count = bytes / ssize_t(sizeof(stm32l051_sensor_data));
    return count > n ? n : int(count);
}

int UctlProxy::WaitUnlessStopped(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (poll(p, 2, -1) < 0)
        if (errno != EINTR) return -1;  // a signal: a stop shows on its descriptor
    // Records that are there are read as before, stop or not.
    if (p[0].revents != 0) return 0;
    errno = EINTR;
    return -1;
}

int UctlProxy::SynchronousRead(stm32l051_sensor_data* entries, int n) {
    if (n <= 0 || entries == nullptr || n > kMaxReadEntries) return -1;
    if (device_handle == -1) return -1;
    if (readWaitMs >= 0) {
        pollfd p{device_handle, POLLIN, 0};
        const int ready = poll(&p, 1, readWaitMs);
        if (ready < 0) return -1;
        if (ready == 0) {
            errno = EAGAIN;
            return -1;
        }
    } else if (blockingNode && stopFd >= 0 && WaitUnlessStopped(device_handle) != 0) {
        // A driver's read may wait on a silent hub whatever signal comes.
        return -1;
    }
    return ReadRecords(entries, n);
}

int UctlProxy::AsynchronousRead(stm32l051_sensor_data* entries, int n) {
    if (n <= 0 || entries == nullptr || n > kMaxReadEntries) return -1;
    const nsecs_t before = systemTime();
    int ready = -1;
    if (efd > 0 && readWaitMs < 0 && stopFd >= 0) {
        // The epoll instance polls readable while it has events to give.
        if (WaitUnlessStopped(efd) == 0) ready = epoll_wait(efd, events.get(), MAXEVENTS, 0);
    } else if (efd > 0) {
        ready = epoll_wait(efd, events.get(), MAXEVENTS, readWaitMs);
    }
    // Why nothing was read, if nothing is: the wait's or the read's errno.
    int error = ready < 0 ? (efd > 0 ? errno : EBADF) : ready == 0 ? EAGAIN : 0;
    const nsecs_t after = systemTime();
    std::cout << "Time after EPOLL = " << toMillisecondTimeoutDelay(before, after) << "\n";
    int remaining = n;
    for (int i = 0; i < ready; ++i) {
        const uint32_t ev = events[i].events;
        if (ev & EPOLLERR) {
            std::cout << "detected device error\n";
            error = EIO;
        }
        if (!(ev & EPOLLIN)) continue;
        const nsecs_t start = systemTime();
        OutputFailure::Note();
        const int count = device_handle == -1 ? -1 : ReadRecords(entries, remaining);
        if (count < 0) error = device_handle == -1 ? EBADF : errno;
        std::cout << "Synch read time = " << toMillisecondTimeoutDelay(start, systemTime()) << "\n";
        std::cout << "Read " << count << " entries\n";
        if (count < 0) break;
        if (count == 0) {
            std::cout << "Read 0 entries, something is wrong\n";
            error = EIO;
            break;
        }
        std::cout << "Read " << count << " entries out of remaining " << n << "entries\n";
        remaining -= count;
        if (remaining <= 0) {
            std::cout << "Read all entries\n";
            break;
        }
        entries += count;
    }
    // The lines above may have failed to reach standard output: their reason is kept before
    // errno says why nothing was read.
    OutputFailure::Note();
    if (remaining == n) errno = error;
    return n - remaining;
}

int UctlProxy::ReadEeprom(stm32l051_eeprom_access_cmd& cmd) {
    return Ioctl(STM32L051_IOCTL_READ_EEPROM, cmd);
}

int UctlProxy::WriteEeprom(stm32l051_eeprom_access_cmd& cmd) {
    return Ioctl(STM32L051_IOCTL_WRITE_EEPROM, cmd);
}

int UctlProxy::GetDriverError(stm32l051_get_device_error_cmd& cmd) {
    return Ioctl(STM32L051_IOCTL_GET_DEVICE_ERROR, cmd);
}

int UctlProxy::ReadTimestamp(unsigned long& timestamp) {
    return Ioctl(STM32L051_IOCTL_GET_TIMESTAMP, timestamp);
}
