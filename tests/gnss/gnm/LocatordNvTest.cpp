// The real locatord, run as on a board (it gives up root for its own user), with a simulated
// Brindle chip: the test client stores and reads the XO calibration over the socket, other
// clients may not store it, and the chip's backups reach an NV directory the daemon makes itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "NvTestFiles.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Frame;
using gnsstest::TestClient;
using namespace nvtest;

constexpr uint32_t kStoreXoCalib = 72;
constexpr uint32_t kReadXoCalib = 73;
constexpr uint32_t kReadXoCalibResp = 79;
const char* const kPltfCfg = "/etc/gnss/GNSSPltf.cfg";

class LocatordNvTest : public gnsssim::LocatordFixture {
protected:
    // A fresh Brindle chip and the daemon brought up to Idle.
    void StartDaemon() {
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        unlink(kGnmLog);
        LocatordFixture::StartDaemon();
    }
    std::unique_ptr<TestClient> Client(uint32_t capabilities) {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(c->registerClient(1, capabilities), 0u);
        return c;
    }
    static uint32_t Ask(TestClient& c, uint32_t command, uint32_t id, const Bytes& payload = {}) {
        EXPECT_TRUE(c.send(command, id, payload));
        auto f = c.readStatus(3000);
        return f ? f->status() : ~0u;
    }
    // READ_XO_CALIB: its status and the answer may come in either order.
    static std::optional<Bytes> ReadCalib(TestClient& c, uint32_t id) {
        EXPECT_TRUE(c.send(kReadXoCalib, id, {}));
        std::optional<uint32_t> status;
        std::optional<Bytes> answer;
        while (!status || !answer) {
            std::optional<Frame> f = c.read(3000);
            if (!f) break;
            if (f->command == gnsstest::kStatusCommand) {
                EXPECT_EQ(f->requestId, id);
                status = f->status();
            } else if (f->command == kReadXoCalibResp) {
                EXPECT_EQ(f->requestId, 1u);
                answer = f->payload;
            } else {
                ADD_FAILURE() << "unexpected command " << f->command;
            }
        }
        EXPECT_EQ(status, 0u);
        return answer;
    }
};

TEST_F(LocatordNvTest, TheTestClientStoresAndReadsTheCalibration) {
    StartDaemon();
    auto tester = Client(0x1);
    auto other = Client(0x4000);
    EXPECT_EQ(ReadCalib(*tester, 2), Bytes());  // no files: no data

    const Bytes stored = CalibRecord(1, {}, {}, Part(18, 11));
    Bytes otherData = CalibRecord(1, {}, {}, Part(18, 77));
    Bytes kindFive = CalibRecord(5, Part(6, 1), Part(10, 2), Part(18, 3));
    const Bytes kindZero = CalibRecord(0, Part(6, 1), Part(10, 2), {});
    const struct Case {
        const char* what;
        TestClient* client;
        Bytes payload;
        uint32_t status;
        Bytes readBack;
    } cases[] = {
        {"kind 1 from the test client", tester.get(), stored, 0, stored},
        {"kind 5: nothing stored", tester.get(), kindFive, 0, stored},
        {"a client without capability 0x1", other.get(), otherData, 2, stored},
        {"kind 1 one byte short", tester.get(), Bytes(otherData.begin(), otherData.end() - 1), 1,
         stored},
        {"kind 0 one byte short", tester.get(), Bytes(kindZero.begin(), kindZero.begin() + 23), 1,
         stored},
        {"no kind", tester.get(), Bytes{1, 0, 0}, 1, stored},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ask(*c.client, kStoreXoCalib, ++id, c.payload), c.status);
        EXPECT_EQ(ReadCalib(*tester, ++id), c.readBack);
    }
    EXPECT_EQ(ReadFile("/etc/gnss/nvm/GNSS_MEC.bin"), Part(18, 11));
    EXPECT_FALSE(tester->garbage());
    EXPECT_FALSE(other->garbage());
}

// The NV directory named by the platform configuration does not exist yet; the daemon, running
// as its own user by the time the chip sends its backups, keeps them there.
TEST_F(LocatordNvTest, BackupsReachTheNvDirectoryTheDaemonMakes) {
    // A first run writes the default platform configuration, which then names the directory.
    StartDaemon();
    m_harness.stop(SIGKILL);
    m_chip.reset();
    std::optional<Bytes> cfg = ReadFile(kPltfCfg);
    ASSERT_TRUE(cfg);
    ASSERT_EQ(cfg->size(), 1172u);
    const std::string dir = "/var/log/gnss/nv";
    std::fill(cfg->begin() + 48, cfg->begin() + 48 + 244, 0);
    std::copy(dir.begin(), dir.end(), cfg->begin() + 48);
    uint32_t sum = 0;
    for (size_t i = 0; i < 1168; ++i) sum += (*cfg)[i];
    const uint32_t check = ~sum;
    for (int i = 0; i < 4; ++i) (*cfg)[1168 + size_t(i)] = uint8_t(check >> (8 * i));
    ASSERT_TRUE(WriteFile(kPltfCfg, *cfg));
    ASSERT_TRUE(LocatordHarness::handToDaemon(kPltfCfg));

    StartDaemon();
    auto client = Client(0x1);  // answered only once the daemon has given up root
    ASSERT_TRUE(m_chip->sendNvSector(5, 3, 100, 2, 1, {1, 2, 3}));
    const std::string pnv = dir + "/GNSS_PNV.bin";
    const auto t0 = std::chrono::steady_clock::now();
    while (!ReadFile(pnv) && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(pnv), PnvFile(3, 100, 2, {{0, 0}, {3, 16}}, {1, 2, 3}))
        << LocatordHarness::readFile(kGnmLog);
    struct stat st;
    ASSERT_EQ(stat(pnv.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, gnsssim::kLocatordUid);
}

}  // namespace
