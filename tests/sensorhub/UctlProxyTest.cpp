#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "HubSimFixture.h"
#include "OutputFailure.h"
#include "Timer.h"
#include "UctlProxy.h"

namespace {

using Clock = std::chrono::steady_clock;

int openDescriptors() {
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d)) ++count;
    if (d) closedir(d);
    return count;
}

stm32l051_sensor_data record(uint32_t handle, uint32_t frame) {
    stm32l051_sensor_data r{};
    r.handle = handle;
    r.hw_frame_id = frame;
    r.hw_time_stamp = 1000 + frame;
    r.acc_data = {1, -2, 3};
    return r;
}

class UctlProxyTest : public HubSimTest {};

TEST_F(UctlProxyTest, EmptyNameOpensTheFirstHub) {
    UctlProxy proxy("");
    EXPECT_EQ(proxy.GetDeviceName(), "/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    EXPECT_TRUE(node(0).IsOpen());
    EXPECT_FALSE(node(1).IsOpen());
}

TEST_F(UctlProxyTest, MissingNodeFailsToOpenAndSendsNothing) {
    node(1).present = false;
    UctlProxy proxy("/dev/stm32l051-1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(proxy.Open(true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open device (handle = -1)\n");
    stm32l051_init_cmd_status status = STM32L051_INIT_STATUS_INTERNAL_ERROR;
    testing::internal::CaptureStdout();
    EXPECT_EQ(proxy.Init(status), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to init IMU with status 4\n");
    stm32l051_device_info_cmd info{};
    EXPECT_EQ(proxy.GetDeviceInfo(info), -1);
    EXPECT_TRUE(node(1).Requests().empty());
}

TEST_F(UctlProxyTest, OpenCloseCyclesLeakNoDescriptor) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    proxy.Close();
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(proxy.Open(i % 2 == 0), 0);
        ASSERT_EQ(proxy.Close(), 0);
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(proxy.GetDeviceHandle(), -1);
}

TEST_F(UctlProxyTest, UninitOnlyAfterSuccessfulInit) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    EXPECT_EQ(proxy.Uninit(), 0);
    EXPECT_TRUE(node().Requests().empty());
    stm32l051_init_cmd_status status{};
    ASSERT_EQ(proxy.Init(status), 0);
    EXPECT_EQ(status, STM32L051_INIT_STATUS_SUCCESS);
    EXPECT_EQ(proxy.Uninit(), 0);
    EXPECT_EQ(node().RequestNumbers(), (std::vector<unsigned>{0, 1}));
}

TEST_F(UctlProxyTest, SensorsListSizedByDeviceInfo) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    stm32l051_init_cmd_status status{};
    ASSERT_EQ(proxy.Init(status), 0);
    node().sensors.resize(4);
    SensorsListPtr list = proxy.GetSensorsList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->num_sensors, 4u);
    const auto requests = node().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].text, "GET_SENSORS_LIST num_sensors=4 state=STOP -> 0");
}

TEST_F(UctlProxyTest, FaultyDriverCountsAreNotTrusted) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    stm32l051_init_cmd_status status{};
    ASSERT_EQ(proxy.Init(status), 0);
    // A list that claims more entries than the room given is cut to that room.
    node().sensorsListCountOverride = 1000;
    SensorsListPtr list = proxy.GetSensorsList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->num_sensors, 6u);
    // A device info with an absurd count is refused before anything is allocated.
    node().deviceInfoCountOverride = 0xFFFFFFFF;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(proxy.GetSensorsList());
    testing::internal::GetCapturedStdout();
    node().deviceInfoCountOverride = -1;
    node().InjectError(3, EIO, 0, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(proxy.GetSensorsList());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed to get sensors list\n");
}

TEST_F(UctlProxyTest, SynchronousReadCountsWholeRecords) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    stm32l051_sensor_data out[3];
    EXPECT_EQ(proxy.SynchronousRead(out, 0), -1);
    EXPECT_EQ(proxy.SynchronousRead(nullptr, 3), -1);
    // Non-blocking with nothing ready.
    EXPECT_EQ(proxy.SynchronousRead(out, 3), -1);
    node().InjectSamples({record(1, 7), record(2, 8)});
    EXPECT_EQ(proxy.SynchronousRead(out, 3), 2);
    EXPECT_EQ(out[0].hw_frame_id, 7u);
    EXPECT_EQ(out[1].handle, 2u);
}

