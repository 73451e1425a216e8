#include <cmath>

#include "CaptureFixture.h"
#include "SimStream.h"

namespace {

constexpr uint32_t kAll = kMaskZ | kMaskLeftRight | kMaskThird;
constexpr uint32_t kTolvarMarker = 0xBAAABAAA;

void SetStatus(qxsim::SimCameraDevice& camera, uint32_t status) {
    camera.XU().Find(20)->value = {uint8_t(status), uint8_t(status >> 8), uint8_t(status >> 16),
                                   uint8_t(status >> 24)};
}

TEST(QXDeviceBitsPerPixel, ByFormatCode) {
    const struct {
        int32_t format, bits;
    } rows[] = {{0, 8},  {1, 16}, {2, 16},  {10, 16}, {20, 16}, {22, 16},
                {3, 32}, {4, 24}, {21, 10}, {5, 0},   {-1, 0},  {23, 0}};
    for (const auto& r : rows) EXPECT_EQ(QXDevice::bitsPerPixel(r.format), r.bits) << r.format;
}

// Default modes with every stream and packed raw 10-bit firmware: the sizes opened and the
// offsets that the frame checks receive.
TEST_F(CaptureTest, DefaultModesOpenTheStreamsAndHandTheOffsetsToTheFrameChecks) {
    QXDevice& d = OpenRecorded();
    CapturePeer::SetPackedRaw10(d, true);
    camera->TolvarConstants()[250] = 7;
    camera->TolvarConstants()[161] = 0;
    Enable(d, kAll);
    DeliverFirstFrames(kAll);
    ASSERT_TRUE(d.startCapture());

    ASSERT_EQ(transport->opens.size(), 3u);
    const struct {
        int32_t stream, width, height, fps, format;
    } expected[] = {{kStreamLeftRight, 640, 481, 30, 4},
                    {kStreamZ, 628, 469, 30, 10},
                    {kStreamThird, 800, 481, 15, 21}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& o = transport->opens[i];
        EXPECT_EQ(o.stream, expected[i].stream) << i;
        EXPECT_EQ(o.width, expected[i].width) << i;
        EXPECT_EQ(o.height, expected[i].height) << i;
        EXPECT_EQ(o.frameRate, expected[i].fps) << i;
        EXPECT_EQ(o.format, expected[i].format) << i;
        EXPECT_TRUE(o.paired) << i;
    }
    ASSERT_EQ(transport->checks.size(), 1u);
    const auto& c = transport->checks[0];
    EXPECT_EQ(c.lr, 921600);
    EXPECT_EQ(c.z, 293904);
    EXPECT_EQ(c.third, 384000);
    EXPECT_EQ(c.zClock, 589048);
    EXPECT_EQ(c.thirdFormat, 21);
    EXPECT_FALSE(c.counted);
    EXPECT_EQ(c.step, 2);
    EXPECT_EQ(transport->starts, std::vector<int32_t>{7});
    EXPECT_FALSE(CapturePeer::BeforeCapture(d));

    // The camera was prepared before streaming: both depth-chip constants and the intent.
    EXPECT_EQ(camera->TolvarConstants()[250], 0u);
    EXPECT_EQ(camera->TolvarConstants()[161], kTolvarMarker);
    EXPECT_EQ(Writes(3), std::vector<std::vector<uint8_t>>{{7}});
}

TEST_F(CaptureTest, ThirdYuyvOpensWithoutTheExtraLineAndEndsItsRecord64BytesEarly) {
    QXDevice& d = OpenRecorded();
    d.setThirdPixelFormat(20);
    Enable(d, kMaskThird);
    DeliverFirstFrames(kMaskThird);
    ASSERT_TRUE(d.startCapture());
    ASSERT_EQ(transport->opens.size(), 1u);
    EXPECT_EQ(transport->opens[0].width, 640);
    EXPECT_EQ(transport->opens[0].height, 480);
    EXPECT_FALSE(transport->opens[0].paired) << "a single stream is never paired";
    ASSERT_EQ(transport->checks.size(), 1u);
    EXPECT_EQ(transport->checks[0].third, 614336);
    EXPECT_EQ(transport->checks[0].lr, 0);
    EXPECT_EQ(transport->checks[0].z, 0);
    EXPECT_TRUE(transport->checks[0].counted) << "Third-only frames are counted";
}

TEST_F(CaptureTest, RawTenWithoutPackedFirmwareOpensTheStoredWidth) {
    QXDevice& d = OpenRecorded();
    CapturePeer::SetPackedRaw10(d, false);
    Enable(d, kMaskThird);
    DeliverFirstFrames(kMaskThird);
    ASSERT_TRUE(d.startCapture());
    ASSERT_EQ(transport->opens.size(), 1u);
    EXPECT_EQ(transport->opens[0].width, 640);
    EXPECT_EQ(transport->opens[0].height, 481);
}

// Paired only when the Z/Left-Right rate is a whole multiple, at most three, of the Third rate
// and more than one stream runs; the Third rate counts even with the Third stream off.
TEST_F(CaptureTest, PairingDecision) {
    const struct {
        uint32_t mask;
        int32_t lrzFps, thirdFps;
        bool paired;
    } rows[] = {
        {kMaskZ | kMaskThird, 30, 15, true},
        {kMaskZ | kMaskThird, 45, 15, true},
        {kMaskZ | kMaskThird, 60, 15, false},
        {kMaskZ | kMaskThird, 30, 25, false},
        {kMaskZ, 30, 15, false},
        {kMaskZ | kMaskLeftRight, 30, 15, true},
        {kMaskLeftRight | kMaskThird, 30, 30, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "mask " << r.mask << " rates " << r.lrzFps << "/" << r.thirdFps);
        QXDevice& d = OpenRecorded();
        d.setThirdPixelFormat(20);
        d.setLRZResolutionMode(628, 468, r.lrzFps);
        d.setThirdResolutionMode(640, 480, r.thirdFps);
        Enable(d, r.mask);
        DeliverFirstFrames(r.mask);
        ASSERT_TRUE(d.startCapture());
        EXPECT_EQ(CapturePeer::SyncFrames(d), r.paired);
        for (const auto& o : transport->opens) EXPECT_EQ(o.paired, r.paired) << o.stream;
        // Paired fetches wait 150000 / rate ms, unpaired ones 10000 / rate ms.
        FrameGrabber* g = QXDeviceTestPeer::Grabber(d);
        const int32_t wait = (r.mask & kMaskZ) ? g->waitZ() : g->waitLR();
        EXPECT_EQ(wait, (r.paired ? 150000 : 10000) / r.lrzFps);
        EXPECT_TRUE(d.stopCapture());
        device.reset();
    }
}

TEST_F(CaptureTest, NoSyncHandsFalseToEveryOpenAndTheGrabberWhileThePairingStands) {
    QXDevice& d = OpenRecorded(true);
    d.setThirdPixelFormat(20);
    Enable(d, kAll);
    DeliverFirstFrames(kAll);
    ASSERT_TRUE(d.startCapture());
    EXPECT_TRUE(CapturePeer::SyncFrames(d));
    ASSERT_EQ(transport->opens.size(), 3u);
    for (const auto& o : transport->opens) EXPECT_FALSE(o.paired) << o.stream;
    EXPECT_EQ(QXDeviceTestPeer::Grabber(d)->waitZ(), 10000 / 30);
}

TEST_F(CaptureTest, PackedThirdFormatUnpairsTheThirdStreamAndTheGrabberOnly) {
    QXDevice& d = OpenRecorded();
    d.setThirdPixelFormat(22);
    Enable(d, kMaskZ | kMaskThird);
    DeliverFirstFrames(kMaskZ | kMaskThird);
    // The transport knows no format 22, but the decision is made before it is asked.
    EXPECT_THROW(d.startCapture(), std::runtime_error);
    ASSERT_EQ(transport->opens.size(), 2u);
    EXPECT_TRUE(transport->OpenOf(kStreamZ)->paired);
    EXPECT_FALSE(transport->OpenOf(kStreamThird)->paired);
    EXPECT_EQ(transport->OpenOf(kStreamThird)->height, 480);
    EXPECT_FALSE(CapturePeer::SyncFrames(d));
    EXPECT_EQ(QXDeviceTestPeer::Grabber(d)->waitZ(), 10000 / 30);
}

// The checks before anything is opened, in their order, with their exact texts.
TEST_F(CaptureTest, RefusedStartsChangeNothing) {
    {
        QXDevice& d = OpenRecorded();
        EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error, "No stream eanabled");
        EXPECT_EQ(Ioctls(), 0u) << "nothing reaches the camera";
    }
    {
        QXDevice& d = OpenRecorded();
        Enable(d, kMaskZ | kMaskThird);
        d.setLRZResolutionMode(628, 468, 15);
        d.setThirdResolutionMode(640, 480, 30);
        EXPECT_THROW_TEXT(d.startCapture(), std::logic_error,
                          "The LRZ frame rate is lower than the color camera frame rate");
        EXPECT_EQ(Ioctls(), 0u);
    }
    {
        QXDevice& d = OpenRecorded();
        Enable(d, kMaskLeftRight | kMaskThird);
        d.setLRZResolutionMode(628, 468, 90);
        d.setThirdResolutionMode(640, 480, 60);
        EXPECT_THROW_TEXT(d.startCapture(), std::logic_error,
                          "Unsupported LRZ framerate and Third framerate combination");
        EXPECT_EQ(Ioctls(), 0u);
    }
    {
        // The same rates with the Third stream alone pass both tests.
        QXDevice& d = OpenRecorded();
        Enable(d, kMaskThird);
        d.setThirdPixelFormat(20);
        d.setLRZResolutionMode(628, 468, 90);
        d.setThirdResolutionMode(640, 480, 60);
        DeliverFirstFrames(kMaskThird);
        EXPECT_TRUE(d.startCapture());
        EXPECT_TRUE(d.stopCapture());
    }
}

