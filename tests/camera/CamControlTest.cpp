#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "CamControl.h"
#include "CamControlTestPeer.h"
#include "TransportFixture.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class NodeControl : public TransportTest {
protected:
    void SetUp() override { ASSERT_TRUE(lr.Open(kNodeByName)); }

    std::vector<qxsim::SimRequest> Controls() {
        return sim.Log().Where([](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Ioctl &&
                   (r.request == VIDIOC_G_CTRL || r.request == VIDIOC_S_CTRL);
        });
    }

    CCamControl lr{kStreamLeftRight};
};

// --- ioctl retries -------------------------------------------------------------------------

TEST_F(NodeControl, AFailingIoctlIsTriedSixteenTimesNineMillisecondsApart) {
    sim.Log().Clear();
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EINVAL);
    uint8_t data[1] = {};
    int32_t size = 1;
    EXPECT_FALSE(lr.XUGet(12, data, &size));
    EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), 16u);
    EXPECT_EQ(CountSleeps(9), 15u);
    EXPECT_EQ(sim.Log().TotalSleepMs(), 135);
}

TEST_F(NodeControl, RetryCountAndDelayAreSettable) {
    struct Case {
        int32_t count, delay;
        size_t attempts;
        int sleptMs;
    };
    const Case cases[] = {{1, 0, 1, 0}, {1, 50, 1, 0}, {0, 5, 1, 0}, {-3, 5, 1, 0},
                          {3, 0, 3, 0}, {3, -1, 3, 0}, {4, 2, 4, 6}, {16, 9, 16, 135}};
    for (const Case& c : cases) {
        sim.ClearFaults();
        sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
        sim.Log().Clear();
        ASSERT_TRUE(lr.SetIoctlRetry(c.count, c.delay));
        int32_t count = 0, delay = 0;
        ASSERT_TRUE(lr.GetIoctlRetry(&count, &delay));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(delay, c.delay);
        uint8_t data[1] = {};
        int32_t size = 1;
        EXPECT_FALSE(lr.XUGet(12, data, &size));
        EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), c.attempts) << c.count << "," << c.delay;
        EXPECT_EQ(sim.Log().TotalSleepMs(), c.sleptMs) << c.count << "," << c.delay;
    }
}

TEST_F(NodeControl, RetryingStopsAtTheFirstSuccess) {
    sim.FailIoctl({UVCIOC_CTRL_QUERY, qxsim::SimCamera::kAnyNode, 1, 2, EPIPE});
    sim.Log().Clear();
    uint8_t data[1] = {};
    int32_t size = 1;
    EXPECT_TRUE(lr.XUGet(12, data, &size));
    EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), 3u);
    EXPECT_EQ(CountSleeps(9), 2u);
}

// --- extension unit -------------------------------------------------------------------------

TEST_F(NodeControl, ExtensionUnitQueriesCarryUnitTwoSelectorQueryAndSize) {
    uint8_t shift[4] = {0x00, 0x02, 0, 0};
    int32_t size = 4;
    ASSERT_TRUE(lr.XUSet(19, shift, &size));
    uint8_t back[4] = {};
    ASSERT_TRUE(lr.XUGet(19, back, &size));
    EXPECT_EQ(std::memcmp(shift, back, 4), 0);
    const auto xu = sim.Log().XU(19);
    ASSERT_EQ(xu.size(), 2u);
    EXPECT_EQ(xu[0].unit, 2);
    EXPECT_EQ(xu[0].query, 0x01);
    EXPECT_EQ(xu[0].size, 4);
    EXPECT_EQ(xu[0].payload, std::vector<uint8_t>(shift, shift + 4));
    EXPECT_EQ(xu[1].query, 0x81);
}

