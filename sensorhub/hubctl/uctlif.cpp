#include "uctlif.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileDescriptor.h"
#include "FirmwareFile.h"
#include "HubDeviceIo.h"
#include "OutputFile.h"
#include "ReadFully.h"
#include "SensorsList.h"

#define UCTL_ERROR_AT(line, function, value) \
    printf("ERROR: uctlif:%d %s() cause=%lld\n", line, function, (long long)(value))
#define UCTL_ERROR(function, value) UCTL_ERROR_AT(__LINE__, function, value)
// Each key is read on a line of its own, so that its error line tells which key is missing.
#define LOOKUP_INT(key, value) lookup_int(key, value, __LINE__)
#define LOOKUP_STRING(key, value) lookup_string(key, value, __LINE__)
// A refused request: the error line, then the node and the driver's reason.
#define UCTL_REQUEST_ERROR(function, value)                 \
    do {                                                    \
        const int reason = errno;                           \
        UCTL_ERROR(function, value);                        \
        printf("%s: %s\n", devpath, std::strerror(reason)); \
    } while (0)

void hexdump(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        printf("0x%02x, ", bytes[i]);
        if ((i + 1) % 16 == 0) printf("\n");
    }
}

int uctlif::lookup_int(const char* key, int& value, int line) {
    char path[64];
    snprintf(path, sizeof(path), key, hubIndex);
    int v = 0;
    if (config_lookup_int(configuration->get(), path, &v) != CONFIG_TRUE) {
        UCTL_ERROR_AT(line, "uctlif", -1);
        return -1;
    }
    value = v;
    return 0;
}

int uctlif::lookup_string(const char* key, std::string& value, int line) {
    char path[64];
    snprintf(path, sizeof(path), key, hubIndex);
    const char* v = nullptr;
    if (config_lookup_string(configuration->get(), path, &v) != CONFIG_TRUE || !v) {
        UCTL_ERROR_AT(line, "uctlif", -1);
        return -1;
    }
    value = v;
    return 0;
}

uctlif::uctlif(const conf* c, int index) : hubIndex(index), configuration(c) {
    LOOKUP_INT("uctl%d.blocking", blocking);
    LOOKUP_INT("uctl%d.ext_fifo_len", ext_fifo_len);
    LOOKUP_INT("uctl%d.imu_fifo_len", imu_fifo_len);
    LOOKUP_INT("uctl%d.reset_val", reset_val);
    LOOKUP_INT("uctl%d.prescaler", prescaler);
    LOOKUP_INT("uctl%d.hwsync", hwsync);
    LOOKUP_INT("uctl%d.accel.active", accel.active);
    LOOKUP_INT("uctl%d.accel.range", accel.range);
    LOOKUP_INT("uctl%d.accel.bandwidth", accel.bandwidth);
    LOOKUP_INT("uctl%d.gyro.active", gyro.active);
    LOOKUP_INT("uctl%d.gyro.range", gyro.range);
    LOOKUP_INT("uctl%d.gyro.bandwidth", gyro.bandwidth);
    LOOKUP_INT("uctl%d.cam.active", motion.active);
    LOOKUP_STRING("uctl%d.cam.devname", motion.devname);
    LOOKUP_INT("uctl%d.cam.subdev", motion.subdev);
    LOOKUP_INT("uctl%d.depth.active", depth.active);
    LOOKUP_INT("uctl%d.external0.active", external[0].active);
    LOOKUP_INT("uctl%d.external0.falling_edge", external[0].falling_edge);
    LOOKUP_INT("uctl%d.external1.active", external[1].active);
    LOOKUP_INT("uctl%d.external1.falling_edge", external[1].falling_edge);
    snprintf(devpath, sizeof(devpath), "/dev/" STM32L051_DEVICE_FILE_NAME "-%d", index);
    devfd = -1;
}

uctlif::~uctlif() = default;

