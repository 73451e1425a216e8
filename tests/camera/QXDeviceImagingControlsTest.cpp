#include <linux/videodev2.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QXDeviceFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Peer = QXDeviceTestPeer;
constexpr int32_t kThirdSensor = QXDevice::kSensorThird;

// One control of the imaging family: its three operations and its V4L2 control.
struct Family {
    const char* name;
    uint32_t cid;
    std::function<bool(QXDevice&, int32_t, int32_t)> set;
    std::function<bool(QXDevice&, int32_t&, int32_t)> get;
    std::function<bool(QXDevice&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t)> range;
    const char* setText;
    const char* getText;
    const char* rangeText;
};

#define QX_FAMILY(Name, cid, setText, getText, rangeText)                           \
    Family {                                                                        \
#Name, cid, [](QXDevice& d, int32_t v, int32_t s) { return d.set##Name(v, s); },  \
            [](QXDevice& d, int32_t& v, int32_t s) { return d.get##Name(v, s); },         \
            [](QXDevice& d, int32_t& a, int32_t& b, int32_t& c, int32_t& e, int32_t s) {  \
                return d.getMinMax##Name(a, b, c, e, s);                                  \
            },                                                                            \
            setText, getText, rangeText \
    }

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        QX_FAMILY(Brightness, V4L2_CID_BRIGHTNESS, "Bad sensor targeted in QXDevice::setBrightness",
                  "Bad sensor targeted in QXDevice::getBrightness",
                  "Bad sensor targeted in QXDevice::getMinMaxBrightness"),
        QX_FAMILY(Contrast, V4L2_CID_CONTRAST, "Bad sensor targeted in QXDevice::setContrast",
                  "Bad sensor targeted in QXDevice::getContrast",
                  "Bad sensor targeted in QXDevice::getMinMaxContrast"),
        QX_FAMILY(Saturation, V4L2_CID_SATURATION, "Bad sensor targeted in QXDevice::setSaturation",
                  "Invalid sensor targeted in QXDevice::getSaturation",
                  "Invalid sensor targeted in QXDevice::getMinMaxSaturation"),
        QX_FAMILY(Hue, V4L2_CID_HUE, "Invalid sensor targeted in QXDevice::setHue",
                  "Invalid sensor targeted in QXDevice::getHue",
                  "Invalid sensor targeted in QXDevice::getMinMaxHue"),
        QX_FAMILY(Gamma, V4L2_CID_GAMMA, "Bad sensor targeted in QXDevice::setGamma",
                  "Bad sensor targeted in QXDevice::getGamma",
                  "Invalid sensor targeted in QXDevice::getMinMaxGamma"),
        QX_FAMILY(WhiteBalance, V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                  "Bad sensor targeted in QXDevice::setWhiteBalance",
                  "Bad sensor targeted in QXDevice::getWhiteBalance",
                  "Bad sensor targeted in QXDevice::getMinMaxWhiteBalance"),
        QX_FAMILY(Sharpness, V4L2_CID_SHARPNESS, "Bad sensor targeted in QXDevice::setSharpness",
                  "Bad sensor targeted in QXDevice::getSharpness",
                  "Bad sensor targeted in QXDevice::getMinMaxSharpness"),
        QX_FAMILY(BacklightCompensation, V4L2_CID_BACKLIGHT_COMPENSATION,
                  "Bad sensor targeted in QXDevice::setBacklightCompensation",
                  "Bad sensor targeted in QXDevice::getBacklightCompensation",
                  "Bad sensor targeted in QXDevice::getMinMaxBacklightCompensation"),
    };
    return families;
}

#undef QX_FAMILY

