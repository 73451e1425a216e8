#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "CamControlTestPeer.h"
#include "CommandBlock.h"
#include "LogCapture.h"
#include "QXUVCImpl.h"
#include "TransportFixture.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class Transport : public TransportTest {
protected:
    CQXUVC uvc;
};

TEST_F(Transport, FactoryLogsSettlesAndReleases) {
    qxtest::LogCapture log;
    QXUVC* t = CreateQXUVC();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CountSleeps(100), 1u);
    ASSERT_TRUE(t->Open(0, true));
    DeleteQXUVC(t);
    DeleteQXUVC(nullptr);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Construct QXUVC", "Destruct QXUVC"}));
    EXPECT_EQ(log.lines()[0].level, "TRACE");
    EXPECT_EQ(sim.OpenFiles(), 0u);
}

TEST_F(Transport, SequenceNumbersStartAtZeroAndCount) {
    for (uint32_t expected = 0; expected < 5; ++expected) {
        EXPECT_EQ(uvc.GetNextSequenceNumber(), expected);
    }
}

TEST_F(Transport, OpenCreatesLeftRightAndThirdNodes) {
    ASSERT_TRUE(uvc.Open(0, true));
    EXPECT_NE(uvc.Node(kStreamLeftRight), nullptr);
    EXPECT_EQ(uvc.Node(kStreamThird), nullptr);
    EXPECT_EQ(uvc.Node(kStreamZ), nullptr);
    ASSERT_TRUE(uvc.Open(0, false));
    ASSERT_NE(uvc.Node(kStreamThird), nullptr);
    EXPECT_EQ(uvc.Node(kStreamThird)->DevicePath(), "/dev/video6");
    EXPECT_EQ(uvc.Node(kStreamLeftRight)->DevicePath(), "/dev/video5");
    EXPECT_EQ(CountOpens("/dev/video5"), 1u);
    EXPECT_TRUE(uvc.Close());
    EXPECT_EQ(uvc.Node(kStreamLeftRight), nullptr);
    EXPECT_EQ(sim.OpenFiles(), 0u);
    EXPECT_TRUE(uvc.Open(0, true));
}

TEST_F(Transport, AFailedOpenIsNotRetriedAndLeavesTheChannelDead) {
    sim.Node(kLR).openErrno = EBUSY;
    EXPECT_FALSE(uvc.Open(0, true));
    sim.Node(kLR).openErrno = 0;
    EXPECT_TRUE(uvc.Open(0, true));
    EXPECT_EQ(CountOpens("/dev/video5"), 1u);
    uint8_t data[1];
    int32_t size = 1;
    EXPECT_FALSE(uvc.XURead(12, data, &size));
}

TEST_F(Transport, OpenNodesUsesNodeNumbers) {
    // Camera nodes in order: 2 (Z), 4 (prefix only), 5 (Left-Right), 6 (Third).
    ASSERT_TRUE(uvc.OpenNodes(2, kNodeNone));
    EXPECT_EQ(uvc.Node(kStreamLeftRight)->DevicePath(), "/dev/video5");
    EXPECT_EQ(uvc.Node(kStreamThird), nullptr);
    ASSERT_TRUE(uvc.OpenNodes(0, 3));
    EXPECT_EQ(uvc.Node(kStreamThird)->DevicePath(), "/dev/video6");

    CQXUVC other;
    EXPECT_FALSE(other.OpenNodes(2, 7));
    EXPECT_TRUE(other.Node(kStreamLeftRight)->IsOpen());
    EXPECT_FALSE(other.Node(kStreamThird)->IsOpen());
}

TEST_F(Transport, OpenStreamOpensAndSetsTheFormat) {
    ASSERT_TRUE(uvc.OpenStream(kStreamZ, kNodeByName, 628, 469, 90, 10, true));
    EXPECT_EQ(sim.Node(kZ).format.height, 469u);
    EXPECT_EQ(sim.Node(kZ).frameDenominator, 90u);
    // The node number is ignored: found by name.
    ASSERT_TRUE(uvc.OpenStreamAnyNode(kStreamThird, 0, 1280, 720, 15, 20, false));
    EXPECT_EQ(uvc.Node(kStreamThird)->DevicePath(), "/dev/video6");
    EXPECT_FALSE(uvc.OpenStream(3, kNodeByName, 640, 480, 30, 20, false));
    EXPECT_FALSE(uvc.OpenStream(-1, kNodeByName, 640, 480, 30, 20, false));
    EXPECT_FALSE(uvc.OpenStream(kStreamLeftRight, kNodeByName, 640, 480, 30, 99, false));
}

