#include <functional>
#include <vector>

#include "QXDeviceFixture.h"

namespace {

using Peer = QXDeviceTestPeer;

TEST_F(QXDeviceTest, DefaultsAfterConstruction) {
    QXDevice& d = Open();
    EXPECT_EQ(Peer::StreamMask(d), 0u);
    EXPECT_EQ(d.getLRPixelFormat(), 4);
    EXPECT_EQ(d.getThirdPixelFormat(), 21);
    int32_t w, h, fps;
    Peer::LRZ(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({628, 468, 30}));
    Peer::Third(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({640, 480, 15}));
}

TEST_F(QXDeviceTest, StreamEnablesSetAndClearTheirBits) {
    QXDevice& d = Open();
    EXPECT_TRUE(d.enableZ(true));
    EXPECT_TRUE(d.enableLR(true));
    EXPECT_TRUE(d.enableThird(false));
    EXPECT_EQ(Peer::StreamMask(d), 3u);
    d.enableZ(true);
    EXPECT_EQ(Peer::StreamMask(d), 3u);
    d.enableThird(true);
    d.enableZ(false);
    EXPECT_EQ(Peer::StreamMask(d), 6u);
    EXPECT_EQ(Ioctls(), 0u) << "configuration is only recorded";
}

TEST_F(QXDeviceTest, ResolutionModesAreStoredWith240As241) {
    QXDevice& d = Open();
    int32_t w, h, fps;
    d.setLRZResolutionMode(320, 240, 60);
    Peer::LRZ(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({320, 241, 60}));
    d.setLRZResolutionMode(628, 468, 30);
    Peer::LRZ(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({628, 468, 30}));
    d.setThirdResolutionMode(1920, 1080, 30);
    Peer::Third(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({1920, 1080, 30}));
    d.setLRPixelFormat(2);
    d.setThirdPixelFormat(20);
    EXPECT_EQ(d.getLRPixelFormat(), 2);
    EXPECT_EQ(d.getThirdPixelFormat(), 20);
}

TEST_F(QXDeviceTest, LRZRowsReport241And253As240And252) {
    QXDevice& d = Open();
    Peer::SetLRZRow(d, 0, {320, 241, 10, 332, 253, 4, 60});
    Peer::SetLRZRow(d, 1, {628, 468, 10, 640, 480, 4, 30});
    int32_t v[7];
    d.getLRZResolutionMode(0, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 7),
              std::vector<int32_t>({320, 240, 10, 332, 252, 4, 60}));
    d.getLRZResolutionMode(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 7),
              std::vector<int32_t>({628, 468, 10, 640, 480, 4, 30}));
}

TEST_F(QXDeviceTest, RowQueriesOutsideTheListThrowAndWriteNothing) {
    QXDevice& d = Open();
    for (int32_t index : {-1, 0, 1}) {
        int32_t v[7] = {7, 7, 7, 7, 7, 7, 7};
        EXPECT_THROW_TEXT(d.getLRZResolutionMode(index, v[0], v[1], v[2], v[3], v[4], v[5], v[6]),
                          std::logic_error, "Index out of range in QXDevice::getLRZResolutionMode");
        EXPECT_EQ(v[0], 7);
        int32_t w = 7, h = 7, fps = 7, format = 7;
        EXPECT_THROW_TEXT(d.getThirdResolutionMode(index, w, h, fps, format), std::logic_error,
                          "Index out of range in QXDevice::getThirdResolutionMode");
        EXPECT_EQ(w, 7);
    }
    ASSERT_EQ(d.getThirdModeCount(), 21u);
    int32_t w, h, fps, format;
    EXPECT_THROW_TEXT(d.getThirdResolutionMode(21, w, h, fps, format), std::logic_error,
                      "Index out of range in QXDevice::getThirdResolutionMode");
}

TEST_F(QXDeviceTest, PackedRaw10WidthsDependOnTheFirmwareFlag) {
    QXDevice& d = Open();
    struct Case {
        QXDevice::ThirdModeEntry row;
        bool packed;
        int32_t width;
    };
    const Case cases[] = {
        {{2400, 1080, 30, 21}, true, 1920}, {{2400, 1080, 30, 21}, false, 2400},
        {{800, 480, 15, 21}, true, 640},    {{800, 480, 15, 20}, true, 800},
        {{1280, 720, 30, 21}, true, 1280},
    };
    for (const Case& c : cases) {
        Peer::SetFeatureFlags(d, {c.packed, false, false});
        Peer::SetThirdRow(d, 0, c.row);
        int32_t w, h, fps, format;
        d.getThirdResolutionMode(0, w, h, fps, format);
        EXPECT_EQ(w, c.width) << c.row.width << " format " << c.row.format;
        EXPECT_EQ(std::vector<int32_t>({h, fps, format}),
                  std::vector<int32_t>({c.row.height, c.row.frameRate, c.row.format}));
    }
}