TEST_F(QXDeviceTest, ImagingOperationsRefuseEveryOtherSensorWithTheirOwnText) {
    QXDevice& d = Open();
    int32_t v = 0, a = 0, b = 0, c = 0;
    bool on = false;
    for (int32_t sensor : {0, 1, 2, 3, 4, 17, -16}) {
        for (const Family& f : Families()) {
            EXPECT_THROW_TEXT(f.set(d, 1, sensor), std::invalid_argument, f.setText);
            EXPECT_THROW_TEXT(f.get(d, v, sensor), std::invalid_argument, f.getText);
            EXPECT_THROW_TEXT(f.range(d, v, a, b, c, sensor), std::invalid_argument, f.rangeText);
        }
        EXPECT_THROW_TEXT(d.setThirdPowerLineFrequency(50, sensor), std::runtime_error,
                          "Invalid sensor in QXDevice::setThirdPowerLineFrequency");
        EXPECT_THROW_TEXT(d.getPowerLineFrequency(sensor), std::runtime_error,
                          "Invalid sensor in QXDevice::getPowerLineFrequency");
        EXPECT_THROW_TEXT(d.getDefaultPowerLineFrequency(v, a, b, sensor), std::runtime_error,
                          "Invalid sensor in QXDevice::getDefaultPowerLineFrequency");
        testing::internal::CaptureStdout();
        EXPECT_THROW_TEXT(d.setUseAutoWhiteBalance(true, sensor), std::invalid_argument,
                          "Sensor not supported in QXDevice::setUseAutoWhiteBalance");
        EXPECT_THROW_TEXT(d.getUseAutoWhiteBalance(on, sensor), std::invalid_argument,
                          "Sensor not supported in QXDevice::getUseAutoWhiteBalance");
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "QXDevice::setUseAutoWhiteBalance with state is true\n"
                  "QXDevice::getUseAutoWhiteBalance\n");
    }
    EXPECT_EQ(Ioctls(), 0u) << "nothing is sent for a wrong sensor";
}

TEST_F(QXDeviceTest, ImagingFamilyMovesItsControlOnTheThirdNode) {
    QXDevice& d = Open();
    for (const Family& f : Families()) {
        qxsim::SimControl& control = sim.Node(kThird).controls[f.cid];
        control = {-10, 9000, 2, 3, 0, 0};
        Mark();
        EXPECT_TRUE(f.set(d, 8, kThirdSensor)) << f.name;
        const auto sets = sim.Log().Ioctls(VIDIOC_S_CTRL);
        ASSERT_EQ(sets.size(), 1u) << f.name;
        EXPECT_EQ(sets[0].node, kThird);
        EXPECT_EQ(sets[0].controlId, f.cid);
        EXPECT_EQ(sets[0].value, 8);
        EXPECT_EQ(control.value, 8);

        control.value = 77;
        int32_t v = 0;
        EXPECT_TRUE(f.get(d, v, kThirdSensor));
        EXPECT_EQ(v, 77) << f.name;

        int32_t mn = 0, mx = 0, step = 0, def = 0;
        EXPECT_TRUE(f.range(d, mn, mx, step, def, kThirdSensor));
        EXPECT_EQ(std::vector<int32_t>({mn, mx, step, def}),
                  std::vector<int32_t>({-10, 9000, 2, 3}))
            << f.name;
    }
}

TEST_F(QXDeviceTest, ImagingFamilyReportsTransportFailuresAsFalse) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(VIDIOC_S_CTRL, EIO);
    sim.FailIoctlAlways(VIDIOC_G_CTRL, EIO);
    sim.FailIoctlAlways(VIDIOC_QUERYCTRL, EIO);
    for (const Family& f : Families()) {
        int32_t v = 0, a = 0, b = 0, c = 0;
        EXPECT_FALSE(f.set(d, 1, kThirdSensor)) << f.name;
        EXPECT_FALSE(f.get(d, v, kThirdSensor)) << f.name;
        EXPECT_FALSE(f.range(d, v, a, b, c, kThirdSensor)) << f.name;
    }
}

TEST_F(QXDeviceTest, ImagingFamilyNeedsTheThirdNode) {
    device = std::make_unique<QXDevice>(nullptr, false, true);  // Left-Right only
    int32_t v = 0;
    EXPECT_FALSE(device->setBrightness(1, kThirdSensor));
    EXPECT_FALSE(device->getHue(v, kThirdSensor));
}