TEST_F(Transport, BlockedTransportRefusesChannelAndControlTraffic) {
    ASSERT_TRUE(uvc.Open(0, false));
    uvc.SetBlock(true);
    sim.Log().Clear();
    uint8_t data[256] = {}, reply[256] = {};
    int32_t size = 4, mode = 1, value, a, b, c, d, e;
    EXPECT_FALSE(uvc.XURead(19, data, &size));
    EXPECT_FALSE(uvc.XUWrite(19, data, &size));
    EXPECT_FALSE(uvc.SendCommand(data, reply));
    EXPECT_FALSE(uvc.SetControl(kStreamThird, 2, 2, 1));
    EXPECT_FALSE(uvc.GetControl(kStreamThird, 2, &mode, &value));
    EXPECT_FALSE(uvc.QueryControl(kStreamThird, 2, &a, &b, &c, &d, &e));
    EXPECT_TRUE(sim.Log().All().empty());
    // Never blocked.
    const StreamMode mode60{20, 640, 480, 60};
    EXPECT_TRUE(uvc.IsModeSupported(kStreamThird, &mode60, kNodeByName));
    EXPECT_TRUE(uvc.SetIoctlRetry(2, 1));
    uvc.SetBlock(false);
    EXPECT_TRUE(uvc.XURead(19, data, &size));
    EXPECT_TRUE(uvc.SetControl(kStreamThird, 2, 2, 1));
}

TEST_F(Transport, ChannelAndControlsNeedTheirNode) {
    uint8_t data[256] = {}, reply[256] = {};
    int32_t size = 4, mode = 1, value;
    EXPECT_FALSE(uvc.XURead(19, data, &size));
    EXPECT_FALSE(uvc.SendCommand(data, reply));
    EXPECT_FALSE(uvc.SetIoctlRetry(1, 0));
    int32_t count, delay;
    EXPECT_FALSE(uvc.GetIoctlRetry(&count, &delay));
    ASSERT_TRUE(uvc.Open(0, true));
    EXPECT_FALSE(uvc.GetControl(kStreamThird, 2, &mode, &value));
    EXPECT_FALSE(uvc.SetControl(7, 2, 2, 1));
    EXPECT_TRUE(uvc.GetIoctlRetry(&count, &delay));
    EXPECT_EQ(count, 16);
    EXPECT_EQ(delay, 9);
    uint8_t* frame;
    int32_t number;
    double t1, t2;
    EXPECT_FALSE(uvc.GetFrame(kStreamThird, &frame, &number, &t1, &t2, 0));
    EXPECT_FALSE(uvc.GetFrame(kStreamLeftRight, &frame, &number, &t1, &t2, 0));
}

TEST_F(Transport, SendCommandWritesThenReads) {
    ASSERT_TRUE(uvc.Open(0, true));
    CommandBlock request = CommandBlock::GetVersions(uvc);
    CommandReply reply;
    sim.Log().Clear();
    ASSERT_TRUE(uvc.SendCommand(request.data(), reply.data()));
    EXPECT_TRUE(reply.Done());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.VersionText())), "5.8.14.0");
    EXPECT_EQ(reply.IspVersion(), 0x00010203u);
    const auto xu = sim.Log().XU(1);
    ASSERT_EQ(xu.size(), 2u);
    EXPECT_EQ(xu[0].query, 0x01);
    EXPECT_EQ(xu[0].size, 256);
    EXPECT_EQ(xu[1].query, 0x81);
    EXPECT_EQ(xu[1].size, 256);
}

