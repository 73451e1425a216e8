#include <cerrno>
#include <vector>

#include "QXDeviceFixture.h"
#include "QXUVCImpl.h"

namespace {

using Peer = QXDeviceTestPeer;

struct VersionCase {
    const char* text;
    Peer::Flags flags;
};

TEST_F(QXDeviceTest, FeatureFlagsFollowTheFirmwareVersion) {
    const VersionCase cases[] = {
        {"5.8.0.60", {false, false, false}},
        {"5.8.0.61", {true, false, false}},
        {"5.8.0.62", {true, true, false}},
        {"5.8.0.99", {true, true, false}},
        {"1.0.71.10", {true, true, true}},
        {"5.8.-1.3", {true, true, true}},
        {"", {true, true, true}},
        {"5.8", {true, true, true}},
        {"5.8.0.x", {true, true, true}},
        {"a.b.c.d", {true, true, true}},
        {"5.8.0.9999999999", {true, true, true}},
    };
    for (const VersionCase& c : cases) {
        camera->SetVersions(c.text, 0x0A0B0C0D);
        QXDevice d(nullptr, false, false);
        EXPECT_EQ(Peer::FeatureFlags(d), c.flags) << '"' << c.text << '"';
        EXPECT_STREQ(Peer::VersionText(d), c.text);
        EXPECT_EQ(d.getIspVersion(), 0x0A0B0C0Du);
    }
}

TEST_F(QXDeviceTest, VersionTextOfSixteenBytesIsTerminated) {
    camera->SetVersions("10.20.30.4000000", 7);  // all 16 bytes used
    QXDevice d(nullptr, false, false);
    EXPECT_STREQ(d.getFirmwareVersion(), "10.20.30.4000000");
    EXPECT_EQ(Peer::FeatureFlags(d), (Peer::Flags{true, true, true}));
}

TEST_F(QXDeviceTest, ModeListsOfTheCamera) {
    QXDevice& d = Open();
    EXPECT_EQ(d.getLRZModeCount(), 36u);
    EXPECT_EQ(d.getThirdModeCount(), 21u);
    Mark();
    EXPECT_EQ(d.getLRZModeCount(), 36u);
    EXPECT_EQ(d.getThirdModeCount(), 21u);
    EXPECT_EQ(Ioctls(), 0u) << "built lists are not queried again";

    struct Row {
        int32_t index;
        int32_t v[7];
    };
    // Z 628 x 361/469/242 pairs with Left-Right 640 x 373/481/254 at the same rate; 241 and 253
    // lines are reported as 240 and 252.
    const Row rows[] = {
        {0, {628, 360, 10, 640, 372, 4, 60}}, {4, {628, 468, 10, 640, 480, 4, 90}},
        {6, {628, 240, 10, 640, 252, 4, 60}}, {8, {628, 240, 10, 640, 252, 4, 30}},
        {9, {628, 360, 10, 640, 372, 1, 60}}, {35, {628, 240, 10, 640, 252, 0, 30}},
    };
    for (const Row& r : rows) {
        int32_t v[7];
        EXPECT_TRUE(d.getLRZResolutionMode(r.index, v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        EXPECT_EQ(std::vector<int32_t>(v, v + 7), std::vector<int32_t>(r.v, r.v + 7)) << r.index;
    }

    int32_t w, h, fps, format;
    d.getThirdResolutionMode(0, w, h, fps, format);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps, format}), std::vector<int32_t>({640, 480, 30, 20}));
    // The packed 10-bit mode: the node's 2400-byte line is 1920 pixels, its extra line dropped.
    d.getThirdResolutionMode(20, w, h, fps, format);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps, format}),
              std::vector<int32_t>({1920, 1080, 30, 21}));
}

// A transport on the simulated bus whose mode tables are the test's.
class TableTransport : public CQXUVC {
public:
    int32_t GetModes(int32_t stream, const StreamMode** table, int32_t /*node*/) override {
        ++queries;
        const std::vector<StreamMode>& rows = tables[stream];
        *table = rows.data();
        return static_cast<int32_t>(rows.size());
    }
    std::vector<StreamMode> tables[3];
    int queries = 0;
};

TEST_F(QXDeviceTest, LRZPairsNeedTheMarginAndTheSameRate) {
    TableTransport uvc;
    uvc.tables[0] = {{10, 628, 469, 30}, {10, 628, 469, 30}, {10, 628, 469, 60}};
    uvc.tables[1] = {{4, 640, 481, 30}, {4, 640, 481, 15}, {4, 641, 481, 60}};
    QXDevice d(&uvc, false, false);
    ASSERT_EQ(d.getLRZModeCount(), 1u) << "repeated pair merged, others unmatched";
    int32_t v[7];
    d.getLRZResolutionMode(0, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 7),
              std::vector<int32_t>({628, 468, 10, 640, 480, 4, 30}));
    EXPECT_THROW_TEXT(d.getLRZResolutionMode(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6]),
                      std::logic_error, "Index out of range in QXDevice::getLRZResolutionMode");
}