TEST_F(QXDeviceTest, PowerLineFrequencyMapsHertzToTheMenu) {
    QXDevice& d = Open();
    auto& control = sim.Node(kThird).controls[V4L2_CID_POWER_LINE_FREQUENCY];
    const std::pair<int32_t, int32_t> sets[] = {{50, 1}, {60, 2}, {0, 0}};
    for (const auto& s : sets) {
        EXPECT_TRUE(d.setThirdPowerLineFrequency(s.first, kThirdSensor));
        EXPECT_EQ(control.value, s.second) << s.first;
    }
    Mark();
    EXPECT_THROW_TEXT(d.setThirdPowerLineFrequency(55, kThirdSensor), std::runtime_error,
                      "Invalid power line frequency");
    EXPECT_EQ(Ioctls(), 0u);

    const std::pair<int32_t, int32_t> gets[] = {{0, 0}, {1, 50}, {2, 60}, {3, 0}};
    for (const auto& g : gets) {
        control.value = g.first;
        EXPECT_EQ(d.getPowerLineFrequency(kThirdSensor), g.second) << g.first;
    }

    control = {0, 2, 1, 1, 1, 0};
    int32_t mn = -1, mx = -1, def = -1;
    EXPECT_TRUE(d.getDefaultPowerLineFrequency(mn, mx, def, kThirdSensor));
    EXPECT_EQ(std::vector<int32_t>({mn, mx, def}), std::vector<int32_t>({0, 60, 50}));
}

TEST_F(QXDeviceTest, PowerLineFrequencyNeedsFirmwareSupport) {
    QXDevice& d = Open();
    Peer::SetFeatureFlags(d, {true, true, false});
    int32_t a, b, c;
    EXPECT_THROW_TEXT(d.setThirdPowerLineFrequency(50, kThirdSensor), std::runtime_error,
                      "setPowerLineFrequency is not supported in this version of the firmware "
                      "failed in QXDevice::writeCalibRectParamters");
    EXPECT_THROW_TEXT(d.getPowerLineFrequency(kThirdSensor), std::runtime_error,
                      "getPowerLineFrequency is not supported in this versionof the firmware "
                      "failed in QXDevice::writeCalibRectParamters");
    EXPECT_THROW_TEXT(d.getDefaultPowerLineFrequency(a, b, c, kThirdSensor), std::runtime_error,
                      "getMinMaxPowerLineFequency is not supported in this versionof the firmware "
                      "failed in QXDevice::writeCalibRectParamters");
    // The sensor is checked first.
    EXPECT_THROW_TEXT(d.setThirdPowerLineFrequency(50, 4), std::runtime_error,
                      "Invalid sensor in QXDevice::setThirdPowerLineFrequency");
    EXPECT_EQ(Ioctls(), 0u);
}

TEST_F(QXDeviceTest, PowerLineFrequencyTransportFailuresThrow) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(VIDIOC_S_CTRL, EIO);
    sim.FailIoctlAlways(VIDIOC_G_CTRL, EIO);
    sim.FailIoctlAlways(VIDIOC_QUERYCTRL, EIO);
    int32_t a = 9, b = 9, c = 9;
    EXPECT_THROW_TEXT(d.setThirdPowerLineFrequency(60, kThirdSensor), std::runtime_error,
                      "Failed in QXDevice::setThirdPowerLineFrequency");
    EXPECT_THROW_TEXT(d.getPowerLineFrequency(kThirdSensor), std::runtime_error,
                      "Failed in QXDevice::getPowerLineFrequency");
    EXPECT_THROW_TEXT(d.getDefaultPowerLineFrequency(a, b, c, kThirdSensor), std::runtime_error,
                      "Failed in QXDevice::getDefaultPowerLineFrequency");
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({0, 0, 0}));
}

