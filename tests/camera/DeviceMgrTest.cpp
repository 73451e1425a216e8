#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QXDeviceMgr.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {

// Hands out the serial number of the camera whose Left-Right node the transport has open: the
// node is the last video node the simulated bus saw opened.
class NodeSerialReader : public SerialNumberReader {
public:
    NodeSerialReader(qxsim::SimCamera& sim, std::map<int, uint32_t> serials)
        : m_sim(sim), m_serials(std::move(serials)) {}

    bool ReadSerialNumber(QXUVC& transport, uint32_t* serial) override {
        ++reads;
        // The camera must be reachable through the transport it was given.
        uint8_t clock[8];
        int32_t size = sizeof clock;
        if (!transport.XURead(23, clock, &size)) return false;
        int node = -1;
        for (const qxsim::SimRequest& r : m_sim.Log().All()) {
            if (r.kind == qxsim::SimRequest::Open && r.ok() && r.path.rfind("/dev/video", 0) == 0) {
                node = r.node;
            }
        }
        auto it = m_serials.find(node);
        if (it == m_serials.end()) return false;
        *serial = it->second;
        return true;
    }

    int reads = 0;

private:
    qxsim::SimCamera& m_sim;
    std::map<int, uint32_t> m_serials;
};

constexpr uint32_t kSerialA = 0x00C0FFEE;
constexpr uint32_t kSerialB = 0x12345678;

// A webcam at /dev/video0, camera A (K412) at /dev/video1 to 3, camera B (K520) at 4 to 6.
class DeviceManager : public ::testing::Test {
protected:
    DeviceManager() : m_install(sim) {
        sim.AddForeignNode(0, "Integrated Webcam: HD");
        sim.AddCamera(qx::kModelK412, 1, 2, 3);
        sim.AddCamera(qx::kModelK520, 4, 5, 6);
    }

    void UseSerials(std::map<int, uint32_t> byLeftRightNode) {
        m_reader.reset(new NodeSerialReader(sim, std::move(byLeftRightNode)));
        mgr.setSerialNumberReader(m_reader.get());
    }
    size_t Sleeps(int ms) {
        return sim.Log().Count([ms](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Sleep && r.sleepMs == ms;
        });
    }
    struct Nodes {
        bool found;
        int32_t depth, lr, third;
    };
    Nodes Find(int32_t serial) {
        Nodes n{false, -7, -7, -7};
        n.found = mgr.findCamera(serial, &n.depth, &n.lr, &n.third);
        return n;
    }

    qxsim::SimCamera sim;
    QXDeviceMgr mgr;
    std::unique_ptr<NodeSerialReader> m_reader;

private:
    qxsim::ScopedDeviceIo m_install;
};

TEST_F(DeviceManager, GroupsTheNodesOfEachCameraAndSkipsTheWebcam) {
    EXPECT_EQ(mgr.getCameraCount(), 2);
    CDeviceList& list = mgr.list();
    ASSERT_EQ(list.GetCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list.GetKind(i), int32_t(i % 3));
        EXPECT_EQ(list.GetOrdinal(i), int32_t(i / 3));
        EXPECT_EQ(list.GetSerialNumber(i), 0);
    }
    EXPECT_EQ(list.GetKind(6), -1);
    EXPECT_EQ(list.GetOrdinal(6), -1);
    EXPECT_EQ(list.GetSerialNumber(6), -1);
}

TEST_F(DeviceManager, FindsEachCameraBySerialNumber) {
    UseSerials({{2, kSerialA}, {5, kSerialB}});
    const Nodes a = Find(int32_t(kSerialA));
    EXPECT_TRUE(a.found);
    EXPECT_EQ((std::vector<int32_t>{a.depth, a.lr, a.third}), (std::vector<int32_t>{0, 1, 2}));
    const Nodes b = Find(int32_t(kSerialB));
    EXPECT_TRUE(b.found);
    EXPECT_EQ((std::vector<int32_t>{b.depth, b.lr, b.third}), (std::vector<int32_t>{3, 4, 5}));
    // Each entry carries its camera's serial number; they were read once, each through a
    // transport that opened only that camera's Left-Right node.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mgr.list().GetSerialNumber(i), int32_t(i < 3 ? kSerialA : kSerialB));
    }
    EXPECT_EQ(m_reader->reads, 2);
    std::vector<std::string> opened;
    for (const qxsim::SimRequest& r : sim.Log().All()) {
        if (r.kind == qxsim::SimRequest::Open && r.path.rfind("/dev/video", 0) == 0) {
            opened.push_back(r.path);
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"/dev/video2", "/dev/video5"}));
    EXPECT_EQ(sim.OpenFiles(), 0u);
    EXPECT_EQ(Sleeps(100), 2u);  // the settling pause of each transport, no retry
}