TEST_F(CaptureTest, CameraStillStreamingIsAskedTenTimesThenRefused) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskZ);
    SetStatus(*camera, 0x1);
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error, "Camera is streaming already");
    EXPECT_EQ(CountSleeps(100), 10u);
    EXPECT_EQ(Writes(3).size(), 0u);
    EXPECT_TRUE(transport->opens.empty());

    // Bits above the three stream bits do not count.
    Mark();
    SetStatus(*camera, 0x8);
    EXPECT_FALSE(d.isStillStreaming());
    EXPECT_EQ(CountSleeps(100), 0u);
}

TEST_F(CaptureTest, StatusReadFailurePassesThrough) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskZ);
    camera->XU().FailReads(20);
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error, "XURead failed QXDevice::GetStatus");
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
}

TEST_F(CaptureTest, SecondStartWhileCapturingIsRefused) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskLeftRight);
    DeliverFirstFrames(kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error,
                      "Initialization failed in QXDevice::startCapture");
    EXPECT_EQ(transport->opens.size(), 1u);
}

TEST_F(CaptureTest, FailedCameraPreparationLeavesTheDeviceConfiguring) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskZ);
    transport->failCommands = true;
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error, "Failed to initialize the camera");
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
    EXPECT_TRUE(transport->opens.empty());
    EXPECT_EQ(Writes(3).size(), 0u) << "no stream intent after a failed constant";

    // The stream intent's own failure passes through unchanged.
    transport->failCommands = false;
    camera->XU().RefuseWrites(3, 0, UINT32_MAX);
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error,
                      "XUWrite failed in QXDevice::SetStreamIntent");
    EXPECT_TRUE(transport->opens.empty());
}