TEST_F(QXDeviceTest, AutoWhiteBalancePrintsAroundItsWrite) {
    QXDevice& d = Open();
    auto& control = sim.Node(kThird).controls[V4L2_CID_AUTO_WHITE_BALANCE];
    testing::internal::CaptureStdout();
    EXPECT_TRUE(d.setUseAutoWhiteBalance(true, kThirdSensor));
    EXPECT_EQ(control.value, 1);
    EXPECT_TRUE(d.setUseAutoWhiteBalance(false, kThirdSensor));
    EXPECT_EQ(control.value, 0);
    bool on = true;
    EXPECT_TRUE(d.getUseAutoWhiteBalance(on, kThirdSensor));
    EXPECT_FALSE(on);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QXDevice::setUseAutoWhiteBalance with state is true\n"
              "QXDevice::setUseAutoWhiteBalance with state 1\n"
              "QXDevice::setUseAutoWhiteBalance with state is false\n"
              "QXDevice::setUseAutoWhiteBalance with state 0\n"
              "QXDevice::getUseAutoWhiteBalance\n");
    const auto sets = sim.Log().Ioctls(VIDIOC_S_CTRL);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].controlId, uint32_t(V4L2_CID_AUTO_WHITE_BALANCE));
}

TEST_F(QXDeviceTest, AutoWhiteBalanceTransportFailuresThrow) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(VIDIOC_S_CTRL, EIO);
    sim.FailIoctlAlways(VIDIOC_G_CTRL, EIO);
    testing::internal::CaptureStdout();
    EXPECT_THROW_TEXT(d.setUseAutoWhiteBalance(true, kThirdSensor), std::runtime_error,
                      "SetProperty failed in QXDevice::setUseAutoWhiteBalanceThird");
    bool on = true;
    EXPECT_THROW_TEXT(d.getUseAutoWhiteBalance(on, kThirdSensor), std::runtime_error,
                      "GetProperty failed in QXDevice::getUseAutoWhiteBalance");
    EXPECT_FALSE(on);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("with state 1"), std::string::npos);
}

TEST_F(QXDeviceTest, AutoExposureParametersRecord) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.setAutoExposureParameters(1.0f, -2.5f, 0.0f, 3.0f, 100.0f, 0, 480, 0, 640));
    const auto writes = Writes(15);
    ASSERT_EQ(writes.size(), 1u);
    const Bytes& r = writes[0];
    ASSERT_EQ(r.size(), 28u);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 8), (Bytes{0x00, 0x00, 0x20, 0xC0}));
    EXPECT_EQ(Bytes(r.begin() + 20, r.end()), (Bytes{0, 0, 0xE0, 0x01, 0, 0, 0x80, 0x02}));
    EXPECT_EQ(sim.Log().XU(12, qxsim::SimExtensionUnit::kGetCur).size(), 1u)
        << "the camera's code is read after the write";

    float p[5];
    uint16_t top, bottom, left, right;
    EXPECT_TRUE(
        d.getAutoExposureParameters(p[0], p[1], p[2], p[3], p[4], top, bottom, left, right));
    EXPECT_EQ(std::vector<float>(p, p + 5), std::vector<float>({1.0f, -2.5f, 0.0f, 3.0f, 100.0f}));
    EXPECT_EQ(std::vector<uint16_t>({top, bottom, left, right}),
              std::vector<uint16_t>({0, 480, 0, 640}));
}

TEST_F(QXDeviceTest, AutoExposureRegionMustNotBeEmpty) {
    QXDevice& d = Open();
    struct Region {
        uint16_t top, bottom, left, right;
    };
    testing::internal::CaptureStdout();
    for (const Region& r : {Region{100, 100, 0, 640}, Region{0, 480, 640, 640},
                            Region{481, 480, 0, 640}, Region{0, 480, 65535, 1}}) {
        EXPECT_FALSE(d.setAutoExposureParameters(0, 0, 0, 0, 0, r.top, r.bottom, r.left, r.right));
    }
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "QXDevice::setLRAutoExposureParameters ROI region top >= bottom or lef >= right: "
              "top = 100, bottom = 100, left = 0, right = 640.\n");
    EXPECT_NE(out.find("left = 65535, right = 1.\n"), std::string::npos);
    EXPECT_EQ(Ioctls(), 0u);
}

