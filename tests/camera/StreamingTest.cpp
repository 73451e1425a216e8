#include <gtest/gtest.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CamControlTestPeer.h"
#include "FrameGrabber.h"
#include "LogCapture.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimFrameTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One K412 camera (Z at /dev/video0, Left-Right at 1, Third at 2) on the simulated bus, whose
// clocks are event driven: the readers' one-second selects and the start's six seconds pass as
// soon as the camera has nothing left to send, however busy the machine is.
class Streaming : public ::testing::Test {
protected:
    static constexpr int kZNode = 0, kLRNode = 1, kThirdNode = 2;
    // Left-Right 640x481 Y12I and Z 628x469: where the capture start puts the records and the
    // Z clock for these modes.
    static constexpr int32_t kLrOffset = 921600, kZOffset = 293904, kZClockOffset = 589048;
    static constexpr double kTicksPerUnit = 2.7e8;

    Streaming() : m_install(sim) {
        camera = sim.AddCamera(qx::kModelK412, kZNode, kLRNode, kThirdNode);
        // A small clock origin keeps the frame times small enough to compare tick by tick.
        sim.Clock().SetMonotonic(1000000000LL);
        sim.Clock().SetEventDriven();
    }

    void OpenLeftRight() {
        ASSERT_TRUE(uvc.OpenStream(kStreamLeftRight, -1, 640, 481, 30, 4, false));
    }
    void OpenZ() { ASSERT_TRUE(uvc.OpenStream(kStreamZ, -1, 628, 469, 30, 10, false)); }
    void SetUpChecks() {
        uvc.SetUpFrameChecks(kLrOffset, kZOffset, 0, -1, false, 1, kZClockOffset);
    }