TEST_F(NodeControl, TransfersThatTheRequestCannotCarryAreRefusedUnsent) {
    sim.Log().Clear();
    uint8_t data[8] = {};
    for (int32_t size : {-1, INT_MIN, 65536}) {
        int32_t s = size;
        EXPECT_FALSE(lr.XUGet(19, data, &s)) << size;
        EXPECT_FALSE(lr.XUSet(19, data, &s)) << size;
    }
    int32_t four = 4;
    // 257 would reach the command channel if cut to one byte.
    EXPECT_FALSE(lr.XUSet(257, data, &four));
    EXPECT_FALSE(lr.XUGet(19, nullptr, &four));
    EXPECT_FALSE(lr.XUGet(19, data, nullptr));
    EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), 0u);
}

TEST_F(NodeControl, ClosedNodeRefusesTransfersAndControls) {
    lr.Close();
    sim.Log().Clear();
    uint8_t data[4] = {};
    int32_t size = 4;
    EXPECT_FALSE(lr.XUGet(19, data, &size));
    EXPECT_FALSE(lr.XUSet(19, data, &size));
    EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), 0u);
}

TEST_F(NodeControl, ResetWriteClosesTheNodeAndReportsSuccess) {
    for (bool replyLost : {false, true}) {
        ASSERT_TRUE(lr.Open(kNodeByName));
        lr.SetIoctlRetry(1, 0);
        if (replyLost) sim.FailIoctl({UVCIOC_CTRL_QUERY, kLR, 1, 1, EPROTO});
        uint8_t one = 1;
        int32_t size = 1;
        EXPECT_TRUE(lr.XUSet(16, &one, &size)) << replyLost;
        EXPECT_FALSE(lr.IsOpen());
        uint8_t data[1];
        EXPECT_FALSE(lr.XUGet(12, data, &size));
        sim.ClearFaults();
    }
    // The lost reply was injected before the camera saw the write.
    EXPECT_EQ(camera->Generation(), 1u);
}

TEST_F(NodeControl, AResetCameraAnswersAgainOnlyAfterReopening) {
    CCamControl other(kStreamLeftRight);
    ASSERT_TRUE(other.Open(kNodeByName));
    other.SetIoctlRetry(1, 0);
    uint8_t one = 1;
    int32_t size = 1;
    ASSERT_TRUE(lr.XUSet(16, &one, &size));
    uint8_t data[1];
    // The other file of the same node is dead after the reset.
    EXPECT_FALSE(other.XUGet(12, data, &size));
    other.Close();
    ASSERT_TRUE(other.Open(kNodeByName));
    EXPECT_TRUE(other.XUGet(12, data, &size));
}

// --- controls ---------------------------------------------------------------------------------

TEST_F(NodeControl, AutomaticExposureWritesAperturePriorityWhateverTheValue) {
    for (int32_t v : {0, 1, 500, -7}) {
        sim.Log().Clear();
        ASSERT_TRUE(lr.SetControl(0, 1, v));
        const auto c = Controls();
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].request, static_cast<unsigned long>(VIDIOC_S_CTRL));
        EXPECT_EQ(c[0].controlId, static_cast<uint32_t>(V4L2_CID_EXPOSURE_AUTO));
        EXPECT_EQ(c[0].value, 3);
    }
}

TEST_F(NodeControl, ManualExposureSwitchesToManualOnlyWhenNeeded) {
    auto& autoExposure = sim.Node(kLR).controls[V4L2_CID_EXPOSURE_AUTO];
    for (int32_t current : {3, 1}) {
        autoExposure.value = current;
        sim.Log().Clear();
        ASSERT_TRUE(lr.SetControl(0, 2, 500));
        const auto c = Controls();
        ASSERT_EQ(c.size(), current == 1 ? 2u : 3u);
        EXPECT_EQ(c[0].request, static_cast<unsigned long>(VIDIOC_G_CTRL));
        EXPECT_EQ(c[0].controlId, static_cast<uint32_t>(V4L2_CID_EXPOSURE_AUTO));
        if (current != 1) {
            EXPECT_EQ(c[1].controlId, static_cast<uint32_t>(V4L2_CID_EXPOSURE_AUTO));
            EXPECT_EQ(c[1].value, 1);
        }
        EXPECT_EQ(c.back().controlId, static_cast<uint32_t>(V4L2_CID_EXPOSURE_ABSOLUTE));
        EXPECT_EQ(c.back().value, 500);
        EXPECT_EQ(autoExposure.value, 1);
        EXPECT_EQ(sim.Node(kLR).controls[V4L2_CID_EXPOSURE_ABSOLUTE].value, 500);
    }
}

