// The real locatord with a simulated Brindle chip brought up to Idle: command rows answered over
// the socket, a positioning session reaching the chip and ended by disabling GNSS, and the test
// client's raw frames both ways.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ChipFirmware.h"
#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::Le;
using gnsstest::TestClient;

const char* const kServerLog = "/var/log/gnss/GNSS_SERVER.log";

class LocatordRowsTest : public gnsssim::LocatordFixture {
protected:
    LocatordRowsTest() : LocatordFixture(/*mustOutliveTest=*/false, /*answerMs=*/3000) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        unlink(kGnmLog);
        unlink(kServerLog);
        StartDaemon();
    }
    std::unique_ptr<TestClient> Client(uint32_t capabilities, uint32_t services = 0) {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(Ask(*c, 61, 1, Le({{capabilities, 4}, {services, 4}}, 112)), 0u);
        return c;
    }
    size_t TestFramesAtChip() const {
        size_t n = 0;
        for (const auto& f : m_chip->received())
            if (f.mc == 'T') ++n;
        return n;
    }
};

TEST_F(LocatordRowsTest, RowsAreAnsweredOverTheSocket) {
    auto c = Client(0x4000, 0xF);
    const Bytes periodic = Le({{2, 1}, {0, 1}, {511, 2}, {1000, 4}}, 8);
    const struct {
        const char* what;
        uint32_t command;
        Bytes payload;
        uint32_t status;
    } cases[] = {
        {"periodic fix on an unknown id", 3, periodic, 3},
        {"processor revision", 68, {}, 2},
        {"host power 7", 66, Le({{7, 4}}, 4), 1},
        {"battery 5, charging 2", 67, Le({{5, 4}, {2, 4}}, 8), 0},
        {"hardware status", 65, {}, 0},
    };
    uint32_t id = 10;
    for (const auto& k : cases) EXPECT_EQ(Ask(*c, k.command, ++id, k.payload), k.status) << k.what;
    auto hw = Next(*c, 77);
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->requestId, 1u);
    EXPECT_EQ(hw->payload.size(), 176u);
    EXPECT_EQ(hw->payload[0], 1u);  // ready in Idle

    // A session reaches the chip; disabling GNSS ends it with GNSS DISABLED.
    EXPECT_EQ(Ask(*c, 0, 40), 0u);
    EXPECT_EQ(Ask(*c, 3, 40, periodic), 0u);
    for (int i = 0; i < 100 && m_chip->navStarts().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto starts = m_chip->navStarts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().interval, 1000u);
    EXPECT_EQ(Ask(*c, 63, 41), 0u);
    auto ended = Next(*c, 11);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->requestId, 40u);
    EXPECT_EQ(ended->status(), 8u);
    EXPECT_EQ(Ask(*c, 64, 42), 0u);
    EXPECT_FALSE(c->garbage());
}

// Every NMEA sentence in the text ends in the XOR of the characters between '$' and '*'.
bool ChecksumsRight(const std::string& text, size_t* sentences) {
    size_t at = 0;
    while ((at = text.find('$', at)) != std::string::npos) {
        const size_t star = text.find('*', at);
        if (star == std::string::npos || star + 2 >= text.size()) return false;
        uint8_t x = 0;
        for (size_t i = at + 1; i < star; ++i) x ^= uint8_t(text[i]);
        char hex[3];
        snprintf(hex, sizeof hex, "%02X", x);
        if (text.compare(star + 1, 2, hex) != 0) return false;
        ++*sentences;
        at = star;
    }
    return true;
}