TEST_F(DeviceManager, UnknownAndInvalidSerialNumbersFindNothing) {
    UseSerials({{2, kSerialA}, {5, kSerialB}});
    for (uint32_t serial : {0x0BADF00Du, 0u, 0xFFFFFFFFu}) {
        const Nodes n = Find(int32_t(serial));
        EXPECT_FALSE(n.found) << serial;
        EXPECT_EQ((std::vector<int32_t>{n.depth, n.lr, n.third}),
                  (std::vector<int32_t>{-1, -1, -1}));
    }
}

TEST_F(DeviceManager, SerialNumbersByCameraNumber) {
    UseSerials({{2, kSerialA}, {5, kSerialB}});
    EXPECT_EQ(mgr.getSerialNumber(0), int32_t(kSerialA));
    EXPECT_EQ(mgr.getSerialNumber(1), int32_t(kSerialB));
    EXPECT_EQ(mgr.getSerialNumber(2), -1);
    EXPECT_EQ(mgr.getSerialNumber(6), -1);
    EXPECT_EQ(m_reader->reads, 2);
}

TEST_F(DeviceManager, WithoutASerialNumberTheFirstCamerasLeftRightNodeIsOpened) {
    UseSerials({{2, kSerialA}, {5, kSerialB}});
    // The lookup of no particular camera finds none, and the transport then takes the first
    // Left-Right node by its name.
    const Nodes n = Find(-1);
    EXPECT_FALSE(n.found);
    ASSERT_EQ(n.lr, -1);
    CQXUVC transport;
    ASSERT_TRUE(transport.OpenNodes(n.lr, kNodeNone));
    EXPECT_EQ(transport.Node(kStreamLeftRight)->DevicePath(), "/dev/video2");
}

