#include "SimHubNode.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

namespace {

int64_t monotonicNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

const char* stateName(stm32l051_state s) {
    switch (s) {
        case STM32L051_STOP:
            return "STOP";
        case STM32L051_PAUSE:
            return "PAUSE";
        case STM32L051_START:
            return "START";
    }
    return "?";
}

const char* const kRequestNames[STM32L051_IOCTL_MAX_NUM + 1] = {"INIT",
                                                                "UNINIT",
                                                                "GET_DEVICE_INFO",
                                                                "GET_SENSORS_LIST",
                                                                "SET_STATE",
                                                                "SET_ACCL_CONFIG",
                                                                "SET_GYRO_CONFIG",
                                                                "SET_EXT_SENSOR_CONFIG",
                                                                "HW_SYNC_CONFIG",
                                                                "SET_LTR_CONFIG",
                                                                "SET_TIMESTAMP_CONFIG",
                                                                "UPDATE_FIRMWARE",
                                                                "READ_EEPROM",
                                                                "WRITE_EEPROM",
                                                                "GET_DEVICE_ERROR",
                                                                "SET_DEPTH_CAM_CONFIG",
                                                                "SET_MOTION_CAM_CONFIG",
                                                                "GET_TIMESTAMP"};

const unsigned long kCodes[STM32L051_IOCTL_MAX_NUM + 1] = {STM32L051_IOCTL_INIT,
                                                           STM32L051_IOCTL_UNINIT,
                                                           STM32L051_IOCTL_GET_DEVICE_INFO,
                                                           STM32L051_IOCTL_GET_SENSORS_LIST,
                                                           STM32L051_IOCTL_SET_STATE,
                                                           STM32L051_IOCTL_SET_ACCL_CONFIG,
                                                           STM32L051_IOCTL_SET_GYRO_CONFIG,
                                                           STM32L051_IOCTL_SET_EXT_SENSOR_CONFIG,
                                                           STM32L051_IOCTL_HW_SYNC_CONFIG,
                                                           STM32L051_IOCTL_SET_LTR_CONFIG,
                                                           STM32L051_IOCTL_SET_TIMESTAMP_CONFIG,
                                                           STM32L051_IOCTL_UPDATE_FIRMWARE,
                                                           STM32L051_IOCTL_READ_EEPROM,
                                                           STM32L051_IOCTL_WRITE_EEPROM,
                                                           STM32L051_IOCTL_GET_DEVICE_ERROR,
                                                           STM32L051_IOCTL_SET_DEPTH_CAM_CONFIG,
                                                           STM32L051_IOCTL_SET_MOTION_CAM_CONFIG,
                                                           STM32L051_IOCTL_GET_TIMESTAMP};

stm32l051_sensor_t entry(uint32_t handle, const char* name, stm32l051_sensor_type type,
                         uint32_t enabled, uint32_t a, uint32_t b) {
    stm32l051_sensor_t s{};
    s.handle = handle;
    std::strncpy(s.name, name, sizeof(s.name) - 1);
    s.type = type;
    s.enabled = enabled;
    s.configuration.vec_sensor_cfg.range = a;
    s.configuration.vec_sensor_cfg.bandwidth = b;
    return s;
}

bool isFlag(uint32_t v) {
    return v == 0 || v == 1;
}

}  // namespace

SimHubNode::SimHubNode() : eeprom(kEepromSize, 0xFF), sensors(DefaultSensors()) {}

SimHubNode::~SimHubNode() {
    if (IsOpen()) Close();
}

std::vector<stm32l051_sensor_t> SimHubNode::DefaultSensors() {
    return {entry(0, "Accelerometer", STM32L051_SENSOR_TYPE_ACCELOROMETER, 1, 4, 125),
            entry(1, "Gyroscope", STM32L051_SENSOR_TYPE_GYROSCOPE, 1, 1000, 200),
            entry(2, "Depth Camera", STM32L051_SENSOR_TYPE_DEPTH_CAMERA, 1, 0, 0),
            entry(3, "Motion Camera", STM32L051_SENSOR_TYPE_MOTION_CAMERA, 0, 0, 0),
            entry(4, "External Sensor 0", STM32L051_SENSOR_TYPE_EXTERNAL, 0, 0, 0),
            entry(5, "External Sensor 1", STM32L051_SENSOR_TYPE_EXTERNAL, 0, 0, 0)};
}

