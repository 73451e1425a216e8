// Command dispatcher: service start and stop with the request-id life cycle, the length check,
// refused and unknown commands, the console lines, and exactly one status per command.
#include <cstring>

#include "ServerFixture.h"
#include "gnssServer04ProcessCmd.h"

namespace {

using gnsstest::Bytes;
using gnsstest::FakeGnm;
using gnsstest::MakeFrame;

class DispatcherTest : public gnsstest::ServerTest {
protected:
    static Bytes AppIdRecord(const char* text, size_t size = 196) {
        Bytes rec(size, 0);
        rec[0] = 1;
        memcpy(rec.data() + 1, text, strlen(text));
        return rec;
    }
};

TEST_F(DispatcherTest, StartMapsTheRequestIdAndStopFreesIt) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 0, 7), 0u);
    auto calls = FakeGnm::Get().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "start");
    EXPECT_FALSE(calls[0].withTexts);
    const uint32_t handle = calls[0].handle;
    EXPECT_EQ(GnssServer03_05FindRequestHandle(p.serverFd, 7), handle);

    EXPECT_EQ(Ask(p, 0, 7), 5u);  // already started
    EXPECT_TRUE(Traced("***** No Handle available ******"));
    EXPECT_EQ(Ask(p, 2, 7), 0u);
    calls = FakeGnm::Get().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].function, "stop");
    EXPECT_EQ(calls[1].handle, handle);
    EXPECT_EQ(GnssServer03_05FindRequestHandle(p.serverFd, 7), 0u);
    EXPECT_EQ(Ask(p, 0, 7), 0u);  // the id is free again
}

TEST_F(DispatcherTest, RequestIdZeroGetsNoHandle) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 0, 0), 5u);
    EXPECT_TRUE(Traced("GnssServer03_03MapRequestHandle: ReqId(0) Already Exists on this Fd(" +
                       std::to_string(p.serverFd) + ")."));
    EXPECT_TRUE(FakeGnm::Get().calls().empty());
}

// GNM's answers to a start, as the client sees them, and whether the id stays mapped.
TEST_F(DispatcherTest, StartResultsReachTheClientAndAFailureFreesTheId) {
    struct Case {
        uint32_t gnm, client;
        bool mapped;
    } cases[] = {{0, 0, true},    {4, 4, false},   {6, 6, false},
                 {12, 12, false}, {13, 10, false}, {0xFFFFFFFFu, 10, false}};
    auto& p = Connect();
    uint32_t id = 100;
    for (const Case& c : cases) {
        FakeGnm::Get().scriptStart(c.gnm);
        EXPECT_EQ(Ask(p, 0, ++id), c.client) << c.gnm;
        EXPECT_EQ(GnssServer03_05FindRequestHandle(p.serverFd, id) != 0, c.mapped) << c.gnm;
    }
}

TEST_F(DispatcherTest, StopWithoutAStartIsAnInvalidHandle) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 2, 8), 3u);
    EXPECT_TRUE(Traced("***** No Service has Started with Request Id [8] ******"));
    EXPECT_TRUE(FakeGnm::Get().calls().empty());
}

TEST_F(DispatcherTest, AFailedStopStillFreesTheId) {
    auto& p = Connect();
    ASSERT_EQ(Ask(p, 0, 7), 0u);
    FakeGnm::Get().scriptStop(3);
    EXPECT_EQ(Ask(p, 2, 7), 3u);
    EXPECT_TRUE(Traced("***** Service Stop Failed for Request Id [7] ! ******"));
    EXPECT_EQ(GnssServer03_05FindRequestHandle(p.serverFd, 7), 0u);
    EXPECT_EQ(Ask(p, 2, 7), 3u);
    EXPECT_EQ(FakeGnm::Get().stoppedHandles().size(), 1u);
}

TEST_F(DispatcherTest, ApplicationStartPassesTheClientTexts) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, 1, 3, AppIdRecord("navigator")), 0u);
    EXPECT_EQ(Ask(p, 1, 4, AppIdRecord("longer", 200)), 0u);  // extra bytes are ignored
    const auto calls = FakeGnm::Get().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].withTexts);
    EXPECT_EQ(calls[0].firstText, "navigator");
    EXPECT_EQ(calls[1].firstText, "longer");
}

// A payload shorter than its command's fixed size is refused before any handler reads it.
TEST_F(DispatcherTest, ShortPayloadsAreInvalidParameters) {
    struct Case {
        uint32_t command;
        size_t length;
    } cases[] = {{1, 195}, {1, 0}, {3, 4}, {61, 111}, {49, 6283}, {44, 7}, {8, 0}};
    auto& p = Connect();
    uint32_t id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(p, c.command, ++id, Bytes(c.length, 0x31)), 1u) << c.command;
    }
    EXPECT_TRUE(FakeGnm::Get().calls().empty());
    EXPECT_FALSE(TracedStartingWith("***** NOT Handled Command"));
}