int uctlif::request(unsigned long code, void* arg) {
    if (devfd < 0) {
        errno = EBADF;
        return -1;
    }
    return HubDeviceIo::Instance().Ioctl(devfd, code, arg);
}

int uctlif::init() {
    if (motion.active) {
        cam = std::make_unique<v4l2::Camera>(motion.devname, unsigned(motion.subdev));
        cam->connect();
        cam->width = 640;
        cam->height = 480;
        cam->pixelFormat = v4l2_fourcc('B', 'G', '1', '0');
        cam->fps = 30;
        cam->captureMode = 8192;
        int r = cam->streamCreate(16);
        if (r != 0) {
            UCTL_ERROR("init", r);
            return r;
        }
        r = cam->streamEnable();
        if (r != 0) {
            UCTL_ERROR("init", r);
            return r;
        }
    }
    devfd = HubDeviceIo::Instance().Open(devpath, blocking ? O_RDWR : (O_RDWR | O_NONBLOCK));
    if (devfd < 0) {
        devfd = -1;
        return -1;
    }
    __u32 status = 0;
    const int r = request(STM32L051_IOCTL_INIT, &status);
    if (r < 0) {
        UCTL_ERROR("init", r);
        return -2;
    }
    switch (status) {
        case STM32L051_INIT_STATUS_SUCCESS:
            return 0;
        case STM32L051_INIT_STATUS_FW_CORRUPTED:
            printf("firmware is corrupted for %s\n", devpath);
            return -3;
        case STM32L051_INIT_STATUS_DEVICE_ALREADY_INITIALIZED:
            printf("%s is already initialized\n", devpath);
            return 0;
        default:
            printf("failed to power or internal error. status=%u\n", status);
            HubDeviceIo::Instance().Close(devfd);
            devfd = -1;
            return -4;
    }
}

int uctlif::destroy() {
    if (motion.active && cam) cam->streamDisable();
    if (devfd < 0) return -EALREADY;
    int unused = 0;
    request(STM32L051_IOCTL_UNINIT, &unused);
    const int r = HubDeviceIo::Instance().Close(devfd);
    devfd = -1;
    return r;
}

int uctlif::set_state(stm32l051_state wanted) {
    if (streamState == wanted) return 0;
    __u32 value = wanted;
    const int r = request(STM32L051_IOCTL_SET_STATE, &value);
    if (r < 0) return r;
    streamState = wanted;
    return 0;
}

uint64_t uctlif::get_timestamp() {
    __u64 value = ~__u64(0);
    request(STM32L051_IOCTL_GET_TIMESTAMP, &value);
    return value;
}

int uctlif::get_dev_info() {
    return request(STM32L051_IOCTL_GET_DEVICE_INFO, &devinfo);
}

int uctlif::dev_info() {
    stm32l051_device_info_cmd info{};
    const int r = request(STM32L051_IOCTL_GET_DEVICE_INFO, &info);
    if (r < 0) return r;
    printf("timestamp_reset_value = %u\n", info.timestamp_reset_value);
    printf("timestamp_prescaler = %d\n", int(info.timestamp_prescaler));
    printf("driver_version = %x\n", info.driver_version);
    printf("fw_version = %x\n", info.fw_version);
    printf("num_sensors = %d\n", int(info.num_sensors));
    printf("hw_sync_enabled = %d\n", int(info.hw_sync_enabled));
    printf("ts_fifo_length = %d\n", int(info.ts_fifo_length));
    printf("imu_fifo_length = %d\n", int(info.imu_fifo_length));
    printf("state = %d\n", int(info.state));
    return 0;
}