TEST_F(CaptureTest, FailedOpenConfiguresTheGrabberButDoesNotStream) {
    QXDevice& d = OpenRecorded();
    d.setThirdPixelFormat(20);
    Enable(d, kAll);
    transport->failOpenOf = kStreamZ;
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error,
                      "Failed to start the streaming in QXDevice::startCapture");
    EXPECT_EQ(transport->checks.size(), 1u);
    EXPECT_TRUE(transport->starts.empty());
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
}

TEST_F(CaptureTest, StreamThatNeverStartsIsAFailedStart) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskZ | kMaskLeftRight);
    DeliverFirstFrames(kMaskLeftRight);  // the Z stream never sends a frame
    EXPECT_THROW_TEXT(d.startCapture(), std::runtime_error,
                      "Failed to start the streaming in QXDevice::startCapture");
    EXPECT_EQ(transport->starts.size(), 1u);
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
}

// Z and Left-Right at 30 with Third at 15: Third frames belong to odd numbers and stay between.
TEST_F(CaptureTest, GrabFramesPairsTheStreamsAndKeepsTimes) {
    QXDevice& d = OpenRecorded();
    d.setThirdPixelFormat(20);
    Enable(d, kAll);
    sim.Stream(kZ).Deliver(4);
    sim.Stream(kLR).Deliver(4);
    for (uint32_t n : {1u, 3u}) {
        qxsim::SimFrame f;
        f.number = n;
        sim.Stream(kThird).Script(f);
    }
    ASSERT_TRUE(d.startCapture());
    EXPECT_EQ(d.getZTime(), -1.0);
    EXPECT_EQ(d.getThirdSyncTime(), -1.0);

    const struct { uint32_t number, third; } expected[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}};
    double lastTime = 0;
    uint8_t* firstThird = nullptr;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number);
        ASSERT_TRUE(d.grabFrames());
        EXPECT_EQ(d.getLRZFrameNumber(), e.number);
        EXPECT_EQ(d.getThirdFrameNumber(), e.third);
        ASSERT_NE(d.getZImage(), nullptr);
        ASSERT_NE(d.getLRImage(), nullptr);
        ASSERT_NE(d.getThirdImage(), nullptr);
        // The Left-Right record after the image lines carries the frame number.
        const uint8_t* record = d.getLRImage() + 921600;
        EXPECT_EQ(record[4], uint8_t(e.number));
        EXPECT_GT(d.getZTime(), lastTime);
        EXPECT_GT(d.getZTime2(), 0.0);
        lastTime = d.getZTime();
        if (e.number == 1) firstThird = d.getThirdImage();
        if (e.number == 2) {
            EXPECT_EQ(d.getThirdImage(), firstThird) << "the Third frame stays";
        }
    }
    EXPECT_GT(d.getThirdSyncTime(), 0.0);

    EXPECT_TRUE(d.stopCapture());
    EXPECT_EQ(d.getZImage(), nullptr);
    EXPECT_EQ(d.getLRImage(), nullptr);
    EXPECT_EQ(d.getThirdImage(), nullptr);
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
}

