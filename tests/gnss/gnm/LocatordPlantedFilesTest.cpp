// Links and FIFOs planted in the real locatord's own directories, at every file it keeps there
// (configuration, NV data, XO calibration, position cache, cell-ID database): a link leaves what
// it leads to as it was, and a FIFO, planted before the start or while the daemon runs, holds no
// thread of it: its clients are answered and SIGTERM stops it in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LocatordFixture.h"
#include "NvTestFiles.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Le;
using gnsstest::TestClient;
using namespace nvtest;

constexpr uint32_t kRegisterClient = 61, kServiceStart = 0, kPeriodicFix = 3, kGetCacheSize = 19,
                   kStoreXoCalib = 72;
const char* const kElsewhere = "/var/log/elsewhere";
const char* const kCalibDir = "/etc/gnss/nvm";
// The other user whose files the links lead to.
constexpr uid_t kOtherUid = 1234;

// Every file the daemon opens in its configuration, NV, calibration and position-cache
// directories.
const char* const kDaemonFiles[] = {
    "/etc/gnss/GNSSUser.cfg",     "/etc/gnss/GNSSPltf.cfg",      "/etc/gnss/GNSSLog.cfg",
    "/etc/gnss/GNSSTA.cfg",       "/var/log/gnss/GNSS_PNV.bin",  "/var/log/gnss/GNSS_RTC.bin",
    "/var/log/gnss/GNSS_MNV.bin", "/etc/gnss/nvm/GNSS_WPC.bin",  "/etc/gnss/nvm/GNSS_MEC.bin",
    "/var/log/gnss/GNSS_LUT.txt", "/var/log/gnss/GNSS_PAGE.txt", "/var/log/gnss/GNSSCbrp.bin",
};

class LocatordPlantedFilesTest : public gnsssim::LocatordFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        Clean();
        ASSERT_EQ(mkdir(kElsewhere, 0755), 0);
        // The calibration directory as an earlier start of the daemon leaves it: its user's.
        ASSERT_EQ(mkdir(kCalibDir, 0770), 0);
        ASSERT_TRUE(LocatordHarness::handToDaemon(kCalibDir));
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
    }
    void TearDown() override {
        LocatordFixture::TearDown();
        m_chip.reset();
        Clean();
    }
    // The next test starts from files of its own.
    static void Clean() {
        if (system("rm -rf /var/log/gnss/* /var/log/elsewhere /etc/gnss/*.cfg /etc/gnss/*.tmp "
                   "/etc/gnss/nvm") != 0) {
        }
    }
    static void PlantFifo(const char* path) {
        unlink(path);
        ASSERT_EQ(mkfifo(path, 0666), 0) << path;
        ASSERT_TRUE(LocatordHarness::handToDaemon(path)) << path;
    }
    std::unique_ptr<TestClient> Client(uint32_t capabilities, uint32_t services) {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(Ask(*c, kRegisterClient, 1, Le({{capabilities, 4}, {services, 4}}, 112)), 0u);
        return c;
    }
    // Has the daemon open each of its files: a fix session (which the stop must end on the
    // chip), a count of the position cache, a store of the XO calibration by the test client,
    // the chip's restore request and its backups. The ME variable data is restored at every
    // start, unasked.
    void UseEveryFile(TestClient& c, TestClient& tester) {
        EXPECT_EQ(Ask(c, kServiceStart, 5), 0u);
        EXPECT_EQ(AskOnceStarted(c, kPeriodicFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)),
                  0u);
        EXPECT_TRUE(ChipGot('N', 's', 5000));
        EXPECT_EQ(Ask(c, kGetCacheSize, 6, Bytes(2, 0)), 0u);
        EXPECT_EQ(Ask(tester, kStoreXoCalib, 7, CalibRecord(0, Part(6, 1), Part(10, 2), {})), 0u);
        ASSERT_TRUE(m_chip->sendRestoreRequest(0x01 | 0x04 | 0x08));
        // Sector 1 of 2 of version 3, size 100: what a file holding their header takes in place.
        ASSERT_TRUE(m_chip->sendNvSector(1, 3, 100, 2, 1, {1, 2, 3}));
        ASSERT_TRUE(m_chip->sendMeBackup(2, 0, {4, 5, 6}));
        EXPECT_TRUE(ChipGot('X', 'n', 5000)) << "the sector backup was not answered";
        EXPECT_TRUE(ChipGot('X', 'e', 5000)) << "the ME backup was not answered";
    }
    // Another client is answered, and SIGTERM stops the daemon in order: the chip's fix session
    // stopped, exit 0.
    void ServesAndStopsInOrder() {
        auto second = Client(0x4000, 0x1);
        const int st = m_harness.stop(SIGTERM, 10000);
        ASSERT_NE(st, -1) << "locatord did not end on SIGTERM";
        ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
        EXPECT_EQ(WEXITSTATUS(st), 0);
        EXPECT_TRUE(ChipGot('N', 't', 5000)) << "the fix session was not stopped on the chip";
    }
};

// Each link leads to a file of another user that every user may write, so that only the refusal
// to follow the link keeps it, whether the daemon opens the file while still root or as its own
// user. The configuration files are read through their links (an administrator may link them);
// the defaults written back then replace the link, never what it leads to.
TEST_F(LocatordPlantedFilesTest, ALinkAtAnyOfItsFilesLeavesWhatItLeadsToAsItWas) {
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({13, 14}));
    struct Row {
        std::string path, target;
        Bytes content;
    };
    std::vector<Row> rows;
    for (const char* path : kDaemonFiles) {
        const std::string name = strrchr(path, '/') + 1;
        Row r{path, std::string(kElsewhere) + "/" + name, Bytes(64, 0x5A)};
        if (name == "GNSSLog.cfg") {
            r.content = *ReadFile(path);  // the test's own trace settings, valid
        } else if (name == "GNSS_PNV.bin") {
            r.content = PnvFile(3, 100, 2, {{0, 0}, {0, 0}}, {});  // takes the chip's sector
        }
        ASSERT_TRUE(WriteFile(r.target, r.content));
        ASSERT_EQ(chown(r.target.c_str(), kOtherUid, kOtherUid), 0);
        ASSERT_EQ(chmod(r.target.c_str(), 0666), 0);
        unlink(path);
        ASSERT_EQ(symlink(r.target.c_str(), path), 0) << path;
        rows.push_back(r);
    }

    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = Client(0x4000, 0xF);
    auto tester = Client(0x1, 0);
    ASSERT_NO_FATAL_FAILURE(UseEveryFile(*c, *tester));
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder());

    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(ReadFile(r.target), r.content);
        struct stat st;
        ASSERT_EQ(stat(r.target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOtherUid);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
    }
    EXPECT_FALSE(c->garbage());
}

TEST_F(LocatordPlantedFilesTest, FifosPlantedBeforeTheStartHoldNothing) {
    for (const char* path : kDaemonFiles) ASSERT_NO_FATAL_FAILURE(PlantFifo(path));
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = Client(0x4000, 0xF);
    auto tester = Client(0x1, 0);
    ASSERT_NO_FATAL_FAILURE(UseEveryFile(*c, *tester));
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder());
}

TEST_F(LocatordPlantedFilesTest, FifosPlantedWhileItRunsHoldNothing) {
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({}));
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = Client(0x4000, 0xF);
    auto tester = Client(0x1, 0);
    for (const char* path : kDaemonFiles) ASSERT_NO_FATAL_FAILURE(PlantFifo(path));
    ASSERT_NO_FATAL_FAILURE(UseEveryFile(*c, *tester));
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder());
}

}  // namespace
