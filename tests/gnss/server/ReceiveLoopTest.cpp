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
        // The passes of a loop that sees no further event.
        while (InTable(p) && MsSince(t0) < 3000) {
            gnssServer02_05ExpireFrames();
            while (gnssServer02_04ServeReadyClients()) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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

// Commands dispatched for the client so far.
size_t Dispatched(const std::vector<std::string>& traces, int32_t serverFd) {
    const std::string prefix = "Client FD[" + std::to_string(serverFd) + "] -> Server :: ";
    size_t n = 0;
    for (const std::string& t : traces) n += t.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// A client with many frames waiting, or with half a frame, gets its share of a pass and leaves
// the rest for later passes; the others are served in the same pass, and every client's answers
// come in the order of its frames.
TEST_F(ReceiveLoopTest, EachClientGetsAShareOfAPassAndKeepsItsOrder) {
    const Bytes frame = MakeFrame(68, 40, Bytes(8, 0x11));
    const struct {
        const char* what;
        Bytes first;                // what the busy client has sent before the pass
        Bytes rest;                 // what it sends after the pass
        size_t inPass;              // its frames dispatched in the pass
        std::vector<uint32_t> ids;  // its answers in order
    } cases[] = {
        {"three frames in one write",
         Concat({MakeFrame(68, 1, {}), MakeFrame(68, 2, Bytes(5, 1)), MakeFrame(68, 3, {})}),
         {},
         GNSS_SERVER_FRAMES_PER_PASS,
         {1, 2, 3}},
        {"a header without its payload",
         Bytes(frame.begin(), frame.begin() + 16),
         Bytes(frame.begin() + 16, frame.end()),
         0,
         {40}},
        {"a frame and a half",
         Concat({MakeFrame(68, 1, {}), Bytes(frame.begin(), frame.begin() + 9)}),
         Bytes(frame.begin() + 9, frame.end()),
         1,
         {1, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace.clear();
        auto& busy = Connect();
        auto& other = Connect();
        ASSERT_TRUE(busy.client->sendBytes(c.first));
        ASSERT_TRUE(other.client->send(68, 77));

        // One pass in which both report an event.
        gnssServer02_02ClientEvent(busy.serverFd, EPOLLIN);
        gnssServer02_02ClientEvent(other.serverFd, EPOLLIN);
        gnssServer02_04ServeReadyClients();
        EXPECT_EQ(Dispatched(Traces(), busy.serverFd), c.inPass);
        EXPECT_EQ(Dispatched(Traces(), other.serverFd), 1u);
        auto f = other.client->readStatus();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->requestId, 77u);
        EXPECT_EQ(f->status(), 2u);

        // The rest without a new event for what had arrived already.
        if (!c.rest.empty()) {
            ASSERT_TRUE(busy.client->sendBytes(c.rest));
            gnssServer02_02ClientEvent(busy.serverFd, EPOLLIN);
        }
        while (gnssServer02_04ServeReadyClients()) {
        }
        EXPECT_EQ(Dispatched(Traces(), busy.serverFd), c.ids.size());
        std::vector<uint32_t> ids;
        while (ids.size() < c.ids.size()) {
            auto a = busy.client->readStatus();
            ASSERT_TRUE(a) << ids.size();
            ids.push_back(a->requestId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_TRUE(InTable(busy));
        EXPECT_FALSE(busy.client->garbage());
        busy.client->closeNow();
        other.client->closeNow();
        Serve(busy, EPOLLHUP);
        Serve(other, EPOLLHUP);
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
