#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "HubSimFixture.h"
#include "HubctlMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Puts the read end of a pipe in place of standard input for one test.
class StdinPipe {
public:
    StdinPipe() {
        EXPECT_EQ(pipe(fds), 0);
        saved = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
    }
    ~StdinPipe() {
        dup2(saved, STDIN_FILENO);
        close(saved);
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    void type(const std::string& keys) {
        EXPECT_EQ(write(fds[1], keys.data(), keys.size()), ssize_t(keys.size()));
    }
    void closeInput() {
        close(fds[1]);
        fds[1] = -1;
    }

private:
    int fds[2] = {-1, -1};
    int saved = -1;
};

stm32l051_sensor_data record(uint32_t handle, uint64_t ts, uint32_t frame, int16_t x) {
    stm32l051_sensor_data r{};
    r.handle = handle;
    r.hw_time_stamp = ts;
    r.hw_frame_id = frame;
    r.acc_data = {x, int16_t(-x), 1000};
    return r;
}

class HubctlLogTest : public HubSimTest {
protected:
    int open(int index) {
        const std::string path = "/dev/stm32l051-" + std::to_string(index);
        const int fd = HubDeviceIo::Instance().Open(path.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        return fd;
    }
    void start(int fd) {
        __u32 status = 0;
        ASSERT_EQ(HubDeviceIo::Instance().Ioctl(fd, STM32L051_IOCTL_INIT, &status), 0);
        __u32 state = STM32L051_START;
        ASSERT_EQ(HubDeviceIo::Instance().Ioctl(fd, STM32L051_IOCTL_SET_STATE, &state), 0);
    }
};

TEST_F(HubctlLogTest, RecordLinesWithAndWithoutVectorColumns) {
    const int fd = open(1);
    node(1).InjectSamples(
        {record(0, 123456789, 7, -3), record(1, 5, 4294967295u, 32767), record(5, 99, 12, 0)});
    testing::internal::CaptureStdout();
    EXPECT_EQ(do_log(fd, 1), 0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "/dev/stm32l051-1: 0,      123456789,         7,    -3,     3,  1000\r\n"
              "/dev/stm32l051-1: 1,              5,4294967295, 32767,-32767,  1000\r\n"
              "/dev/stm32l051-1: 5,             99,        12\r\n");
    node(1).InjectReadError(EIO, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(do_log(fd, 1), -1);
    fflush(stdout);
    EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(),
                                 std::regex("main:[0-9]+ do_log\\(\\)\n")));
}

TEST_F(HubctlLogTest, TimeOutEndsTheLogWhileRecordsKeepComing) {
    StdinPipe input;
    const int fd0 = open(0), fd1 = open(1);
    start(fd0);
    start(fd1);
    testing::internal::CaptureStdout();
    const auto begin = Clock::now();
    EXPECT_EQ(log_data(fd0, fd1, 1), 0);
    const auto took = Clock::now() - begin;
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GE(took, 990ms);
    EXPECT_LT(took, 1500ms);
    EXPECT_NE(out.find("/dev/stm32l051-0: 0,"), std::string::npos);
    EXPECT_NE(out.find("/dev/stm32l051-1: 1,"), std::string::npos);
}

TEST_F(HubctlLogTest, KeyOrEndOfInputEndsTheLog) {
    for (bool endOfInput : {false, true}) {
        SCOPED_TRACE(endOfInput);
        StdinPipe input;
        const int fd0 = open(0);
        start(fd0);
        if (endOfInput)
            input.closeInput();
        else
            input.type("q");
        testing::internal::CaptureStdout();
        const auto begin = Clock::now();
        EXPECT_EQ(log_data(fd0, -1, -1), 0);
        EXPECT_LT(Clock::now() - begin, 500ms);
        testing::internal::GetCapturedStdout();
        HubDeviceIo::Instance().Close(fd0);
    }
}

TEST_F(HubctlLogTest, FailingHubIsReportedAndNoLongerPolled) {
    StdinPipe input;
    const int fd0 = open(0), fd1 = open(1);
    start(fd0);
    start(fd1);
    node(0).InjectReadError(EIO);
    testing::internal::CaptureStdout();
    EXPECT_EQ(log_data(fd0, fd1, 1), 0);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex failure("main:[0-9]+ log_data\\(\\) /dev/stm32l051-0 error, no longer polled");
    EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), failure),
                            std::sregex_iterator()),
              1);
    // Its failures lasted: as many reads failed in a row before it left.
    const std::regex readFailure("main:[0-9]+ do_log\\(\\)\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), readFailure),
                            std::sregex_iterator()),
              kFailedReadsInARow);
    EXPECT_NE(out.find("/dev/stm32l051-1: 0,"), std::string::npos);
    EXPECT_EQ(out.find("/dev/stm32l051-0: "), std::string::npos);
}

TEST_F(HubctlLogTest, MeasurementEndsWhenTheSelectedHubHoldsAThousandSamples) {
    StdinPipe input;
    const std::string cfg = std::string(HUB_FIXTURES) + "/hubctl.cfg";
    const conf c(cfg);
    uctlif hub(&c, 1);
    ASSERT_EQ(hub.init(), 0);
    std::vector<stm32l051_sensor_data> records(1000);
    for (size_t i = 0; i < records.size(); ++i) records[i] = record(uint32_t(i % 2), i, 0, 0);
    node(1).InjectSamples(records);
    testing::internal::CaptureStderr();
    EXPECT_EQ(measure(nullptr, &hub), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hub.measurements().count, 1000);
    EXPECT_NE(hub.measurements().end.before, 0u);
    testing::internal::CaptureStdout();
    hub.dump_measure_results();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nhandle,,fw_timestamp(t0),isr_timestamp(t1),app_timestamp(t2),t1 - t0,"
                       "t2 - t1,t2 - t0\n0,0,,0,"),
              std::string::npos);
    const std::regex row("\n[01],[0-9]+,,[0-9]+,[0-9]+");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(out.begin(), out.end(), row), std::sregex_iterator()),
        1000);
    hub.destroy();
}

TEST_F(HubctlLogTest, MeasurementPollTimeOutLeavesTheEndPairZero) {
    StdinPipe input;
    const conf c(std::string(HUB_FIXTURES) + "/hubctl.cfg");
    uctlif hub(&c, 1);
    ASSERT_EQ(hub.init(), 0);
    node(1).sensors.clear();  // a hub that sends nothing
    testing::internal::CaptureStderr();
    EXPECT_EQ(measure(nullptr, &hub), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("timeout occured on poll!!!!!\n"),
              std::string::npos);
    EXPECT_EQ(hub.measurements().end.hub, 0u);
    hub.destroy();
}

}  // namespace
