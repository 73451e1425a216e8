#include <linux/videodev2.h>

#include <cmath>
#include <limits>

#include "CaptureFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Le32s(std::initializer_list<uint32_t> words) {
    Bytes out;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    }
    return out;
}

// Exposure and gain on the simulated camera, whose firmware has the discovery selectors unless a
// test takes them away.
class ExposureTest : public CaptureTest {
protected:
    QXDevice& OpenDiscovery(bool discovery) {
        QXDevice& d = OpenRecorded();
        CapturePeer::SetDiscovery(d, discovery);
        // Older firmware: the exposure and gain selectors carry the value alone.
        for (uint8_t selector : {14, 17}) {
            camera->XU().Find(selector)->size = discovery ? 8 : 4;
            camera->XU().Find(selector)->value.assign(discovery ? 8 : 4, 0);
        }
        return d;
    }
    qxsim::SimControl& Control(uint32_t id) { return sim.Node(kThird).controls.at(id); }
};

TEST_F(ExposureTest, LeftRightValuesOnTheWire) {
    const struct {
        bool discovery;
        bool gain;
        int32_t rate;
        float value;
        Bytes payload;
    } rows[] = {
        {true, false, 30, 16.66f, Le32s({30, 167})},  // rounded to the nearest 0.1 ms
        {false, false, 30, 16.66f, Le32s({167})},    {true, true, 30, 2.5f, Le32s({30, 250})},
        {true, true, 30, 1.009f, Le32s({30, 100})},  // truncated
        {false, true, 60, 2.5f, Le32s({250})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.gain ? "gain " : "exposure ") << r.value
                                          << (r.discovery ? " discovery" : ""));
        QXDevice& d = OpenDiscovery(r.discovery);
        EXPECT_TRUE(r.gain ? d.setLRGain(r.rate, r.value) : d.setLRExposure(r.rate, r.value));
        EXPECT_EQ(Writes(r.gain ? 17 : 14), std::vector<Bytes>{r.payload});
        device.reset();
    }
}

TEST_F(ExposureTest, DispatcherSendsSensorThreeToTheLeftRightPair) {
    QXDevice& d = OpenDiscovery(true);
    EXPECT_TRUE(d.setExposure(QXDevice::kSensorLeftRight, 10.0f, 30));
    EXPECT_TRUE(d.setGain(QXDevice::kSensorLeftRight, 1.5f, 30));
    EXPECT_TRUE(d.setAutoExposure(true, QXDevice::kSensorLeftRight));
    EXPECT_EQ(Writes(14), std::vector<Bytes>{Le32s({30, 100})});
    EXPECT_EQ(Writes(17), std::vector<Bytes>{Le32s({30, 150})});
    EXPECT_EQ(Writes(18), std::vector<Bytes>{{1}});
}

TEST_F(ExposureTest, FrameRateMinusOneNeedsACapture) {
    QXDevice& d = OpenDiscovery(true);
    EXPECT_THROW_TEXT(d.setLRExposure(-1, 10), std::runtime_error,
                      "Set LR Exposure needs validate frame rate while not streaming");
    EXPECT_THROW_TEXT(d.setLRGain(-1, 2), std::runtime_error,
                      "Set LR Gain needs validate framerate while not streaming");
    float value = 0;
    int32_t rate = -1;
    EXPECT_THROW_TEXT(d.getLRExposure(value, rate), std::runtime_error,
                      "Get LR Exposure needs validate frame rate while not streaming");
    EXPECT_THROW_TEXT(d.getLRGain(value, rate), std::runtime_error,
                      "Get LR Gain needs validate framerate while not streaming");
    EXPECT_EQ(Ioctls(), 0u) << "nothing is sent";

    // While capturing at 60 frames per second, -1 is that rate.
    d.setLRZResolutionMode(628, 468, 60);
    Enable(d, kMaskLeftRight);
    DeliverFirstFrames(kMaskLeftRight);
    ASSERT_TRUE(d.startCapture());
    Mark();
    EXPECT_TRUE(d.setLRExposure(-1, 10));
    EXPECT_EQ(Writes(14), std::vector<Bytes>{Le32s({60, 100})});
    // A get with -1 asks the discovery selector for the configured rate and leaves -1 in place
    // only when the camera answers with it.
    camera->XU().Find(14)->value = Le32s({60, 100});
    EXPECT_TRUE(d.getLRExposure(value, rate));
    EXPECT_EQ(Writes(21), std::vector<Bytes>{Le32s({60, 0, 0, 0, 0})});
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(rate, 60);
}

