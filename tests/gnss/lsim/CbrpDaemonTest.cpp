// The real locatord on the simulated chip: once up, with no cell information in this system, its
// cell-ID database file holds the eleven built-in countries, on the disk while the daemon runs; a
// link in that file's place is left as it is, and what it leads to untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "LocatordFixture.h"

namespace {

using gnsssim::LocatordHarness;

const char* const kLsimLog = "/var/log/gnss/GNSS_LSIM.log";
const char* const kCbrpFile = "/var/log/gnss/GNSSCbrp.bin";
// A bound that only keeps a broken daemon from hanging the test.
constexpr unsigned kLongWaitMs = 60000;

class CbrpDaemonTest : public gnsssim::LocatordFixture {
protected:
    CbrpDaemonTest() : LocatordFixture(true) {}
};

// The file's size once it stops being shorter than `size`, or its last size at the bound.
off_t WaitForSize(const char* path, off_t size) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        struct stat st;
        const off_t now = stat(path, &st) == 0 ? st.st_size : -1;
        if (now >= size ||
            std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kLongWaitMs))
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(CbrpDaemonTest, BringUpLeavesTheBuiltInCountriesInTheFileWhileTheDaemonRuns) {
    // Neither an earlier daemon's file nor its logs may answer for this one.
    if (system("rm -f /etc/gnss/*.cfg /var/log/gnss/GNSSCbrp.bin /var/log/gnss/GNSS_LSIM.log* "
               "/var/log/gnss/GNSS_GNM.log*") != 0) {
    }
    ASSERT_NO_FATAL_FAILURE(AttachBrindle());
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({14}));
    ASSERT_NO_FATAL_FAILURE(StartDaemon(kLongWaitMs, kLongWaitMs));
    ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, "CBRP:Arvex CBRP version 1.2", kLongWaitMs))
        << LocatordHarness::readFile(kLsimLog);

    ASSERT_EQ(308, WaitForSize(kCbrpFile, 308));
    ASSERT_TRUE(m_harness.alive());
    const std::string file = LocatordHarness::readFile(kCbrpFile);
    ASSERT_EQ(308u, file.size());
    const std::string record1(
        "\xf7\x12\x1e\x00\x8f\x3d\x38\x00\x01\x00\x00\x00\x94\x01\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
        28);
    EXPECT_EQ(record1, file.substr(0, 28));
    // The daemon's user keeps writing it.
    struct stat st;
    ASSERT_EQ(0, stat(kCbrpFile, &st));
    EXPECT_EQ(gnsssim::kLocatordUid, st.st_uid);
    // The registration for unsolicited positions went to GNM.
    EXPECT_TRUE(LocatordHarness::waitForText(
        kLsimLog, "LSIM-MSC:LSIM_GNM_UNSOL_UPDT_REG_IND --> GNM", kLongWaitMs));
}

TEST_F(CbrpDaemonTest, ALinkInTheFilesPlaceIsLeftAloneAndWhatItLeadsToUntouched) {
    if (system("rm -f /etc/gnss/*.cfg /var/log/gnss/GNSSCbrp.bin /var/log/gnss/GNSS_LSIM.log* "
               "/var/log/gnss/GNSS_GNM.log* /var/log/gnss/elsewhere.bin") != 0) {
    }
    // A file the daemon's user may write, so that only the refusal to follow the link keeps it.
    const std::string target = "/var/log/gnss/elsewhere.bin";
    const std::string held(56, '\x5a');
    {
        std::ofstream out(target, std::ios::binary);
        out << held;
    }
    ASSERT_EQ(0, chmod(target.c_str(), 0666));
    ASSERT_TRUE(LocatordHarness::handToDaemon(target));
    ASSERT_EQ(0, symlink(target.c_str(), kCbrpFile));

    ASSERT_NO_FATAL_FAILURE(AttachBrindle());
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({14}));
    ASSERT_NO_FATAL_FAILURE(StartDaemon(kLongWaitMs, kLongWaitMs));
    // The database is set up (and has written what it writes at its start) once it names its
    // version.
    ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, "CBRP:Arvex CBRP version 1.2", kLongWaitMs))
        << LocatordHarness::readFile(kLsimLog);
    EXPECT_TRUE(LocatordHarness::waitForText(
        kLsimLog, std::string("CBRP:cbrp_Init: Not opening a link: ") + kCbrpFile, kLongWaitMs));
    ASSERT_TRUE(m_harness.alive());

    char to[256] = {};
    ASSERT_GT(readlink(kCbrpFile, to, sizeof to - 1), 0) << "still a link";
    EXPECT_EQ(target, std::string(to));
    EXPECT_EQ(held, LocatordHarness::readFile(target));
}

}  // namespace