    struct Frame {
        bool got = false;
        int32_t number = -1;
        double time1 = 0, time2 = 0;
        uint8_t* data = nullptr;
    };
    Frame Get(int32_t stream, int32_t timeoutMs = 2000) {
        Frame f;
        f.got = uvc.GetFrame(stream, &f.data, &f.number, &f.time1, &f.time2, timeoutMs);
        return f;
    }
    std::vector<int32_t> Numbers(int32_t stream, size_t count) {
        std::vector<int32_t> out;
        for (size_t i = 0; i < count; ++i) out.push_back(Get(stream).number);
        return out;
    }
    size_t Requests(unsigned long request, int node, int32_t value) {
        return sim.Snapshot().Count([=](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Ioctl && r.request == request && r.node == node &&
                   r.value == value && r.ok();
        });
    }
    int64_t Now() { return sim.Clock().NowNs(CLOCK_MONOTONIC); }
    // Selects the readers made, all of them or the failed ones.
    size_t Selects(bool all = true) {
        return sim.Snapshot().Count([all](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Select && (all || !r.ok());
        });
    }
    // Polls until that many selects have failed; false only if they never do.
    bool WaitForFailedSelects(size_t count) {
        for (int i = 0; i < 60000; ++i) {
            if (Selects(false) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static uint32_t Le32(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    qxsim::SimStream& lr() { return sim.Stream(kLRNode); }
    qxsim::SimStream& z() { return sim.Stream(kZNode); }

    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo m_install;
    std::shared_ptr<qxsim::SimCameraDevice> camera;
    CQXUVC uvc;
};

TEST_F(Streaming, LeftRightAndZFramesArriveWithTheirNumbersAndRisingTimes) {
    OpenLeftRight();
    OpenZ();
    SetUpChecks();
    lr().Deliver(3);
    z().Deliver(3);
    ASSERT_TRUE(uvc.StartStreaming(kMaskZ | kMaskLeftRight));

    for (int32_t stream : {kStreamLeftRight, kStreamZ}) {
        SCOPED_TRACE(stream);
        double last1 = 0, last2 = 0;
        for (int32_t n = 1; n <= 3; ++n) {
            const Frame f = Get(stream);
            ASSERT_TRUE(f.got);
            EXPECT_EQ(f.number, n);
            // The frame itself, record and all, as the camera wrote it.
            const uint8_t* record = f.data + (stream == kStreamZ ? 2 * kZOffset : kLrOffset);
            EXPECT_EQ(Le32(record + 4), uint32_t(n));
            EXPECT_GT(f.time1, 0.0);
            EXPECT_GT(f.time2, 0.0);
            if (n > 1) {
                EXPECT_NEAR(f.time1 - last1, 9e6 / kTicksPerUnit, 1e-6);
                EXPECT_NEAR(f.time2 - last2, 9e6 / kTicksPerUnit, 1e-9);
            }
            last1 = f.time1;
            last2 = f.time2;
        }
        EXPECT_FALSE(Get(stream, 0).got);
    }
    lr().Deliver(2);
    EXPECT_EQ(Numbers(kStreamLeftRight, 2), (std::vector<int32_t>{4, 5}));

    EXPECT_TRUE(uvc.StopStreaming());
    EXPECT_EQ(sim.Mappings(), 0u);
    EXPECT_FALSE(lr().Streaming());
    EXPECT_EQ(Requests(VIDIOC_REQBUFS, kLRNode, 0), 1u);
    EXPECT_EQ(Requests(VIDIOC_REQBUFS, kZNode, 0), 1u);
}

TEST_F(Streaming, FrameTimesKeepRisingWhenTheCameraClockWraps) {
    OpenLeftRight();
    camera->SetClockTicks(0xFFFFFFFFu - 20000000u);
    SetUpChecks();
    lr().Deliver(4);  // the third frame's clock has wrapped; the ring holds all four
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    std::vector<Frame> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(Get(kStreamLeftRight));
    for (size_t i = 1; i < frames.size(); ++i) {
        ASSERT_TRUE(frames[i].got);
        EXPECT_GT(frames[i].time2, frames[i - 1].time2);
        EXPECT_GT(frames[i].time1, frames[i - 1].time1);
        // A wrap carries exactly 2^32 ticks: the step across it is the step of any other frame.
        EXPECT_NEAR(frames[i].time2 - frames[i - 1].time2, 9e6 / kTicksPerUnit, 1e-12) << i;
    }
}

TEST_F(Streaming, TimesAreMinusOneWithoutACameraClockInsideTheFrame) {
    struct Case {
        const char* name;
        bool clockReadFails;
        int32_t zClockOffset;
    } cases[] = {
        {"ClockUnreadable", true, kZClockOffset},
        {"ClockPastTheFrame", false, kZClockOffset + 1},
        {"ClockBeforeTheFrame", false, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQXUVC t;
        ASSERT_TRUE(t.OpenStream(kStreamZ, -1, 628, 469, 30, 10, false));
        t.Node(kStreamZ)->SetIoctlRetry(1, 0);
        if (c.clockReadFails) sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO, kZNode);
        t.SetUpFrameChecks(0, kZOffset, 0, -1, false, 1, c.zClockOffset);
        sim.ClearFaults();
        z().Deliver(1);
        ASSERT_TRUE(t.StartStreaming(kMaskZ));
        Frame f;
        ASSERT_TRUE(t.GetFrame(kStreamZ, &f.data, &f.number, &f.time1, &f.time2, 2000));
        EXPECT_GT(f.number, 0);
        EXPECT_EQ(f.time1, -1.0);
        EXPECT_EQ(f.time2, -1.0);
        t.StopStreaming();
    }
}

TEST_F(Streaming, ARecordOutsideTheFrameDropsTheFrame) {
    OpenLeftRight();
    // The 60 bytes read from the record would end one byte past the 923520-byte frame.
    uvc.SetUpFrameChecks(923520 - 59, 0, 0, -1, false, 1, 0);
    lr().Deliver(1);
    // The frame is read (it counts as the first one) but never delivered.
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_FALSE(Get(kStreamLeftRight, 50).got);
}

TEST_F(Streaming, AFailedStartUndoesWhatItDid) {
    struct Case {
        const char* name;
        unsigned long request;  // fails on the Left-Right node
        uint32_t grant;
    } cases[] = {
        {"OneBufferGranted", 0, 1},         {"NoBuffers", 0, 0},
        {"QueryFails", VIDIOC_QUERYBUF, 4}, {"QueueFails", VIDIOC_QBUF, 4},
        {"FormatUnknown", VIDIOC_G_FMT, 4}, {"StreamOnFails", VIDIOC_STREAMON, 4},
    };
    OpenLeftRight();
    uvc.SetIoctlRetry(1, 0);
    SetUpChecks();
    lr().Deliver(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lr().SetGrant(c.grant);
        if (c.request) sim.FailIoctlAlways(c.request, EIO, kLRNode);
        EXPECT_FALSE(uvc.StartStreaming(kMaskLeftRight));
        sim.ClearFaults();
        EXPECT_EQ(sim.Mappings(), 0u);
        EXPECT_EQ(lr().BufferCount(), 0u);
        EXPECT_FALSE(lr().Streaming());
        EXPECT_FALSE(uvc.Node(kStreamLeftRight)->IsStreaming());
        EXPECT_EQ(lr().Pending(), 1u);
    }
    // Nothing was left behind that stops the node from streaming now.
    lr().SetGrant(4);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_EQ(Get(kStreamLeftRight).number, 1);
}

TEST_F(Streaming, AStreamingNodeIsNotStartedTwice) {
    OpenLeftRight();
    SetUpChecks();
    qxsim::SimFrameTimer camera30fps(sim, lr(), 30);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    // The running stream's next frame answers the second start.
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_EQ(Requests(VIDIOC_REQBUFS, kLRNode, 4), 1u);
    EXPECT_EQ(Requests(VIDIOC_STREAMON, kLRNode, 0), 1u);
    const Frame first = Get(kStreamLeftRight);
    const Frame second = Get(kStreamLeftRight);
    ASSERT_TRUE(second.got);
    EXPECT_GT(second.number, first.number);
}

TEST_F(Streaming, StartGivesUpAfterSixSecondsOfCameraTime) {
    OpenLeftRight();
    OpenZ();
    SetUpChecks();
    lr().Deliver(1);  // only Left-Right sends
    const auto realStart = Clock::now();
    const int64_t start = sim.Clock().NowNs(CLOCK_REALTIME);
    EXPECT_FALSE(uvc.StartStreaming(kMaskZ | kMaskLeftRight));
    const int64_t waited = sim.Clock().NowNs(CLOCK_REALTIME) - start;
    // Not a moment early; and the six seconds went by on the camera's clock, not in real time.
    EXPECT_GE(waited, 6000000000LL);
    EXPECT_LT(Clock::now() - realStart, std::chrono::seconds(6));
    // No longer blocked, and Left-Right streams.
    uint8_t clock[8];
    int32_t size = 8;
    EXPECT_TRUE(uvc.XURead(23, clock, &size));
    EXPECT_EQ(Get(kStreamLeftRight).number, 1);
}

TEST_F(Streaming, StopEndsAnIdleReaderWithinOneSecond) {
    OpenLeftRight();
    SetUpChecks();
    lr().Deliver(1);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    ASSERT_TRUE(Get(kStreamLeftRight).got);
    // The reader now waits in select for a frame that does not come. Asked to stop, it ends the
    // one-second select it is in (or has just begun) and begins no other.
    CamControlTestPeer::RequestStop(*uvc.Node(kStreamLeftRight));
    const int64_t asked = Now();
    const size_t before = Selects();
    EXPECT_TRUE(uvc.StopStreaming());
    EXPECT_LE(Selects() - before, 1u);
    EXPECT_LE(Now() - asked, 1000000000LL);
    EXPECT_FALSE(uvc.Node(kStreamLeftRight)->IsStreaming());
    EXPECT_EQ(sim.Mappings(), 0u);
}

TEST_F(Streaming, AnIncompleteFrameIsNeitherDeliveredNorAFirstFrame) {
    OpenLeftRight();
    SetUpChecks();
    qxsim::SimFrame incomplete;
    incomplete.number = 1;
    incomplete.shortFrame = true;
    lr().Script(incomplete);
    EXPECT_FALSE(uvc.StartStreaming(kMaskLeftRight));
    lr().Deliver(1);
    EXPECT_EQ(Get(kStreamLeftRight).number, 2);
}

TEST_F(Streaming, ARejectedFrameIsAFirstFrameButIsNotDelivered) {
    OpenLeftRight();
    SetUpChecks();
    qxtest::LogCapture log(log4cxx::Level::getError());
    qxsim::SimFrame bad;
    bad.number = 1;
    bad.camStatus = 0x10;
    lr().Script(bad);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_FALSE(Get(kStreamLeftRight, 50).got);
    lr().Deliver(1);
    EXPECT_EQ(Get(kStreamLeftRight).number, 2);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"LR CAM Module status 0x10\n"}));
}

TEST_F(Streaming, ABufferIndexTheDriverNeverGaveIsAFailedDequeue) {
    OpenLeftRight();
    SetUpChecks();
    lr().Deliver(1);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    ASSERT_EQ(Get(kStreamLeftRight).number, 1);
    for (int64_t index : {4, 9, 0x7FFFFFFF}) {
        qxsim::SimFrame stray;
        stray.number = 0;
        stray.reportIndex = index;
        lr().Script(stray);
    }
    lr().SetNextNumber(2);
    lr().Deliver(1);
    EXPECT_EQ(Get(kStreamLeftRight).number, 2);
    EXPECT_FALSE(Get(kStreamLeftRight, 0).got);
}

TEST_F(Streaming, DropsAndRepeatsAreLoggedAndDelivered) {
    OpenLeftRight();
    SetUpChecks();
    qxtest::LogCapture log(log4cxx::Level::getError());
    lr().Deliver(2);
    lr().Skip(2);
    lr().Deliver(1);
    lr().Repeat(1);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_EQ(Numbers(kStreamLeftRight, 4), (std::vector<int32_t>{1, 2, 5, 5}));
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "3 frame(s) dropped for Arvex(R) Solvista(TM) 3D Camera (K412) Left-Right after "
                  "frame 2",
                  "Repeated frame 5"}));
}

