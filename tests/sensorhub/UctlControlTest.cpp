#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "HubSimFixture.h"
#include "UctlControl.h"

namespace {

using Numbers = std::vector<unsigned>;
constexpr unsigned kSetState = 4, kAccel = 5, kGyro = 6, kExternal = 7, kHwSync = 8, kLtr = 9,
                   kTimestamp = 10, kFirmware = 11;

stm32l051_sensor_t entry(uint32_t handle, const char* name, stm32l051_sensor_type type) {
    stm32l051_sensor_t s{};
    s.handle = handle;
    std::strncpy(s.name, name, sizeof(s.name) - 1);
    s.type = type;
    return s;
}

class UctlControlTest : public HubSimTest {
protected:
    void SetUp() override {
        ASSERT_EQ(control.OpenDevice(false), 0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(control.InitDevice(), UctlControl::Success);
        testing::internal::GetCapturedStdout();
        node().ClearRequests();
    }

    std::string captured(const std::function<void()>& f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    UctlControl control{"/dev/stm32l051-0"};
};

TEST_F(UctlControlTest, ConfigurationWhileStreamingIsWrappedInPauseAndStart) {
    ASSERT_EQ(control.StartStreaming(), 0);
    node().ClearRequests();
    struct Case {
        const char* what;
        std::function<int()> call;
        unsigned request;
    };
    const Case cases[] = {
        {"accel",
         [&] {
             return control.ConfigAccelerometer(STM32L051_ACC_RANGE_16, STM32L051_ACC_BW_250_HZ,
                                                true);
         },
         kAccel},
        {"gyro",
         [&] {
             return control.ConfigGyro(STM32L051_GYRO_RANGE_2000, STM32L051_GYRO_BW_200_HZ, true);
         },
         kGyro},
        {"external", [&] { return control.ConfigExternalSensor(1, true, true, false); }, kExternal},
        {"hw sync", [&] { return control.ConfigHwSync(true); }, kHwSync},
        {"ltr", [&] { return control.ConfigLatencyTolerance(10, 20); }, kLtr},
        {"timestamp", [&] { return control.ConfigTimestamp(0, 32); }, kTimestamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node().ClearRequests();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(node().RequestNumbers(), (Numbers{kSetState, c.request, kSetState}));
        EXPECT_EQ(control.GetDeviceState(), STM32L051_START);
        EXPECT_EQ(node().State(), STM32L051_START);
    }
    // The driver saw the configuration with the stream paused.
    const auto r = node().Requests();
    EXPECT_EQ(r[1].text, "SET_TIMESTAMP_CONFIG reset_value=0 prescaler=32 state=PAUSE -> 0");
}

TEST_F(UctlControlTest, ConfigurationWhileStoppedSendsOnlyTheRequest) {
    EXPECT_EQ(control.ConfigGyro(STM32L051_GYRO_RANGE_1000, STM32L051_GYRO_BW_200_HZ, false), 0);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kGyro}));
    EXPECT_EQ(node().Requests()[0].text,
              "SET_GYRO_CONFIG handle=1 enabled=0 range=1000 bandwidth=200 state=STOP -> 0");
}

TEST_F(UctlControlTest, RefusedConfigurationStillResumesAndReportsTheFailure) {
    ASSERT_EQ(control.StartStreaming(), 0);
    node().ClearRequests();
    EXPECT_NE(
        control.ConfigAccelerometer(STM32L051_ACC_RANGE_INVALID, STM32L051_ACC_BW_125_HZ, true), 0);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kSetState, kAccel, kSetState}));
    EXPECT_EQ(node().State(), STM32L051_START);
}

TEST_F(UctlControlTest, ExternalIndexOutsideTheTwoInputsSendsNothing) {
    EXPECT_EQ(control.ConfigExternalSensor(2, true, false, false), -1);
    EXPECT_EQ(control.ConfigExternalSensor(-1, true, false, false), -1);
    EXPECT_TRUE(node().Requests().empty());
    EXPECT_EQ(control.ConfigExternalSensor(0, true, false, false), 0);
    EXPECT_EQ(node().Requests()[0].text,
              "SET_EXT_SENSOR_CONFIG handle=4 enabled=1 falling_edge=0 master=0 state=STOP -> 0");
}

TEST_F(UctlControlTest, StateRequestsOnlyWhenTheStateChanges) {
    EXPECT_EQ(control.StopStreaming(), 0);
    EXPECT_TRUE(node().Requests().empty());
    EXPECT_EQ(control.StartStreaming(), 0);
    EXPECT_EQ(control.StartStreaming(), 0);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kSetState}));
    node().InjectError(kSetState, EIO, 0, 1);
    EXPECT_EQ(control.StopStreaming(), -1);
    EXPECT_EQ(control.GetDeviceState(), STM32L051_START);
}

