#pragma once
// The client server without its listener: the transmitter module running alone in the messaging
// service, clients on socket pairs whose server ends are in the client table, and the stand-in
// GNM. Each read event is run on the test thread as the connection loop would run it.
#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AgpsFsm.h"
#include "FakeGnm.h"
#include "TestClient.h"
#include "TraceCapture.h"
#include "gnssServer00Main.h"
#include "gnssServer02LinuxSock.h"
#include "gnssServer03ClientDB.h"

namespace gnsstest {

struct Pair {
    std::unique_ptr<TestClient> client;
    int32_t serverFd = -1;
    uint32_t connection = 0;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeGnm::Get().reset();
        GnssServer03_00InitClientDB();
        static const AgpsFsmEntry table[] = {
            {0xAEu,
             GNSS_SERVER_TX_MODULE_ID,
             a_ServerTxInitState,
             gnssServer00_00TxInit,
             gnssServer00_01TxDeInit,
             22u,
             {nullptr, nullptr}},
            {0xAEu, 0u, nullptr, nullptr, nullptr, 22u, {nullptr, nullptr}},
        };
        ASSERT_EQ(AgpsSpawnFsm(table), 1);
        m_spawned = true;
    }
    void TearDown() override {
        if (m_spawned) AgpsShutdownAllFsm();
        for (Pair& p : m_pairs) {
            if (GnssServer03_07FindClientIndex(p.serverFd) >= 0) {
                GnssServer03_02RemoveClientFromDB(p.serverFd);
                close(p.serverFd);
            }
        }
        GnssServer03_00InitClientDB();
    }

    // A connected client whose server end is in the client table, non-blocking as after accept.
    Pair& Connect() {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        uint8_t index = 0;
        EXPECT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
        Pair p;
        p.client = std::make_unique<TestClient>(sv[0]);
        p.serverFd = sv[1];
        p.connection = GnssServer03_17AddClient(index, sv[1]);
        EXPECT_TRUE(FdSetNonBlock(sv[1]));
        m_pairs.push_back(std::move(p));
        return m_pairs.back();
    }
    // The connection loop's work for one event on the client's socket, and the passes that
    // follow it without new events until no client has anything left.
    static void Serve(const Pair& p, uint32_t events = EPOLLIN) {
        gnssServer02_02ClientEvent(p.serverFd, events);
        while (gnssServer02_04ServeReadyClients()) {
        }
    }
    // Sends one command and returns the status that answers it (~0u when none came).
    static uint32_t Ask(const Pair& p, uint32_t command, uint32_t requestId,
                        const Bytes& payload = {}) {
        EXPECT_TRUE(p.client->send(command, requestId, payload));
        Serve(p);
        auto f = p.client->readStatus();
        if (!f) return ~0u;
        EXPECT_EQ(f->requestId, requestId);
        return f->status();
    }
    static bool InTable(const Pair& p) {
        return GnssServer03_18FindClientConnection(p.serverFd) != 0;
    }

    std::vector<std::string> Traces() const { return m_trace.texts(LBS_OSA_TRACE_MOD_SERVER); }
    bool Traced(const std::string& text) const {
        const auto v = Traces();
        return std::find(v.begin(), v.end(), text) != v.end();
    }
    bool TracedStartingWith(const std::string& prefix) const {
        for (const std::string& t : Traces())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Waits for a trace that the transmitter thread writes.
    bool WaitTraced(const std::string& text, unsigned ms = 2000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (Traced(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    qxtest::TraceCapture m_trace;
    std::deque<Pair> m_pairs;  // references stay valid as pairs are added
    bool m_spawned = false;
};

}  // namespace gnsstest