TEST_F(Streaming, TheRingHoldsBuffersLongerThanTheFormatsFrame) {
    OpenLeftRight();
    SetUpChecks();
    lr().SetExtraLength(4096);
    lr().Deliver(2);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    EXPECT_EQ(Numbers(kStreamLeftRight, 2), (std::vector<int32_t>{1, 2}));
}

TEST_F(Streaming, AReaderWhoseSelectFailsPausesInsteadOfSpinning) {
    OpenLeftRight();
    SetUpChecks();
    lr().Deliver(1);
    ASSERT_TRUE(uvc.StartStreaming(kMaskLeftRight));
    ASSERT_TRUE(Get(kStreamLeftRight).got);
    const int64_t start = Now();
    sim.FailSelect(ENOMEM);
    ASSERT_TRUE(WaitForFailedSelects(3));
    const size_t failed = Selects(false);
    const int64_t elapsed = Now() - start;
    // Every failed select but the first comes after a pause of 100 ms of camera time.
    EXPECT_LE(failed, size_t(elapsed / 100000000) + 1);
    // Once select works again, so does the stream.
    sim.FailSelect(0, 0);
    lr().Deliver(1);
    EXPECT_EQ(Get(kStreamLeftRight).number, 2);
    // With camera time held still the reader's next pause never ends on its own: the stop ends
    // it, and no camera time passes.
    auto busy = sim.Scheduler().KeepBusy();
    const size_t failedSoFar = Selects(false);
    sim.FailSelect(ENOMEM);
    lr().Deliver(1);  // wakes the reader's select; the next one fails
    ASSERT_TRUE(WaitForFailedSelects(failedSoFar + 1));
    const int64_t stopAt = Now();
    EXPECT_TRUE(uvc.StopStreaming());
    EXPECT_EQ(Now(), stopAt);
}