TEST_F(UctlProxyTest, BlockingReadsWaitForALateRecord) {
    // A blocking node's plain read, and the epoll wait of an asynchronous read on either kind of
    // node, wait until the hub sends a record, also while they watch for a stop that never comes.
    struct Case {
        const char* what;
        bool blocking;
        bool asynchronous;
        bool stopWatched;
    };
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    for (const Case& c :
         {Case{"synchronous on a blocking node", true, false, false},
          Case{"asynchronous on a blocking node", true, true, false},
          Case{"asynchronous on a non-blocking node", false, true, false},
          Case{"synchronous on a blocking node, stop watched", true, false, true},
          Case{"asynchronous on a blocking node, stop watched", true, true, true},
          Case{"asynchronous on a non-blocking node, stop watched", false, true, true}}) {
        SCOPED_TRACE(c.what);
        UctlProxy proxy("/dev/stm32l051-0");
        if (c.stopWatched) proxy.WatchStop(stop[0]);
        ASSERT_EQ(proxy.Open(c.blocking), 0);
        std::vector<stm32l051_sensor_data> out(2);
        const auto start = Clock::now();
        std::thread late([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            node().InjectSamples({record(1, 42)});
        });
        testing::internal::CaptureStdout();
        const int count = c.asynchronous ? proxy.AsynchronousRead(out.data(), 2)
                                         : proxy.SynchronousRead(out.data(), 2);
        testing::internal::GetCapturedStdout();
        late.join();
        EXPECT_EQ(count, 1);
        EXPECT_EQ(out[0].hw_frame_id, 42u);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
    }
    close(stop[0]);
    close(stop[1]);
}

// Once the stop came, a read that would wait without a limit ends at once with EINTR, whatever the
// node's read does with a signal; records that are there are still read. A non-blocking node's
// plain read never waits and stays as it was.
TEST_F(UctlProxyTest, AReadWithoutALimitEndsOnceTheStopCame) {
    struct Case {
        const char* what;
        bool blocking;
        bool asynchronous;
        int nothing;  // the read's result without a record
        int error;    // and its errno
    };
    for (const Case& c : {Case{"synchronous on a blocking node", true, false, -1, EINTR},
                          Case{"asynchronous on a blocking node", true, true, 0, EINTR},
                          Case{"asynchronous on a non-blocking node", false, true, 0, EINTR},
                          Case{"synchronous on a non-blocking node", false, false, -1, EAGAIN}}) {
        SCOPED_TRACE(c.what);
        int stop[2];
        ASSERT_EQ(pipe(stop), 0);
        ASSERT_EQ(write(stop[1], "s", 1), 1);
        UctlProxy proxy("/dev/stm32l051-0");
        proxy.WatchStop(stop[0]);
        ASSERT_EQ(proxy.Open(c.blocking), 0);
        stm32l051_sensor_data out[2];
        const auto read = [&] {
            testing::internal::CaptureStdout();
            errno = 0;
            const int count =
                c.asynchronous ? proxy.AsynchronousRead(out, 2) : proxy.SynchronousRead(out, 2);
            const int error = errno;
            testing::internal::GetCapturedStdout();
            errno = error;
            return count;
        };
        EXPECT_EQ(read(), c.nothing);
        EXPECT_EQ(errno, c.error);
        node().InjectSamples({record(1, 5)});
        EXPECT_EQ(read(), 1);
        EXPECT_EQ(out[0].hw_frame_id, 5u);
        close(stop[0]);
        close(stop[1]);
    }
}

TEST_F(UctlProxyTest, BoundedReadsFindNothingYet) {
    // With a read wait (the endless read's), no record in time is an empty FIFO: EAGAIN, as a
    // non-blocking read without records gives at once.
    struct Case {
        const char* what;
        bool blocking;
        bool asynchronous;
        int wait;
        int expected;
    };
    for (const Case& c : {Case{"non-blocking, no wait", false, false, -1, -1},
                          Case{"non-blocking, bounded", false, false, 50, -1},
                          Case{"blocking, bounded", true, false, 50, -1},
                          Case{"asynchronous, bounded", true, true, 50, 0}}) {
        SCOPED_TRACE(c.what);
        UctlProxy proxy("/dev/stm32l051-0");
        ASSERT_EQ(proxy.Open(c.blocking), 0);
        proxy.SetReadWait(c.wait);
        stm32l051_sensor_data out[2];
        const auto start = Clock::now();
        errno = 0;
        testing::internal::CaptureStdout();
        const int count =
            c.asynchronous ? proxy.AsynchronousRead(out, 2) : proxy.SynchronousRead(out, 2);
        const int error = errno;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, c.expected);
        EXPECT_EQ(error, EAGAIN);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
        node().InjectSamples({record(1, 1)});
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.asynchronous ? proxy.AsynchronousRead(out, 2) : proxy.SynchronousRead(out, 2),
                  1);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(UctlProxyTest, AsynchronousReadReportsWhatItRead) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    std::vector<stm32l051_sensor_data> out(4);
    node().InjectSamples({record(1, 1), record(1, 2), record(1, 3)});
    testing::internal::CaptureStdout();
    EXPECT_EQ(proxy.AsynchronousRead(out.data(), 4), 3);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Read 3 entries out of remaining 4entries\n"), std::string::npos);
    EXPECT_EQ(out[2].hw_frame_id, 3u);
    // A failing read ends the loop with nothing read, and its errno is the reason.
    node().InjectReadError(EIO, 1);
    node().InjectSamples({record(1, 4)});
    testing::internal::CaptureStdout();
    errno = 0;
    EXPECT_EQ(proxy.AsynchronousRead(out.data(), 4), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Read -1 entries\n"), std::string::npos);
}

