#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FormatConverter.h"
#include "HubSimFixture.h"
#include "v4l2-camera.h"

namespace {

using namespace std::chrono_literals;

TEST(HubCameraFrameNumber, CounterRules) {
    struct Step {
        int counter;
        int expected;
    };
    struct Case {
        const char* what;
        int last;  // counted up to before the steps
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"wrap keeps rising", 246, {{247, 247}, {248, 248}, {249, 249}, {0, 250}, {1, 251}}},
        {"second wrap", 249, {{0, 250}, {1, 251}, {2, 252}}},
        {"back to the start without reaching the end", 200, {{0, 201}}},
        {"one skipped frame is accepted", 0, {{1, 1}, {2, 2}, {4, 4}}},
        {"a larger jump counts as one frame", 0, {{1, 1}, {2, 2}, {5, 3}}},
        {"repeated value", 0, {{1, 1}, {2, 2}, {2, 3}}},
        {"negative value", 0, {{1, 1}, {-5, 2}}},
        {"fresh start", 0, {{5, 1}}},
        {"going back without a wrap", 0, {{1, 1}, {2, 2}, {3, 3}, {1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v4l2::Camera camera("/dev/video9", 0);
        for (int k = 1; k <= c.last; ++k) ASSERT_EQ(camera.calcFrameNumber(k), k);
        for (const Step& s : c.steps) EXPECT_EQ(camera.calcFrameNumber(s.counter), s.expected);
    }
    // The edge cases with a last value of 10: 12 stands, 13 counts as 11.
    v4l2::Camera camera("/dev/video9", 0);
    for (int c = 1; c <= 10; ++c) camera.calcFrameNumber(c);
    EXPECT_EQ(camera.calcFrameNumber(12), 12);
    v4l2::Camera other("/dev/video9", 0);
    for (int c = 1; c <= 10; ++c) other.calcFrameNumber(c);
    EXPECT_EQ(other.calcFrameNumber(13), 11);
    v4l2::Camera repeat("/dev/video9", 0);
    for (int c = 1; c <= 10; ++c) repeat.calcFrameNumber(c);
    EXPECT_EQ(repeat.calcFrameNumber(10), 11);
}

TEST(HubCameraBayer, TenToEightBits) {
    struct Case {
        unsigned sample;
        uint8_t expected;
    };
    const Case cases[] = {{1023, 255}, {4, 1},        {3, 0},    {0, 0},
                          {1024, 255}, {0xFFFF, 255}, {512, 128}};
    for (size_t n : {size_t(1), size_t(16), size_t(17), size_t(33)}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> frame(2 * n + 8, 0xEE);
        for (size_t i = 0; i < n; ++i) {
            const unsigned s = cases[i % 7].sample;
            frame[2 * i] = uint8_t(s & 0xFF);
            frame[2 * i + 1] = uint8_t(s >> 8);
        }
        std::vector<uint8_t> separate(n + 8, 0xAA);
        FormatConverter::Bayer10bitsToBayer8bits(frame.data(), separate.data(), n);
        FormatConverter::Bayer10bitsToBayer8bits(frame.data(), frame.data(), n);  // in place
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(separate[i], cases[i % 7].expected) << i;
            EXPECT_EQ(frame[i], cases[i % 7].expected) << i;
        }
        // Nothing past the n samples is touched.
        EXPECT_EQ(separate[n], 0xAA);
        EXPECT_EQ(frame[2 * n], 0xEE);
    }
}

TEST(HubCameraGain, Encodings) {
    EXPECT_FLOAT_EQ(v4l2::Bin2Gain(0x1F), 4.0f);
    EXPECT_FLOAT_EQ(v4l2::Bin2Gain(0xF0), 16.0f);
    EXPECT_FLOAT_EQ(v4l2::Bin2Gain(0x00), 1.0f);
    EXPECT_FLOAT_EQ(v4l2::Bin2Gain(0xFF), 32.0f);
    struct GainCase {
        float gain;
        unsigned char code;
    };
    for (const GainCase& c : {GainCase{1.5f, 15}, GainCase{2.0f, 16}, GainCase{40.0f, 255},
                              GainCase{32.0f, 255}, GainCase{3.9f, 31}}) {
        unsigned char code = 0;
        v4l2::CalcGain(c.gain, &code);
        EXPECT_EQ(code, c.code) << c.gain;
    }
    v4l2::CalcGain(2.0f, nullptr);

    unsigned char hi = 0, mid = 0, lo = 0;
    v4l2::CalcExposureReg(10.0f, &hi, &mid, &lo);  // 10 ms = 517 lines = 0x205
    EXPECT_EQ(hi, 0x0);
    EXPECT_EQ(mid, 0x20);
    EXPECT_EQ(lo, 0x50);
    v4l2::CalcExposureReg(1000.0f, &hi, &mid, &lo);  // 51724 lines = 0xCA0C
    EXPECT_EQ(hi, 0xC);
    EXPECT_EQ(mid, 0xA0);
    EXPECT_EQ(lo, 0xC0);
    v4l2::CalcExposureReg(1.0f, nullptr, &mid, &lo);

    unsigned char code = 0x77;
    v4l2::CalcGainOld(1.0f, &code);
    EXPECT_EQ(code, 0x00);
    EXPECT_TRUE(v4l2::GainValuesValid);
    EXPECT_EQ(v4l2::GainValues.size(), 256u);
    v4l2::CalcGainOld(16.0f, &code);
    EXPECT_FLOAT_EQ(v4l2::Bin2Gain(code), 16.0f);
    code = 0x42;
    v4l2::CalcGainOld(33.0f, &code);  // above every gain: unchanged
    EXPECT_EQ(code, 0x42);
}

// Polls until done holds; the bound only ends a test that has already failed.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    DIR* d = opendir("/proc/self/task");
    while (dirent* e = d ? readdir(d) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    if (d) closedir(d);
    return names;
}

class HubCameraTest : public HubSimTest {
protected:
    std::unique_ptr<v4l2::Camera> streaming(const std::string& path = "/dev/video3") {
        auto camera = std::make_unique<v4l2::Camera>(path, 1);
        EXPECT_TRUE(camera->connect());
        camera->width = 640;
        camera->height = 480;
        camera->pixelFormat = v4l2_fourcc('B', 'G', '1', '0');
        camera->captureMode = 8192;
        EXPECT_EQ(camera->streamCreate(16), 0);
        EXPECT_EQ(camera->streamEnable(), 0);
        return camera;
    }
    // Waits until the model has sent its frames and the capture thread has given every buffer
    // back: the ready queue then names each frame once, as the thread left it.
    static bool allTaken(SimV4l2Camera& sim, unsigned frames) {
        return eventually(
            [&] { return sim.FramesDelivered() == frames && sim.QueuedBuffers() == 16; });
    }
};

TEST_F(HubCameraTest, CaptureThreadIsNamedAndCountsFramesOnItsEventfd) {
    SimV4l2Camera& sim = hub.Camera("/dev/video3");
    // The model stays silent until every buffer is seen queued: a frame sent before the look
    // would hold one of them.
    sim.SetFrameRate(0);
    auto camera = streaming();
    EXPECT_EQ(sim.Requests()[0], "S_INPUT 1");
    EXPECT_EQ(sim.QueuedBuffers(), 16u);
    sim.SetFrameRate(200);
    EXPECT_TRUE(eventually([] {
        const auto names = threadNames();
        return std::find(names.begin(), names.end(), "v4l2-stream") != names.end();
    }));
    ASSERT_TRUE(eventually([&] { return sim.FramesDelivered() > 5; }));
    // The model falls silent; once every buffer is back with the driver, the thread has taken
    // every frame it delivered.
    sim.SetFrameRate(0);
    ASSERT_TRUE(eventually([&] { return sim.QueuedBuffers() == 16; }));
    EXPECT_EQ(camera->streamDisable(), 0);
    EXPECT_TRUE(camera->stopped());
    eventfd_t frames = 0;
    ASSERT_EQ(eventfd_read(camera->eventDescriptor(), &frames), 0);
    EXPECT_GT(frames, 5u);
    EXPECT_EQ(frames, sim.FramesDelivered());
    // Every dequeued buffer went back to the driver; the thread is gone.
    const auto after = threadNames();
    EXPECT_EQ(std::find(after.begin(), after.end(), "v4l2-stream"), after.end());
    EXPECT_EQ(camera->disconnect(0), 0);
    EXPECT_FALSE(sim.IsOpen());
}

TEST_F(HubCameraTest, ReadyFramesCarryNumbersAcrossASkip) {
    SimV4l2Camera& sim = hub.Camera("/dev/video3");
    // Fewer frames than buffers, so that none is overwritten before it is read.
    sim.SetFrameRate(50);
    sim.SkipFrames({3});
    sim.SetFrameCount(6);
    auto camera = streaming();
    ASSERT_TRUE(allTaken(sim, 5));
    ASSERT_EQ(camera->streamDisable(), 0);
    std::vector<uint32_t> numbers;
    while (v4l2::Buffer* b = camera->readFrame()) numbers.push_back(b->frame.frameNumber);
    ASSERT_GE(numbers.size(), 5u);
    // The fourth frame (counter 4) never came: the jump by two is accepted as one skipped frame.
    EXPECT_EQ(numbers[0], 1u);
    EXPECT_EQ(numbers[2], 3u);
    EXPECT_EQ(numbers[3], 5u);
}

TEST_F(HubCameraTest, CapturedFramesArePackedEightBitWithTheirNumbersAndTimes) {
    // The driver's line stride is twice the width, or longer with padding after each line.
    for (uint32_t stride : {1280u, 1344u}) {
        SCOPED_TRACE(stride);
        SimV4l2Camera& sim = hub.Camera("/dev/video" + std::to_string(stride));
        sim.SetLineStride(stride);
        sim.SetFrameRate(50);
        sim.SetFrameCount(3);
        auto camera = streaming("/dev/video" + std::to_string(stride));
        EXPECT_EQ(camera->bytesPerLine, stride);
        ASSERT_TRUE(allTaken(sim, 3));
        ASSERT_EQ(camera->streamDisable(), 0);
        std::vector<v4l2::Buffer*> frames;
        while (v4l2::Buffer* b = camera->readFrame()) frames.push_back(b);
        ASSERT_GE(frames.size(), 3u);
        for (const v4l2::Buffer* b : frames) {
            const v4l2::FrameDescriptor& f = b->frame;
            SCOPED_TRACE(f.frameNumber);
            // Counter 1 is the first frame after stream on: sequence 0.
            const unsigned sequence = f.frameNumber - 1;
            EXPECT_EQ(f.width, 640u);
            EXPECT_EQ(f.height, 480u);
            EXPECT_EQ(f.bytesPerLine, 640u);
            EXPECT_EQ(f.timestampNs, sim.FrameTimeNs(sequence));
            EXPECT_NE(f.timestampNs, 0u);
            size_t wrong = 0;
            for (size_t i = 0; i < 640 * 480; ++i)
                if (f.data[i] != uint8_t(((sequence * 4 + i) & 0x3FF) >> 2)) ++wrong;
            EXPECT_EQ(wrong, 0u);
        }
        EXPECT_EQ(camera->disconnect(0), 0);
    }
}

TEST_F(HubCameraTest, StreamDisableJoinsEvenWhenTheDriverRefusesToStop) {
    SimV4l2Camera& sim = hub.Camera("/dev/video3");
    auto camera = streaming();
    sim.FailStreamOff(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->streamDisable(), -EIO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(camera->stopped());
    const auto names = threadNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "v4l2-stream"), names.end());
}

TEST_F(HubCameraTest, DisconnectAndBufferReturnRefuseWhatIsNotTheirs) {
    auto camera = streaming();
    EXPECT_EQ(camera->disconnect(0), -EBUSY);
    EXPECT_TRUE(hub.Camera("/dev/video3").IsOpen());
    uint8_t stranger = 0;
    EXPECT_EQ(camera->bufferReturn(&stranger), -EINVAL);
    EXPECT_EQ(camera->bufferReturn(nullptr), -EINVAL);
    EXPECT_TRUE(camera->canDisconnect());
    camera->streamDisable();
    EXPECT_EQ(camera->disconnect(0), 0);
    EXPECT_EQ(camera->bufferReturn(&stranger), -ENODEV);
}

TEST_F(HubCameraTest, ConnectFailures) {
    v4l2::Camera missing("/dev/nothing", 0);
    EXPECT_FALSE(missing.connect());
    v4l2::Camera badInput("/dev/video4", 9);
    EXPECT_FALSE(badInput.connect());
    EXPECT_FALSE(hub.Camera("/dev/video4").IsOpen());
    v4l2::Camera closed("/dev/video5", 0);
    EXPECT_EQ(closed.streamCreate(4), -ENODEV);
}

TEST_F(HubCameraTest, SetExposurePacksTheSubdeviceRequest) {
    auto camera = std::make_unique<v4l2::Camera>("/dev/video3", 0);
    ASSERT_TRUE(camera->connect());
    EXPECT_TRUE(camera->setExposure(10.0f, 2.0f));
    const auto bytes = hub.Camera("/dev/video3").LastExposureRequest();
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(bytes[0], 0x0);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x50);
    EXPECT_EQ(bytes[64], 16);
    for (size_t i = 3; i < 84; ++i)
        if (i != 64) {
            EXPECT_EQ(bytes[i], 0) << i;
        }
    EXPECT_EQ(v4l2::kSetExposureRequest, (unsigned long)_IOC(_IOC_WRITE, 'v', 213, 84));
}

TEST_F(HubCameraTest, SysfsLookUps) {
    hub.SetSysfsLine("/sys/class/video4linux/video1/name", "motion cam");
    hub.SetSysfsLine("/sys/class/video4linux/video4/name", "other");
    hub.SetSysfsLine("/sys/class/video4linux/video7/name", "motion cam");
    hub.SetSysfsLine("/sys/class/video4linux/v4l-subdev2/name", "ov7251 3-0060");
    hub.SetSysfsLine("/sys/class/video4linux/v4l-subdev5/name", "ov7251 4-0060");
    EXPECT_EQ(v4l2::Camera::findDevicePath("motion cam", 0), "/dev/video1");
    EXPECT_EQ(v4l2::Camera::findDevicePath("motion cam", 1), "/dev/video7");
    EXPECT_EQ(v4l2::Camera::findDevicePath("motion cam", 2), "");
    EXPECT_EQ(v4l2::Camera::findInput("ov7251", 4), 5);
    EXPECT_EQ(v4l2::Camera::findInput("ov7251", 1), -1);
}

}  // namespace