bool SimHubNode::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex);
    return nodeFd >= 0;
}

int SimHubNode::Open(int flags) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!present) {
        errno = ENOENT;
        return -1;
    }
    if (nodeFd >= 0) {
        errno = EBUSY;
        return -1;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    nodeFd = pair[0];
    peerFd = pair[1];
    pollError = false;
    blocking = (flags & O_NONBLOCK) == 0;
    closing = false;
    if (pollErrorOnOpen) PollErrorLocked();
    producer = std::thread(&SimHubNode::Producer, this);
    return nodeFd;
}

int SimHubNode::Close() {
    std::unique_lock<std::mutex> lock(mutex);
    if (nodeFd < 0) {
        errno = EBADF;
        return -1;
    }
    closing = true;
    cv.notify_all();
    lock.unlock();
    if (producer.joinable()) producer.join();
    lock.lock();
    // Closing the node ends streaming, as the driver's release does.
    ::close(nodeFd);
    nodeFd = -1;
    if (peerFd >= 0) ::close(peerFd);
    peerFd = -1;
    state = STM32L051_STOP;
    fifo.clear();
    return 0;
}

void SimHubNode::InjectError(unsigned nr, int error, unsigned skip, unsigned times) {
    std::lock_guard<std::mutex> lock(mutex);
    injections[nr] = Injection{error, skip, times, 0};
}

void SimHubNode::HoldRequest(unsigned nr, unsigned skip) {
    std::lock_guard<std::mutex> lock(mutex);
    heldRequest = int(nr);
    heldSkip = skip;
}

void SimHubNode::InjectReadError(int error, unsigned times) {
    std::lock_guard<std::mutex> lock(mutex);
    readError = error;
    readErrorTimes = times;
}

void SimHubNode::InjectShortReads(size_t bytes, unsigned times) {
    std::lock_guard<std::mutex> lock(mutex);
    shortReadBytes = bytes;
    shortReadTimes = times;
}

void SimHubNode::InjectPollError() {
    std::lock_guard<std::mutex> lock(mutex);
    PollErrorLocked();
}

void SimHubNode::PollErrorLocked() {
    if (nodeFd < 0 || pollError) return;
    // A stream socket whose peer goes away with data unread reports ECONNRESET as a pending
    // error, and so POLLERR, for as long as nobody reads it.
    const char byte = 'e';
    ssize_t ignored = ::write(nodeFd, &byte, 1);
    (void)ignored;
    ::close(peerFd);
    peerFd = -1;
    pollError = true;
}

void SimHubNode::InjectSamples(const std::vector<stm32l051_sensor_data>& records) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& r : records) PushLocked(r);
    SignalLocked();
}

std::vector<SimHubNode::Request> SimHubNode::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::vector<unsigned> SimHubNode::RequestNumbers() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<unsigned> out;
    for (const auto& r : requests) out.push_back(r.nr);
    return out;
}

void SimHubNode::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    requests.clear();
}

stm32l051_state SimHubNode::State() const {
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}

bool SimHubNode::Initialized() const {
    std::lock_guard<std::mutex> lock(mutex);
    return initialized;
}

size_t SimHubNode::Pending() const {
    std::lock_guard<std::mutex> lock(mutex);
    return fifo.size();
}

uint64_t SimHubNode::HubTicks() const {
    std::lock_guard<std::mutex> lock(mutex);
    return HubTicksLocked();
}

uint64_t SimHubNode::HubTicksLocked() const {
    return HubTicksAtLocked(monotonicNs());
}

uint64_t SimHubNode::HubTicksAtLocked(int64_t when) const {
    // The hub counts microseconds divided by the prescaler from the reset value.
    const int64_t elapsedUs = when > timestampBase ? (when - timestampBase) / 1000 : 0;
    return uint64_t(resetValue) + uint64_t(elapsedUs) / (prescaler ? prescaler : 1);
}