TEST_F(DeviceManager, ACameraWithoutSerialNumberHidesNoOtherAndIsRetriedThirtyTimes) {
    struct Case {
        const char* name;
        std::map<int, uint32_t> serials;
        uint32_t good;
        int32_t goodLr;
        int32_t badEntry;
        int32_t badValue;
    } cases[] = {
        {"FirstCameraZero", {{2, 0}, {5, kSerialB}}, kSerialB, 4, 0, 0},
        {"SecondCameraZero", {{2, kSerialA}, {5, 0}}, kSerialA, 1, 3, 0},
        {"SecondCameraBlank", {{2, kSerialA}, {5, 0xFFFFFFFF}}, kSerialA, 1, 3, -1},
        {"SecondCameraUnreadable", {{2, kSerialA}}, kSerialA, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXDeviceMgr fresh;
        NodeSerialReader reader(sim, c.serials);
        fresh.setSerialNumberReader(&reader);
        sim.Log().Clear();
        // Only the pauses move the camera's clock, however slowly the scan itself runs.
        sim.Clock().SetEventDriven();
        const int64_t start = sim.Clock().NowNs(CLOCK_MONOTONIC);
        int32_t depth, lr, third;
        EXPECT_TRUE(fresh.findCamera(int32_t(c.good), &depth, &lr, &third));
        EXPECT_EQ(lr, c.goodLr);
        EXPECT_EQ(fresh.list().GetSerialNumber(uint32_t(c.badEntry)), c.badValue);
        // One read and 30 more, 100 ms apart on the camera's clock.
        EXPECT_EQ(reader.reads, 2 * 31);
        EXPECT_EQ(Sleeps(100), 30u + 2 * 31);  // retries plus the settling pause per transport
        const int64_t waited = sim.Clock().NowNs(CLOCK_MONOTONIC) - start;
        EXPECT_GE(waited, (30 + 62) * 100 * 1000000LL);
        EXPECT_LT(waited, (30 + 62) * 100 * 1000000LL + 1000000000LL);
    }
}

TEST_F(DeviceManager, ABlankFirstCameraIsReadOnlyOnce) {
    UseSerials({{2, 0xFFFFFFFF}, {5, kSerialB}});
    EXPECT_FALSE(Find(-1).found);
    EXPECT_EQ(mgr.list().GetSerialNumber(0), -1);
    const int reads = m_reader->reads;
    EXPECT_TRUE(Find(int32_t(kSerialB)).found);
    EXPECT_EQ(m_reader->reads, reads);
}

TEST_F(DeviceManager, ACameraWhoseNodeCannotBeOpenedLeavesTheOthersNamed) {
    UseSerials({{2, kSerialA}, {5, kSerialB}});
    sim.Node(2).openErrno = EBUSY;
    EXPECT_TRUE(Find(int32_t(kSerialB)).found);
    EXPECT_EQ(mgr.list().GetSerialNumber(0), 0);
    EXPECT_EQ(m_reader->reads, 31);
}

TEST_F(DeviceManager, RefreshScansAgain) {
    UseSerials({{2, kSerialA}, {5, kSerialB}, {8, 0x77}});
    EXPECT_EQ(mgr.getCameraCount(), 2);
    sim.AddCamera(qx::kModelK410, 7, 8, 9);
    EXPECT_EQ(mgr.getCameraCount(), 2);  // not rescanned on its own
    EXPECT_TRUE(mgr.refresh());
    EXPECT_EQ(mgr.getCameraCount(), 3);
    EXPECT_TRUE(Find(0x77).found);
}

TEST_F(DeviceManager, NoCameraMeansNoSerialAndNoLookup) {
    qxsim::SimCamera empty;
    qxsim::ScopedDeviceIo install(empty);
    empty.AddForeignNode(0, "Integrated Webcam: HD");
    QXDeviceMgr none;
    EXPECT_EQ(none.getCameraCount(), 0);
    EXPECT_FALSE(none.readSerialNumbersWithRetry());
    EXPECT_FALSE(none.refresh());
    EXPECT_EQ(none.getSerialNumber(0), -1);
    int32_t d, l, t;
    EXPECT_FALSE(none.findCamera(5, &d, &l, &t));
    EXPECT_EQ(l, -1);
    EXPECT_FALSE(none.readSerialNumbers(0));
    EXPECT_EQ(empty.Log().Count(
                  [](const qxsim::SimRequest& r) { return r.kind == qxsim::SimRequest::Sleep; }),
              0u);
}

// --- the scan

struct ScanCase {
    const char* name;
    std::vector<std::pair<int, std::string>> nodes;  // /dev/video number and interface name
    std::vector<int> gaps;                           // /dev/video numbers that are no char device
    std::vector<int32_t> kinds;                      // of the entries, in order
    int32_t cameras;
};

std::string name(qx::CameraModel model, int stream) {
    return qx::kInterfaceNames[model][stream];
}

TEST(DeviceListScan, ListsCameraNodesUpToTheFirstMissingNode) {
    const ScanCase cases[] = {
        {"GapEndsTheList",
         {{0, name(qx::kModelK412, 0)},
          {1, name(qx::kModelK412, 1)},
          {2, name(qx::kModelK412, 2)},
          {4, name(qx::kModelK520, 0)}},
         {},
         {0, 1, 2},
         1},
        {"WebcamFirst",
         {{0, "UVC Camera"},
          {1, name(qx::kModelK410, 0)},
          {2, name(qx::kModelK410, 1)},
          {3, name(qx::kModelK410, 2)}},
         {},
         {0, 1, 2},
         1},
        {"PrefixOnlyNameIsNotListed",
         {{0, "Arvex(R) Solvista(TM) 3D Camera (K520) Service"}, {1, name(qx::kModelK520, 1)}},
         {},
         {1},
         0},
        {"FourCameraNodesAreOneCamera",
         {{0, name(qx::kModelK412, 0)},
          {1, name(qx::kModelK412, 1)},
          {2, name(qx::kModelK412, 2)},
          {3, name(qx::kModelK520, 0)}},
         {},
         {0, 1, 2, 0},
         1},
        {"RegularFileEndsTheList",
         {{0, name(qx::kModelK412, 0)}, {1, name(qx::kModelK412, 1)}},
         {1},
         {0},
         0},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        qxsim::SimCamera sim;
        qxsim::ScopedDeviceIo install(sim);
        for (const auto& n : c.nodes) sim.AddForeignNode(n.first, n.second);
        for (int g : c.gaps) sim.Node(g).charDevice = false;
        QXDeviceMgr mgr;
        EXPECT_EQ(mgr.getCameraCount(), c.cameras);
        std::vector<int32_t> kinds;
        for (uint32_t i = 0; i < mgr.list().GetCount(); ++i) kinds.push_back(mgr.list().GetKind(i));
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(DeviceListScan, UnreadableOrUnterminatedNamesAreSkipped) {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    sim.AddCamera(qx::kModelK412, 0, 1, 2);
    sim.Node(0).interfaceReadErrno = EIO;
    sim.Node(1).interfaceText = std::string(70, 'A');  // no line feed in the first 63 bytes
    CDeviceList list;
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetKind(0), 2);
}

TEST(DeviceListScan, OrdinalsCountEachKindAndUnknownNamesAddNothing) {
    CDeviceList list;
    list.AddEntry(name(qx::kModelK520, 1));
    list.AddEntry(name(qx::kModelK410, 1));
    list.AddEntry(name(qx::kModelK412, 0));
    list.AddEntry("Arvex(R) Solvista(TM) 3D Camera (K412) Left-Right ");
    list.AddEntry("");
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetOrdinal(0), 0);
    EXPECT_EQ(list.GetOrdinal(1), 1);
    EXPECT_EQ(list.GetOrdinal(2), 0);
    list.SetSerialNumber(1, 42);
    list.SetSerialNumber(9, 43);  // out of range: ignored
    EXPECT_EQ(list.GetSerialNumberOfCamera(1), 42);
    EXPECT_EQ(list.GetSerialNumberOfCamera(0), 0);
    EXPECT_EQ(list.GetSerialNumberOfCamera(2), -1);
    EXPECT_EQ(list.GetSerialNumberOfCamera(3), -1);
}

TEST(DeviceListScan, SerialNumberSitsLittleEndianAtByte2048OfCalibrationA) {
    std::vector<uint8_t> block(SerialNumberReader::kCalibrationBytes, 0);
    block[2048] = 0x78;
    block[2049] = 0x56;
    block[2050] = 0x34;
    block[2051] = 0x12;
    EXPECT_EQ(SerialNumberReader::SerialNumberIn(block.data(), block.size()), 0x12345678u);
    EXPECT_EQ(SerialNumberReader::SerialNumberIn(block.data(), 2051), 0u);
    EXPECT_EQ(SerialNumberReader::SerialNumberIn(nullptr, 4096), 0u);
}

TEST(GlobalDeviceManager, ExistsBeforeMainAndScansOnlyOnFirstUse) {
    ASSERT_NE(g_deviceMgr, nullptr);
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    sim.AddCamera(qx::kModelK412, 0, 1, 2);
    EXPECT_EQ(g_deviceMgr->getCameraCount(), 1);
    EXPECT_GT(sim.Log().Count(
                  [](const qxsim::SimRequest& r) { return r.kind == qxsim::SimRequest::Stat; }),
              0u);
}

}  // namespace