TEST_F(NodeControl, FailedIntermediateExposureStepsFailSilently) {
    for (unsigned long step : {VIDIOC_G_CTRL, VIDIOC_S_CTRL}) {
        sim.Node(kLR).controls[V4L2_CID_EXPOSURE_AUTO].value = 3;
        sim.ClearFaults();
        sim.FailIoctlAlways(step, EIO);
        lr.SetIoctlRetry(1, 0);
        CaptureStdout();
        EXPECT_FALSE(lr.SetControl(0, 2, 500));
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_EQ(sim.Node(kLR).controls[V4L2_CID_EXPOSURE_ABSOLUTE].value, 166);
    }
}

TEST_F(NodeControl, EachControlTypeUsesItsControl) {
    const uint32_t automatic[] = {V4L2_CID_EXPOSURE_AUTO,
                                  V4L2_CID_AUTOGAIN,
                                  V4L2_CID_BRIGHTNESS,
                                  V4L2_CID_CONTRAST,
                                  V4L2_CID_SATURATION,
                                  V4L2_CID_HUE,
                                  V4L2_CID_GAMMA,
                                  V4L2_CID_AUTO_WHITE_BALANCE,
                                  V4L2_CID_SHARPNESS,
                                  V4L2_CID_BACKLIGHT_COMPENSATION,
                                  V4L2_CID_POWER_LINE_FREQUENCY,
                                  V4L2_CID_WHITE_BALANCE_TEMPERATURE};
    const uint32_t manual[] = {V4L2_CID_EXPOSURE_ABSOLUTE,
                               V4L2_CID_GAIN,
                               V4L2_CID_BRIGHTNESS,
                               V4L2_CID_CONTRAST,
                               V4L2_CID_SATURATION,
                               V4L2_CID_HUE,
                               V4L2_CID_GAMMA,
                               V4L2_CID_DO_WHITE_BALANCE,
                               V4L2_CID_SHARPNESS,
                               V4L2_CID_BACKLIGHT_COMPENSATION,
                               V4L2_CID_POWER_LINE_FREQUENCY,
                               V4L2_CID_WHITE_BALANCE_TEMPERATURE};
    for (int32_t type = 1; type < 12; ++type) {
        for (int32_t mode : {1, 2}) {
            const uint32_t id = mode == 1 ? automatic[type] : manual[type];
            const int32_t value = sim.Node(kLR).controls[id].maximum;
            sim.Log().Clear();
            EXPECT_TRUE(lr.SetControl(type, mode, value)) << type;
            auto c = Controls();
            ASSERT_EQ(c.size(), 1u) << type;
            EXPECT_EQ(c[0].controlId, id) << type;
            EXPECT_EQ(c[0].value, value);
        }
        sim.Log().Clear();
        int32_t v[5];
        lr.QueryControl(type, &v[0], &v[1], &v[2], &v[3], &v[4]);
        const auto q = sim.Log().Ioctls(VIDIOC_QUERYCTRL);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].controlId, manual[type]) << type;
    }
}