TEST_F(Transport, SendCommandSendsNothingWithoutBothBuffersAndNoReadAfterAFailedWrite) {
    ASSERT_TRUE(uvc.Open(0, true));
    CommandBlock request = CommandBlock::Probe(uvc);
    CommandReply reply;
    sim.Log().Clear();
    EXPECT_FALSE(uvc.SendCommand(request.data(), nullptr));
    EXPECT_FALSE(uvc.SendCommand(nullptr, reply.data()));
    EXPECT_TRUE(sim.Log().All().empty());
    uvc.SetIoctlRetry(1, 0);
    camera->XU().RefuseWrites(1, 5);
    EXPECT_FALSE(uvc.SendCommand(request.data(), reply.data()));
    EXPECT_EQ(sim.Log().XU(1, 0x81).size(), 0u);
}

TEST_F(Transport, RegistersRoundTripThroughTheCommandChannel) {
    ASSERT_TRUE(uvc.Open(0, true));
    CommandReply reply;
    CommandBlock write = CommandBlock::WriteRegister(uvc, CommandBlock::kOrdinary, 0x5000, 0xCAFE);
    ASSERT_TRUE(uvc.SendCommand(write.data(), reply.data()));
    EXPECT_EQ(reply.Status(), 16u);
    CommandBlock read = CommandBlock::ReadRegister(uvc, CommandBlock::kOrdinary, 0x5000);
    ASSERT_TRUE(uvc.SendCommand(read.data(), reply.data()));
    EXPECT_TRUE(reply.Done());
    EXPECT_EQ(reply.Value(), 0xCAFEu);
    // The camera saw the requests byte for byte.
    const auto sent = camera->Channel().Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::memcmp(sent[1].bytes, read.data(), 256), 0);
    EXPECT_EQ(sim.Log().CommandsSent().size(), 2u);

    CommandBlock unknown(static_cast<CommandOpcode>(0x77), 0x10, uvc.GetNextSequenceNumber(), 0, 0);
    ASSERT_TRUE(uvc.SendCommand(unknown.data(), reply.data()));
    EXPECT_FALSE(reply.Done());
}

TEST_F(Transport, IsModeSupportedComparesWholeRows) {
    EXPECT_FALSE(uvc.IsModeSupported(kStreamZ, nullptr, kNodeByName));
    EXPECT_EQ(uvc.Node(kStreamZ), nullptr);
    const StreamMode yes{10, 628, 242, 90}, wrongRate{10, 628, 242, 45},
        wrongFormat{1, 628, 242, 90};
    EXPECT_TRUE(uvc.IsModeSupported(kStreamZ, &yes, kNodeByName));
    EXPECT_FALSE(uvc.IsModeSupported(kStreamZ, &wrongRate, kNodeByName));
    EXPECT_FALSE(uvc.IsModeSupported(kStreamZ, &wrongFormat, kNodeByName));
    EXPECT_FALSE(uvc.IsModeSupported(5, &yes, kNodeByName));

    // A node that cannot be opened yields no table.
    CQXUVC other;
    sim.Node(kThird).openErrno = EBUSY;
    const StreamMode* table = nullptr;
    EXPECT_EQ(other.GetModes(kStreamThird, &table, kNodeByName), 0);
}

TEST_F(Transport, IsModeSupportedAsksThroughTheInterface) {
    struct OneMode : CQXUVC {
        int32_t GetModes(int32_t, const StreamMode** table, int32_t) override {
            *table = &only;
            return 1;
        }
        StreamMode only{0, 1, 2, 3};
    } custom;
    EXPECT_TRUE(custom.IsModeSupported(kStreamZ, &custom.only, kNodeByName));
    EXPECT_TRUE(sim.Log().All().empty());
}

