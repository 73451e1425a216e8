#pragma once

// User-space view of the STM32L051 sensor-hub kernel driver: request codes, argument records and
// the sample record returned by read(). The driver is the other party of these layouts, so every
// size and offset below is pinned by static checks.

#include <linux/ioctl.h>
#include <linux/types.h>

#include <cstddef>

#define STM32L051_DEVICE_FILE_NAME "stm32l051"
#define STM32L051_SENSOR_NAME_MAX_LENGTH 32
#define MAX_LTR_FIFO_LEN 0x7F
#define MIN_TIMESTAMP_PRESCALER 1
#define MAX_TIMESTAMP_PRESCALER 65536
#define STM32L051_EEPROM_BLOCK_LENGTH (252)
#define STM32L051_IOCTL_MAGIC 'u'
#define STM32L051_IOCTL_MAX_NUM 17

// Enumerations are 32-bit fields filled by the driver: a fixed underlying type keeps any value it
// sends a valid value of the type.
enum stm32l051_sensor_type : __u32 {
    STM32L051_SENSOR_TYPE_ACCELOROMETER = 0,
    STM32L051_SENSOR_TYPE_GYROSCOPE = 1,
    STM32L051_SENSOR_TYPE_DEPTH_CAMERA = 2,
    STM32L051_SENSOR_TYPE_MOTION_CAMERA = 3,
    STM32L051_SENSOR_TYPE_EXTERNAL = 4,
};

enum stm32l051_acc_bw : __u32 {
    STM32L051_ACC_BW_125_HZ = 125,
    STM32L051_ACC_BW_250_HZ = 250,
    STM32L051_ACC_BW_500_HZ = 500,
    STM32L051_ACC_BW_1000_HZ = 1000,
    STM32L051_ACC_BW_INVALID = 65535,
};

enum stm32l051_acc_range : __u32 {
    STM32L051_ACC_RANGE_4 = 4,
    STM32L051_ACC_RANGE_8 = 8,
    STM32L051_ACC_RANGE_16 = 16,
    STM32L051_ACC_RANGE_INVALID = 65535,
};

enum stm32l051_gyro_bw : __u32 {
    STM32L051_GYRO_BW_200_HZ = 200,
    STM32L051_GYRO_BW_INVALID = 65535,
};

enum stm32l051_gyro_range : __u32 {
    STM32L051_GYRO_RANGE_1000 = 1000,
    STM32L051_GYRO_RANGE_2000 = 2000,
    STM32L051_GYRO_RANGE_INVALID = 65535,
};

enum stm32l051_state : __u32 {
    STM32L051_STOP = 0,
    STM32L051_PAUSE = 1,
    STM32L051_START = 2,
};

enum stm32l051_init_cmd_status : __u32 {
    STM32L051_INIT_STATUS_SUCCESS = 0,
    STM32L051_INIT_STATUS_FW_CORRUPTED = 1,
    STM32L051_INIT_STATUS_FAILED_TO_POWER_UP = 2,
    STM32L051_INIT_STATUS_DEVICE_ALREADY_INITIALIZED = 3,
    STM32L051_INIT_STATUS_INTERNAL_ERROR = 4,
};

#pragma pack(push, 4)

struct stm32l051_sensor_vec_data {
    __s16 x;
    __s16 y;
    __s16 z;
};

struct stm32l051_sensor_data {
    __u64 hw_time_stamp;
    __u64 system_time_stamp;
    __u32 handle;
    __u32 hw_frame_id;
    __u32 sequence_num;
    union {
        struct stm32l051_sensor_vec_data acc_data;
        struct stm32l051_sensor_vec_data gyro_data;
    };
};

struct stm32l051_vec_sensor_cfg {
    __u32 range;
    __u32 bandwidth;
};

struct stm32l051_external_sensor_cfg {
    __u32 falling_edge;
    __u32 master;
};

struct stm32l051_sensor_t {
    __u32 handle;
    char name[STM32L051_SENSOR_NAME_MAX_LENGTH];
    enum stm32l051_sensor_type type;
    __u32 enabled;
    union {
        struct stm32l051_external_sensor_cfg external_sensor_cfg;
        struct stm32l051_vec_sensor_cfg vec_sensor_cfg;
    } configuration;
};