// Packed raw 10-bit Third frames of 1920 x 1080 pixels: the node's lines are 2400 bytes, and the
// record follows the 1080 image lines, at byte 2592000. Every frame passes its metadata check
// and is grabbed with the Z and Left-Right frames of its number.
TEST_F(CaptureTest, RawTenThirdFramesAreGrabbedWithTheirNumbersAndTimes) {
    QXDevice& d = OpenRecorded();
    CapturePeer::SetPackedRaw10(d, true);
    d.setThirdResolutionMode(1920, 1080, 30);
    Enable(d, kAll);
    for (int stream : {kZ, kLR, kThird}) sim.Stream(stream).Deliver(3);
    ASSERT_TRUE(d.startCapture());
    ASSERT_NE(transport->OpenOf(kStreamThird), nullptr);
    EXPECT_EQ(transport->OpenOf(kStreamThird)->width, 2400);
    EXPECT_EQ(transport->OpenOf(kStreamThird)->height, 1081);
    ASSERT_EQ(transport->checks.size(), 1u);
    EXPECT_EQ(transport->checks[0].third, 2592000);
    EXPECT_FALSE(transport->checks[0].counted) << "numbers come from the frames' records";

    auto le32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    double lastTime = 0;
    for (uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(d.grabFrames());
        EXPECT_EQ(d.getLRZFrameNumber(), n);
        EXPECT_EQ(d.getThirdFrameNumber(), n);
        ASSERT_NE(d.getThirdImage(), nullptr);
        const uint8_t* record = d.getThirdImage() + 2592000;
        EXPECT_EQ(le32(record), 0x8A8B8C8Du);
        EXPECT_EQ(le32(record + 4), n);
        EXPECT_GT(d.getZTime(), lastTime);
        // A new Third frame takes the time of the Z frame it was grabbed with.
        EXPECT_EQ(d.getThirdSyncTime(), d.getZTime());
        lastTime = d.getZTime();
    }
    EXPECT_TRUE(d.stopCapture());
}

