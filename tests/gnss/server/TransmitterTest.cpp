// Transmitter module: sends only to the connection a frame was made for, whole frames or an
// ended stream, never a signal, and its traces for what it cannot send.
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "PorticoMem.h"
#include "ServerFixture.h"
#include "gnssServer05SendToClient.h"

namespace {

using gnsstest::Bytes;

class TransmitterTest : public gnsstest::ServerTest {
protected:
    static void Post(const gnsstest::Pair& p, uint32_t command, const Bytes& payload,
                     uint32_t requestId) {
        gnssServer05_01SendToClient(command, payload.empty() ? nullptr : payload.data(),
                                    uint32_t(payload.size()), p.serverFd, p.connection, requestId);
    }
    // Everything posted before has been handled once a frame posted now reached this client.
    static void Barrier(const gnsstest::Pair& p) {
        Post(p, 59, Bytes(4, 0), 0xBA77);
        auto f = p.client->read();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->requestId, 0xBA77u);
    }
    static Bytes Drain(int fd) {
        Bytes all;
        uint8_t buf[4096];
        for (;;) {
            struct pollfd pf = {fd, POLLIN, 0};
            if (poll(&pf, 1, 1000) <= 0) break;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            all.insert(all.end(), buf, buf + n);
        }
        return all;
    }
};

TEST_F(TransmitterTest, InitAndDeinitAreTraced) {
    EXPECT_TRUE(WaitTraced("Server Tx Thread Initialized!"));
    AgpsShutdownAllFsm();
    m_spawned = false;
    EXPECT_TRUE(Traced("Server Tx Thread De-Initialized!"));
}

TEST_F(TransmitterTest, AFrameForADepartedConnectionIsDropped) {
    auto& gone = Connect();
    const int32_t number = gone.serverFd;
    const uint32_t oldConnection = gone.connection;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    gnssServer02_03EndClient(number);

    // The next client gets the same socket number.
    ASSERT_EQ(dup2(sv[1], number), number);
    close(sv[1]);
    uint8_t index = 0;
    ASSERT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
    gnsstest::Pair next;
    next.client = std::make_unique<gnsstest::TestClient>(sv[0]);
    next.serverFd = number;
    next.connection = GnssServer03_17AddClient(index, number);
    ASSERT_NE(next.connection, oldConnection);

    const uint32_t status = 0;
    gnssServer05_01SendToClient(59, &status, 4, number, oldConnection, 5);
    gnssServer05_01SendToClient(59, &status, 4, number, next.connection, 6);
    auto f = next.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->requestId, 6u);
    EXPECT_TRUE(Traced("gnssServer05_00Send: Invalid data or Client Disconnected!"));
    GnssServer03_02RemoveClientFromDB(number);
    close(number);
}

TEST_F(TransmitterTest, APartialSendEndsTheStream) {
    auto& p = Connect();
    const int small = 1;
    ASSERT_EQ(setsockopt(p.serverFd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    Post(p, 23, Bytes(12808, 0x33), 4);  // POS_CACHE_DATA, 12825 bytes on the wire
    Post(p, 59, Bytes(4, 0), 5);
    Post(p, 59, Bytes(4, 0), 6);
    std::string partial;
    for (int i = 0; i < 200 && partial.empty(); ++i) {
        for (const std::string& t : Traces())
            if (t.rfind("gnssServer05_00Send: Partial Data sent (", 0) == 0) partial = t;
        if (partial.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(partial.empty());
    int sent = 0, total = 0;
    ASSERT_EQ(sscanf(partial.c_str(), "gnssServer05_00Send: Partial Data sent (%d out of %d bytes)",
                     &sent, &total),
              2);
    EXPECT_EQ(total, 12825);
    ASSERT_GT(sent, 0);
    ASSERT_LT(sent, total);

    // The client gets the cut frame's first part and then the end of the stream, nothing else.
    EXPECT_EQ(Drain(p.client->fd()).size(), size_t(sent));
    struct pollfd pf = {p.serverFd, POLLIN, 0};
    ASSERT_EQ(poll(&pf, 1, 0), 1);
    EXPECT_NE(pf.revents & POLLHUP, 0);
    Serve(p, EPOLLIN | EPOLLHUP);
    EXPECT_FALSE(InTable(p));
}

TEST_F(TransmitterTest, AFullSocketDropsWholeFramesOnly) {
    auto& p = Connect();
    const int small = 1;
    ASSERT_EQ(setsockopt(p.serverFd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    for (uint32_t id = 1; id <= 300; ++id) Post(p, 11, Bytes(4, 0), id);  // POSN_STATUS
    auto& other = Connect();
    Barrier(other);
    EXPECT_TRUE(Traced("gnssServer05_00Send: Socket Error received 11"));
    EXPECT_TRUE(InTable(p));
    size_t frames = 0;
    uint32_t last = 0;
    while (auto f = p.client->read(200)) {
        EXPECT_GT(f->requestId, last);
        last = f->requestId;
        ++frames;
    }
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, 300u);
    EXPECT_FALSE(p.client->garbage());
    EXPECT_TRUE(TracedStartingWith("Client FD[" + std::to_string(p.serverFd) +
                                   "] <- Server :: GNSS_SOCKET_POSN_STATUS @ OSTick ["));
}

TEST_F(TransmitterTest, AClosedPeerIsASendErrorNotASignal) {
    auto& p = Connect();
    p.client->closeNow();
    Post(p, 59, Bytes(4, 0), 1);
    auto& other = Connect();
    Barrier(other);
    EXPECT_TRUE(Traced("gnssServer05_00Send: Socket Error received 32"));
}

TEST_F(TransmitterTest, CapabilityMessagesGoToTheFirstHolderWithRequestIdOne) {
    auto& plain = Connect();
    auto& holder = Connect();
    gnssServer05_02SendToClientCapability(57, nullptr, 0, 0x100);
    EXPECT_TRUE(
        Traced("gnssServer05_02SendToClientCapability: Request Rejected!! No Client found with "
               "capability 100"));
    sClientDB[GnssServer03_07FindClientIndex(holder.serverFd)].capabilityMask = 0x100;
    gnssServer05_02SendToClientCapability(57, nullptr, 0, 0x100);
    auto f = holder.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, 57u);
    EXPECT_EQ(f->requestId, 1u);
    EXPECT_TRUE(f->payload.empty());
    Barrier(plain);
    EXPECT_FALSE(plain.client->read(0));
}

TEST_F(TransmitterTest, MessagesItCannotSendAreTraced) {
    gnssServer05_01SendToClient(74, nullptr, 0, 3, 1, 1);
    EXPECT_TRUE(Traced("gnssServer05_01SendToClient: Encoding of Command[(null)] Failed!"));

    AgpsSendFsmMsg(0x88, 0x88, 0x880203, PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr)));
    AgpsSendFsmMsg(0x88, 0x88, SERVER_SEND_TX_MSG, nullptr);
    AgpsSendFsmMsg(0x88, 0x88, SERVER_SEND_TX_MSG, PORTICO_CALLOC(1, sizeof(ServerTxMessage)));
    EXPECT_TRUE(
        WaitTraced("Server - Unexpected message received. Srce : 136, Dest : 136 MID : 880203 "));
    EXPECT_TRUE(WaitTraced("NULL MSG Data contents - SERVER_SEND_TX_MSG"));
    EXPECT_TRUE(WaitTraced("gnssServer05_00Send : Incorrect data content"));
}

}  // namespace