struct stm32l051_vec_sensor_cfg_cmd {
    __u32 handle;
    __u32 enabled;
    struct stm32l051_vec_sensor_cfg configuration;
};

struct stm32l051_external_sensor_cfg_cmd {
    __u32 handle;
    __u32 enabled;
    struct stm32l051_external_sensor_cfg configuration;
};

struct stm32l051_hw_sync_cfg_cmd {
    __u32 enabled;
};

struct stm32l051_ltr_cfg_cmd {
    __u32 ts_fifo_length;
    __u32 imu_fifo_length;
};

struct stm32l051_timestamp_cfg_cmd {
    __u32 reset_value;
    __u32 prescaler;
};

struct stm32l051_device_info_cmd {
    __u32 timestamp_reset_value;
    __u32 timestamp_prescaler;
    __u32 driver_version;
    __u32 fw_version;
    __u32 num_sensors;
    __u32 hw_sync_enabled;
    __u32 ts_fifo_length;
    __u32 imu_fifo_length;
    enum stm32l051_state state;
};

// Used with num_sensors entries; the declared single entry only fixes the layout.
struct stm32l051_sensors_list_cmd {
    __u32 num_sensors;
    struct stm32l051_sensor_t sensors[1];
};

// Used with length image bytes after the length field.
struct stm32l051_fw_update_cmd {
    __u32 length;
    char buffer[1];
};

struct stm32l051_eeprom_access_cmd {
    __u16 address;
    unsigned char buffer[STM32L051_EEPROM_BLOCK_LENGTH];
};

struct stm32l051_get_device_error_cmd {
    __u32 drv_error_mask;
};

// Argument of STM32L051_IOCTL_SET_DEPTH_CAM_CONFIG and STM32L051_IOCTL_SET_MOTION_CAM_CONFIG; the
// request macros name the type only through a pointer.
struct stm32l051_camera_sensor_cfg_args {
    __u32 handle;
    __u32 enabled;
};

#pragma pack(pop)

// Named by request macros only; their size field is that of a pointer.
struct stm32l051_ltr_cfg;
struct stm32l051_camera_sensor_cfg_cmd;

// The driver's macros name pointer types for most requests, so their size field is 8 whatever the
// record carried; set-state names a 4-byte value.
#define STM32L051_IOCTL_INIT _IOW(STM32L051_IOCTL_MAGIC, 0, enum stm32l051_init_cmd_status*)
#define STM32L051_IOCTL_UNINIT _IOW(STM32L051_IOCTL_MAGIC, 1, int)
#define STM32L051_IOCTL_GET_DEVICE_INFO \
    _IOR(STM32L051_IOCTL_MAGIC, 2, struct stm32l051_device_info_cmd*)
#define STM32L051_IOCTL_GET_SENSORS_LIST \
    _IOR(STM32L051_IOCTL_MAGIC, 3, struct stm32l051_sensors_list_cmd*)
#define STM32L051_IOCTL_SET_STATE _IOW(STM32L051_IOCTL_MAGIC, 4, __u32)
#define STM32L051_IOCTL_SET_ACCL_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 5, struct stm32l051_vec_sensor_cfg_cmd*)
#define STM32L051_IOCTL_SET_GYRO_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 6, struct stm32l051_vec_sensor_cfg_cmd*)
#define STM32L051_IOCTL_SET_EXT_SENSOR_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 7, struct stm32l051_external_sensor_cfg_cmd*)
#define STM32L051_IOCTL_HW_SYNC_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 8, struct stm32l051_hw_sync_cfg_cmd)
#define STM32L051_IOCTL_SET_LTR_CONFIG _IOW(STM32L051_IOCTL_MAGIC, 9, struct stm32l051_ltr_cfg*)
#define STM32L051_IOCTL_SET_TIMESTAMP_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 10, struct stm32l051_timestamp_cfg_cmd*)
#define STM32L051_IOCTL_UPDATE_FIRMWARE \
    _IOW(STM32L051_IOCTL_MAGIC, 11, struct stm32l051_fw_update_cmd*)