TEST_F(CaptureTest, FailedGrabKeepsThePreviousFrames) {
    QXDevice& d = OpenRecorded();
    // Paired at a high rate so that the failing fetch waits only 150000 / 1000 ms.
    d.setLRZResolutionMode(628, 468, 1000);
    d.setThirdResolutionMode(640, 480, 500);
    Enable(d, kMaskZ | kMaskLeftRight);
    DeliverFirstFrames(kMaskZ | kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    ASSERT_TRUE(d.grabFrames());
    uint8_t* before = d.getLRImage();
    ASSERT_NE(before, nullptr);
    EXPECT_THROW_TEXT(d.grabFrames(), std::runtime_error, "Failed to grab the LR frame");
    EXPECT_EQ(d.getLRImage(), before);
    EXPECT_EQ(d.getLRZFrameNumber(), 1u);

    // The next grab may succeed.
    DeliverFirstFrames(kMaskZ | kMaskLeftRight);
    ASSERT_TRUE(d.grabFrames());
    EXPECT_EQ(d.getLRZFrameNumber(), 2u);
}

TEST_F(CaptureTest, StopCapture) {
    QXDevice& d = OpenRecorded();
    EXPECT_TRUE(d.stopCapture()) << "nothing to stop";
    EXPECT_EQ(transport->stops, 0);
    EXPECT_EQ(Ioctls(), 0u);

    Enable(d, kMaskLeftRight);
    DeliverFirstFrames(kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    // Configuration is refused while capturing and allowed again after the stop.
    EXPECT_THROW(d.enableZ(true), std::logic_error);
    EXPECT_TRUE(d.stopCapture());
    EXPECT_EQ(transport->stops, 1);
    EXPECT_TRUE(d.enableZ(false));

    // A camera that keeps reporting a stream: false, but configuring again.
    DeliverFirstFrames(kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    SetStatus(*camera, 0x2);
    Mark();
    EXPECT_FALSE(d.stopCapture());
    EXPECT_EQ(CountSleeps(100), 10u);
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
    SetStatus(*camera, 0);
}

TEST_F(CaptureTest, StopWhoseStatusReadFailsThrowsButLeavesTheDeviceConfiguring) {
    QXDevice& d = OpenRecorded();
    Enable(d, kMaskLeftRight);
    DeliverFirstFrames(kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    ASSERT_TRUE(d.grabFrames());
    camera->XU().FailReads(20);
    EXPECT_THROW_TEXT(d.stopCapture(), std::runtime_error, "XURead failed QXDevice::GetStatus");
    EXPECT_TRUE(CapturePeer::BeforeCapture(d));
    EXPECT_EQ(d.getLRImage(), nullptr);
    // It can start again.
    camera->XU().FailReads(20, 0);
    DeliverFirstFrames(kMaskLeftRight);
    EXPECT_TRUE(d.startCapture());
}

TEST_F(CaptureTest, IoctlRetryPassesThroughToTheTransport) {
    QXDevice& d = OpenRecorded();
    EXPECT_TRUE(d.SetIoctlRetry(3, 7));
    int32_t count = 0, delay = 0;
    EXPECT_TRUE(d.GetIoctlRetry(&count, &delay));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(delay, 7);
}

}  // namespace
