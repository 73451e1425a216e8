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
// directories, and the cell-ID database.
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
        // The calibration read for the restore comes before the store that replaces the file.
        ASSERT_TRUE(m_chip->sendRestoreRequest(0x01 | 0x04 | 0x08));
        EXPECT_TRUE(ChipGot('X', 'm', 5000)) << "the fixed ME data was not restored";
        EXPECT_EQ(Ask(tester, kStoreXoCalib, 7, CalibRecord(0, Part(6, 1), Part(10, 2), {})), 0u);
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
// the defaults written back then replace the link, never what it leads to. Every other file is
// one that cannot be opened, as the daemon says.
TEST_F(LocatordPlantedFilesTest, ALinkAtAnyOfItsFilesLeavesWhatItLeadsToAsItWas) {
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({13, 14}));
    const Bytes other(64, 0x5A);
    const struct Row {
        const char* path;
        Bytes content;
        const char* log;
        std::vector<std::string> said;
    } rows[] = {
        {"/etc/gnss/GNSSUser.cfg", other, kGnmLog, {"GNSSUser.cfg File Found for reading"}},
        {"/etc/gnss/GNSSPltf.cfg", other, kGnmLog, {"GNSSPltf.cfg File Found for reading"}},
        // The test's own trace settings, valid: taken through the link, nothing written back.
        {"/etc/gnss/GNSSLog.cfg",
         *ReadFile("/etc/gnss/GNSSLog.cfg"),
         kGnmLog,
         {"GNSSLog.cfg File Found for reading"}},
        {"/etc/gnss/GNSSTA.cfg", other, kGnmLog, {"GNSSTA.cfg File Found for reading"}},
        // The header of the chip's sectors: a file that takes the sector it sends in place.
        {"/var/log/gnss/GNSS_PNV.bin",
         PnvFile(3, 100, 2, {{0, 0}, {0, 0}}, {}),
         kGnmLog,
         {"Gnm12_40 : Could not open file /var/log/gnss/GNSS_PNV.bin."}},
        {"/var/log/gnss/GNSS_RTC.bin",
         other,
         kGnmLog,
         {"Gnm12_11 : Could not open file /var/log/gnss/GNSS_RTC.bin."}},
        {"/var/log/gnss/GNSS_MNV.bin",
         other,
         kGnmLog,
         {"Gnm12_44 : Could not open file /var/log/gnss/GNSS_MNV.bin.",
          "Gnm12_60 : Could not open file /var/log/gnss/GNSS_MNV.bin."}},
        {"/etc/gnss/nvm/GNSS_WPC.bin", other, kGnmLog, {}},  // read only for a Tessel PG2
        {"/etc/gnss/nvm/GNSS_MEC.bin", other, kGnmLog, {"Gnm12_83 : ME File open failed"}},
        {"/var/log/gnss/GNSS_LUT.txt",
         other,
         kGnmLog,
         {"Gnm15_00PosCacheinit: File open failed for LUT"}},
        {"/var/log/gnss/GNSS_PAGE.txt",
         other,
         kGnmLog,
         {"Gnm15_00PosCacheinit: File open failed for PAGE"}},
        {"/var/log/gnss/GNSSCbrp.bin",
         other,
         "/var/log/gnss/GNSS_LSIM.log",
         {"CBRP:cbrp_Init: Not opening a link: /var/log/gnss/GNSSCbrp.bin"}},
    };
    const auto targetOf = [](const Row& r) {
        return std::string(kElsewhere) + strrchr(r.path, '/');
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(WriteFile(targetOf(r), r.content));
        ASSERT_EQ(chown(targetOf(r).c_str(), kOtherUid, kOtherUid), 0);
        ASSERT_EQ(chmod(targetOf(r).c_str(), 0666), 0);
        unlink(r.path);
        ASSERT_EQ(symlink(targetOf(r).c_str(), r.path), 0) << r.path;
    }

    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = Client(0x4000, 0xF);
    auto tester = Client(0x1, 0);
    ASSERT_NO_FATAL_FAILURE(UseEveryFile(*c, *tester));
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder());

    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(ReadFile(targetOf(r)), r.content);
        struct stat st;
        ASSERT_EQ(stat(targetOf(r).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOtherUid);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        for (const std::string& line : r.said)
            EXPECT_TRUE(LocatordHarness::waitForText(r.log, line, 5000)) << line;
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
