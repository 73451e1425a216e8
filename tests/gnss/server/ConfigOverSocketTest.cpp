// Configuration commands over client sockets served in process, with the real GNM bringing the
// simulated chip up: a change read back, the capability, refused directories.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "TestClient.h"
#include "agpscodec.h"
#include "gnm12NvDir.h"
#include "gnssServer02LinuxSock.h"
#include "gnssServer03ClientDB.h"

namespace {

using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::TestClient;

constexpr unsigned kStartMs = 10000;

void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
Bytes Type(uint32_t t) {
    Bytes b(4, 0);
    Put32(b, 0, t);
    return b;
}
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Client {
    std::unique_ptr<TestClient> client;
    int32_t serverFd = -1;
};

class ConfigOverSocketTest : public gnmtest::GnmBringUpTest {
protected:
    void SetUp() override {
        gnmtest::GnmBringUpTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Chip(gnmtest::DefaultModel(gnmtest::ChipFamily::Brindle));
        Start();
        ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    }
    void TearDown() override {
        for (Client& c : m_clients) {
            GnssServer03_02RemoveClientFromDB(c.serverFd);
            close(c.serverFd);
        }
        gnmtest::GnmBringUpTest::TearDown();
    }
    Client& Connect(uint32_t capabilities) {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        uint8_t index = 0;
        EXPECT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
        EXPECT_NE(GnssServer03_17AddClient(index, sv[1]), 0u);
        EXPECT_TRUE(FdSetNonBlock(sv[1]));
        sClientDB[index].capabilityMask = capabilities;
        m_clients.push_back({std::make_unique<TestClient>(sv[0]), sv[1]});
        return m_clients.back();
    }
    // Sends the command and serves it; the status, and the other frames that came with it.
    static uint32_t Ask(Client& c, uint32_t command, const Bytes& payload,
                        std::vector<Frame>* others = nullptr, size_t expectOthers = 0) {
        EXPECT_TRUE(c.client->send(command, 9, payload));
        gnssServer02_02ClientEvent(c.serverFd, EPOLLIN);
        uint32_t status = ~0u;
        for (size_t n = 0; n < 1 + expectOthers; ++n) {
            std::optional<Frame> f = c.client->read(3000);
            if (!f) break;
            if (f->command == gnsstest::kStatusCommand) {
                EXPECT_EQ(f->requestId, 9u);
                status = f->status();
            } else if (others != nullptr) {
                others->push_back(*f);
            }
        }
        return status;
    }

    std::vector<Client> m_clients;
};

TEST_F(ConfigOverSocketTest, AUserConfigurationSetIsReadBackAndStored) {
    Client& c = Connect(0x4000);
    Bytes w(2748, 0);
    Put32(w, 0, 0x001);  // change: user plane
    Put32(w, 4, 0x001);
    Put32(w, 8, 0x208);  // cold start mode, earliest year
    w[15] = 3;
    w[2742] = uint8_t(2030 & 0xFF);
    w[2743] = uint8_t(2030 >> 8);
    ASSERT_EQ(Ask(c, GNSS_SOCKET_SET_USER_CONFIG, w), 0u);

    std::vector<Frame> answer;
    ASSERT_EQ(Ask(c, GNSS_SOCKET_GET_CONFIG, Type(1), &answer, 1), 0u);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].command, uint32_t(GNSS_SOCKET_GET_USER_CONFIG_RSP));
    EXPECT_EQ(answer[0].requestId, 1u);
    const Bytes& r = answer[0].payload;
    ASSERT_EQ(r.size(), 2748u);
    EXPECT_EQ(Get32(r, 4), 0x819u);
    EXPECT_EQ(Get32(r, 8), 0x27Fu);
    EXPECT_EQ(r[15], 3);
    EXPECT_EQ(r[2742] | r[2743] << 8, 2030);
    EXPECT_EQ(Get32(r, 64), 0x3Eu) << "the SUPL group as the defaults hold it";

    const Bytes file = ReadFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(file.size(), 14292u);
    EXPECT_EQ(Get32(file, 12), 0x819u);
    EXPECT_EQ(file[28] | file[29] << 8, 2030);

    // Another type is refused and nothing else is sent.
    EXPECT_EQ(Ask(c, GNSS_SOCKET_GET_CONFIG, Type(5)), 1u);
    EXPECT_FALSE(c.client->read(300));
}

TEST_F(ConfigOverSocketTest, WithoutTheCapabilityOnlyTheSlpAddressIsTaken) {
    Client& c = Connect(0);
    const struct {
        uint32_t command;
        size_t size;
    } commands[] = {{24, 2748}, {25, 1016}, {26, 12}, {27, 8},
                    {28, 272},  {29, 56},   {30, 34}, {32, 4}};
    for (const auto& cmd : commands) {
        Bytes payload(cmd.size, 0);
        if (cmd.command == 32) payload[0] = 1;
        EXPECT_EQ(Ask(c, cmd.command, payload), 2u) << cmd.command;
    }
    Bytes slp(268, 0);
    memcpy(slp.data() + 1, "slp.example", 11);
    Put32(slp, 260, 1);
    slp[264] = 11;
    EXPECT_EQ(Ask(c, GNSS_SOCKET_SET_SLP_INFO, slp), 0u);
    ASSERT_TRUE(
        WaitTrace("==========================User Configuration UPDATED "
                  "==========================",
                  1, 3000));
    const Bytes file = ReadFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(file.size(), 14292u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[84 + 4])), "slp.example");
    EXPECT_EQ(file[84 + 266] | file[84 + 267] << 8, 7275);
}

TEST_F(ConfigOverSocketTest, ClientDirectoriesMustStayInTheGnssTrees) {
    Client& c = Connect(0x4000);
    const struct {
        const char* dir;
        uint32_t status;
    } cases[] = {
        {"/tmp/x", 1},
        {"/var/log/gnss/../x", 1},
        {"var/log/gnss", 1},
        {"/var/log/gnss/nv", 0},
    };
    for (const auto& k : cases) {
        Bytes w(1016, 0);
        Put32(w, 0, 0x008);
        memcpy(w.data() + 36, k.dir, strlen(k.dir));
        EXPECT_EQ(Ask(c, GNSS_SOCKET_SET_PLTFM_CONFIG, w), k.status) << k.dir;
    }
    std::vector<Frame> answer;
    ASSERT_EQ(Ask(c, GNSS_SOCKET_GET_CONFIG, Type(2), &answer, 1), 0u);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[0].payload[36])),
              "/var/log/gnss/nv");
    struct stat st;
    ASSERT_EQ(stat("/var/log/gnss/nv", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    const Bytes file = ReadFile("/etc/gnss/GNSSPltf.cfg");
    ASSERT_EQ(file.size(), 1172u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[48])), "/var/log/gnss/nv");
    EXPECT_EQ(Count("Input Err - NV Directory path"), 3u);
}

}  // namespace
