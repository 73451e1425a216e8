#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "CamControl.h"
#include "InterfaceNames.h"
#include "TransportFixture.h"

namespace {

using NodeLookup = TransportTest;

struct LookupCase {
    int32_t stream;
    int32_t node;
    const char* expected;  // empty: not found
};

TEST_F(NodeLookup, FindsNodesByNameAndByCameraNodeNumber) {
    const LookupCase cases[] = {
        {kStreamZ, kNodeByName, "/dev/video2"},
        {kStreamLeftRight, kNodeByName, "/dev/video5"},
        {kStreamThird, kNodeByName, "/dev/video6"},
        // Numbers count camera nodes only: the webcam does not count, the missing
        // /dev/video3 ends nothing, and a name that only begins with a prefix counts.
        {kStreamLeftRight, 0, "/dev/video2"},
        {kStreamLeftRight, 1, "/dev/video4"},
        {kStreamZ, 2, "/dev/video5"},
        {kStreamThird, 3, "/dev/video6"},
        {kStreamLeftRight, 4, ""},
        {kStreamLeftRight, -5, ""},
    };
    for (const LookupCase& c : cases) {
        CCamControl node(c.stream);
        EXPECT_EQ(node.FindNode(c.node), *c.expected != '\0') << c.stream << "/" << c.node;
        EXPECT_EQ(node.DevicePath(), c.expected) << c.stream << "/" << c.node;
    }
}

TEST_F(NodeLookup, EveryModelIsFoundByItsFullName) {
    for (int model = 0; model < qx::kModelCount; ++model) {
        qxsim::SimCamera bus;
        qxsim::ScopedDeviceIo install(bus);
        bus.AddCamera(static_cast<qx::CameraModel>(model), 1, 3, 7);
        for (int32_t stream : {0, 1, 2}) {
            CCamControl node(stream);
            ASSERT_TRUE(node.FindNode(kNodeByName)) << model << "/" << stream;
            EXPECT_EQ(node.DevicePath(), "/dev/video" + std::to_string(stream == 0   ? 1
                                                                       : stream == 1 ? 3
                                                                                     : 7));
        }
    }
}

TEST_F(NodeLookup, APrefixOnlyNameNeverMatchesByName) {
    sim.RemoveNode(kLR);
    sim.AddForeignNode(3, "Arvex(R) Solvista(TM) 3D Camera (K520) Left-Right2");
    CCamControl node(kStreamLeftRight);
    EXPECT_FALSE(node.FindNode(kNodeByName));
    EXPECT_EQ(node.DevicePath(), "");
}

TEST_F(NodeLookup, SkipsNodesThatAreMissingOrNotCharacterDevices) {
    sim.Node(kZ).charDevice = false;
    sim.Node(kPrefixOnly).exists = false;
    sim.Node(0).hasInterface = false;
    CCamControl node(kStreamLeftRight);
    ASSERT_TRUE(node.FindNode(0));
    EXPECT_EQ(node.DevicePath(), "/dev/video5");
}

TEST_F(NodeLookup, BadInterfaceFileEndsTheSearchEvenBeforeAMatch) {
    struct Case {
        const char* what;
        void (*spoil)(qxsim::SimVideoNode&);
    };
    const Case cases[] = {
        {"open refused", [](qxsim::SimVideoNode& n) { n.interfaceOpenErrno = EACCES; }},
        {"read error", [](qxsim::SimVideoNode& n) { n.interfaceReadErrno = EIO; }},
        {"no line feed", [](qxsim::SimVideoNode& n) { n.interfaceText = "USB Camera"; }},
        {"63-byte line",
         [](qxsim::SimVideoNode& n) { n.interfaceText = std::string(63, 'x') + "\n"; }},
        {"NUL before the line feed",
         [](qxsim::SimVideoNode& n) { n.interfaceText = std::string("cam\0era\n", 8); }},
    };
    for (const Case& c : cases) {
        qxsim::SimVideoNode& webcam = sim.Node(0);
        const qxsim::SimVideoNode saved = webcam;
        c.spoil(webcam);
        CCamControl node(kStreamLeftRight);
        EXPECT_FALSE(node.FindNode(kNodeByName)) << c.what;
        EXPECT_EQ(node.DevicePath(), "") << c.what;
        webcam = saved;
    }
    EXPECT_EQ(sim.OpenFiles(), 0u);
}

TEST_F(NodeLookup, A62ByteLineIsReadWhole) {
    sim.Node(0).interfaceText = std::string(62, 'w') + "\n";
    CCamControl node(kStreamLeftRight);
    EXPECT_TRUE(node.FindNode(kNodeByName));
}

TEST_F(NodeLookup, OpenQueriesTheNodeAndKeepsItOpen) {
    CCamControl node(kStreamLeftRight);
    ASSERT_TRUE(node.Open(kNodeByName));
    EXPECT_TRUE(node.IsOpen());
    EXPECT_EQ(CountIoctls(VIDIOC_QUERYCAP), 1u);
    EXPECT_EQ(CountOpens("/dev/video5"), 1u);
    // Already open: no new search.
    EXPECT_TRUE(node.Open(3));
    EXPECT_EQ(CountOpens("/dev/video5"), 1u);
    EXPECT_TRUE(node.Close());
    EXPECT_FALSE(node.Close());
    EXPECT_EQ(sim.OpenFiles(), 0u);
    // The path stays; a new open searches again.
    EXPECT_EQ(node.DevicePath(), "/dev/video5");
    EXPECT_TRUE(node.Open(kNodeByName));
}

TEST_F(NodeLookup, OpenRefusesNodesThatCannotCaptureOrStream) {
    struct Case {
        const char* what;
        uint32_t capabilities;
        uint32_t deviceCaps;
        bool opens;
    };
    const uint32_t capture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    const Case cases[] = {
        {"capture node", capture | V4L2_CAP_DEVICE_CAPS, capture, true},
        {"no streaming", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS, V4L2_CAP_VIDEO_CAPTURE,
         false},
        {"metadata node", capture | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS,
         V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, false},
        {"old driver without node caps", capture, 0, true},
    };
    for (const Case& c : cases) {
        sim.Node(kLR).capabilities = c.capabilities;
        sim.Node(kLR).deviceCaps = c.deviceCaps;
        CCamControl node(kStreamLeftRight);
        EXPECT_EQ(node.Open(kNodeByName), c.opens) << c.what;
        EXPECT_EQ(node.IsOpen(), c.opens) << c.what;
        node.Close();
        EXPECT_EQ(sim.OpenFiles(), 0u) << c.what;
    }
}

TEST_F(NodeLookup, FailedQueryOrOpenLeavesTheNodeClosedAndReusable) {
    sim.FailIoctlAlways(VIDIOC_QUERYCAP, EIO);
    CCamControl node(kStreamLeftRight);
    EXPECT_FALSE(node.Open(kNodeByName));
    EXPECT_FALSE(node.IsOpen());
    EXPECT_EQ(CountIoctls(VIDIOC_QUERYCAP), 16u);
    EXPECT_EQ(sim.OpenFiles(), 0u);

    sim.ClearFaults();
    sim.Node(kLR).openErrno = EBUSY;
    EXPECT_FALSE(node.Open(kNodeByName));
    sim.Node(kLR).openErrno = 0;
    EXPECT_TRUE(node.Open(kNodeByName));
}

}  // namespace