TEST_F(ExposureTest, AutoExposureOnMakesTheSetterSwitchItOffAndWriteAgain) {
    QXDevice& d = OpenDiscovery(true);
    // Code 6 after the first write, 0 after switching auto exposure off, 5 after the repeat.
    transport->lastErrorCodes = {6, 0, 5};
    EXPECT_THROW_TEXT(d.setLRExposure(30, 20), std::runtime_error, "setLRExposure: Out of Range");
    EXPECT_EQ(Writes(18), std::vector<Bytes>{{0}});
    EXPECT_EQ(Writes(14), (std::vector<Bytes>{Le32s({30, 200}), Le32s({30, 200})}));
    EXPECT_EQ(transport->lastErrorReads, 3);

    // Gain does not look at the code after its repeated write.
    Mark();
    transport->lastErrorReads = 0;
    transport->lastErrorCodes = {6, 0, 5};
    EXPECT_TRUE(d.setLRGain(30, 4));
    EXPECT_EQ(Writes(17).size(), 2u);
    EXPECT_EQ(transport->lastErrorReads, 2);
    transport->lastErrorCodes.clear();

    // With the camera's codes: the repeat is taken.
    Mark();
    camera->XU().ReportAfterWrites(14, 6);
    EXPECT_TRUE(d.setLRExposure(30, 21));
    EXPECT_EQ(Writes(14).size(), 2u);
    EXPECT_EQ(Writes(18), std::vector<Bytes>{{0}});
}

TEST_F(ExposureTest, LeftRightSetterFailures) {
    QXDevice& d = OpenDiscovery(true);
    transport->lastErrorCodes = {5};
    EXPECT_THROW_TEXT(d.setLRExposure(30, 20), std::runtime_error, "setLRExposure: Out of Range");
    transport->lastErrorCodes = {5};
    EXPECT_THROW_TEXT(d.setLRGain(30, 2), std::runtime_error, "setLRGain: Out of Range");

    // Auto exposure that the camera refuses to switch off (code 1).
    transport->lastErrorCodes = {6, 1};
    EXPECT_THROW_TEXT(d.setLRExposure(30, 20), std::runtime_error, "setLRExposure failed");
    transport->lastErrorCodes = {6, 1};
    EXPECT_THROW_TEXT(d.setLRGain(30, 2), std::runtime_error, "setLRGain failed");

    // The repeated write fails.
    transport->lastErrorCodes = {6, 0};
    camera->XU().RefuseWrites(14, 0, UINT32_MAX);
    EXPECT_THROW_TEXT(d.setLRExposure(30, 20), std::runtime_error,
                      "XUWrite failed in QXDevice::setLRExposure");
    camera->XU().RefuseWrites(14, 0, 0);
    transport->lastErrorCodes.clear();

    camera->XU().RefuseWrites(17, 0, UINT32_MAX);
    EXPECT_THROW_TEXT(d.setLRGain(30, 2), std::runtime_error,
                      "XUWrite failed in QXDevice::setLRGain");
    camera->XU().RefuseWrites(18, 0, UINT32_MAX);
    EXPECT_THROW_TEXT(d.setLRAutoExposure(1), std::runtime_error,
                      "XUWrite failed in QXDevice::setLRAutoExposure");
}

// Values that no 32-bit word holds cannot reach the camera.
TEST_F(ExposureTest, UnrepresentableLeftRightValuesAreRefusedBeforeAnythingIsSent) {
    QXDevice& d = OpenDiscovery(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {nan, inf, 1e12f, -1e12f}) {
        SCOPED_TRACE(v);
        EXPECT_THROW_TEXT(d.setLRExposure(30, v), std::runtime_error,
                          "setLRExposure: Out of Range");
        EXPECT_THROW_TEXT(d.setLRGain(30, v), std::runtime_error, "setLRGain: Out of Range");
    }
    EXPECT_EQ(Ioctls(), 0u);
}