TEST_F(NodeControl, GetControlReportsTheAutomaticMode) {
    struct Case {
        int32_t type;
        uint32_t control;
        int32_t stored;
        int32_t modeIn;
        int32_t modeOut;
    };
    const Case cases[] = {
        {0, V4L2_CID_EXPOSURE_AUTO, 1, 1, 2},      {0, V4L2_CID_EXPOSURE_AUTO, 3, 1, 1},
        {0, V4L2_CID_EXPOSURE_AUTO, 0, 1, 1},      {1, V4L2_CID_AUTOGAIN, 0, 1, 2},
        {1, V4L2_CID_AUTOGAIN, 1, 1, 1},           {7, V4L2_CID_AUTO_WHITE_BALANCE, 0, 1, 2},
        {7, V4L2_CID_AUTO_WHITE_BALANCE, 1, 1, 1}, {2, V4L2_CID_BRIGHTNESS, 0, 1, 1},
        {0, V4L2_CID_EXPOSURE_ABSOLUTE, 1, 2, 2},  {1, V4L2_CID_GAIN, 0, 3, 3},
    };
    for (const Case& c : cases) {
        sim.Node(kLR).controls[c.control].value = c.stored;
        int32_t mode = c.modeIn, value = -99;
        ASSERT_TRUE(lr.GetControl(c.type, &mode, &value)) << c.type;
        EXPECT_EQ(value, c.stored) << c.type;
        EXPECT_EQ(mode, c.modeOut) << c.type << " stored " << c.stored;
    }
}

TEST_F(NodeControl, QueryControlHandsOutRangeAndFlags) {
    sim.Node(kLR).controls[V4L2_CID_GAIN] = {16, 248, 2, 32, 40, V4L2_CTRL_FLAG_SLIDER};
    int32_t minimum, maximum, step, def, flags;
    ASSERT_TRUE(lr.QueryControl(1, &minimum, &maximum, &step, &def, &flags));
    EXPECT_EQ(minimum, 16);
    EXPECT_EQ(maximum, 248);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(def, 32);
    EXPECT_EQ(flags, V4L2_CTRL_FLAG_SLIDER);
}

TEST_F(NodeControl, UnknownControlTypesAreRefusedWithAMessage) {
    int32_t mode = 1, value = 0, a, b, c, d, e;
    for (int32_t type : {12, 100, INT_MAX, -1, INT_MIN}) {
        sim.Log().Clear();
        CaptureStdout();
        EXPECT_FALSE(lr.SetControl(type, 2, 1));
        EXPECT_FALSE(lr.GetControl(type, &mode, &value));
        EXPECT_FALSE(lr.QueryControl(type, &a, &b, &c, &d, &e));
        EXPECT_EQ(GetCapturedStdout(),
                  "Not supported control ID\nNot supported control ID\nNot supported control ID\n")
            << type;
        EXPECT_TRUE(sim.Log().All().empty()) << type;
    }
}

TEST_F(NodeControl, FailedControlRequestsPrintWhatFailed) {
    lr.SetIoctlRetry(1, 0);
    auto& node = sim.Node(kLR);
    struct Case {
        const char* what;
        int error;  // 0: the control is missing, which the driver answers with EINVAL
        const char* set;
        const char* get;
        const char* query;
    };
    const Case cases[] = {
        {"missing control", 0, "CCamControl::The V4L2_CID is not supported\n",
         "The V4L2_CID is not supported\n", "The V4L2_CID is not supported\n"},
        {"EINVAL", EINVAL, "CCamControl::The V4L2_CID is not supported\n",
         "The V4L2_CID is not supported\n", "The V4L2_CID is not supported\n"},
        {"EIO", EIO, "CCamControl::Query VIDIOC_S_CTRL failed\n", "Query VIDIOC_G_CTRL failed\n",
         "Query VIDIOC_QUERYCTRL failed\n"},
    };
    for (const Case& c : cases) {
        const auto saved = node.controls;
        sim.ClearFaults();
        if (c.error) {
            sim.FailIoctlAlways(qxsim::SimCamera::kAnyRequest, c.error);
        } else {
            node.controls.erase(V4L2_CID_BRIGHTNESS);
        }
        int32_t mode = 2, value, a, b, s, d, f;
        CaptureStdout();
        EXPECT_FALSE(lr.SetControl(2, 2, 1));
        EXPECT_EQ(GetCapturedStdout(), c.set) << c.what;
        CaptureStdout();
        EXPECT_FALSE(lr.GetControl(2, &mode, &value));
        EXPECT_EQ(GetCapturedStdout(), c.get) << c.what;
        CaptureStdout();
        EXPECT_FALSE(lr.QueryControl(2, &a, &b, &s, &d, &f));
        EXPECT_EQ(GetCapturedStdout(), c.query) << c.what;
        node.controls = saved;
    }
    sim.ClearFaults();
    node.controls[V4L2_CID_BRIGHTNESS].flags = V4L2_CTRL_FLAG_DISABLED;
    int32_t a, b, s, d, f;
    CaptureStdout();
    EXPECT_FALSE(lr.QueryControl(2, &a, &b, &s, &d, &f));
    EXPECT_EQ(GetCapturedStdout(), "The V4L2_CID is not supported\n");
}