TEST_F(Transport, StartingNothingReturnsAtOnce) {
    ASSERT_TRUE(uvc.Open(0, true));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(uvc.StartStreaming(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(Transport, StartWaitsForTheFirstFramesAndBlocksMeanwhile) {
    sim.Clock().SetEventDriven();
    ASSERT_TRUE(uvc.Open(0, false));
    std::atomic<bool> sawBlocked{false};
    std::atomic<bool> started{false};
    {
        // Camera time stands still until the first frames are reported: the start can end only
        // by them, however late this thread gets to run.
        auto busy = sim.Scheduler().KeepBusy();
        std::thread reader([&] {
            uint8_t data[4];
            int32_t size = 4;
            // Wait until the start call holds the transport blocked.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (uvc.XURead(19, data, &size) && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::yield();
            }
            int32_t mode = 1, value;
            sawBlocked =
                !uvc.XURead(19, data, &size) && !uvc.GetControl(kStreamThird, 2, &mode, &value);
            // The nodes are armed right after the transport blocks; report until the start is
            // over.
            while (!started) {
                CamControlTestPeer::SignalFirstFrame(*uvc.Node(kStreamLeftRight));
                CamControlTestPeer::SignalFirstFrame(*uvc.Node(kStreamThird));
                std::this_thread::yield();
            }
        });
        const int64_t before = sim.Clock().NowNs(CLOCK_MONOTONIC);
        EXPECT_TRUE(uvc.StartStreaming(kMaskLeftRight | kMaskThird));
        started = true;
        reader.join();
        EXPECT_EQ(sim.Clock().NowNs(CLOCK_MONOTONIC), before);
    }
    EXPECT_TRUE(sawBlocked);
    uint8_t data[4];
    int32_t size = 4;
    EXPECT_TRUE(uvc.XURead(19, data, &size));
}

TEST_F(Transport, StartGivesUpAfterSixSecondsAndALateFrameIsHarmless) {
    // The six seconds pass on the camera's event-driven clock once nothing is left to happen.
    sim.Clock().SetEventDriven();
    ASSERT_TRUE(uvc.Open(0, true));
    const int64_t start = sim.Clock().NowNs(CLOCK_REALTIME);
    const auto realStart = std::chrono::steady_clock::now();
    // The Z node was never created: its first frame never comes.
    EXPECT_FALSE(uvc.StartStreaming(kMaskZ | kMaskLeftRight));
    const int64_t waited = sim.Clock().NowNs(CLOCK_REALTIME) - start;
    EXPECT_GE(waited, 6000000000LL);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(6));
    // The Left-Right reader reports its first frame after the start call is gone.
    CamControlTestPeer::SignalFirstFrame(*uvc.Node(kStreamLeftRight));
    uint8_t data[4];
    int32_t size = 4;
    EXPECT_TRUE(uvc.XURead(19, data, &size));
}

TEST_F(Transport, FrameChecksSampleTheCameraClockOnlyForStreamsWithAnOffset) {
    ASSERT_TRUE(uvc.Open(0, false));
    uvc.SetIoctlRetry(1, 0);
    camera->SetClockTicks(0x12345678);
    sim.Log().Clear();
    uvc.SetUpFrameChecks(0, 40, 0, 20, true, 2, 0);
    EXPECT_TRUE(sim.Log().XU(23).empty());
    uvc.SetUpFrameChecks(60, 0, 0, 20, true, 2, 0);
    const auto reads = sim.Log().XU(23);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].node, kLR);
    EXPECT_EQ(reads[0].size, 8);
    EXPECT_EQ(reads[0].payload, (std::vector<uint8_t>{0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
}

TEST_F(Transport, NothingButFailedControlRequestsPrints) {
    CaptureStdout();
    {
        CQXUVC t;
        uint8_t data[256] = {}, reply[256] = {};
        int32_t size = 4;
        sim.Node(kThird).openErrno = EIO;
        t.Open(0, false);
        t.SetIoctlRetry(2, 0);
        sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
        t.XURead(19, data, &size);
        t.XUWrite(19, data, &size);
        t.SendCommand(data, reply);
        sim.ClearFaults();
        size = 3;
        t.XURead(19, data, &size);
        uint8_t one = 1;
        size = 1;
        t.XUWrite(16, &one, &size);
        t.XURead(19, data, &size);
        const StreamMode m{0, 0, 0, 0};
        t.IsModeSupported(kStreamZ, &m, 9);
        t.OpenStream(kStreamZ, kNodeByName, 1, 1, 1, 42, false);
        t.StopStreaming();
        t.Close();
    }
    EXPECT_EQ(GetCapturedStdout(), "");
}

}  // namespace