TEST_F(ExposureTest, LeftRightGetters) {
    QXDevice& d = OpenDiscovery(true);
    camera->XU().Find(14)->value = Le32s({25, 333});
    camera->XU().Find(17)->value = Le32s({25, 250});
    float value = 0;
    int32_t rate = 30;
    EXPECT_TRUE(d.getLRExposure(value, rate));
    EXPECT_FLOAT_EQ(value, 33.3f);
    EXPECT_EQ(rate, 25) << "the camera's frame rate comes back";
    EXPECT_EQ(Writes(21), std::vector<Bytes>{Le32s({30, 0, 0, 0, 0})});
    rate = 30;
    EXPECT_TRUE(d.getLRGain(value, rate));
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(Writes(22), std::vector<Bytes>{Le32s({30, 0, 0, 0, 0})});

    // The dispatcher works on a copy of the rate.
    int32_t mine = 30;
    EXPECT_TRUE(d.getExposure(value, QXDevice::kSensorLeftRight, mine));
    EXPECT_EQ(mine, 30);

    // Code 6 after the read: auto exposure off, read again.
    Mark();
    transport->lastErrorCodes = {0, 6, 0};
    EXPECT_TRUE(d.getLRExposure(value, rate));
    EXPECT_EQ(Writes(18), std::vector<Bytes>{{0}});
    transport->lastErrorCodes = {0, 6, 1};
    EXPECT_THROW_TEXT(d.getLRExposure(value, rate), std::runtime_error, "getLRExposure failed");
    transport->lastErrorCodes = {0, 6, 1};
    EXPECT_THROW_TEXT(d.getLRGain(value, rate), std::runtime_error, "getLRGain failed");
    transport->lastErrorCodes.clear();

    camera->XU().FailReads(14);
    EXPECT_THROW_TEXT(d.getLRExposure(value, rate), std::runtime_error,
                      "XURead failed in QXDevice::getLRExposure");
    camera->XU().FailReads(17);
    EXPECT_THROW_TEXT(d.getLRGain(value, rate), std::runtime_error,
                      "XURead failed in QXDevice::getLRGain");
}

TEST_F(ExposureTest, LeftRightGettersOnOlderFirmwareReadTheValueAlone) {
    QXDevice& d = OpenDiscovery(false);
    camera->XU().Find(14)->value = Le32s({166});
    float value = 0;
    int32_t rate = 30;
    EXPECT_TRUE(d.getLRExposure(value, rate));
    EXPECT_FLOAT_EQ(value, 16.6f);
    EXPECT_EQ(rate, 30);
    EXPECT_TRUE(Writes(21).empty()) << "no discovery on older firmware";
}

TEST_F(ExposureTest, AutoExposureOfTheLeftRightPair) {
    QXDevice& d = OpenDiscovery(true);
    camera->XU().Find(18)->value = {1};
    bool on = false;
    EXPECT_TRUE(d.getLRAutoExposure(on));
    EXPECT_TRUE(on);
    transport->lastErrorCodes = {1};
    EXPECT_FALSE(d.getLRAutoExposure(on)) << "code 1 is a refusal";
    transport->lastErrorCodes = {1};
    EXPECT_FALSE(d.setLRAutoExposure(0));
    EXPECT_TRUE(d.getAutoExposure(on, QXDevice::kSensorLeftRight));
    camera->XU().FailReads(18);
    EXPECT_THROW_TEXT(d.getLRAutoExposure(on), std::runtime_error,
                      "XURead failed in QXDevice::getLRAutoExposure");
}