int uctlif::get_sensor_info() {
    // The step makes two requests: each failure gets an error line of its own.
    int r = request(STM32L051_IOCTL_GET_DEVICE_INFO, &devinfo);
    if (r < 0) {
        UCTL_ERROR("get_sensor_info", r);
        return r;
    }
    const unsigned count = devinfo.num_sensors;
    if (count > kMaxSensors) {
        UCTL_ERROR("get_sensor_info", count);
        return -EINVAL;
    }
    // Entries point into the list: forget them before the list goes.
    accel.entry = gyro.entry = motion.entry = depth.entry = nullptr;
    external[0].entry = external[1].entry = nullptr;
    sensors = AllocateSensorsList(count);
    if (!sensors) return -ENOMEM;
    r = request(STM32L051_IOCTL_GET_SENSORS_LIST, sensors.get());
    if (r < 0) {
        UCTL_ERROR("get_sensor_info", r);
        sensors->num_sensors = 0;
        return r;
    }
    ClampSensorsList(*sensors, count);
    int externals = 0;
    for (unsigned i = 0; i < sensors->num_sensors; ++i) {
        stm32l051_sensor_t& s = sensors->sensors[i];
        switch (s.type) {
            case STM32L051_SENSOR_TYPE_ACCELOROMETER:
                accel.entry = &s;
                break;
            case STM32L051_SENSOR_TYPE_GYROSCOPE:
                gyro.entry = &s;
                break;
            case STM32L051_SENSOR_TYPE_DEPTH_CAMERA:
                depth.entry = &s;
                break;
            case STM32L051_SENSOR_TYPE_MOTION_CAMERA:
                motion.entry = &s;
                break;
            case STM32L051_SENSOR_TYPE_EXTERNAL:
                if (externals < 2) external[externals++].entry = &s;
                break;
            default:
                break;
        }
    }
    return 0;
}

int uctlif::sensor_info() {
    get_sensor_info();
    if (!sensors) return 0;
    for (unsigned i = 0; i < sensors->num_sensors; ++i) {
        const stm32l051_sensor_t& s = sensors->sensors[i];
        printf("%s: Type=%d, Handle=%d, enabled=%d\n", s.name, int(s.type), int(s.handle),
               int(s.enabled));
        switch (s.type) {
            case STM32L051_SENSOR_TYPE_ACCELOROMETER:
            case STM32L051_SENSOR_TYPE_GYROSCOPE:
                printf("Range = %d, Bandwidth = %d\n", int(s.configuration.vec_sensor_cfg.range),
                       int(s.configuration.vec_sensor_cfg.bandwidth));
                break;
            case STM32L051_SENSOR_TYPE_DEPTH_CAMERA:
            case STM32L051_SENSOR_TYPE_MOTION_CAMERA:
            case STM32L051_SENSOR_TYPE_EXTERNAL:
                printf("falling_edge = %d\n",
                       int(s.configuration.external_sensor_cfg.falling_edge));
                break;
            default:
                break;
        }
    }
    return 0;
}

bool uctlif::listed(const stm32l051_sensor_t* entry, const char* kind) {
    if (entry) return true;
    printf("WARNING: %s lists no %s sensor, its configuration is skipped\n", devpath, kind);
    return false;
}

int uctlif::config_accel() {
    if (!listed(accel.entry, "accelerometer")) return 0;
    stm32l051_vec_sensor_cfg_cmd cmd{};
    cmd.handle = accel.entry->handle;
    cmd.enabled = __u32(accel.active);
    cmd.configuration.range = __u32(accel.range);
    cmd.configuration.bandwidth = __u32(accel.bandwidth);
    const bool streaming = streamState == STM32L051_START;
    if (streaming) set_state(STM32L051_PAUSE);
    const int r = request(STM32L051_IOCTL_SET_ACCL_CONFIG, &cmd);
    if (streaming) set_state(STM32L051_START);
    return r;
}

int uctlif::config_gyro() {
    if (!listed(gyro.entry, "gyroscope")) return 0;
    stm32l051_vec_sensor_cfg_cmd cmd{};
    cmd.handle = gyro.entry->handle;
    cmd.enabled = __u32(gyro.active);
    cmd.configuration.range = __u32(gyro.range);
    cmd.configuration.bandwidth = __u32(gyro.bandwidth);
    return request(STM32L051_IOCTL_SET_GYRO_CONFIG, &cmd);
}