TEST_F(Streaming, AThirdYuyvStreamIsNumberedFromItsLumaBits) {
    ASSERT_TRUE(uvc.OpenStream(kStreamThird, -1, 640, 480, 30, 20, false));
    uvc.SetUpFrameChecks(0, 0, 640 * 480 * 2 - 64, 20, false, 1, 0);
    sim.Stream(kThirdNode).SetNextNumber(0x12345);
    sim.Stream(kThirdNode).Deliver(2);
    ASSERT_TRUE(uvc.StartStreaming(kMaskThird));
    EXPECT_EQ(Numbers(kStreamThird, 2), (std::vector<int32_t>{0x12345, 0x12346}));
}

TEST_F(Streaming, TheGrabberPairsTheCamerasStreams) {
    OpenLeftRight();
    OpenZ();
    FrameGrabber grabber(&uvc);
    grabber.configure(kMaskZ | kMaskLeftRight, -1, kLrOffset, kZOffset, 0, 30, 0, true,
                      kZClockOffset);
    lr().Deliver(2);
    z().Deliver(2);
    ASSERT_TRUE(uvc.StartStreaming(kMaskZ | kMaskLeftRight));
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            // Left-Right loses frame 3; the grab meets again at 4.
            lr().Skip(1);
            lr().Deliver(2);
            z().Deliver(3);
        }
        uint8_t *zData = nullptr, *lrData = nullptr;
        uint32_t number = 0;
        double t1 = 0, t2 = 0;
        grabber.grab(&zData, &lrData, nullptr, &number, nullptr, &t1, &t2, nullptr);
        numbers.push_back(number);
        EXPECT_EQ(Le32(zData + 2 * kZOffset + 4), number);
        EXPECT_EQ(Le32(lrData + kLrOffset + 4), number);
        EXPECT_GT(t1, 0.0);
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 4}));
}

}  // namespace
