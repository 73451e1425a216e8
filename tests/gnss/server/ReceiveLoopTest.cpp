// Reading frames from a client: pieces put together, bad frames, streams that cannot be framed
// again, half frames, and hang-ups.
#include <chrono>
#include <set>
#include <thread>

#include "ServerFixture.h"

namespace {

using gnsstest::Bytes;
using gnsstest::Concat;
using gnsstest::FakeGnm;
using gnsstest::MakeFrame;
using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t0) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

class ReceiveLoopTest : public gnsstest::ServerTest {};

TEST_F(ReceiveLoopTest, FramesArrivingInPiecesAreAnswered) {
    auto& p = Connect();
    const Bytes stream = Concat({MakeFrame(2, 11, {}), MakeFrame(3, 12, Bytes(12, 5))});
    const size_t cuts[] = {0, 3, 16, 17, 25, stream.size()};
    std::thread writer([&] {
        for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
            p.client->sendBytes(
                Bytes(stream.begin() + long(cuts[i]), stream.begin() + long(cuts[i + 1])));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    });
    // The first piece must be there before the event, as after a real wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Serve(p);
    writer.join();
    Serve(p);
    for (const uint32_t id : {11u, 12u}) {
        auto f = p.client->readStatus();
        ASSERT_TRUE(f) << id;
        EXPECT_EQ(f->requestId, id);
    }
    EXPECT_TRUE(InTable(p));
}

TEST_F(ReceiveLoopTest, ABadCheckByteDropsOnlyThatFrame) {
    auto& p = Connect();
    Bytes bad = MakeFrame(2, 21, {});
    bad.back() ^= 0x01;
    ASSERT_TRUE(p.client->sendBytes(Concat({bad, MakeFrame(2, 22, {})})));
    Serve(p);
    auto f = p.client->readStatus();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->requestId, 22u);
    EXPECT_TRUE(Traced("gnssServer04_00ProcessData: Decode Command failed"));
    EXPECT_TRUE(InTable(p));
    EXPECT_FALSE(p.client->read(100));
}

TEST_F(ReceiveLoopTest, TheLargestAcceptedPayloadIsRead) {
    auto& p = Connect();
    ASSERT_TRUE(p.client->send(37, 5, Bytes(GNSS_SERVER_RECV_LIMIT, 0x42)));
    Serve(p);
    auto f = p.client->readStatus();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->requestId, 5u);
    EXPECT_TRUE(InTable(p));
}

// Streams after which the client is ended, each behind a good frame that is still dispatched.
TEST_F(ReceiveLoopTest, StreamsThatCannotGoOnEndTheClientWithinASecond) {
    Bytes badMagic = MakeFrame(2, 1, {});
    badMagic[0] ^= 0xFF;
    const Bytes header = MakeFrame(3, 1, Bytes(8, 0));
    struct Case {
        const char* what;
        Bytes tail;
        bool waits;  // ended by the frame's time limit rather than at once
    } cases[] = {
        {"bad magic", badMagic, false},
        {"L 0xFFFFFFF0", MakeFrame(2, 1, Bytes(8, 0), 0xFFFFFFF0u), false},
        {"L one above the limit", MakeFrame(37, 1, Bytes(16, 0), GNSS_SERVER_RECV_LIMIT + 1),
         false},
        {"header then silence", Bytes(header.begin(), header.begin() + 16), true},
        {"seven bytes then silence", Bytes(header.begin(), header.begin() + 7), true},
        {"half a payload then silence", Bytes(header.begin(), header.begin() + 20), true},
        {"all but the check byte", Bytes(header.begin(), header.end() - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& p = Connect();
        FakeGnm::Get().reset();
        ASSERT_TRUE(p.client->sendBytes(Concat({MakeFrame(0, 9, {}), c.tail})));
        const auto t0 = Clock::now();
        Serve(p);
        const long ms = MsSince(t0);
        EXPECT_FALSE(InTable(p));
        // What the good frame started ends with the client; its answer may be dropped with it.
        const auto calls = FakeGnm::Get().calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].function, "start");
        EXPECT_EQ(calls[1].function, "stop");
        EXPECT_EQ(calls[1].handle, calls[0].handle);
        EXPECT_TRUE(p.client->waitClosed(500));
        EXPECT_FALSE(p.client->garbage());
        if (c.waits) {
            EXPECT_GE(ms, 950);
            EXPECT_LT(ms, 1700);
        } else {
            EXPECT_LT(ms, 900);
        }
    }
}

TEST_F(ReceiveLoopTest, FramesSentBeforeAHangUpAreDispatchedFirst) {
    auto& p = Connect();
    ASSERT_TRUE(p.client->sendBytes(Concat({MakeFrame(0, 1, {}), MakeFrame(0, 2, {})})));
    p.client->closeNow();
    Serve(p, EPOLLIN | EPOLLHUP);
    const auto calls = FakeGnm::Get().calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].function, "start");
    EXPECT_EQ(calls[1].function, "start");
    // Leaving stops what the frames started.
    EXPECT_EQ(std::set<uint32_t>({calls[2].handle, calls[3].handle}),
              std::set<uint32_t>({calls[0].handle, calls[1].handle}));
    EXPECT_FALSE(InTable(p));
    EXPECT_FALSE(FakeGnm::Get().tableLockedDuringCall());
}

TEST_F(ReceiveLoopTest, AnAbruptCloseStopsItsSessionsAndFreesItsEntry) {
    auto& p = Connect();
    auto& other = Connect();
    for (const uint32_t id : {4u, 5u}) {
        ASSERT_TRUE(p.client->send(0, id));
        Serve(p);
        ASSERT_TRUE(p.client->readStatus());
    }
    ASSERT_TRUE(other.client->send(0, 4));
    Serve(other);
    ASSERT_TRUE(other.client->readStatus());
    const uint32_t kept = GnssServer03_05FindRequestHandle(other.serverFd, 4);

    p.client->closeNow();
    Serve(p, EPOLLHUP);
    EXPECT_TRUE(
        Traced("gnssServer02_02ClientEvent: EPOLLHUP on handle " + std::to_string(p.serverFd)));
    EXPECT_EQ(FakeGnm::Get().stoppedHandles().size(), 2u);
    EXPECT_FALSE(InTable(p));
    EXPECT_EQ(GnssServer03_05FindRequestHandle(other.serverFd, 4), kept);
    // Its entry is free for the next client.
    auto& next = Connect();
    EXPECT_TRUE(InTable(next));
}

TEST_F(ReceiveLoopTest, AnErrorEventAloneKeepsTheClient) {
    auto& p = Connect();
    Serve(p, EPOLLERR);
    EXPECT_TRUE(
        Traced("gnssServer02_02ClientEvent: EPOLLERR on handle " + std::to_string(p.serverFd)));
    EXPECT_TRUE(InTable(p));
}

}  // namespace