TEST_F(QXDeviceTest, ThirdListKeepsTheLineOfYUYVAndMergesRepeats) {
    TableTransport uvc;
    uvc.tables[2] = {{21, 640, 481, 15}, {21, 640, 481, 15}, {20, 1920, 1080, 30}};
    QXDevice d(&uvc, false, false);
    Peer::SetFeatureFlags(d, {false, false, false});
    ASSERT_EQ(d.getThirdModeCount(), 2u);
    int32_t w, h, fps, format;
    d.getThirdResolutionMode(0, w, h, fps, format);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps, format}), std::vector<int32_t>({640, 480, 15, 21}));
    d.getThirdResolutionMode(1, w, h, fps, format);
    EXPECT_EQ(std::vector<int32_t>({w, h, fps, format}),
              std::vector<int32_t>({1920, 1080, 30, 20}));
}

TEST_F(QXDeviceTest, ModeListsStopAtFortyEightEntries) {
    TableTransport uvc;
    for (int32_t f = 0; f < 7; ++f) {
        uvc.tables[0].push_back({f, 628, 469, 30});
        uvc.tables[1].push_back({f, 640, 481, 30});
    }
    for (int32_t i = 0; i < 60; ++i) uvc.tables[2].push_back({20, 100 + i, 100, 30});
    QXDevice d(&uvc, false, false);
    EXPECT_EQ(d.getLRZModeCount(), 48u);
    EXPECT_EQ(d.getThirdModeCount(), 48u);
    int32_t v[7];
    d.getLRZResolutionMode(47, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(v[2], 5);  // Z format of the 48th pair: Left-Right format 6, Z format 5
    EXPECT_EQ(v[5], 6);
}

TEST_F(QXDeviceTest, EmptyModeTableLeavesTheListUnbuiltAndAsksAgain) {
    TableTransport uvc;
    uvc.tables[0] = {{10, 628, 469, 30}};
    QXDevice d(&uvc, false, false);
    EXPECT_EQ(d.getLRZModeCount(), 0u);
    EXPECT_EQ(d.getLRZModeCount(), 0u);
    EXPECT_EQ(d.getThirdModeCount(), 0u);
    EXPECT_EQ(uvc.queries, 5) << "Z and Left-Right twice, Third once";
}

TEST_F(QXDeviceTest, FirstFormCreatesAndOwnsItsTransport) {
    {
        QXDevice d(nullptr, true, false);
        EXPECT_TRUE(Peer::IsOpen(d));
        EXPECT_TRUE(Peer::OwnsUvc(d));
        EXPECT_TRUE(Peer::OwnsFlash(d));
        EXPECT_TRUE(Peer::NoSync(d));
        ASSERT_NE(Peer::Flash(d), nullptr);
        ASSERT_NE(Peer::FileSystem(d), nullptr);
        EXPECT_TRUE(Peer::FileSystem(d)->OpenForWrite());
        EXPECT_NE(Peer::Grabber(d), nullptr);
        int32_t depth, lr, third;
        Peer::Nodes(d, &depth, &lr, &third);
        EXPECT_EQ(std::vector<int32_t>({depth, lr, third}), std::vector<int32_t>({-1, -1, -1}));
        EXPECT_GT(sim.OpenFiles(), 0u);
    }
    EXPECT_EQ(sim.OpenFiles(), 0u) << "the owned transport is closed and deleted";
}

TEST_F(QXDeviceTest, FirstFormLeavesAGivenTransportToTheCaller) {
    CQXUVC uvc;
    {
        QXDevice d(&uvc, false, true);
        EXPECT_EQ(Peer::Transport(d), &uvc);
        EXPECT_FALSE(Peer::OwnsUvc(d));
        EXPECT_NE(Peer::FileSystem(d), nullptr);
        EXPECT_EQ(uvc.Node(kStreamThird), nullptr) << "Left-Right only";
    }
    uint8_t units[4];
    int32_t size = 4;
    EXPECT_TRUE(uvc.XURead(4, units, &size)) << "the transport outlives the device";
}

TEST_F(QXDeviceTest, FirstFormThatCannotOpenCreatesNoFlashObjects) {
    sim.Node(kLR).openErrno = EBUSY;
    QXDevice d(nullptr, false, false);
    EXPECT_FALSE(Peer::IsOpen(d));
    EXPECT_EQ(Peer::Flash(d), nullptr);
    EXPECT_EQ(Peer::FileSystem(d), nullptr);
    EXPECT_NE(Peer::Grabber(d), nullptr);
    uint32_t units = 0;
    EXPECT_THROW_TEXT(d.getZUnits(units), std::runtime_error,
                      "XURead failed in QXDevice::getZUnits");
}

TEST_F(QXDeviceTest, SecondFormOpensTheNodesOfTheSerialNumber) {
    {
        QXDevice d(static_cast<int32_t>(kSerial), false, true, false);
        int32_t depth, lr, third;
        Peer::Nodes(d, &depth, &lr, &third);
        // The n-th camera node of the bus: the Depth, Left-Right and Third entries of the list.
        EXPECT_EQ(std::vector<int32_t>({depth, lr, third}), std::vector<int32_t>({0, 1, 2}));
        EXPECT_TRUE(Peer::IsOpen(d));
        EXPECT_TRUE(Peer::OwnsUvc(d));
        EXPECT_NE(Peer::Flash(d), nullptr);
        EXPECT_NE(Peer::FileSystem(d), nullptr);
        EXPECT_STREQ(d.getFirmwareVersion(), "5.8.14.0");
        EXPECT_EQ(d.getLRZModeCount(), 36u);
    }
    EXPECT_EQ(sim.OpenFiles(), 0u);
}

TEST_F(QXDeviceTest, SecondFormWithoutFlashReadsNoVersion) {
    QXDevice d(static_cast<int32_t>(kSerial), false, false, false);
    EXPECT_TRUE(Peer::IsOpen(d));
    EXPECT_EQ(Peer::Flash(d), nullptr);
    EXPECT_EQ(Peer::FileSystem(d), nullptr);
    EXPECT_STREQ(Peer::VersionText(d), "");
    EXPECT_EQ(Peer::FeatureFlags(d), (Peer::Flags{false, false, false}));
    EXPECT_EQ(d.getFirmwareVersion(), nullptr);
    EXPECT_EQ(d.getIspVersion(), 0u);
    EXPECT_FALSE(d.readCalibExtraData(nullptr, 0, false));
}

TEST_F(QXDeviceTest, SecondFormWithoutAKnownSerialOpensByName) {
    for (int32_t serial : {-1, 0x7777}) {
        QXDevice d(serial, false, true, true);
        int32_t depth, lr, third;
        Peer::Nodes(d, &depth, &lr, &third);
        EXPECT_EQ(std::vector<int32_t>({depth, lr, third}), std::vector<int32_t>({-1, -1, -1}));
        EXPECT_TRUE(Peer::IsOpen(d)) << serial;
        EXPECT_NE(Peer::FileSystem(d), nullptr);
    }
}

TEST_F(QXDeviceTest, ThirdFormUsesTheCallersFlashObjectsAndOwnsNoneOfThem) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    CFlashAccess access(&uvc, 0, nullptr);
    CFlashFileSystem fs(&access);
    {
        QXDevice d(&access, &fs, static_cast<int32_t>(kSerial), true);
        EXPECT_EQ(Peer::Transport(d), &uvc);
        EXPECT_EQ(Peer::Flash(d), &access);
        EXPECT_EQ(Peer::FileSystem(d), &fs);
        EXPECT_TRUE(Peer::NoSync(d));
        EXPECT_FALSE(Peer::OwnsUvc(d));
        EXPECT_FALSE(Peer::OwnsFlash(d));
        EXPECT_TRUE(fs.OpenForWrite()) << "mounted for reading and writing";
        EXPECT_EQ(Peer::FeatureFlags(d), (Peer::Flags{true, true, true}));
    }
    EXPECT_TRUE(fs.OpenForWrite()) << "left mounted for the caller";
    uint8_t region[4096];
    EXPECT_TRUE(fs.ReadCalibrationA(region));
}