namespace {

// The manager's own reader, through each camera's flash file system.
TEST(DeviceManagerFlash, ReadsSerialNumbersFromEachCamerasFlashWithoutWriting) {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    auto a = qxsim::SimSpiFlash::Install(*sim.AddCamera(qx::kModelK412, 0, 1, 2));
    auto b = qxsim::SimSpiFlash::Install(*sim.AddCamera(qx::kModelK520, 3, 4, 5));
    a->FormatWithSerial(kSerialA);
    b->FormatWithSerial(kSerialB);
    const auto imageA = a->Image();
    const auto imageB = b->Image();

    QXDeviceMgr mgr;
    int32_t depth = -1, lr = -1, third = -1;
    ASSERT_TRUE(mgr.findCamera(int32_t(kSerialB), &depth, &lr, &third));
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(lr, 4);
    EXPECT_EQ(third, 5);
    EXPECT_EQ(mgr.getSerialNumber(0), int32_t(kSerialA));
    EXPECT_EQ(a->Image(), imageA);
    EXPECT_EQ(b->Image(), imageB);
}

TEST(DeviceManagerFlash, BlankFlashGivesNoSerialAndIsNeverFormatted) {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    auto flash = qxsim::SimSpiFlash::Install(*sim.AddCamera(qx::kModelK412, 0, 1, 2));
    flash->Blank();
    const auto image = flash->Image();

    QXDeviceMgr mgr;
    int32_t depth = -1, lr = -1, third = -1;
    EXPECT_FALSE(mgr.findCamera(0, &depth, &lr, &third));
    EXPECT_FALSE(mgr.findCamera(-1, &depth, &lr, &third));
    EXPECT_EQ(flash->Image(), image);
}

}  // namespace
