// Client roles in the real locatord on a simulated chip: which client holds which capability,
// the host capability reply, the SIM-information request that follows a SIM client's
// registration, and reference position and time asked of their holders when the chip needs
// them and reaching the chip once answered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GnmChipNavRecords.h"
#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::FrameBacklog;
using gnsstest::Le;
using gnsstest::TestClient;

// Bounds that only keep a broken daemon from hanging the test.
constexpr unsigned kWaitMs = 30000;

constexpr uint32_t kRegister = 61;
constexpr uint32_t kCapRsp = 62;
constexpr uint32_t kHwStatusCmd = 65;
constexpr uint32_t kHwStatusRsp = 77;

class LocatordCapabilityTest : public gnsssim::LocatordFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        unlink(kGnmLog);
        StartDaemon();
    }

    struct Client {
        std::unique_ptr<TestClient> socket;
        FrameBacklog backlog;
        uint32_t nextId = 10;
    };
    static std::unique_ptr<Client> Connect() {
        auto c = std::make_unique<Client>();
        c->socket = std::make_unique<TestClient>(LocatordHarness::connectClient(kWaitMs));
        EXPECT_TRUE(c->socket->ok());
        return c;
    }
    static uint32_t Ask(Client& c, uint32_t command, const Bytes& payload = {}) {
        return AskAs(c, command, c.nextId++, payload);
    }
    static uint32_t AskAs(Client& c, uint32_t command, uint32_t id, const Bytes& payload = {}) {
        EXPECT_TRUE(c.socket->send(command, id, payload));
        return c.backlog.statusOf(*c.socket, id, kWaitMs);
    }
    static uint32_t Register(Client& c, uint32_t capabilities) {
        return Ask(c, kRegister, Le({{capabilities, 4}, {0, 4}}, 112));
    }
    static std::optional<Frame> Next(Client& c, uint32_t command) {
        return c.backlog.next(*c.socket, command, kWaitMs);
    }
    // The capability mask of the client's next CLIENT_CAP_RSP (~0u when none came).
    static uint32_t Granted(Client& c) {
        const auto f = Next(c, kCapRsp);
        if (!f || f->payload.size() != 112 || f->requestId != 1) return ~0u;
        uint32_t mask;
        memcpy(&mask, f->payload.data(), 4);
        return mask;
    }
    // GNM answers in order: once the hardware status asked after a registration is back, any
    // capability reply that registration caused has come before it.
    static bool CapRspBeforeHwStatus(Client& c) {
        EXPECT_EQ(Ask(c, kHwStatusCmd), 0u);
        for (;;) {
            const auto f = c.backlog.takeFirst();
            std::optional<Frame> g = f ? f : c.socket->read(kWaitMs);
            if (!g) {
                ADD_FAILURE() << "no hardware status";
                return false;
            }
            if (g->command == kCapRsp) return true;
            if (g->command == kHwStatusRsp) return false;
        }
    }
};

// A frame without payload: the 16-byte header and the check byte.
void ExpectBareFrame(const std::optional<Frame>& f, uint32_t command, uint8_t check) {
    ASSERT_TRUE(f.has_value()) << command;
    EXPECT_EQ(f->command, command);
    EXPECT_EQ(f->requestId, 1u);
    ASSERT_EQ(f->raw.size(), 17u);
    EXPECT_EQ(f->raw[16], check);
}

TEST_F(LocatordCapabilityTest, RolesHaveOneHolderAndTheHostCapabilityIsRepliedToTheOthers) {
    auto a = Connect();
    auto b = Connect();
    // Test mode alone: no host capability asked.
    EXPECT_EQ(Register(*a, 0x0001), 0u);
    EXPECT_FALSE(CapRspBeforeHwStatus(*a));
    EXPECT_EQ(Register(*b, 0x0001), 5u);
    a->socket->closeNow();
    // Once the daemon has seen A leave, B takes test mode.
    uint32_t status = 5;
    for (int i = 0; i < 1000 && status == 5; ++i) {
        status = Register(*b, 0x0001);
        if (status == 5) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 0u);

    auto c = Connect();
    EXPECT_EQ(Register(*c, 0x0004 | 0x0010 | 0x0800 | 0x1000), 0u);
    EXPECT_EQ(Granted(*c), 0x0004u);
    auto d = Connect();
    auto e = Connect();
    EXPECT_EQ(Register(*d, 0x4000), 0u);
    EXPECT_EQ(Register(*e, 0x4000), 0u);
    EXPECT_EQ(Granted(*d), 0x4000u);
    EXPECT_EQ(Granted(*e), 0x4000u);
}