// An asynchronous read prints as it goes. When standard output's reader has gone ("| head"), the
// failed write's reason outlives the read, which sets errno to its own outcome: the endless read
// ends with "Broken pipe", not with the empty FIFO's "Resource temporarily unavailable".
TEST_F(UctlProxyTest, AnOutputFailureDuringAnAsynchronousReadKeepsItsReason) {
    for (const bool records : {false, true}) {
        SCOPED_TRACE(records ? "records read" : "nothing read");
        // The hub is opened in the child: its node's producer thread then runs there, and no
        // lock of it can be held by a thread that the fork left behind.
        fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UctlProxy proxy("/dev/stm32l051-0");
            if (proxy.Open(false) != 0) _exit(9);
            if (records) node().InjectSamples({record(1, 1)});
            proxy.SetReadWait(50);
            // Standard output unbuffered into a pipe without a reader: the read's first line
            // fails.
            int out[2];
            if (pipe(out) != 0) _exit(10);
            close(out[0]);
            signal(SIGPIPE, SIG_IGN);
            dup2(out[1], STDOUT_FILENO);
            setvbuf(stdout, nullptr, _IONBF, 0);
            stm32l051_sensor_data read[2];
            errno = 0;
            const int count = proxy.AsynchronousRead(read, 2);
            const int error = errno;
            if (count != (records ? 1 : 0)) _exit(11);
            if (!records && error != EAGAIN) _exit(12);
            const int reason = OutputFailure::Take();
            if (reason != EPIPE) _exit(reason == EAGAIN ? 13 : 14);
            _exit(OutputFailure::Take() == 0 && !ferror(stdout) ? 0 : 15);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 9: the hub did not open, 11: the count, 12: the read's errno, 13: the failure said
        // EAGAIN, 14: another reason, 15: the failure still noted after it was taken.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(UctlProxyTest, RequestsCarryTheirArguments) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    stm32l051_init_cmd_status status{};
    ASSERT_EQ(proxy.Init(status), 0);
    EXPECT_EQ(proxy.SetAccelerometerConfig(0, STM32L051_ACC_RANGE_8, STM32L051_ACC_BW_500_HZ, true),
              0);
    EXPECT_EQ(proxy.SetExternalSensorConfig(4, true, false, true), 0);
    EXPECT_EQ(proxy.SetLtrConfig(127, 3), 0);
    EXPECT_EQ(proxy.SetTimestampConfig(0x100000005UL, 16), 0);
    EXPECT_NE(proxy.SetLtrConfig(128, 0), 0);
    unsigned long ticks = ~0UL;
    EXPECT_EQ(proxy.ReadTimestamp(ticks), 0);
    EXPECT_GE(ticks, 5UL);
    const auto r = node().Requests();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[1].text,
              "SET_ACCL_CONFIG handle=0 enabled=1 range=8 bandwidth=500 state=STOP -> 0");
    EXPECT_EQ(r[2].text,
              "SET_EXT_SENSOR_CONFIG handle=4 enabled=1 falling_edge=0 master=1 state=STOP -> 0");
    EXPECT_EQ(r[3].text, "SET_LTR_CONFIG ts_fifo_length=127 imu_fifo_length=3 state=STOP -> 0");
    EXPECT_EQ(r[4].text, "SET_TIMESTAMP_CONFIG reset_value=5 prescaler=16 state=STOP -> 0");
}

TEST_F(UctlProxyTest, FirmwareImageTravelsWhole) {
    UctlProxy proxy("/dev/stm32l051-0");
    ASSERT_EQ(proxy.Open(false), 0);
    std::vector<unsigned char> image(1000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = (unsigned char)(i * 7);
    EXPECT_EQ(proxy.UpdateFirmware(image.data(), image.size()), 0);
    EXPECT_EQ(node().lastFirmware, std::vector<uint8_t>(image.begin(), image.end()));
    node().InjectError(11, EIO, 0, 1);
    EXPECT_EQ(proxy.UpdateFirmware(image.data(), image.size()), -1);
}

TEST(HubTimer, MillisecondDelayRoundsUp) {
    struct Case {
        nsecs_t reference, timeout;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 1},
        {0, 2000000, 2},
        {0, 2000001, 3},
        {100, 100, 0},
        {100, 50, 0},
        {0, (2147483647LL - 1) * 1000000LL, 2147483646},
        {0, (2147483647LL - 1) * 1000000LL + 1, -1},
        {INT64_MIN, INT64_MAX, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toMillisecondTimeoutDelay(c.reference, c.timeout), c.expected)
            << c.reference << " " << c.timeout;
    const nsecs_t a = systemTime();
    EXPECT_GE(systemTime(), a);
}

}  // namespace