TEST_F(LocatordRowsTest, PeriodicFixesReachTheClientUntilTheServiceStops) {
    gnsssim::SimFix fix;
    fix.latitude = -33.8688197;
    fix.longitude = 151.2092955;
    fix.altitude = 58.0;
    m_chip->setFix(fix);
    auto c = Client(0x4000, 0xF);
    ASSERT_EQ(Ask(*c, 0, 5), 0u);
    ASSERT_EQ(Ask(*c, 3, 5, Le({{2, 1}, {0, 1}, {511, 2}, {1000, 4}}, 8)), 0u);

    int nav = 0, nmea = 0;
    size_t sentences = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while ((nav < 3 || nmea < 3) && std::chrono::steady_clock::now() < until) {
        std::optional<Frame> f = m_others.takeFirst();
        if (!f) f = c->read(500);
        if (!f) continue;
        if (f->command == 8) {
            ASSERT_EQ(f->payload.size(), 968u);
            EXPECT_EQ(f->requestId, 5u);
            double lat, lon;
            memcpy(&lat, f->payload.data() + 80, 8);
            memcpy(&lon, f->payload.data() + 88, 8);
            EXPECT_NEAR(lat, fix.latitude, 1e-7);
            EXPECT_NEAR(lon, fix.longitude, 1e-7);
            ++nav;
        } else if (f->command == 9) {
            ASSERT_GT(f->payload.size(), 12u);
            EXPECT_EQ(f->requestId, 5u);
            const std::string text(f->payload.begin() + 12, f->payload.end());
            EXPECT_TRUE(ChecksumsRight(text, &sentences)) << text;
            ++nmea;
        }
    }
    EXPECT_GE(nav, 3);
    EXPECT_GE(nmea, 3);
    EXPECT_GE(sentences, 3u);

    ASSERT_EQ(Ask(*c, 2, 5), 0u);
    m_others.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    while (auto f = c->read(100)) {
        EXPECT_NE(f->command, 8u) << "a fix after the stop";
        EXPECT_NE(f->command, 9u) << "NMEA after the stop";
    }
    EXPECT_FALSE(c->garbage());
}

#ifdef QX_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long DaemonRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

// Ten clients with a 100 ms session each and an eleventh that never reads: every reading client
// gets every epoch the chip sent while it was served, and the daemon's memory stays flat.
TEST_F(LocatordRowsTest, TenClientsGetEveryEpoch) {
    constexpr int kClients = 10;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(Client(0x0, 0x0));
    auto stalled = Client(0x0, 0x0);
    const Bytes periodic = Le({{1, 1}, {0, 1}, {0, 2}, {100, 4}}, 8);  // navigation records
    for (auto* c : {stalled.get()}) {
        ASSERT_EQ(Ask(*c, 0, 9), 0u);
        ASSERT_EQ(Ask(*c, 3, 9, periodic), 0u);
    }
    for (auto& c : clients) {
        ASSERT_EQ(Ask(*c, 0, 9), 0u);
        ASSERT_EQ(Ask(*c, 3, 9, periodic), 0u);
    }
    const long rssBefore = DaemonRssKb(m_harness.pid());
    std::vector<std::vector<uint32_t>> tags(kClients);
    std::vector<std::thread> readers;
    const auto t0 = std::chrono::steady_clock::now();
    constexpr size_t kEpochsEach = 10;
    for (int i = 0; i < kClients; ++i) {
        readers.emplace_back([&, i] {
            // Four seconds at least, and on until the client has its epochs however slowly a
            // loaded machine runs the daemon (the last bound only ends a test that has failed).
            const auto atLeast = t0 + std::chrono::seconds(4);
            const auto atMost = t0 + std::chrono::seconds(40);
            for (auto now = t0;
                 now < atLeast || (tags[size_t(i)].size() < kEpochsEach && now < atMost);
                 now = std::chrono::steady_clock::now()) {
                auto f = clients[size_t(i)]->read(200);
                if (f && f->command == 8 && f->payload.size() == 968) {
                    uint32_t tag;
                    memcpy(&tag, f->payload.data() + 4, 4);
                    tags[size_t(i)].push_back(tag);
                }
            }
        });
    }
    for (auto& t : readers) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long rssAfter = DaemonRssKb(m_harness.pid());

    const auto sent = m_chip->epochs();
    size_t all = 0;
    for (int i = 0; i < kClients; ++i) {
        const auto& got = tags[size_t(i)];
        ASSERT_GE(got.size(), kEpochsEach) << "client " << i;
        all += got.size();
        // The chip reports each session on its own; the client gets its session's epochs from
        // its first on, each once and in order.
        auto first = std::find_if(sent.begin(), sent.end(), [&](const gnsssim::SentEpoch& e) {
            return e.timeTag == got.front();
        });
        ASSERT_NE(first, sent.end());
        std::vector<uint32_t> expected;
        for (auto e = first; e != sent.end() && expected.size() < got.size(); ++e)
            if (e->session == first->session) expected.push_back(e->timeTag);
        EXPECT_EQ(got, expected) << "client " << i;
    }
    printf("fixes per second: %.1f per client, %.1f in all; daemon RSS %ld kB -> %ld kB\n",
           double(all) / kClients / seconds, double(all) / seconds, rssBefore, rssAfter);
    // A sanitizer's runtime keeps shadow memory and freed blocks of its own: the bound holds
    // only for the daemon as it is shipped.
    if (!kSanitized) {
        EXPECT_LT(rssAfter - rssBefore, 2048) << "daemon memory grew";
    }
    // What reached the client that did not read is whole frames.
    size_t kept = 0;
    while (stalled->read(100)) ++kept;
    EXPECT_GT(kept, 0u);
    EXPECT_FALSE(stalled->garbage());
}