TEST_F(DispatcherTest, RefusedCommandsAreUnsupported) {
    struct Case {
        uint32_t command;
        Bytes payload;
    } cases[] = {
        {39, Bytes(5, 1)},
        {40, Bytes{0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0, 1, 0, 0, 0, 9}},
        {42, Bytes{0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 7}},
        {44, Bytes(8, 0)},
        {45, Bytes(976, 0)},
        {46, Bytes(396, 0)},
        {49, Bytes(6284, 0)},
    };
    auto& p = Connect();
    uint32_t id = 1;
    for (const Case& c : cases) EXPECT_EQ(Ask(p, c.command, ++id, c.payload), 2u) << c.command;
    EXPECT_FALSE(TracedStartingWith("***** NOT Handled Command"));
}

TEST_F(DispatcherTest, UnknownCommandsAreUnsupportedAndTraced) {
    struct Case {
        uint32_t command;
        size_t length;
        const char* trace;
    } cases[] = {
        {8, 968, "***** NOT Handled Command[8 - GNSS_SOCKET_NAVDATA] *****"},
        {59, 4, "***** NOT Handled Command[59 - GNSS_SOCKET_STATUS] *****"},
        {68, 0, "***** NOT Handled Command[68 - GNSS_SOCKET_READ_PE_REV] *****"},
        {69, 0, "***** NOT Handled Command[69 - GNSS_SOCKET_READ_ME_REV] *****"},
        {37, 3, "***** NOT Handled Command[37 - GNSS_SOCKET_SLP_ADDR_INFO] *****"},
        {74, 2, "***** NOT Handled Command[74 - (null)] *****"},
        {99, 0, "***** NOT Handled Command[99 - (null)] *****"},
    };
    auto& p = Connect();
    uint32_t id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(p, c.command, ++id, Bytes(c.length, 0)), 2u) << c.command;
        EXPECT_TRUE(Traced(c.trace)) << c.trace;
    }
}

TEST_F(DispatcherTest, EveryCommandIsEchoedOnTheConsole) {
    auto& p = Connect();
    const std::string fd = std::to_string(p.serverFd);
    testing::internal::CaptureStdout();
    Ask(p, 2, 8);
    Ask(p, 8, 9, Bytes(968, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string lines[] = {
        "Client FD[" + fd + "] -> Server :: GNSS_SOCKET_SERVICE_STOP @ OSTick [",
        "Client FD[" + fd + "] <- Server :: Response Status[INVALID HANDLE] @ OSTick [",
        "Client FD[" + fd + "] -> Server :: GNSS_SOCKET_NAVDATA @ OSTick [",
        "Client FD[" + fd + "] -> Server ::UNKNOWN Command   GNSS_SOCKET_NAVDATA \n",
        "Client FD[" + fd + "] <- Server :: Response Status[UNSUPPORTED SERVICE] @ OSTick [",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << out;
        at = found + line.size();
    }
    EXPECT_TRUE(TracedStartingWith("Client FD[" + fd +
                                   "] -> Server :: GNSS_SOCKET_SERVICE_STOP @ OSTick ["));
    EXPECT_TRUE(TracedStartingWith("Client FD[" + fd +
                                   "] <- Server :: Response Status[INVALID HANDLE] @ OSTick ["));
}

TEST_F(DispatcherTest, EachCommandGetsExactlyOneStatus) {
    auto& p = Connect();
    auto& other = Connect();
    const Bytes burst =
        gnsstest::Concat({MakeFrame(0, 1, {}), MakeFrame(3, 2, Bytes(4, 0)), MakeFrame(99, 3, {}),
                          MakeFrame(2, 1, {}), MakeFrame(45, 4, Bytes(976, 0))});
    ASSERT_TRUE(p.client->sendBytes(burst));
    Serve(p);
    const uint32_t expected[][2] = {{1, 0}, {2, 1}, {3, 2}, {1, 0}, {4, 2}};
    for (const auto& e : expected) {
        auto f = p.client->readStatus();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->requestId, e[0]);
        EXPECT_EQ(f->status(), e[1]);
    }
    // The transmitter keeps the order of posts: once another client's answer is out, nothing
    // more is on its way to the first one.
    ASSERT_EQ(Ask(other, 2, 77), 3u);
    EXPECT_FALSE(p.client->read(50));
    EXPECT_FALSE(p.client->garbage());
}

}  // namespace