TEST_F(QXDeviceTest, AutoExposureOutOfRangeCodeThrows) {
    QXDevice& d = Open();
    camera->XU().ReportAfterWrites(15, 5);
    EXPECT_THROW_TEXT(d.setAutoExposureParameters(0, 0, 0, 0, 0, 0, 480, 0, 640),
                      std::runtime_error,
                      "Out of range error in QXDevice::setAutoExposureParameters");
    camera->XU().ReportAfterWrites(15, 1);
    EXPECT_TRUE(d.setAutoExposureParameters(0, 0, 0, 0, 0, 0, 480, 0, 640));
    camera->XU().FailReads(12);
    EXPECT_THROW_TEXT(d.setAutoExposureParameters(0, 0, 0, 0, 0, 0, 480, 0, 640),
                      std::runtime_error, "XURead failed QXDevice::getLastError");
}

TEST_F(QXDeviceTest, TemperatureRecordAndLastError) {
    QXDevice& d = Open();
    SetSelector(9, {40, 35, 52, 0xFF});
    uint8_t t[4] = {};
    EXPECT_TRUE(d.readTemperature(t[0], t[1], t[2], t[3]));
    EXPECT_EQ(Bytes(t, t + 4), (Bytes{40, 35, 52, 0xFF}));
    EXPECT_TRUE(d.resetTemperatureMinMax());
    EXPECT_EQ(Writes(9), (std::vector<Bytes>{Bytes{0, 0, 0, 0}}));

    camera->XU().SetLastError(6);
    uint8_t code = 0;
    EXPECT_TRUE(d.getLastError(code));
    EXPECT_EQ(code, 6);
}

TEST_F(QXDeviceTest, ExtensionUnitImagingTransfersThatFailThrowTheirOwnText) {
    QXDevice& d = Open();
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    float f = 7;
    uint16_t u = 7;
    uint8_t b = 7;
    EXPECT_THROW_TEXT(d.setAutoExposureParameters(0, 0, 0, 0, 0, 0, 1, 0, 1), std::runtime_error,
                      "XUWrite failed in QXDevice::setAutoExposureParameters");
    EXPECT_THROW_TEXT(d.getAutoExposureParameters(f, f, f, f, f, u, u, u, u), std::runtime_error,
                      "XURead failed in QXDevice::getAutoExposureParameters");
    EXPECT_THROW_TEXT(d.readTemperature(b, b, b, b), std::runtime_error,
                      "XURead failed QXDevice::readTemperature");
    EXPECT_THROW_TEXT(d.resetTemperatureMinMax(), std::runtime_error,
                      "XUWrite failed QXDevice::resetTemperatureMinMax");
    EXPECT_THROW_TEXT(d.getLastError(b), std::runtime_error,
                      "XURead failed QXDevice::getLastError");
    EXPECT_EQ(f, 7);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(b, 7);
}

TEST_F(QXDeviceTest, ImagingControlsWorkWhileCapturing) {
    QXDevice& d = Open();
    sim.Clock().SetEventDriven();
    d.enableLR(true);
    sim.Stream(kLR).Deliver(1);
    ASSERT_TRUE(d.startCapture());
    EXPECT_TRUE(d.setSharpness(10, kThirdSensor));
    EXPECT_EQ(d.getPowerLineFrequency(kThirdSensor), 50);
    uint8_t code = 1;
    EXPECT_TRUE(d.getLastError(code));
    EXPECT_TRUE(d.setAutoExposureParameters(0, 0, 0, 0, 0, 0, 480, 0, 640));
    EXPECT_TRUE(d.stopCapture());
}

}  // namespace
