#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "HubSimFixture.h"
#include "HubctlMain.h"
#include "uctlif.h"

namespace {

namespace fs = std::filesystem;
using Numbers = std::vector<unsigned>;

std::string fixture(const std::string& name) {
    return std::string(HUB_FIXTURES) + "/" + name;
}

class UctlifTest : public HubSimTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hubctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string capture(const std::function<void()>& f) {
        testing::internal::CaptureStdout();
        f();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    // Builds hub index from the fixture configuration and brings it up as main does.
    std::unique_ptr<uctlif> bringUp(int index, const conf& c) {
        auto hub = std::make_unique<uctlif>(&c, index);
        EXPECT_EQ(hub->init(), 0);
        EXPECT_EQ(hub->get_dev_info(), 0);
        EXPECT_EQ(hub->get_sensor_info(), 0);
        return hub;
    }

    std::string dir;
};

TEST_F(UctlifTest, FixtureConfigurationGivesTheExactBringUpSequence) {
    // -d 1 with -p: hub 1 only, information mode; no camera on hub 1.
    const std::string cfg = fixture("hubctl.cfg");
    std::vector<std::string> args{"hubctl", "-c", cfg, "-d", "1", "-p"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int status = -1;
    const std::string out = capture([&] { status = HubctlMain(int(argv.size()), argv.data()); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(node(0).Requests().empty());
    std::vector<std::string> texts;
    for (const auto& r : node(1).Requests()) texts.push_back(r.text);
    const std::vector<std::string> expected{
        "INIT status=0 state=STOP -> 0",
        "GET_DEVICE_INFO state=STOP -> 0",
        "GET_DEVICE_INFO state=STOP -> 0",
        "GET_SENSORS_LIST num_sensors=6 state=STOP -> 0",
        "SET_ACCL_CONFIG handle=0 enabled=1 range=4 bandwidth=125 state=STOP -> 0",
        "SET_GYRO_CONFIG handle=1 enabled=0 range=1000 bandwidth=200 state=STOP -> 0",
        "SET_MOTION_CAM_CONFIG handle=3 enabled=0 state=STOP -> 0",
        "SET_DEPTH_CAM_CONFIG handle=2 enabled=0 state=STOP -> 0",
        "SET_EXT_SENSOR_CONFIG handle=4 enabled=0 falling_edge=0 master=0 state=STOP -> 0",
        "SET_EXT_SENSOR_CONFIG handle=5 enabled=1 falling_edge=0 master=0 state=STOP -> 0",
        "HW_SYNC_CONFIG enabled=0 state=STOP -> 0",
        "SET_LTR_CONFIG ts_fifo_length=0 imu_fifo_length=0 state=STOP -> 0",
        "SET_TIMESTAMP_CONFIG reset_value=0 prescaler=1 state=STOP -> 0",
        "GET_DEVICE_INFO state=STOP -> 0",
        "UNINIT state=STOP -> 0",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(out,
              "timestamp_reset_value = 0\ntimestamp_prescaler = 1\ndriver_version = 10203\n"
              "fw_version = 104\nnum_sensors = 6\nhw_sync_enabled = 0\nts_fifo_length = 0\n"
              "imu_fifo_length = 0\nstate = 0\n");
    EXPECT_FALSE(node(1).IsOpen());
}

TEST_F(UctlifTest, CameraIsStreamedWhileTheHubIsUpAndStoppedFirst) {
    const conf c(fixture("hubctl.cfg"));
    auto h = bringUp(0, c);
    SimV4l2Camera& camera = hub.Camera("/dev/video3");
    EXPECT_TRUE(camera.Streaming());
    EXPECT_EQ(camera.Width(), 640u);
    EXPECT_EQ(camera.CaptureMode(), 8192u);
    EXPECT_EQ(camera.Requests().front(), "S_INPUT 1");
    EXPECT_EQ(h->destroy(), 0);
    EXPECT_FALSE(camera.Streaming());
    EXPECT_EQ(h->destroy(), -EALREADY);
}

struct InitCase {
    stm32l051_init_cmd_status status;
    bool corrupted;
    int result;
    std::string message;
    bool open;
};

TEST_F(UctlifTest, InitStatusTable) {
    const conf c(fixture("hubctl.cfg"));
    const InitCase cases[] = {
        {STM32L051_INIT_STATUS_SUCCESS, false, 0, "", true},
        {STM32L051_INIT_STATUS_SUCCESS, true, -3, "firmware is corrupted for /dev/stm32l051-1\n",
         true},
        {STM32L051_INIT_STATUS_FAILED_TO_POWER_UP, false, -4,
         "failed to power or internal error. status=2\n", false},
        {STM32L051_INIT_STATUS_INTERNAL_ERROR, false, -4,
         "failed to power or internal error. status=4\n", false},
    };
    for (const InitCase& k : cases) {
        SCOPED_TRACE(k.message);
        node(1).initStatus = k.status;
        node(1).firmwareCorrupted = k.corrupted;
        uctlif hub(&c, 1);
        int r = 1;
        EXPECT_EQ(capture([&] { r = hub.init(); }), k.message);
        EXPECT_EQ(r, k.result);
        EXPECT_EQ(node(1).IsOpen(), k.open);
        hub.destroy();
    }
    // Already initialised counts as success.
    node(1).initStatus = STM32L051_INIT_STATUS_SUCCESS;
    node(1).firmwareCorrupted = false;
    uctlif first(&c, 1);
    ASSERT_EQ(first.init(), 0);
    HubDeviceIo::Instance().Close(first.fd());  // leave the hub initialised, node closed
    uctlif second(&c, 1);
    int r = 1;
    EXPECT_EQ(capture([&] { r = second.init(); }), "/dev/stm32l051-1 is already initialized\n");
    EXPECT_EQ(r, 0);
    // A failing request.
    uctlif third(&c, 0);
    node(0).InjectError(0, EIO);
    const std::string out = capture([&] { r = third.init(); });
    EXPECT_EQ(r, -2);
    EXPECT_TRUE(std::regex_match(out, std::regex("ERROR: uctlif:[0-9]+ init\\(\\) cause=-1\n")))
        << out;
}

TEST_F(UctlifTest, MissingKeysAreReportedAndGetUsableValues) {
    const std::string cfg =
        write("partial.cfg", "uctl0 = { blocking = 1; accel = { range = 16; }; };\n");
    const conf c(cfg);
    std::unique_ptr<uctlif> hub;
    const std::string out = capture([&] { hub = std::make_unique<uctlif>(&c, 0); });
    const std::regex line("ERROR: uctlif:[0-9]+ uctlif\\(\\) cause=-1\n");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(out.begin(), out.end(), line), std::sregex_iterator()),
        18);
    EXPECT_EQ(hub->blocking, 1);
    EXPECT_EQ(hub->accel.range, 16);
    // The rest is defined and accepted by the hub: the bring-up goes through.
    ASSERT_EQ(hub->init(), 0);
    ASSERT_EQ(hub->get_sensor_info(), 0);
    for (auto step : {&uctlif::config_accel, &uctlif::config_gyro, &uctlif::config_cam,
                      &uctlif::config_depth, &uctlif::config_externals, &uctlif::config_hwsync,
                      &uctlif::config_latency_tolerance, &uctlif::config_timestamp})
        EXPECT_EQ(((*hub).*step)(), 0);
    // Hub 1 has no group at all: every key is reported, each on a line of its own.
    const std::string out1 = capture([&] { uctlif other(&c, 1); });
    std::set<std::string> distinct;
    for (auto it = std::sregex_iterator(out1.begin(), out1.end(), line);
         it != std::sregex_iterator(); ++it)
        distinct.insert(it->str());
    EXPECT_EQ(distinct.size(), 20u) << out1;
}

TEST_F(UctlifTest, UnreadableConfigurationThrowsOne) {
    for (const std::string& path :
         {dir + "/missing.cfg", write("bad.cfg", "uctl0 = { blocking = ; };\n")}) {
        int thrown = 0;
        const std::string out = capture([&] {
            try {
                conf c(path);
            } catch (int e) {
                thrown = e;
            }
        });
        EXPECT_EQ(thrown, 1);
        EXPECT_FALSE(out.empty());
    }
    std::vector<std::string> args{"hubctl", "-c", dir + "/missing.cfg", "-p"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int status = 0;
    capture([&] { status = HubctlMain(int(argv.size()), argv.data()); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(node(0).Requests().empty());
}

stm32l051_sensor_t entry(uint32_t handle, stm32l051_sensor_type type) {
    stm32l051_sensor_t s{};
    s.handle = handle;
    std::snprintf(s.name, sizeof(s.name), "sensor %u", handle);
    s.type = type;
    return s;
}

TEST_F(UctlifTest, SensorsMissingFromTheListAreSkippedAndExtraExternalsIgnored) {
    node(0).sensors = {
        entry(7, STM32L051_SENSOR_TYPE_ACCELOROMETER), entry(8, STM32L051_SENSOR_TYPE_EXTERNAL),
        entry(9, STM32L051_SENSOR_TYPE_EXTERNAL), entry(10, STM32L051_SENSOR_TYPE_EXTERNAL)};
    const conf c(fixture("hubctl.cfg"));
    auto hub = std::make_unique<uctlif>(&c, 0);
    hub->motion.active = 0;
    ASSERT_EQ(hub->init(), 0);
    ASSERT_EQ(hub->get_sensor_info(), 0);
    node(0).ClearRequests();
    std::string out = capture([&] {
        EXPECT_EQ(hub->config_gyro(), 0);
        EXPECT_EQ(hub->config_cam(), 0);
        EXPECT_EQ(hub->config_depth(), 0);
    });
    EXPECT_EQ(out,
              "WARNING: /dev/stm32l051-0 lists no gyroscope sensor, its configuration is skipped\n"
              "WARNING: /dev/stm32l051-0 lists no motion camera sensor, its configuration is "
              "skipped\n"
              "WARNING: /dev/stm32l051-0 lists no depth camera sensor, its configuration is "
              "skipped\n");
    EXPECT_TRUE(node(0).Requests().empty());
    EXPECT_EQ(hub->config_externals(), 0);
    const auto r = node(0).Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[0].text.find("handle=8 enabled=1 falling_edge=1"), std::string::npos);
    EXPECT_NE(r[1].text.find("handle=9 enabled=0"), std::string::npos);
}

TEST_F(UctlifTest, AccelerometerConfigurationPausesAStream) {
    const conf c(fixture("hubctl.cfg"));
    auto hub = bringUp(1, c);
    node(1).ClearRequests();
    EXPECT_EQ(hub->config_accel(), 0);
    EXPECT_EQ(node(1).RequestNumbers(), (Numbers{5}));
    ASSERT_EQ(hub->set_state(STM32L051_START), 0);
    node(1).ClearRequests();
    EXPECT_EQ(hub->config_accel(), 0);
    EXPECT_EQ(node(1).RequestNumbers(), (Numbers{4, 5, 4}));
    EXPECT_EQ(hub->state(), STM32L051_START);
    // The gyroscope is not paused for: the hub refuses it while streaming.
    EXPECT_NE(hub->config_gyro(), 0);
    hub->destroy();
}

TEST_F(UctlifTest, FailedFirstExternalStopsTheSecond) {
    const conf c(fixture("hubctl.cfg"));
    auto hub = bringUp(1, c);
    node(1).ClearRequests();
    node(1).InjectError(7, EIO, 0, 1);
    int r = 0;
    const std::string out = capture([&] { r = hub->config_externals(); });
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(std::regex_match(
        out, std::regex("/dev/stm32l051-1 errno=5\nERROR: uctlif:[0-9]+ config_externals\\(\\) "
                        "cause=-1\n")))
        << out;
    EXPECT_EQ(node(1).RequestNumbers(), (Numbers{7}));
    hub->destroy();
}

TEST_F(UctlifTest, EepromFilesMustHoldExactlyOneBlock) {
    const conf c(fixture("hubctl.cfg"));
    auto hub = bringUp(1, c);
    node(1).ClearRequests();
    for (size_t size : {size_t(251), size_t(253), size_t(0)}) {
        const std::string path = write("block" + std::to_string(size), std::string(size, 'x'));
        const std::string out = capture([&] { EXPECT_EQ(hub->eeprom_write(path, 0), -1); });
        EXPECT_EQ(out,
                  "EEPROM image " + path + " holds " + std::to_string(size) + " bytes, not 252\n");
    }
    EXPECT_EQ(capture([&] { EXPECT_EQ(hub->eeprom_write(dir, 0), -1); }),
              dir + " is not a regular file\n");
    capture([&] { EXPECT_EQ(hub->eeprom_write(dir + "/none", 0), -1); });
    std::string block(252, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i);
    const std::string path = write("block", block);
    capture([&] {
        EXPECT_EQ(hub->eeprom_write(path, -1), -EINVAL);
        EXPECT_EQ(hub->eeprom_write(path, 65285), -EINVAL);
    });
    EXPECT_TRUE(node(1).Requests().empty());
    EXPECT_EQ(hub->eeprom_write(path, 0x10), 0);
    EXPECT_EQ(std::string(node(1).eeprom.begin() + 16, node(1).eeprom.begin() + 268), block);

    const std::string dump = dir + "/dump.bin";
    EXPECT_EQ(hub->eeprom_read(dump, 16), 0);
    std::ifstream in(dump, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), block);
    // Created with mode 0777 before the umask, as the tool always made its dumps.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(dump.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);

    const std::string out = capture([&] { EXPECT_EQ(hub->eeprom_read("stdout", 16), 0); });
    size_t lines = 0, pos = 0;
    while ((pos = out.find('\n', pos)) != std::string::npos) ++lines, ++pos;
    EXPECT_EQ(lines, 15u);
    EXPECT_EQ(out.substr(0, 16 * 6),
              "0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, "
              "0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, ");
    EXPECT_EQ(out.substr(out.size() - 12 * 6),
              "0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, "
              "0xf8, 0xf9, 0xfa, 0xfb, ");
    EXPECT_EQ(capture([] { hexdump(nullptr, 0); }), "");
    hub->destroy();
}

TEST_F(UctlifTest, FirmwareFilesAreRegularAndOfSaneSize) {
    const conf c(fixture("hubctl.cfg"));
    auto hub = bringUp(1, c);
    node(1).ClearRequests();
    capture([&] {
        EXPECT_EQ(hub->update_fw(dir + "/none"), -1);
        EXPECT_EQ(hub->update_fw(dir), -1);
        EXPECT_EQ(hub->update_fw(write("empty.img", "")), -1);
    });
    EXPECT_TRUE(node(1).Requests().empty());
    const std::string image(5000, 'f');
    std::string out = capture([&] { EXPECT_EQ(hub->update_fw(write("fw.img", image)), 0); });
    EXPECT_EQ(out, "firmware size: 5000\n");
    EXPECT_EQ(std::string(node(1).lastFirmware.begin(), node(1).lastFirmware.end()), image);
    hub->destroy();
}

TEST_F(UctlifTest, CorruptedFirmwareIsUpdatedFromTheCommandLine) {
    node(0).firmwareCorrupted = true;
    const std::string image = write("fw.img", std::string(100, 'i'));
    std::vector<std::string> args{"hubctl", "-c", fixture("hubctl.cfg"), "-u", image};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int status = -1;
    const std::string out = capture([&] { status = HubctlMain(int(argv.size()), argv.data()); });
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("firmware is corrupted for /dev/stm32l051-0\nfirmware size: 100\n"),
              std::string::npos);
    EXPECT_FALSE(node(0).firmwareCorrupted);
    EXPECT_TRUE(node(1).Requests().empty());  // the program ends after the update
}

TEST_F(UctlifTest, MeasureTimeFitsClocksWithoutDividingByZero) {
    const conf c(fixture("hubctl.cfg"));
    auto hub = bringUp(1, c);
    std::vector<stm32l051_sensor_data> records(1100);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].handle = uint32_t(i % 3);
        records[i].hw_time_stamp = 1000 + i;
        records[i].system_time_stamp = 5000 + i;
    }
    node(1).InjectSamples(records);
    node(1).InjectError(17, EIO);  // the hub clock cannot be read: no fit possible
    int r = -1;
    testing::internal::CaptureStderr();
    const std::string out = capture([&] { r = hub->measure_time(); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out.find("nan"), std::string::npos);
    EXPECT_EQ(out.find("inf"), std::string::npos);
    EXPECT_NE(out.find("average latency (accellerometer): "), std::string::npos);
    EXPECT_EQ(hub->measurements().count, 1000);
    hub->destroy();
}

}  // namespace