// --- format and modes ---------------------------------------------------------------------------

TEST_F(NodeControl, SetFormatSetsFormatThenFrameInterval) {
    sim.Log().Clear();
    ASSERT_TRUE(lr.SetFormat(640, 481, 90, 2));
    const auto& node = sim.Node(kLR);
    EXPECT_EQ(node.format.fourcc, v4l2_fourcc('Y', '8', 'I', ' '));
    EXPECT_EQ(node.format.width, 640u);
    EXPECT_EQ(node.format.height, 481u);
    EXPECT_EQ(node.frameNumerator, 1u);
    EXPECT_EQ(node.frameDenominator, 90u);
    std::vector<unsigned long> order;
    for (const auto& r : sim.Log().All()) order.push_back(r.request);
    EXPECT_EQ(order, (std::vector<unsigned long>{VIDIOC_S_FMT, VIDIOC_G_PARM, VIDIOC_S_PARM}));
}

TEST_F(NodeControl, SetFormatStopsAtTheFirstFailure) {
    lr.SetIoctlRetry(1, 0);
    sim.Log().Clear();
    EXPECT_FALSE(lr.SetFormat(640, 480, 30, 7));
    EXPECT_TRUE(sim.Log().All().empty());
    for (unsigned long failing : {VIDIOC_S_FMT, VIDIOC_G_PARM, VIDIOC_S_PARM}) {
        sim.ClearFaults();
        sim.FailIoctlAlways(failing, EIO);
        sim.Log().Clear();
        EXPECT_FALSE(lr.SetFormat(640, 373, 60, 4));
        EXPECT_EQ(sim.Log().All().back().request, failing);
    }
}

TEST(FormatTable, MapsFormatCodesFourccsAndBitsPerPixel) {
    struct Row {
        int32_t format;
        uint32_t fourcc;
        int32_t bits;
    };
    const Row rows[] = {
        {0, v4l2_fourcc('G', 'R', 'E', 'Y'), 8},   {1, v4l2_fourcc('Y', '1', '6', ' '), 16},
        {2, v4l2_fourcc('Y', '8', 'I', ' '), 16},  {3, v4l2_fourcc('Y', '1', '6', 'I'), 32},
        {4, v4l2_fourcc('Y', '1', '2', 'I'), 24},  {10, v4l2_fourcc('Z', '1', '6', ' '), 16},
        {20, v4l2_fourcc('Y', 'U', 'Y', 'V'), 16}, {21, v4l2_fourcc('R', 'W', '1', '0'), 10}};
    CCamControl z(kStreamZ), third(kStreamThird);
    for (const Row& r : rows) {
        EXPECT_EQ(CCamControl::FormatToFourcc(r.format), r.fourcc) << r.format;
        EXPECT_EQ(CCamControl::BitsPerPixel(r.fourcc), r.bits) << r.format;
        EXPECT_EQ(third.FourccToFormat(r.fourcc), r.format);
        EXPECT_EQ(z.FourccToFormat(r.fourcc), r.format == 20 ? -1 : r.format);
    }
    for (int32_t other : {-1, 5, 11, 22}) {
        EXPECT_EQ(CCamControl::FormatToFourcc(other), CCamControl::kNoFourcc);
    }
    EXPECT_EQ(CCamControl::BitsPerPixel(v4l2_fourcc('M', 'J', 'P', 'G')), 0);
    EXPECT_EQ(third.FourccToFormat(v4l2_fourcc('M', 'J', 'P', 'G')), -1);
}