// The sessions of the chip, from the frames of (mc, mid) it has received.
std::set<uint16_t> SessionsOf(const gnsssim::GnssChipSim& chip, uint8_t mc, uint8_t mid) {
    std::set<uint16_t> out;
    for (const auto& f : chip.received()) {
        if (f.mc != mc || f.mid != mid) continue;
        const Bytes rec = gnsssim::GnssChipSim::hostRecord(f);
        if (rec.size() >= 2) out.insert(uint16_t(rec[0] | rec[1] << 8));
    }
    return out;
}

// Thirty sessions are six times the chip's acknowledgement queue: a client that hangs up with
// them still has every one stopped on the chip.
TEST_F(LocatordRowsTest, AClientThatHangsUpWithThirtySessionsHasEveryOneStopped) {
    constexpr uint32_t kSessions = 30;
    auto c = Client(0x0, 0x0);
    const Bytes periodic = Le({{1, 1}, {0, 1}, {0, 2}, {5000, 4}}, 8);  // records every 5 s
    for (uint32_t id = 1; id <= kSessions; ++id) {
        ASSERT_EQ(Ask(*c, 0, id), 0u) << id;
        // A start finds the queue full (6) while the chip has not yet answered earlier ones.
        uint32_t st = 6;
        for (int i = 0; i < 100 && st == 6; ++i) {
            st = Ask(*c, 3, id, periodic);
            if (st == 6) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(st, 0u) << id;
    }
    std::set<uint16_t> started;
    for (int i = 0; i < 250 && started.size() < kSessions; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        started = SessionsOf(*m_chip, 'N', 's');
    }
    ASSERT_EQ(started.size(), kSessions);
    EXPECT_TRUE(SessionsOf(*m_chip, 'N', 't').empty());

    c->closeNow();
    std::set<uint16_t> stopped;
    for (int i = 0; i < 500 && stopped != started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopped = SessionsOf(*m_chip, 'N', 't');
    }
    EXPECT_EQ(stopped, started);
    EXPECT_EQ(m_chip->activeSessions(), 0u);
    EXPECT_TRUE(m_harness.alive());
}

TEST_F(LocatordRowsTest, RawFramesGoBothWaysForTheTestClientOnly) {
    const Bytes frame = gnsssim::GnssChipSim::buildFrame('T', 'a', 0, {}, false);
    ASSERT_EQ(frame.size(), 9u);
    auto other = Client(0x4000);
    EXPECT_EQ(Ask(*other, 70, 2, frame), 2u);

    auto tester = Client(0x1);
    // GNM answered the other client's registration with the host capability; the test client's
    // asked for none.
    const char* const answer = "gnssServer11_01HostCapabilityCb :: ";
    ASSERT_TRUE(LocatordHarness::waitForText(kServerLog, answer, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string log = LocatordHarness::readFile(kServerLog);
    EXPECT_EQ(log.find(answer), log.rfind(answer));
    const size_t before = m_chip->received().size();
    EXPECT_EQ(Ask(*tester, 70, 3, Bytes(frame.begin(), frame.end() - 1)), 1u);
    EXPECT_EQ(Ask(*tester, 70, 4, frame), 0u);
    ASSERT_TRUE(m_chip->waitFrames(before + 1, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<Bytes> seen;
    for (const auto& f : m_chip->received())
        if (f.mc == 'T') seen.push_back(f.bytes);
    ASSERT_EQ(seen.size(), 1u);  // neither the other client's nor the short one
    EXPECT_EQ(seen[0], frame);

    const Bytes reply = gnsssim::GnssChipSim::buildFrame('T', 'B', 0, {1, 2, 3}, false);
    m_chip->sendFrame('T', 'B', 0, {1, 2, 3});
    auto back = Next(*tester, 76);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->requestId, 1u);
    ASSERT_GE(back->payload.size(), reply.size());
    EXPECT_EQ(Bytes(back->payload.begin(), back->payload.begin() + long(reply.size())), reply);
    EXPECT_FALSE(other->read(200));
}

}  // namespace
