// The real locatord on the simulated chip: a client that has not registered for configuration
// may set the SLP address, which the daemon, running as its own user, stores; every other
// configuration command is refused. A client registered for it reads and changes the
// configuration, within the GNSS directories.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <string>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::TestClient;

class LocatordConfigTest : public gnsssim::LocatordFixture {
protected:
    // The daemon with its chip started (the user record exists once the chip is known).
    void StartDaemon() {
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        LocatordFixture::StartDaemon();
    }
    // The status of the command sent on request id 4, which must be the next frame the client
    // gets.
    static uint32_t Ask(TestClient& c, uint32_t command, const Bytes& payload) {
        EXPECT_TRUE(c.send(command, 4, payload));
        auto f = c.readStatus(3000);
        return f ? f->status() : ~0u;
    }
};

TEST_F(LocatordConfigTest, WithoutRegistrationOnlyTheSlpAddressIsTakenAndStored) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient());
    ASSERT_TRUE(c.ok());
    const struct {
        uint32_t command;
        size_t size;
    } refused[] = {{24, 2748}, {25, 1016}, {26, 12}, {27, 8},
                   {28, 272},  {29, 56},   {30, 34}, {32, 4}};
    for (const auto& r : refused) {
        Bytes payload(r.size, 0);
        if (r.command == 32) payload[0] = 1;
        EXPECT_EQ(Ask(c, r.command, payload), 2u) << r.command;
    }
    Bytes slp(268, 0);
    slp[0] = 0xFF;  // the WLAN entry
    memcpy(slp.data() + 1, "wlan-slp.example", 16);
    slp[260] = 1;
    slp[264] = 16;
    slp[266] = 0x1C;  // 7196
    slp[267] = 0x1C;
    EXPECT_EQ(Ask(c, 31, slp), 0u);
    ASSERT_TRUE(LocatordHarness::waitForText("/etc/gnss/GNSSUser.cfg", "wlan-slp.example", 3000));
    const std::string file = LocatordHarness::readFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(file.size(), 14292u);
    EXPECT_EQ(file.substr(11428 + 4, 17), std::string("wlan-slp.example\0", 17));
    EXPECT_EQ(uint8_t(file[11428 + 266]) | uint8_t(file[11428 + 267]) << 8, 7196);
    uint32_t sum = 0;
    for (size_t i = 0; i < 14288; ++i) sum += uint8_t(file[i]);
    uint32_t word;
    memcpy(&word, file.data() + 14288, 4);
    EXPECT_EQ(word, ~sum);
}

TEST_F(LocatordConfigTest, ARegisteredClientChangesAndReadsThePlatformConfiguration) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient());
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.registerClient(4, 0x4000), 0u);
    const struct {
        const char* dir;
        uint32_t status;
    } cases[] = {
        {"/tmp/x", 1}, {"/var/log/gnss/../x", 1}, {"var/log/gnss", 1}, {"/var/log/gnss/nv", 0}};
    for (const auto& k : cases) {
        Bytes w(1016, 0);
        w[0] = 0x08;  // NV directory
        memcpy(w.data() + 36, k.dir, strlen(k.dir));
        EXPECT_EQ(Ask(c, 25, w), k.status) << k.dir;
    }
    Bytes type(4, 0);
    type[0] = 2;
    ASSERT_TRUE(c.send(32, 8, type));
    bool status = false, answer = false;
    for (int n = 0; n < 2; ++n) {
        auto f = c.read(3000);
        ASSERT_TRUE(f);
        if (f->command == gnsstest::kStatusCommand) {
            EXPECT_EQ(f->status(), 0u);
            EXPECT_EQ(f->requestId, 8u);
            status = true;
        } else {
            EXPECT_EQ(f->command, 34u);
            EXPECT_EQ(f->requestId, 1u);
            ASSERT_EQ(f->payload.size(), 1016u);
            EXPECT_STREQ(reinterpret_cast<const char*>(&f->payload[36]), "/var/log/gnss/nv");
            answer = true;
        }
    }
    EXPECT_TRUE(status && answer);
    EXPECT_TRUE(LocatordHarness::waitForText("/etc/gnss/GNSSPltf.cfg", "/var/log/gnss/nv", 3000));
}

}  // namespace