TEST_F(ExposureTest, Discovery) {
    QXDevice& d = OpenDiscovery(true);
    transport->lastErrorCodes = {5};
    EXPECT_THROW_TEXT(d.setLRExposureDiscovery(25), std::logic_error,
                      "The FPS value written is not supported");
    EXPECT_EQ(Writes(21), std::vector<Bytes>{Le32s({25, 0, 0, 0, 0})});
    transport->lastErrorCodes = {5};
    EXPECT_THROW_TEXT(d.setLRGainDiscovery(25), std::logic_error,
                      "The FPS value written is not supported");

    // -1: nothing written, the camera's current choice is reported.
    Mark();
    camera->XU().Find(21)->value = Le32s({60, 1, 3330, 166, 1});
    int32_t rate = -1;
    float lo = 0, hi = 0, preset = 0, step = 0;
    EXPECT_TRUE(d.getLRExposureDiscovery(rate, lo, hi, preset, step));
    EXPECT_TRUE(Writes(21).empty());
    EXPECT_EQ(rate, 60);
    EXPECT_FLOAT_EQ(lo, 0.1f);
    EXPECT_FLOAT_EQ(hi, 333.0f);
    EXPECT_FLOAT_EQ(preset, 16.6f);
    EXPECT_FLOAT_EQ(step, 0.1f);

    camera->XU().Find(22)->value = Le32s({30, 100, 1600, 100, 1});
    EXPECT_TRUE(d.getGainRange(lo, hi, preset, step, QXDevice::kSensorLeftRight, -1));
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 16.0f);
    EXPECT_FLOAT_EQ(step, 0.01f);
    // With a frame rate, the rate is written first.
    EXPECT_TRUE(d.getGainRange(lo, hi, preset, step, QXDevice::kSensorLeftRight, 30));
    EXPECT_EQ(Writes(22), std::vector<Bytes>{Le32s({30, 0, 0, 0, 0})});

    // A failed read is a false result, outputs untouched.
    camera->XU().FailReads(21);
    lo = -7;
    EXPECT_FALSE(d.getLRExposureDiscovery(rate, lo, hi, preset, step));
    EXPECT_EQ(lo, -7);
}

TEST_F(ExposureTest, DiscoveryOnOlderFirmwareIsRefusedBeforeAnythingIsSent) {
    QXDevice& d = OpenDiscovery(false);
    int32_t rate = 30;
    float a, b, c, e;
    EXPECT_THROW_TEXT(d.setLRExposureDiscovery(30), std::logic_error,
                      "setLRExposureDiscovery is for FW 62 or later");
    EXPECT_THROW_TEXT(d.setLRGainDiscovery(30), std::logic_error,
                      "setLRGainDiscovery is for FW 62 or later");
    EXPECT_THROW_TEXT(d.getLRExposureDiscovery(rate, a, b, c, e), std::logic_error,
                      "getLRExposureDiscovery is for FW 62 or later");
    EXPECT_THROW_TEXT(d.getLRGainDiscovery(rate, a, b, c, e), std::logic_error,
                      "getLRGainDiscovery is for FW 62 or later");
    EXPECT_EQ(Ioctls(), 0u);
}

TEST_F(ExposureTest, InvalidSensorIsRefused) {
    QXDevice& d = OpenDiscovery(true);
    bool on = false;
    float v = 0, a = 0, b = 0, c = 0;
    for (int32_t sensor : {0, 1, 2, 17}) {
        SCOPED_TRACE(sensor);
        EXPECT_THROW_TEXT(d.setAutoExposure(true, sensor), std::logic_error,
                          "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.getAutoExposure(on, sensor), std::logic_error,
                          "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.setExposure(sensor, 1, 30), std::logic_error,
                          "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.getExposure(v, sensor, 30), std::logic_error,
                          "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.getExposureRange(v, a, b, c, sensor, 30), std::logic_error,
                          "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.setGain(sensor, 1, 30), std::logic_error, "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.getGain(v, sensor, 30), std::logic_error, "Invalid sensor specified");
        EXPECT_THROW_TEXT(d.getGainRange(v, a, b, c, sensor, 30), std::logic_error,
                          "Invalid sensor specified");
    }
    EXPECT_EQ(Ioctls(), 0u);
}