#define STM32L051_IOCTL_READ_EEPROM \
    _IOR(STM32L051_IOCTL_MAGIC, 12, struct stm32l051_eeprom_access_cmd*)
#define STM32L051_IOCTL_WRITE_EEPROM \
    _IOW(STM32L051_IOCTL_MAGIC, 13, struct stm32l051_eeprom_access_cmd*)
#define STM32L051_IOCTL_GET_DEVICE_ERROR \
    _IOR(STM32L051_IOCTL_MAGIC, 14, struct stm32l051_get_device_error_cmd*)
#define STM32L051_IOCTL_SET_DEPTH_CAM_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 15, struct stm32l051_camera_sensor_cfg_cmd*)
#define STM32L051_IOCTL_SET_MOTION_CAM_CONFIG \
    _IOW(STM32L051_IOCTL_MAGIC, 16, struct stm32l051_camera_sensor_cfg_cmd*)
#define STM32L051_IOCTL_GET_TIMESTAMP _IOR(STM32L051_IOCTL_MAGIC, 17, unsigned long*)

static_assert(sizeof(enum stm32l051_sensor_type) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_acc_bw) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_acc_range) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_gyro_bw) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_gyro_range) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_state) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(enum stm32l051_init_cmd_status) == 4, "enumerations are 4 bytes wide");
static_assert(sizeof(struct stm32l051_sensor_vec_data) == 6, "vector sample layout");
static_assert(sizeof(struct stm32l051_sensor_data) == 36, "sample record layout");
static_assert(offsetof(struct stm32l051_sensor_data, system_time_stamp) == 8, "sample record");
static_assert(offsetof(struct stm32l051_sensor_data, handle) == 16, "sample record layout");
static_assert(offsetof(struct stm32l051_sensor_data, hw_frame_id) == 20, "sample record layout");
static_assert(offsetof(struct stm32l051_sensor_data, sequence_num) == 24, "sample record");
static_assert(offsetof(struct stm32l051_sensor_data, acc_data) == 28, "sample record layout");
static_assert(sizeof(struct stm32l051_sensor_t) == 52, "sensor entry layout");
static_assert(offsetof(struct stm32l051_sensor_t, name) == 4, "sensor entry layout");
static_assert(offsetof(struct stm32l051_sensor_t, type) == 36, "sensor entry layout");
static_assert(offsetof(struct stm32l051_sensor_t, enabled) == 40, "sensor entry layout");
static_assert(offsetof(struct stm32l051_sensor_t, configuration) == 44, "sensor entry layout");
static_assert(sizeof(struct stm32l051_vec_sensor_cfg_cmd) == 16, "request layout");
static_assert(offsetof(struct stm32l051_vec_sensor_cfg_cmd, configuration) == 8, "request");
static_assert(sizeof(struct stm32l051_external_sensor_cfg_cmd) == 16, "request layout");
static_assert(sizeof(struct stm32l051_hw_sync_cfg_cmd) == 4, "request layout");
static_assert(sizeof(struct stm32l051_ltr_cfg_cmd) == 8, "request layout");
static_assert(sizeof(struct stm32l051_timestamp_cfg_cmd) == 8, "request layout");
static_assert(sizeof(struct stm32l051_device_info_cmd) == 36, "request layout");
static_assert(offsetof(struct stm32l051_device_info_cmd, state) == 32, "request layout");
static_assert(sizeof(struct stm32l051_sensors_list_cmd) == 56, "request layout");
static_assert(offsetof(struct stm32l051_sensors_list_cmd, sensors) == 4, "request layout");
static_assert(sizeof(struct stm32l051_fw_update_cmd) == 8, "request layout");
static_assert(offsetof(struct stm32l051_fw_update_cmd, buffer) == 4, "request layout");
static_assert(sizeof(struct stm32l051_eeprom_access_cmd) == 254, "request layout");
static_assert(offsetof(struct stm32l051_eeprom_access_cmd, buffer) == 2, "request layout");
static_assert(sizeof(struct stm32l051_get_device_error_cmd) == 4, "request layout");
static_assert(sizeof(struct stm32l051_camera_sensor_cfg_args) == 8, "request layout");