TEST_F(UctlControlTest, FirmwareUpdateWhileStreamingStopsAndRestarts) {
    const unsigned char image[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(control.StartStreaming(), 0);
    node().ClearRequests();
    EXPECT_EQ(control.UpdateFirmware(image, sizeof(image)), 0);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kSetState, kFirmware, kSetState}));
    const auto r = node().Requests();
    EXPECT_EQ(r[0].text, "SET_STATE value=0 state=START -> 0");
    EXPECT_EQ(r[1].text, "UPDATE_FIRMWARE length=5 state=STOP -> 0");
    EXPECT_EQ(r[2].text, "SET_STATE value=2 state=STOP -> 0");

    // A failed update leaves the hub stopped.
    node().ClearRequests();
    node().InjectError(kFirmware, EIO, 0, 1);
    EXPECT_EQ(control.UpdateFirmware(image, sizeof(image)), -1);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kSetState, kFirmware}));
    EXPECT_EQ(control.GetDeviceState(), STM32L051_STOP);

    node().ClearRequests();
    EXPECT_EQ(control.UpdateFirmware(image, sizeof(image)), 0);
    EXPECT_EQ(node().RequestNumbers(), (Numbers{kFirmware}));
}

TEST_F(UctlControlTest, SensorObjectsFollowTheListInOrder) {
    node().sensors = {entry(10, "acc", STM32L051_SENSOR_TYPE_ACCELOROMETER),
                      entry(11, "gyro", STM32L051_SENSOR_TYPE_GYROSCOPE),
                      entry(13, "motion", STM32L051_SENSOR_TYPE_MOTION_CAMERA),
                      entry(14, "ext a", STM32L051_SENSOR_TYPE_EXTERNAL),
                      entry(15, "ext b", STM32L051_SENSOR_TYPE_EXTERNAL),
                      entry(16, "ext c", STM32L051_SENSOR_TYPE_EXTERNAL),
                      entry(17, "odd", stm32l051_sensor_type(9))};
    UctlControl fresh("/dev/stm32l051-1");
    ASSERT_EQ(fresh.OpenDevice(false), 0);
    hub.Node(1).sensors = node().sensors;
    captured([&] { ASSERT_EQ(fresh.InitDevice(), UctlControl::Success); });
    std::vector<std::string> names;
    for (const auto& s : fresh.GetSensorsList()) names.push_back(s->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"acc", "gyro", "motion", "ext a", "ext b"}));
    EXPECT_EQ(fresh.GetAccelerometerHandle(), 10u);
    EXPECT_EQ(fresh.GetGyroHandle(), 11u);
    EXPECT_EQ(fresh.GetDepthCameraHandle(), 0xDEADu);
    EXPECT_EQ(fresh.GetMotionCameraHandle(), 13u);
    EXPECT_EQ(fresh.GetExternalSensorHandle(0), 14u);
    EXPECT_EQ(fresh.GetExternalSensorHandle(1), 15u);
    auto it = fresh.GetSensorsList().begin();
    std::advance(it, 4);
    EXPECT_EQ(dynamic_cast<ExternalSensor&>(**it).GetIndex(), 1);
    EXPECT_NE(dynamic_cast<CameraSensor*>(std::next(fresh.GetSensorsList().begin(), 2)->get()),
              nullptr);
}

TEST_F(UctlControlTest, SensorPrintsShowTheirConfiguration) {
    const std::string out = captured([&] { control.PrintSensorsList(); });
    EXPECT_NE(out.find("Accelerometer: Type=0, Handle=0, enabled=1\nRange = 4, Bandwidth = 125\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("External Sensor 1: Type=4, Handle=5, enabled=0\n"
                       "falling_edge = 0, master=0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Depth Camera: Type=2, Handle=2, enabled=1\nMotion"), std::string::npos);
}

TEST_F(UctlControlTest, ConvertSensorDataByHandleAndFilter) {
    stm32l051_sensor_data r{};
    r.handle = 0;
    r.hw_frame_id = 42;
    r.hw_time_stamp = 123456789012LL;
    r.acc_data = {-1, 2, -3};
    auto data = control.ConvertSensorData(r);
    ASSERT_TRUE(data);
    EXPECT_EQ(captured([&] { data->Print(); }),
              "Accelerometer: Handle=0, Frame ID=42, HW Timestamp=123456789012  X=-1, Y=2, Z=-3\n");
    r.handle = 2;
    data = control.ConvertSensorData(r);
    ASSERT_TRUE(data);
    EXPECT_EQ(captured([&] { data->Print(); }),
              "Depth Camera: Handle=2, Frame ID=42, HW Timestamp=123456789012 \n");
    r.handle = 99;
    EXPECT_FALSE(control.ConvertSensorData(r));
    // Filter off: no sample; a list refresh makes new sensors with printing enabled again.
    control.GetSensorsList().front()->EnablePrintData(false);
    r.handle = 0;
    EXPECT_FALSE(control.ConvertSensorData(r));
    captured([&] { control.PrintSensorsList(); });
    EXPECT_TRUE(control.ConvertSensorData(r));
}