int uctlif::config_cam() {
    if (!listed(motion.entry, "motion camera")) return 0;
    stm32l051_camera_sensor_cfg_args cmd{motion.entry->handle, __u32(motion.active)};
    return request(STM32L051_IOCTL_SET_MOTION_CAM_CONFIG, &cmd);
}

int uctlif::config_depth() {
    if (!listed(depth.entry, "depth camera")) return 0;
    stm32l051_camera_sensor_cfg_args cmd{depth.entry->handle, __u32(depth.active)};
    return request(STM32L051_IOCTL_SET_DEPTH_CAM_CONFIG, &cmd);
}

int uctlif::config_external(int i) {
    if (!listed(external[i].entry, i == 0 ? "first external" : "second external")) return 0;
    stm32l051_external_sensor_cfg_cmd cmd{};
    cmd.handle = external[i].entry->handle;
    cmd.enabled = __u32(external[i].active);
    cmd.configuration.falling_edge = __u32(external[i].falling_edge);
    cmd.configuration.master = 0;  // no key sets master mode
    return request(STM32L051_IOCTL_SET_EXT_SENSOR_CONFIG, &cmd);
}

int uctlif::config_externals() {
    int r = config_external(0);
    if (r < 0) {
        printf("%s errno=%d\n", devpath, errno);
        UCTL_ERROR("config_externals", r);
        return r;
    }
    r = config_external(1);
    if (r < 0) {
        printf("%s errno=%d\n", devpath, errno);
        UCTL_ERROR("config_externals", r);
    }
    return r;
}

int uctlif::config_hwsync() {
    stm32l051_hw_sync_cfg_cmd cmd{__u32(hwsync)};
    return request(STM32L051_IOCTL_HW_SYNC_CONFIG, &cmd);
}

int uctlif::config_latency_tolerance() {
    stm32l051_ltr_cfg_cmd cmd{__u32(ext_fifo_len), __u32(imu_fifo_len)};
    return request(STM32L051_IOCTL_SET_LTR_CONFIG, &cmd);
}

int uctlif::config_timestamp() {
    stm32l051_timestamp_cfg_cmd cmd{__u32(reset_val), __u32(prescaler)};
    return request(STM32L051_IOCTL_SET_TIMESTAMP_CONFIG, &cmd);
}

int uctlif::update_fw(const std::string& file) {
    FirmwareFile source;
    switch (source.Open(file)) {
        case FirmwareFile::CannotOpen:
            printf("cannot open firmware file %s: %s\n", file.c_str(),
                   std::strerror(source.Error()));
            return -1;
        case FirmwareFile::NotRegular:
            printf("%s is not a regular file\n", file.c_str());
            return -1;
        default:
            break;
    }
    printf("firmware size: %lld\n", source.Size());
    std::vector<unsigned char> image;
    switch (source.Read(image)) {
        case FirmwareFile::BadSize:
            printf("firmware size must be between 1 and %lld bytes\n", FirmwareFile::kMaxSize);
            return -1;
        case FirmwareFile::ReadFailed:
            printf("fw file read failed\n");
            return -1;
        default:
            break;
    }
    std::unique_ptr<stm32l051_fw_update_cmd, FreeDeleter> cmd(static_cast<stm32l051_fw_update_cmd*>(
        std::calloc(1, sizeof(stm32l051_fw_update_cmd) + image.size())));
    if (!cmd) return -ENOMEM;
    cmd->length = __u32(image.size());
    std::memcpy(cmd->buffer, image.data(), image.size());
    const int r = request(STM32L051_IOCTL_UPDATE_FIRMWARE, cmd.get());
    if (r < 0) UCTL_REQUEST_ERROR("update_fw", r);
    return r;
}