// The Third camera: exposure absolute 1..10000 (0.1 to 1000 ms), gain 16..248.
TEST_F(ExposureTest, ThirdExposureIsCheckedAgainstTheControlRange) {
    QXDevice& d = OpenDiscovery(true);
    EXPECT_TRUE(d.setExposure(QXDevice::kSensorThird, 33.3f, 30));
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_ABSOLUTE).value, 333);
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_AUTO).value, V4L2_EXPOSURE_MANUAL);
    float ms = 0;
    EXPECT_TRUE(d.getExposure(ms, QXDevice::kSensorThird, -1));
    EXPECT_FLOAT_EQ(ms, 33.3f);

    for (float bad : {0.05f, 1000.1f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW_TEXT(d.setThirdExposure(bad), std::runtime_error,
                          "setThirdExposure: Out of Range");
    }
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_ABSOLUTE).value, 333);

    float lo = 0, hi = 0, preset = 0, step = 0;
    EXPECT_TRUE(d.getExposureRange(lo, hi, preset, step, QXDevice::kSensorThird, -1));
    EXPECT_FLOAT_EQ(lo, 0.1f);
    EXPECT_FLOAT_EQ(hi, 1000.0f);
    EXPECT_FLOAT_EQ(preset, 16.6f);
    EXPECT_FLOAT_EQ(step, 0.1f);

    // A range that cannot be queried refuses every value.
    Control(V4L2_CID_EXPOSURE_ABSOLUTE).flags = V4L2_CTRL_FLAG_DISABLED;
    EXPECT_THROW_TEXT(d.setThirdExposure(10), std::runtime_error, "setThirdExposure: Out of Range");
}

TEST_F(ExposureTest, ThirdGain) {
    QXDevice& d = OpenDiscovery(true);
    EXPECT_TRUE(d.setGain(QXDevice::kSensorThird, 100.7f, 30));
    EXPECT_EQ(Control(V4L2_CID_GAIN).value, 100) << "truncated";
    float gain = 0;
    EXPECT_TRUE(d.getGain(gain, QXDevice::kSensorThird, 30));
    EXPECT_FLOAT_EQ(gain, 100.0f);
    for (int32_t bad : {15, 249}) {
        EXPECT_THROW_TEXT(d.setThirdGainMS(bad), std::runtime_error,
                          "setThirdGainMS: Out of Range");
    }
    EXPECT_THROW_TEXT(d.setGain(QXDevice::kSensorThird, 1e20f, 30), std::runtime_error,
                      "setThirdGainMS: Out of Range");
    EXPECT_EQ(Control(V4L2_CID_GAIN).value, 100);

    float lo = -1, hi = -1, preset = -1, step = -1;
    EXPECT_TRUE(d.getGainRange(lo, hi, preset, step, QXDevice::kSensorThird, 30));
    EXPECT_EQ(lo, 16.0f);
    EXPECT_EQ(hi, 248.0f);
    EXPECT_EQ(preset, 16.0f);
    EXPECT_EQ(step, 1.0f);
    // A failed query still writes its zeros.
    Control(V4L2_CID_GAIN).flags = V4L2_CTRL_FLAG_DISABLED;
    EXPECT_FALSE(d.getGainRange(lo, hi, preset, step, QXDevice::kSensorThird, 30));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    EXPECT_EQ(preset, 0.0f);
    EXPECT_EQ(step, 0.0f);
}

TEST_F(ExposureTest, ThirdAutoExposure) {
    QXDevice& d = OpenDiscovery(true);
    Control(V4L2_CID_EXPOSURE_ABSOLUTE).value = 500;
    EXPECT_TRUE(d.setAutoExposure(false, QXDevice::kSensorThird));
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_AUTO).value, V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_ABSOLUTE).value, 166) << "the control's default";
    bool on = true;
    EXPECT_TRUE(d.getAutoExposure(on, QXDevice::kSensorThird));
    EXPECT_FALSE(on);

    EXPECT_TRUE(d.setThirdAutoExposure(true));
    EXPECT_TRUE(d.getThirdAutoExposure(on));
    EXPECT_TRUE(on);

    Control(V4L2_CID_EXPOSURE_ABSOLUTE).flags = V4L2_CTRL_FLAG_DISABLED;
    Mark();
    EXPECT_FALSE(d.setThirdAutoExposure(false)) << "no range, no change";
    EXPECT_EQ(CountIoctls(VIDIOC_S_CTRL), 0u);
}

}  // namespace