TEST_F(QXDeviceTest, ThirdFormWithoutFlashAccessHasNoTransport) {
    QXDevice d(nullptr, nullptr, static_cast<int32_t>(kSerial), true);
    EXPECT_EQ(Peer::Transport(d), nullptr);
    EXPECT_EQ(Peer::Grabber(d), nullptr);
    EXPECT_FALSE(Peer::IsOpen(d));
    EXPECT_EQ(d.getLRZModeCount(), 0u);
    EXPECT_EQ(d.getFirmwareVersion(), nullptr);
    int32_t value = 0;
    EXPECT_FALSE(d.getBrightness(value, QXDevice::kSensorThird));
    uint32_t units = 0;
    EXPECT_THROW_TEXT(d.getZUnits(units), std::runtime_error,
                      "XURead failed in QXDevice::getZUnits");
    EXPECT_THROW_TEXT(d.setTOLVARConstant(1, 2), std::runtime_error,
                      "SendCommand failed in QXDevice::setTOLVARConstant");
}

TEST_F(QXDeviceTest, ThirdFormWhoseOpenFailsKeepsTheFlashAccessOnly) {
    CQXUVC uvc;  // never opened
    CFlashAccess access(&uvc, 0, nullptr);
    CFlashFileSystem fs(&access);
    sim.Node(kLR).openErrno = EBUSY;
    QXDevice d(&access, &fs, -1, true);
    EXPECT_FALSE(Peer::IsOpen(d));
    EXPECT_EQ(Peer::Flash(d), &access);
    EXPECT_EQ(Peer::FileSystem(d), nullptr);
    EXPECT_FALSE(fs.OpenForRead());
    EXPECT_STREQ(Peer::VersionText(d), "");
    EXPECT_EQ(Peer::FeatureFlags(d), (Peer::Flags{false, false, false}));
}

}  // namespace