TEST(SensorDataTest, ARecordStaysOneLineWhileAnotherThreadPrints) {
    // Prints its info part only after another thread has had its chance to print: a record that
    // holds standard output keeps that thread waiting until the line is done.
    struct Interrupted : SensorData {
        using SensorData::SensorData;
        mutable std::thread other;
        mutable std::atomic<bool> printed{false};
        void PrintInfo() const override {
            other = std::thread([this] {
                printf("Thread will be stopped\n");
                printed = true;
            });
            for (int i = 0; i < 100 && !printed.load(); ++i) usleep(10000);
            printf(" X=1, Y=2, Z=3");
        }
    };
    stm32l051_sensor_data r{};
    r.handle = 1;
    r.hw_frame_id = 7;
    r.hw_time_stamp = 99;
    Interrupted data(r, "Gyroscope");
    testing::internal::CaptureStdout();
    data.Print();
    data.other.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Gyroscope: Handle=1, Frame ID=7, HW Timestamp=99  X=1, Y=2, Z=3\n"
              "Thread will be stopped\n");
}

TEST_F(UctlControlTest, UnterminatedSensorNameIsCutAtItsField) {
    stm32l051_sensor_t s = entry(7, "", STM32L051_SENSOR_TYPE_ACCELOROMETER);
    std::memset(s.name, 'A', sizeof(s.name));
    node().sensors = {s};
    captured([&] { control.PrintSensorsList(); });
    ASSERT_EQ(control.GetSensorsList().size(), 1u);
    EXPECT_EQ(std::string(control.GetSensorsList().front()->GetName()), std::string(31, 'A'));
}

TEST_F(UctlControlTest, DeviceInfoPrint) {
    node().fwVersion = 0xab12;
    EXPECT_EQ(captured([&] { control.PrintDeviceInfo(); }),
              "timestamp_reset_value = 0\ntimestamp_prescaler = 1\ndriver_version = 10203\n"
              "fw_version = ab12\nnum_sensors = 6\nhw_sync_enabled = 0\nts_fifo_length = 0\n"
              "imu_fifo_length = 0\nstate = 0\n");
}

struct InitCase {
    const char* name;  // names the case in test names and messages
    stm32l051_init_cmd_status status;
    bool corrupted;
    UctlControl::InitDeviceStatus expected;
    const char* message;
};

void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.name;
}

class UctlControlInitTest : public HubSimTest, public testing::WithParamInterface<InitCase> {};

TEST_P(UctlControlInitTest, InitStatusMapsToResult) {
    const InitCase& c = GetParam();
    node().initStatus = c.status;
    node().firmwareCorrupted = c.corrupted;
    UctlControl control("/dev/stm32l051-0");
    ASSERT_EQ(control.OpenDevice(false), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(control.InitDevice(), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UctlControlInitTest,
    testing::Values(
        InitCase{"Success", STM32L051_INIT_STATUS_SUCCESS, false, UctlControl::Success, ""},
        InitCase{"FirmwareCorrupted", STM32L051_INIT_STATUS_SUCCESS, true, UctlControl::FwCorrupted,
                 ""},
        InitCase{"FailedToPowerUp", STM32L051_INIT_STATUS_FAILED_TO_POWER_UP, false,
                 UctlControl::FailedToPowerUp,
                 "Failed to power up device, please check connections\n"},
        InitCase{"InternalError", STM32L051_INIT_STATUS_INTERNAL_ERROR, false,
                 UctlControl::OtherError, "Unknown error 4, please check driver / FW\n"}),
    [](const testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST_F(HubSimTest, InitOnClosedDeviceAndAlreadyInitialisedHub) {
    UctlControl control("/dev/stm32l051-0");
    testing::internal::CaptureStdout();
    EXPECT_EQ(control.InitDevice(), UctlControl::DeviceNotOpened);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to init IMU with status 4\nDevice is not opened\n");
    ASSERT_EQ(control.OpenDevice(false), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(control.InitDevice(), UctlControl::Success);
    EXPECT_EQ(control.InitDevice(), UctlControl::OtherError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unknown error 3, please check driver / FW\n");
    // A failed list read after a good init.
    UctlControl other("/dev/stm32l051-1");
    ASSERT_EQ(other.OpenDevice(false), 0);
    hub.Node(1).InjectError(3, EIO);
    testing::internal::CaptureStdout();
    EXPECT_EQ(other.InitDevice(), UctlControl::FailedToGetSensorsList);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "failed to get sensors list\nFailed to get sensors list, please check driver / FW\n");
}

TEST_F(HubSimTest, DestructorUninitialisesAndClosesTheNode) {
    {
        UctlControl control("/dev/stm32l051-0");
        ASSERT_EQ(control.OpenDevice(false), 0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(control.InitDevice(), UctlControl::Success);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_FALSE(node().IsOpen());
    EXPECT_EQ(node().RequestNumbers().back(), 1u);
}

}  // namespace