TEST_F(QXDeviceTest, VersionQueriesUseTheCacheAndReadOnlyWhenEmpty) {
    QXDevice& d = Open();
    EXPECT_STREQ(d.getFirmwareVersion(), "5.8.14.0");
    EXPECT_EQ(d.getIspVersion(), 0x00010203u);
    EXPECT_TRUE(sim.Log().CommandsSent().empty()) << "cached at construction";

    Peer::ClearVersionCache(d);
    camera->SetVersions("5.9.1.2", 0x55);
    EXPECT_EQ(d.getIspVersion(), 0x55u);
    EXPECT_STREQ(d.getFirmwareVersion(), "5.9.1.2");
    EXPECT_EQ(sim.Log().CommandsSent().size(), 1u) << "one command fills both caches";

    // A failed command leaves null and 0, and the cache as it was.
    Peer::ClearVersionCache(d);
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    EXPECT_EQ(d.getFirmwareVersion(), nullptr);
    EXPECT_EQ(d.getIspVersion(), 0u);
    EXPECT_STREQ(Peer::VersionText(d), "");
}

// Every guarded configuration and depth operation, with its exact refusal while capturing.
struct GuardCase {
    const char* text;
    std::function<void(QXDevice&)> call;
};

TEST_F(QXDeviceTest, GuardedOperationsRefuseWhileCapturing) {
    QXDevice& d = Open();
    d.setLRPixelFormat(2);
    d.setThirdPixelFormat(21);
    d.enableZ(true);
    // A real capture of the Z stream; the event-driven clock keeps the stop short.
    sim.Clock().SetEventDriven();
    sim.Stream(kZ).Deliver(1);
    ASSERT_TRUE(d.startCapture());
    Mark();

    bool b = false;
    uint32_t u = 0;
    uint16_t a = 0, z = 0;
    double m = 0;
    const GuardCase cases[] = {
        {"QXDevice::enableZ", [](QXDevice& x) { x.enableZ(false); }},
        {"QXDevice::enableLR", [](QXDevice& x) { x.enableLR(true); }},
        {"QXDevice::enableThird", [](QXDevice& x) { x.enableThird(true); }},
        {"QXDevice::setLRPixelFormat", [](QXDevice& x) { x.setLRPixelFormat(4); }},
        {"QXDevice::setThirdPixelFormat", [](QXDevice& x) { x.setThirdPixelFormat(20); }},
        {"QXDevice::setLRZResolutionMode", [](QXDevice& x) { x.setLRZResolutionMode(1, 2, 3); }},
        {"QXDevice::setThirdResolutionMode",
         [](QXDevice& x) { x.setThirdResolutionMode(1, 2, 3); }},
        {"QXDevice::setLRRectification", [](QXDevice& x) { x.setLRRectification(true); }},
        {"QXDevice::getLRRectification", [&](QXDevice& x) { x.getLRRectification(b); }},
        {"QXDevice::setZUnits", [](QXDevice& x) { x.setZUnits(1000); }},
        {"QXDevice::getZUnits", [&](QXDevice& x) { x.getZUnits(u); }},
        {"QXDevice::getDisparityOutputMode", [&](QXDevice& x) { x.getDisparityOutputMode(b, m); }},
        {"QXDevice::setMinMaxZ", [](QXDevice& x) { x.setMinMaxZ(1, 2); }},
        {"QXDevice::getMinMaxZ", [&](QXDevice& x) { x.getMinMaxZ(a, z); }},
        {"QXDevice::setTOLVARConstant", [](QXDevice& x) { x.setTOLVARConstant(161, 1); }},
        {"QXDevice::getTOLVARConstant", [&](QXDevice& x) { x.getTOLVARConstant(161, u); }},
        {"QXDevice::setUseEmbeddedFrameCountsThird",
         [](QXDevice& x) { x.setUseEmbeddedFrameCountsThird(true); }},
        {"QXDevice::getUseEmbeddedFrameCountsThird",
         [&](QXDevice& x) { x.getUseEmbeddedFrameCountsThird(b); }},
    };
    for (const GuardCase& c : cases) {
        EXPECT_THROW_TEXT(c.call(d), std::logic_error,
                          std::string(c.text) + " can only be used before capture started");
    }
    EXPECT_THROW_TEXT(d.setDisparityOutputMode(true, 2.0), std::logic_error,
                      "Disparity cannot be changed wile camera is streaming.");
    EXPECT_EQ(Ioctls(), 0u) << "nothing is sent";
    EXPECT_EQ(Peer::StreamMask(d), 1u);
    EXPECT_EQ(d.getLRPixelFormat(), 2);
    EXPECT_EQ(d.getThirdPixelFormat(), 21);
    int32_t w, h, fps;
    Peer::LRZ(d, &w, &h, &fps);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps}), std::vector<int32_t>({628, 468, 30}));

    // Queries and the unguarded operations keep working.
    EXPECT_EQ(d.getLRZModeCount(), 36u);
    int32_t depth[10] = {};
    EXPECT_TRUE(d.getDepth(depth));
    int32_t brightness = 0;
    EXPECT_TRUE(d.getBrightness(brightness, QXDevice::kSensorThird));

    EXPECT_TRUE(d.stopCapture());
    EXPECT_TRUE(d.enableZ(false));
    EXPECT_EQ(Peer::StreamMask(d), 0u);
}

}  // namespace