int uctlif::eeprom_read(const std::string& file, long offset) {
    if (offset < 0 || offset > kMaxEepromOffset) {
        UCTL_ERROR("eeprom_read", offset);
        return -EINVAL;
    }
    stm32l051_eeprom_access_cmd cmd{};
    cmd.address = __u16(offset);
    const int r = request(STM32L051_IOCTL_READ_EEPROM, &cmd);
    if (r < 0) {
        UCTL_REQUEST_ERROR("eeprom_read", r);
        return r;
    }
    if (file == "stdout") {
        hexdump(cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH);
        return 0;
    }
    // Written where it is named, as the operator expects of an output file.
    OutputFile out;
    int error = out.Open(file, 0777);
    if (error == 0) error = out.Write(cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH);
    if (error == 0) error = out.Close();
    if (error != 0) {
        printf("cannot write %s: %s\n", file.c_str(), std::strerror(error));
        return -1;
    }
    return 0;
}

int uctlif::eeprom_write(const std::string& file, long offset) {
    if (offset < 0 || offset > kMaxEepromOffset) {
        UCTL_ERROR("eeprom_write", offset);
        return -EINVAL;
    }
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (in.get() < 0 || fstat(in.get(), &st) != 0) {
        printf("cannot open EEPROM image %s: %s\n", file.c_str(), std::strerror(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        printf("%s is not a regular file\n", file.c_str());
        return -1;
    }
    if (st.st_size != STM32L051_EEPROM_BLOCK_LENGTH) {
        printf("EEPROM image %s holds %lld bytes, not %d\n", file.c_str(), (long long)st.st_size,
               STM32L051_EEPROM_BLOCK_LENGTH);
        return -1;
    }
    stm32l051_eeprom_access_cmd cmd{};
    const ssize_t got = ReadFully(in.get(), cmd.buffer, STM32L051_EEPROM_BLOCK_LENGTH);
    if (got != ssize_t(STM32L051_EEPROM_BLOCK_LENGTH)) {
        printf("cannot read EEPROM image %s: %s\n", file.c_str(),
               got < 0 ? std::strerror(errno) : "file ended early");
        return -1;
    }
    ::close(in.release());
    cmd.address = __u16(offset);
    const int r = request(STM32L051_IOCTL_WRITE_EEPROM, &cmd);
    if (r < 0) UCTL_REQUEST_ERROR("eeprom_write", r);
    return r;
}

void uctlif::start_clock_pair(measure_store::clock_pair& pair) {
    pair.before = systemTime();
    pair.hub = get_timestamp();
    pair.after = systemTime();
}

int uctlif::do_measure() {
    if (store.count >= measure_store::kMaxSamples) return 1;
    stm32l051_sensor_data record;
    ssize_t n;
    do {
        n = HubDeviceIo::Instance().Read(devfd, &record, sizeof(record));
    } while (n < 0 && errno == EINTR);
    if (n >= ssize_t(sizeof(record))) {
        const int i = store.count++;
        store.handle[i] = record.handle;
        store.t0[i] = record.hw_time_stamp;
        store.t1[i] = record.system_time_stamp;
        store.t2[i] = systemTime();
        return 0;
    }
    if (n == 0) return 1;
    if (n < 0 && errno == EAGAIN) return 1;  // nothing ready after all
    const bool gone = n < 0 && errno == ENODEV;
    UCTL_ERROR("do_measure", n);
    return gone ? kDeviceGone : kReadFailed;
}

void uctlif::dump_measure_results() {
    printf(",,,,,,,,,%llu,%llu,%llu\n", (unsigned long long)store.start.hub,
           (unsigned long long)store.start.before, (unsigned long long)store.start.after);
    printf(",,,,,,,,,%llu,%llu,%llu\n", (unsigned long long)store.end.hub,
           (unsigned long long)store.end.before, (unsigned long long)store.end.after);
    printf(
        "handle,,fw_timestamp(t0),isr_timestamp(t1),app_timestamp(t2),t1 - t0,t2 - t1,t2 - "
        "t0\n");
    for (uint32_t h = 0; h <= 5; ++h)
        for (int i = 0; i < store.count; ++i)
            if (store.handle[i] == h)
                printf("%u,%llu,,%llu,%llu\n", h, (unsigned long long)store.t0[i],
                       (unsigned long long)store.t1[i], (unsigned long long)store.t2[i]);
}

int uctlif::measure_time() {
    set_state(STM32L051_START);
    usleep(10000);
    set_state(STM32L051_START);
    start_clock_pair(store.start);
    store.count = 0;
    int stored = 0;
    for (int k = 0; k < 100 + measure_store::kMaxSamples; ++k) {
        stm32l051_sensor_data record;
        for (;;) {
            if (!blocking) {
                pollfd p{devfd, POLLIN, 0};
                const int ready = poll(&p, 1, 200);
                if (ready < 0) {
                    UCTL_ERROR("measure_time", ready);
                    return -1;
                }
                if (ready == 0) continue;
            }
            const ssize_t n = HubDeviceIo::Instance().Read(devfd, &record, sizeof(record));
            if (n >= ssize_t(sizeof(record))) break;
            if (n < 0 && errno == EAGAIN) continue;  // not a failure: wait again
            UCTL_ERROR("measure_time", n);
            return -1;
        }
        if (k < 100) continue;
        store.handle[stored] = record.handle;
        store.t0[stored] = record.hw_time_stamp;
        store.t1[stored] = record.system_time_stamp;
        store.t2[stored] = systemTime();
        store.count = ++stored;
        fputs(".", stderr);
        if (stored % 100 == 0) fputs("\n", stderr);
    }
    start_clock_pair(store.end);
    set_state(STM32L051_STOP);

    const double startMid = (double(store.start.before) + double(store.start.after)) / 2;
    const double endMid = (double(store.end.before) + double(store.end.after)) / 2;
    const double hubSpan = double(store.end.hub) - double(store.start.hub);
    // A hub clock that did not move gives no fit; the differences are then shown unfitted.
    const double slope = hubSpan != 0 ? (endMid - startMid) / hubSpan : 0;
    const double offset = endMid - double(store.end.hub) * slope;
    printf(",,,,,,,,%llu,%llu,%llu,%f,%f\n", (unsigned long long)store.start.hub,
           (unsigned long long)store.start.before, (unsigned long long)store.start.after, startMid,
           slope);
    printf(",,,,,,,,%llu,%llu,%llu,%f,%f\n", (unsigned long long)store.end.hub,
           (unsigned long long)store.end.before, (unsigned long long)store.end.after, endMid,
           offset);
    printf(
        "handle,fw_timestamp(t0),isr_timestamp(t1),app_timestamp(t2),t1 - t0,t2 - t1,t2 - "
        "t0\n");
    double sum[2] = {0, 0};
    int n[2] = {0, 0};
    for (int i = 0; i < store.count; ++i) {
        const double d10 = double(store.t1[i]) - (double(store.t0[i]) * slope + offset);
        const double d21 = double(store.t2[i]) - double(store.t1[i]);
        const double d20 = d10 + d21;
        printf("%u,%llu,%llu,%llu,%f,%f,%f\n", store.handle[i], (unsigned long long)store.t0[i],
               (unsigned long long)store.t1[i], (unsigned long long)store.t2[i], d10, d21, d20);
        if (store.handle[i] < 2) {
            sum[store.handle[i]] += d20;
            ++n[store.handle[i]];
        }
    }
    printf("average latency (accellerometer): %f\n", n[0] ? sum[0] / n[0] : 0.0);
    printf("average latency (gyro): %f\n", n[1] ? sum[1] / n[1] : 0.0);
    return 0;
}
