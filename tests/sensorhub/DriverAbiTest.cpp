// The driver header is a binary contract with the kernel driver: pin every code, size and offset.
#include <gtest/gtest.h>

#include <cstddef>

#include "stm32l051.h"

namespace {

struct Code {
    const char* name;
    unsigned long actual;
    unsigned long expected;
};

TEST(HubDriverAbi, RequestCodesAreTheDriversBitForBit) {
    const Code codes[] = {
        {"INIT", STM32L051_IOCTL_INIT, 0x40087500},
        {"UNINIT", STM32L051_IOCTL_UNINIT, 0x40047501},
        {"GET_DEVICE_INFO", STM32L051_IOCTL_GET_DEVICE_INFO, 0x80087502},
        {"GET_SENSORS_LIST", STM32L051_IOCTL_GET_SENSORS_LIST, 0x80087503},
        {"SET_STATE", STM32L051_IOCTL_SET_STATE, 0x40047504},
        {"SET_ACCL_CONFIG", STM32L051_IOCTL_SET_ACCL_CONFIG, 0x40087505},
        {"SET_GYRO_CONFIG", STM32L051_IOCTL_SET_GYRO_CONFIG, 0x40087506},
        {"SET_EXT_SENSOR_CONFIG", STM32L051_IOCTL_SET_EXT_SENSOR_CONFIG, 0x40087507},
        {"HW_SYNC_CONFIG", STM32L051_IOCTL_HW_SYNC_CONFIG, 0x40047508},
        {"SET_LTR_CONFIG", STM32L051_IOCTL_SET_LTR_CONFIG, 0x40087509},
        {"SET_TIMESTAMP_CONFIG", STM32L051_IOCTL_SET_TIMESTAMP_CONFIG, 0x4008750a},
        {"UPDATE_FIRMWARE", STM32L051_IOCTL_UPDATE_FIRMWARE, 0x4008750b},
        {"READ_EEPROM", STM32L051_IOCTL_READ_EEPROM, 0x8008750c},
        {"WRITE_EEPROM", STM32L051_IOCTL_WRITE_EEPROM, 0x4008750d},
        {"GET_DEVICE_ERROR", STM32L051_IOCTL_GET_DEVICE_ERROR, 0x8008750e},
        {"SET_DEPTH_CAM_CONFIG", STM32L051_IOCTL_SET_DEPTH_CAM_CONFIG, 0x4008750f},
        {"SET_MOTION_CAM_CONFIG", STM32L051_IOCTL_SET_MOTION_CAM_CONFIG, 0x40087510},
        {"GET_TIMESTAMP", STM32L051_IOCTL_GET_TIMESTAMP, 0x80087511},
    };
    for (size_t nr = 0; nr < sizeof(codes) / sizeof(codes[0]); ++nr) {
        SCOPED_TRACE(codes[nr].name);
        EXPECT_EQ(codes[nr].actual, codes[nr].expected);
        EXPECT_EQ(_IOC_NR(codes[nr].actual), nr);
        EXPECT_EQ(_IOC_TYPE(codes[nr].actual), unsigned(STM32L051_IOCTL_MAGIC));
    }
    EXPECT_EQ(STM32L051_IOCTL_MAX_NUM, 17);
    // The size field is that of the pointer the macro names, not of the record carried.
    EXPECT_NE(STM32L051_IOCTL_SET_ACCL_CONFIG,
              (unsigned long)_IOW('u', 5, struct stm32l051_vec_sensor_cfg_cmd));
}

TEST(HubDriverAbi, RecordSizesAndOffsets) {
    struct Layout {
        const char* what;
        size_t actual;
        size_t expected;
    };
    const Layout layouts[] = {
        {"sensor_data", sizeof(stm32l051_sensor_data), 36},
        {"sensor_data.system_time_stamp", offsetof(stm32l051_sensor_data, system_time_stamp), 8},
        {"sensor_data.handle", offsetof(stm32l051_sensor_data, handle), 16},
        {"sensor_data.hw_frame_id", offsetof(stm32l051_sensor_data, hw_frame_id), 20},
        {"sensor_data.sequence_num", offsetof(stm32l051_sensor_data, sequence_num), 24},
        {"sensor_data.acc_data", offsetof(stm32l051_sensor_data, acc_data), 28},
        {"sensor_data.gyro_data", offsetof(stm32l051_sensor_data, gyro_data), 28},
        {"sensor_vec_data", sizeof(stm32l051_sensor_vec_data), 6},
        {"sensor_t", sizeof(stm32l051_sensor_t), 52},
        {"sensor_t.name", offsetof(stm32l051_sensor_t, name), 4},
        {"sensor_t.type", offsetof(stm32l051_sensor_t, type), 36},
        {"sensor_t.enabled", offsetof(stm32l051_sensor_t, enabled), 40},
        {"sensor_t.configuration", offsetof(stm32l051_sensor_t, configuration), 44},
        {"vec_sensor_cfg_cmd", sizeof(stm32l051_vec_sensor_cfg_cmd), 16},
        {"vec_sensor_cfg_cmd.bandwidth",
         offsetof(stm32l051_vec_sensor_cfg_cmd, configuration.bandwidth), 12},
        {"external_sensor_cfg_cmd", sizeof(stm32l051_external_sensor_cfg_cmd), 16},
        {"external_sensor_cfg_cmd.master",
         offsetof(stm32l051_external_sensor_cfg_cmd, configuration.master), 12},
        {"hw_sync_cfg_cmd", sizeof(stm32l051_hw_sync_cfg_cmd), 4},
        {"ltr_cfg_cmd", sizeof(stm32l051_ltr_cfg_cmd), 8},
        {"timestamp_cfg_cmd", sizeof(stm32l051_timestamp_cfg_cmd), 8},
        {"device_info_cmd", sizeof(stm32l051_device_info_cmd), 36},
        {"device_info_cmd.num_sensors", offsetof(stm32l051_device_info_cmd, num_sensors), 16},
        {"device_info_cmd.state", offsetof(stm32l051_device_info_cmd, state), 32},
        {"sensors_list_cmd", sizeof(stm32l051_sensors_list_cmd), 56},
        {"fw_update_cmd", sizeof(stm32l051_fw_update_cmd), 8},
        {"fw_update_cmd.buffer", offsetof(stm32l051_fw_update_cmd, buffer), 4},
        {"eeprom_access_cmd", sizeof(stm32l051_eeprom_access_cmd), 254},
        {"eeprom_access_cmd.buffer", offsetof(stm32l051_eeprom_access_cmd, buffer), 2},
        {"get_device_error_cmd", sizeof(stm32l051_get_device_error_cmd), 4},
        {"camera_sensor_cfg", sizeof(stm32l051_camera_sensor_cfg_args), 8},
        {"read of 127 records", MAX_LTR_FIFO_LEN * sizeof(stm32l051_sensor_data), 4572},
        {"list of 4 entries", 4 + 4 * sizeof(stm32l051_sensor_t), 212},
    };
    for (const Layout& l : layouts) EXPECT_EQ(l.actual, l.expected) << l.what;
}

TEST(HubDriverAbi, EnumeratorValues) {
    EXPECT_EQ(STM32L051_SENSOR_TYPE_ACCELOROMETER, 0);
    EXPECT_EQ(STM32L051_SENSOR_TYPE_EXTERNAL, 4);
    EXPECT_EQ(STM32L051_ACC_BW_1000_HZ, 1000);
    EXPECT_EQ(STM32L051_ACC_RANGE_INVALID, 65535);
    EXPECT_EQ(STM32L051_GYRO_BW_200_HZ, 200);
    EXPECT_EQ(STM32L051_GYRO_RANGE_2000, 2000);
    EXPECT_EQ(STM32L051_START, 2);
    EXPECT_EQ(STM32L051_INIT_STATUS_INTERNAL_ERROR, 4);
    EXPECT_EQ(STM32L051_EEPROM_BLOCK_LENGTH, 252);
    EXPECT_EQ(MAX_TIMESTAMP_PRESCALER, 65536);
}

}  // namespace