int SimHubNode::Ioctl(unsigned long request, void* arg) {
    const unsigned nr = _IOC_NR(request);
    if (_IOC_TYPE(request) != STM32L051_IOCTL_MAGIC || nr > STM32L051_IOCTL_MAX_NUM ||
        kCodes[nr] != request) {
        errno = ENOTTY;
        return -1;
    }
    if (arg == nullptr) {
        errno = EFAULT;
        return -1;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (int(nr) == heldRequest && heldSkip-- == 0) {
        auto hook = onRequest;
        lock.unlock();
        if (hook) hook(std::string(kRequestNames[nr]) + " held");
        for (;;) pause();
    }
    const stm32l051_state before = state;
    std::string text;
    int error = 0;
    auto inj = injections.find(nr);
    if (inj != injections.end()) {
        Injection& i = inj->second;
        if (i.skip > 0) {
            --i.skip;
        } else if (i.times == 0 || i.fired < i.times) {
            ++i.fired;
            error = i.error;
        }
    }
    int result = 0;
    if (error != 0) {
        text = "(injected)";
    } else {
        result = Dispatch(nr, arg, text);
        if (result != 0) error = errno;
    }
    std::ostringstream line;
    line << kRequestNames[nr];
    if (!text.empty()) line << " " << text;
    line << " state=" << stateName(before) << " -> ";
    if (error == 0)
        line << "0";
    else
        line << "-1 (" << std::strerror(error) << ")";
    requests.push_back({nr, line.str()});
    auto hook = onRequest;
    lock.unlock();
    if (hook) hook(line.str());
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

stm32l051_sensor_t* SimHubNode::FindSensor(uint32_t handle, stm32l051_sensor_type type) {
    for (auto& s : sensors)
        if (s.handle == handle && s.type == type) return &s;
    return nullptr;
}

int SimHubNode::ConfigVector(unsigned nr, const stm32l051_vec_sensor_cfg_cmd& cmd,
                             std::string& text) {
    std::ostringstream t;
    t << "handle=" << cmd.handle << " enabled=" << cmd.enabled
      << " range=" << cmd.configuration.range << " bandwidth=" << cmd.configuration.bandwidth;
    text = t.str();
    const bool accel = nr == 5;
    stm32l051_sensor_t* s = FindSensor(
        cmd.handle, accel ? STM32L051_SENSOR_TYPE_ACCELOROMETER : STM32L051_SENSOR_TYPE_GYROSCOPE);
    const uint32_t r = cmd.configuration.range, b = cmd.configuration.bandwidth;
    const bool rangeOk = accel ? (r == 4 || r == 8 || r == 16) : (r == 1000 || r == 2000);
    const bool bwOk = accel ? (b == 125 || b == 250 || b == 500 || b == 1000) : b == 200;
    if (!s || !isFlag(cmd.enabled) || !rangeOk || !bwOk) {
        errno = EINVAL;
        return -1;
    }
    s->enabled = cmd.enabled;
    s->configuration.vec_sensor_cfg = cmd.configuration;
    return 0;
}

int SimHubNode::Dispatch(unsigned nr, void* arg, std::string& text) {
    std::ostringstream t;
    // Everything but bring-up, firmware, EEPROM, error and time requests needs an initialised hub;
    // configuration is refused while streaming.
    const bool needsInit =
        nr == 2 || nr == 3 || nr == 4 || (nr >= 5 && nr <= 10) || nr == 15 || nr == 16;
    const bool isConfig = (nr >= 5 && nr <= 10) || nr == 15 || nr == 16;
    if (needsInit && !initialized) {
        errno = EPERM;
        return -1;
    }
    if (isConfig && state == STM32L051_START) {
        errno = EBUSY;
        return -1;
    }
    switch (nr) {
        case 0: {
            auto* status = static_cast<__u32*>(arg);
            if (firmwareCorrupted) {
                *status = STM32L051_INIT_STATUS_FW_CORRUPTED;
            } else if (initialized) {
                *status = STM32L051_INIT_STATUS_DEVICE_ALREADY_INITIALIZED;
            } else {
                *status = initStatus;
                initialized = initStatus == STM32L051_INIT_STATUS_SUCCESS;
            }
            t << "status=" << *status;
            text = t.str();
            return 0;
        }
        case 1:
            initialized = false;
            if (state != STM32L051_STOP) ++stops;
            state = STM32L051_STOP;
            fifo.clear();
            DrainLocked();
            cv.notify_all();
            return 0;
        case 2: {
            auto* info = static_cast<stm32l051_device_info_cmd*>(arg);
            info->timestamp_reset_value = resetValue;
            info->timestamp_prescaler = prescaler;
            info->driver_version = driverVersion;
            info->fw_version = fwVersion;
            info->num_sensors = deviceInfoCountOverride >= 0 ? uint32_t(deviceInfoCountOverride)
                                                             : uint32_t(sensors.size());
            info->hw_sync_enabled = hwSync;
            info->ts_fifo_length = tsFifo;
            info->imu_fifo_length = imuFifo;
            info->state = state;
            return 0;
        }
        case 3: {
            auto* list = static_cast<stm32l051_sensors_list_cmd*>(arg);
            const uint32_t room = list->num_sensors;
            t << "num_sensors=" << room;
            text = t.str();
            const size_t filled = std::min<size_t>(room, sensors.size());
            for (size_t i = 0; i < filled; ++i) list->sensors[i] = sensors[i];
            list->num_sensors = sensorsListCountOverride >= 0 ? uint32_t(sensorsListCountOverride)
                                                              : uint32_t(filled);
            return 0;
        }
        case 4: {
            const __u32 value = *static_cast<__u32*>(arg);
            t << "value=" << value;
            text = t.str();
            if (value > STM32L051_START) {
                errno = EINVAL;
                return -1;
            }
            if (value == STM32L051_START && state != STM32L051_START) ResetRatesLocked();
            if (value == STM32L051_STOP && state != STM32L051_STOP) ++stops;
            state = stm32l051_state(value);
            if (state == STM32L051_STOP) {
                fifo.clear();
                DrainLocked();
            }
            cv.notify_all();
            return 0;
        }
        case 5:
        case 6:
            return ConfigVector(nr, *static_cast<stm32l051_vec_sensor_cfg_cmd*>(arg), text);
        case 7: {
            const auto& cmd = *static_cast<stm32l051_external_sensor_cfg_cmd*>(arg);
            t << "handle=" << cmd.handle << " enabled=" << cmd.enabled
              << " falling_edge=" << cmd.configuration.falling_edge
              << " master=" << cmd.configuration.master;
            text = t.str();
            stm32l051_sensor_t* s = FindSensor(cmd.handle, STM32L051_SENSOR_TYPE_EXTERNAL);
            if (!s || !isFlag(cmd.enabled) || !isFlag(cmd.configuration.falling_edge) ||
                !isFlag(cmd.configuration.master)) {
                errno = EINVAL;
                return -1;
            }
            s->enabled = cmd.enabled;
            s->configuration.external_sensor_cfg = cmd.configuration;
            return 0;
        }
        case 8: {
            const auto& cmd = *static_cast<stm32l051_hw_sync_cfg_cmd*>(arg);
            t << "enabled=" << cmd.enabled;
            text = t.str();
            if (!isFlag(cmd.enabled)) {
                errno = EINVAL;
                return -1;
            }
            hwSync = cmd.enabled;
            return 0;
        }
        case 9: {
            const auto& cmd = *static_cast<stm32l051_ltr_cfg_cmd*>(arg);
            t << "ts_fifo_length=" << cmd.ts_fifo_length
              << " imu_fifo_length=" << cmd.imu_fifo_length;
            text = t.str();
            if (cmd.ts_fifo_length > MAX_LTR_FIFO_LEN || cmd.imu_fifo_length > MAX_LTR_FIFO_LEN) {
                errno = EINVAL;
                return -1;
            }
            tsFifo = cmd.ts_fifo_length;
            imuFifo = cmd.imu_fifo_length;
            return 0;
        }
        case 10: {
            const auto& cmd = *static_cast<stm32l051_timestamp_cfg_cmd*>(arg);
            t << "reset_value=" << cmd.reset_value << " prescaler=" << cmd.prescaler;
            text = t.str();
            if (cmd.prescaler < MIN_TIMESTAMP_PRESCALER ||
                uint64_t(cmd.prescaler) > MAX_TIMESTAMP_PRESCALER) {
                errno = EINVAL;
                return -1;
            }
            resetValue = cmd.reset_value;
            prescaler = cmd.prescaler;
            timestampBase = monotonicNs();
            return 0;
        }
        case 11: {
            const auto* cmd = static_cast<const stm32l051_fw_update_cmd*>(arg);
            t << "length=" << cmd->length;
            text = t.str();
            if (state == STM32L051_START) {
                errno = EBUSY;
                return -1;
            }
            if (cmd->length == 0 || cmd->length > kMaxFirmwareLength) {
                errno = EINVAL;
                return -1;
            }
            const auto* bytes = reinterpret_cast<const uint8_t*>(cmd->buffer);
            lastFirmware.assign(bytes, bytes + cmd->length);
            // A good image ends the corruption; bringing the hub up is still the tool's INIT.
            firmwareCorrupted = false;
            Changed();
            return 0;
        }
        case 12:
        case 13: {
            auto* cmd = static_cast<stm32l051_eeprom_access_cmd*>(arg);
            t << "address=" << cmd->address;
            text = t.str();
            if (size_t(cmd->address) + STM32L051_EEPROM_BLOCK_LENGTH > eeprom.size()) {
                errno = EINVAL;
                return -1;
            }
            if (nr == 12) {
                std::memcpy(cmd->buffer, eeprom.data() + cmd->address,
                            STM32L051_EEPROM_BLOCK_LENGTH);
            } else {
                std::memcpy(eeprom.data() + cmd->address, cmd->buffer,
                            STM32L051_EEPROM_BLOCK_LENGTH);
                Changed();
            }
            return 0;
        }
        case 14:
            static_cast<stm32l051_get_device_error_cmd*>(arg)->drv_error_mask = errorMask;
            return 0;
        case 15:
        case 16: {
            const auto& cmd = *static_cast<stm32l051_camera_sensor_cfg_args*>(arg);
            t << "handle=" << cmd.handle << " enabled=" << cmd.enabled;
            text = t.str();
            stm32l051_sensor_t* s =
                FindSensor(cmd.handle, nr == 15 ? STM32L051_SENSOR_TYPE_DEPTH_CAMERA
                                                : STM32L051_SENSOR_TYPE_MOTION_CAMERA);
            if (!s || !isFlag(cmd.enabled)) {
                errno = EINVAL;
                return -1;
            }
            s->enabled = cmd.enabled;
            return 0;
        }
        case 17:
            *static_cast<__u64*>(arg) = HubTicksLocked();
            return 0;
    }
    errno = ENOTTY;
    return -1;
}

ssize_t SimHubNode::Read(void* buffer, size_t length) {
    std::unique_lock<std::mutex> lock(mutex);
    if (nodeFd < 0) {
        errno = EBADF;
        return -1;
    }
    if (readError != 0) {
        const int error = readError;
        if (readErrorTimes > 0 && --readErrorTimes == 0) readError = 0;
        errno = error;
        return -1;
    }
    const size_t want = length / sizeof(stm32l051_sensor_data);
    if (want == 0) {
        errno = EINVAL;
        return -1;
    }
    if (fifo.empty()) {
        if (!blocking) {
            errno = EAGAIN;
            return -1;
        }
        // As the driver's read: wait for a record, the end of streaming or the node's release.
        const uint64_t stopsBefore = stops;
        cv.wait(lock, [&] { return !fifo.empty() || closing || stops != stopsBefore; });
        if (closing) {
            errno = EBADF;
            return -1;
        }
        if (fifo.empty()) return 0;
    }
    size_t n = std::min(want, fifo.size());
    size_t bytes = n * sizeof(stm32l051_sensor_data);
    if (shortReadBytes > 0 && bytes > shortReadBytes) {
        bytes = shortReadBytes;
        n = (bytes + sizeof(stm32l051_sensor_data) - 1) / sizeof(stm32l051_sensor_data);
        if (shortReadTimes > 0 && --shortReadTimes == 0) shortReadBytes = 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * sizeof(stm32l051_sensor_data);
        std::memcpy(out + at, &fifo.front(), std::min(sizeof(stm32l051_sensor_data), bytes - at));
        fifo.pop_front();
    }
    if (fifo.empty()) DrainLocked();
    return ssize_t(bytes);
}

void SimHubNode::ResetRatesLocked() {
    streamStart = monotonicNs();
    produced.clear();
}

void SimHubNode::PushLocked(const stm32l051_sensor_data& record) {
    if (fifo.size() >= kFifoCapacity) {
        fifo.pop_front();
        errorMask |= kErrorFifoOverflow;
    }
    fifo.push_back(record);
    cv.notify_all();
}

void SimHubNode::SignalLocked() {
    if (peerFd < 0 || fifo.empty()) return;
    // One byte at most waits on the node; taking it away and writing it again wakes every waiter,
    // edge-triggered epoll included, whatever was read in between.
    DrainLocked();
    const char byte = 'r';
    ssize_t ignored = ::write(peerFd, &byte, 1);
    (void)ignored;
}

void SimHubNode::DrainLocked() {
    // Reading the node after an error would clear the error it reports.
    if (nodeFd < 0 || pollError) return;
    char bytes[16];
    while (::read(nodeFd, bytes, sizeof(bytes)) > 0) {
    }
}

void SimHubNode::GenerateLocked() {
    const int64_t now = monotonicNs();
    const double elapsed = double(now - streamStart) / 1e9;
    bool any = false;
    for (const auto& s : sensors) {
        if (!s.enabled) continue;
        double rate = 0;
        switch (s.type) {
            case STM32L051_SENSOR_TYPE_ACCELOROMETER:
            case STM32L051_SENSOR_TYPE_GYROSCOPE:
                rate = s.configuration.vec_sensor_cfg.bandwidth;
                break;
            case STM32L051_SENSOR_TYPE_DEPTH_CAMERA:
            case STM32L051_SENSOR_TYPE_MOTION_CAMERA:
                rate = 30;
                break;
            default:
                break;  // external inputs fire only on their trigger
        }
        if (rate <= 0) continue;
        uint64_t& done = produced[s.handle];
        const uint64_t due = uint64_t(elapsed * rate);
        for (; done < due; ++done) {
            // Sample k of a sensor is taken (k + 1) / rate seconds after the start and reaches
            // the driver a little later, never later than now.
            const int64_t sampled = streamStart + int64_t(double(done + 1) * 1e9 / rate);
            stm32l051_sensor_data r{};
            r.hw_time_stamp = HubTicksAtLocked(sampled);
            r.system_time_stamp = uint64_t(std::min(sampled + kDriverLatencyNs, now));
            r.handle = s.handle;
            r.hw_frame_id = uint32_t(done);
            r.sequence_num = sequence++;
            if (s.type == STM32L051_SENSOR_TYPE_ACCELOROMETER ||
                s.type == STM32L051_SENSOR_TYPE_GYROSCOPE) {
                r.acc_data.x = int16_t(done % 100);
                r.acc_data.y = int16_t(-int(done % 50));
                r.acc_data.z = int16_t(s.type == STM32L051_SENSOR_TYPE_ACCELOROMETER ? 1000 : 0);
            }
            PushLocked(r);
            any = true;
        }
    }
    if (any) SignalLocked();
}

void SimHubNode::Producer() {
    // The hub's driver runs in the kernel and takes none of the program's signals.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock<std::mutex> lock(mutex);
    while (!closing) {
        if (state == STM32L051_START) GenerateLocked();
        cv.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void SimHubNode::Changed() {
    if (onChange) onChange();
}