TEST_F(LocatordCapabilityTest, ASimClientIsAskedForTheSimStateAndItsAnswerIsTaken) {
    auto sim = Connect();
    EXPECT_EQ(Register(*sim, 0x0002), 0u);
    ExpectBareFrame(Next(*sim, 54), 54, 0x8A);
    EXPECT_EQ(Granted(*sim), 0x0002u);
    EXPECT_EQ(Ask(*sim, 53, Bytes{2, 0, 1, 255, 255, 1, 0}), 0u);
    // Nothing in the daemon takes WLAN information.
    Bytes wlan(312, 0);
    wlan[0] = 1;    // current access point
    wlan[288] = 1;  // SET address IPv4
    EXPECT_EQ(Ask(*sim, 51, wlan), 2u);
}

// The chip's assistance status: reference time and position needed, neither held.
Bytes NeedsTimeAndPosition() {
    GnmAsstStatus s{};
    s.a_Flags[GNM_ASST_TIME_NEEDED] = 1;
    s.a_Flags[GNM_ASST_POS_NEEDED] = 1;
    Bytes record(sizeof s);
    memcpy(record.data(), &s, sizeof s);
    return record;
}

// The class A frames of this letter the chip has received, waited for within the bound.
size_t WaitChipFrames(const gnsssim::GnssChipSim& chip, uint8_t mid) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        size_t n = 0;
        for (const auto& f : chip.received()) n += f.mc == 'A' && f.mid == mid;
        if (n > 0 || std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kWaitMs))
            return n;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(LocatordCapabilityTest, ReferencePositionAndTimeAreAskedOfTheirHolderAndReachTheChip) {
    // A test client asking for more than test mode must not take the reference roles.
    auto tm = Connect();
    EXPECT_EQ(Register(*tm, 0x0101), 0u);
    auto ref = Connect();
    EXPECT_EQ(Register(*ref, 0x0100 | 0x0400), 0u);
    EXPECT_EQ(Granted(*ref), 0x0500u);

    m_chip->setAssistStatus(NeedsTimeAndPosition());
    const uint32_t session = 500;
    ASSERT_EQ(AskAs(*ref, 0, session), 0u);
    ASSERT_EQ(AskAs(*ref, 3, session, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)), 0u);

    // The location request comes first, then the time request.
    std::vector<Frame> asked;
    while (asked.size() < 2) {
        std::optional<Frame> f = ref->backlog.takeFirst();
        if (!f) f = ref->socket->read(kWaitMs);
        ASSERT_TRUE(f.has_value()) << "requests missing";
        if (f->command == 57 || f->command == 55) asked.push_back(*f);
    }
    ExpectBareFrame(asked[0], 57, 0x85);
    ExpectBareFrame(asked[1], 55, 0x8B);

    Bytes location(24, 0);
    const uint32_t lat = 1970935, lon = 3685775, noAltitude = 2;
    memcpy(location.data() + 4, &lat, 4);
    memcpy(location.data() + 8, &lon, 4);
    memcpy(location.data() + 12, &noAltitude, 4);
    location[18] = location[19] = 20;
    location[21] = 67;
    EXPECT_EQ(Ask(*ref, 58, location), 0u);
    Bytes time(16, 0);
    const uint64_t utcMs = 1456833600000ull;
    const uint32_t uncertaintyMs = 2000;
    memcpy(time.data(), &utcMs, 8);
    memcpy(time.data() + 8, &uncertaintyMs, 4);
    EXPECT_EQ(Ask(*ref, 56, time), 0u);
    EXPECT_GE(WaitChipFrames(*m_chip, 'p'), 1u);
    EXPECT_GE(WaitChipFrames(*m_chip, 't'), 1u);
}

}  // namespace