TEST(ModeTable, EachStreamHasItsRowsInOrder) {
    struct Case {
        int32_t stream;
        int32_t rows;
        std::vector<std::pair<int, StreamMode>> samples;
    };
    const Case cases[] = {
        {kStreamZ,
         9,
         {{0, {10, 628, 361, 60}},
          {1, {10, 628, 361, 90}},
          {5, {10, 628, 469, 30}},
          {8, {10, 628, 242, 30}}}},
        {kStreamLeftRight,
         36,
         {{0, {4, 640, 373, 60}},
          {9, {1, 640, 373, 60}},
          {22, {2, 640, 481, 90}},
          {35, {0, 640, 254, 30}}}},
        {kStreamThird,
         21,
         {{0, {20, 640, 480, 30}},
          {2, {20, 640, 480, 15}},
          {3, {20, 1920, 1080, 30}},
          {15, {20, 320, 240, 30}},
          {16, {20, 320, 240, 60}},
          {19, {20, 320, 180, 15}},
          {20, {21, 2400, 1081, 30}}}},
    };
    for (const Case& c : cases) {
        CCamControl node(c.stream);
        const StreamMode* table = nullptr;
        ASSERT_EQ(node.GetModes(&table), c.rows);
        for (const auto& s : c.samples) {
            const StreamMode& m = table[s.first];
            EXPECT_EQ(std::memcmp(&m, &s.second, sizeof m), 0) << c.stream << " row " << s.first;
        }
        const StreamMode* again = nullptr;
        EXPECT_EQ(node.GetModes(&again), c.rows);
        EXPECT_EQ(again, table);
    }
}

// --- tear-down and start hand-over
// ----------------------------------------------------------------

TEST_F(NodeControl, DestructionStopsTheReaderBeforeFreeingWhatItUses) {
    for (bool closedFirst : {false, true}) {
        auto node = std::make_unique<CCamControl>(kStreamLeftRight);
        ASSERT_TRUE(node->Open(kNodeByName));
        if (closedFirst) {
            node->Close();  // as after a reset: the reader may outlive the open file
        }
        std::atomic<int> pushes{0};
        const std::vector<uint8_t> frame(64, 0xAB);
        CamControlTestPeer::StartFakeReader(*node, [&](CDataBuffer& ring) {
            if (pushes == 0) ring.Allocate(64);
            ring.Push(pushes, pushes, frame.data(), 64, 0, 0);
            ++pushes;
        });
        while (pushes < 3) std::this_thread::yield();
        node.reset();
        EXPECT_GE(pushes.load(), 3);
    }
}

TEST_F(NodeControl, ALateFirstFrameFindsItsStartSignalAlive) {
    auto signal = std::make_shared<StreamStartSignal>();
    std::weak_ptr<StreamStartSignal> watch = signal;
    lr.StartStreaming(signal);
    signal.reset();  // the start call gave up and returned
    ASSERT_FALSE(watch.expired());
    CamControlTestPeer::SignalFirstFrame(lr);
    EXPECT_EQ(watch.lock()->startedMask, 2);
    // Once per stream start.
    watch.lock()->startedMask = 0;
    CamControlTestPeer::SignalFirstFrame(lr);
    EXPECT_EQ(watch.lock()->startedMask, 0);
}

}  // namespace
