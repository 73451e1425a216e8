#pragma once

#include <libconfig.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "EepromOffset.h"
#include "SensorsList.h"
#include "SystemTime.h"
#include "stm32l051.h"
#include "v4l2-camera.h"

// One parsed hubctl configuration file. A file that cannot be read or parsed is reported and
// thrown as the int 1.
class conf {
public:
    explicit conf(const std::string& path);
    ~conf();
    conf(const conf&) = delete;
    conf& operator=(const conf&) = delete;

    const config_t* get() const { return &cfg; }

private:
    config_t cfg;
};

// Results of a read of a hub's records (do_log, uctlif::do_measure) that printed its error line:
// a failed or short read, and a node whose device is gone, which no later read can mend.
constexpr int kReadFailed = -1;
constexpr int kDeviceGone = -ENODEV;

// Per-hub latency store: up to 1000 samples and the clock pairs around the run.
struct measure_store {
    static constexpr int kMaxSamples = 1000;
    struct clock_pair {
        uint64_t before = 0;
        uint64_t hub = 0;
        uint64_t after = 0;
    };
    int count = 0;
    uint32_t handle[kMaxSamples] = {};
    uint64_t t0[kMaxSamples] = {};  // hub timestamp of the sample
    uint64_t t1[kMaxSamples] = {};  // host time the driver received it
    uint64_t t2[kMaxSamples] = {};  // host time hubctl read it
    clock_pair start;
    clock_pair end;
};

// One hub driven by hubctl: its settings from the configuration, its node, bring-up,
// configuration requests, information, firmware and EEPROM access, and latency measurement.
class uctlif {
public:
    uctlif(const conf* configuration, int index);
    ~uctlif();
    uctlif(const uctlif&) = delete;
    uctlif& operator=(const uctlif&) = delete;

    int init();
    int destroy();
    int set_state(stm32l051_state state);
    uint64_t get_timestamp();
    int get_dev_info();
    int dev_info();
    int get_sensor_info();
    int sensor_info();
    int config_accel();
    int config_gyro();
    int config_cam();
    int config_depth();
    int config_externals();
    int config_hwsync();
    int config_latency_tolerance();
    int config_timestamp();
    int update_fw(const std::string& path);
    int eeprom_read(const std::string& path, long offset);
    int eeprom_write(const std::string& path, long offset);
    // Stores one record: 0; 1 when nothing was stored and nothing failed (the store is full, no
    // record was ready, or the read found none); kReadFailed or kDeviceGone.
    int do_measure();
    void dump_measure_results();
    int measure_time();

    int fd() const { return devfd; }
    int index() const { return hubIndex; }
    const char* path() const { return devpath; }
    stm32l051_state state() const { return streamState; }
    const measure_store& measurements() const { return store; }
    measure_store& measurements() { return store; }
    v4l2::Camera* camera() { return cam.get(); }
    void start_clock_pair(measure_store::clock_pair& pair);

    // Settings as read from the configuration.
    struct vec_settings {
        const stm32l051_sensor_t* entry = nullptr;
        int active = 0;
        int range = 0;
        int bandwidth = 0;
    };
    struct cam_settings {
        const stm32l051_sensor_t* entry = nullptr;
        int active = 0;
        std::string devname;
        int subdev = 0;
    };
    struct depth_settings {
        const stm32l051_sensor_t* entry = nullptr;
        int active = 0;
    };
    struct external_settings {
        const stm32l051_sensor_t* entry = nullptr;
        int active = 0;
        int falling_edge = 0;
    };

private:
    // Read one key; a missing key prints the error line with the given source line.
    int lookup_int(const char* key, int& value, int line);
    int lookup_string(const char* key, std::string& value, int line);
    int config_external(int i);
    int request(unsigned long code, void* arg);
    bool listed(const stm32l051_sensor_t* entry, const char* kind);

    char devpath[50];
    int devfd = -1;
    int hubIndex;
    const conf* configuration;

public:
    // Values of the configuration keys; each has a usable value also when its key is missing.
    int blocking = 0;
    int ext_fifo_len = 0;
    int imu_fifo_len = 0;
    int reset_val = 0;
    int prescaler = MIN_TIMESTAMP_PRESCALER;
    stm32l051_state streamState = STM32L051_STOP;
    int hwsync = 0;
    vec_settings accel{nullptr, 0, STM32L051_ACC_RANGE_4, STM32L051_ACC_BW_125_HZ};
    vec_settings gyro{nullptr, 0, STM32L051_GYRO_RANGE_1000, STM32L051_GYRO_BW_200_HZ};
    cam_settings motion;
    depth_settings depth;
    external_settings external[2];
    stm32l051_device_info_cmd devinfo{};

private:
    SensorsListPtr sensors;
    std::unique_ptr<v4l2::Camera> cam;
    measure_store store;
};

// Prints bytes as "0x%02x, ", 16 to a line.
void hexdump(const unsigned char* bytes, size_t n);
