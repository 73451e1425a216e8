// The real locatord started as on a board, in the test's private mount namespace.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"

namespace {

using gnsssim::LocatordHarness;

std::string Link(const std::string& path) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string StatusLine(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return line;
    return {};
}

// A configuration file that is complete: its size, the version text and the checksum word (NOT of
// the 32-bit sum of the bytes before it).
bool ValidCfgFile(const std::string& text, size_t size) {
    if (text.size() != size || text.compare(0, 8, std::string("v.2.4.7\0", 8)) != 0) return false;
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < size; ++i) sum += uint8_t(text[i]);
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | uint8_t(text[size - 4 + size_t(i)]);
    return word == ~sum;
}

bool WaitForValidFile(const std::string& path, size_t size, unsigned timeoutMs) {
    for (unsigned waited = 0; waited < timeoutMs; waited += 10) {
        if (ValidCfgFile(LocatordHarness::readFile(path), size)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// No chip: the daemon's own start-up.
class LocatordDaemonTest : public gnsssim::LocatordFixture {};

TEST_F(LocatordDaemonTest, StartedFromAShellItDetachesAndRunsItsModules) {
    ASSERT_TRUE(m_harness.start()) << m_harness.output();
    EXPECT_EQ(m_harness.output().rfind("Lbs_LinuxDaemon Setting restrictive umask\n"
                                       "Lbs_LinuxDaemon Parent pid is " +
                                           std::to_string(getpid()) + "\n",
                                       0),
              0u)
        << m_harness.output();
    EXPECT_NE(m_harness.output().find("Lbs_LinuxDaemon: Child created, exiting\n"),
              std::string::npos);
    EXPECT_NE(m_harness.output().find("Lbs_LinuxDaemon : Child execution starts here"),
              std::string::npos);
    ASSERT_TRUE(WIFEXITED(m_harness.firstExitStatus()));
    EXPECT_EQ(WEXITSTATUS(m_harness.firstExitStatus()), 0);

    const pid_t pid = m_harness.pid();
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_EQ(Link("/proc/" + std::to_string(pid) + "/cwd"), "/");
    EXPECT_EQ(StatusLine(pid, "Umask"), "Umask:\t0117");
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(Link("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)), "/dev/null")
            << "fd " << fd;

    EXPECT_TRUE(
        LocatordHarness::waitForText("/var/log/gnss/GNSS_GNM.log", "GNM-->GNM : GNM_INIT", 3000))
        << LocatordHarness::readFile("/var/log/gnss/GNSS_GNM.log");
    DIR* d = opendir("/var/log/gnss");
    ASSERT_NE(d, nullptr);
    int files = 0;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        struct stat st;
        ASSERT_EQ(stat((std::string("/var/log/gnss/") + e->d_name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07117, 0u) << e->d_name << " mode " << std::oct << st.st_mode;
        ++files;
    }
    closedir(d);
    EXPECT_GT(files, 0);

    // Stopped in order, also while its chip link keeps failing to start.
    const int st = m_harness.stop(SIGTERM);
    ASSERT_NE(st, -1) << "locatord did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST_F(LocatordDaemonTest, StartedByInitItKeepsItsProcess) {
    ASSERT_TRUE(m_harness.startUnderInit()) << m_harness.output();
    EXPECT_EQ(m_harness.output(),
              "Lbs_LinuxDaemon Setting restrictive umask\n"
              "Lbs_LinuxDaemon Parent pid is 1\n"
              "Lbs_LinuxDaemon : Parent is init, no fork\n");
    // The process init started is the daemon itself: still running, still pid 2 inside.
    usleep(200 * 1000);
    EXPECT_TRUE(m_harness.alive());
    EXPECT_EQ(m_harness.pidInNamespace(), 2);
    EXPECT_EQ(Link("/proc/" + std::to_string(m_harness.pid()) + "/cwd"), "/");
    const int st = m_harness.stop(SIGTERM);
    ASSERT_NE(st, -1);
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST_F(LocatordDaemonTest, StartWritesTheMissingConfigurationFilesAndKeepsAnEditedOne) {
    if (system("rm -f /etc/gnss/*.cfg") != 0) {
    }
    ASSERT_TRUE(m_harness.start()) << m_harness.output();
    EXPECT_TRUE(WaitForValidFile("/etc/gnss/GNSSLog.cfg", 156, 3000));
    EXPECT_TRUE(WaitForValidFile("/etc/gnss/GNSSPltf.cfg", 1172, 3000));
    EXPECT_TRUE(WaitForValidFile("/etc/gnss/GNSSTA.cfg", 24, 3000));
    // The user configuration waits for the chip's revision, which this start does not reach.
    struct stat st;
    EXPECT_NE(stat("/etc/gnss/GNSSUser.cfg", &st), 0);
    ASSERT_NE(m_harness.stop(SIGTERM), -1);

    // Severities 1 to 7 in place of the defaults, with the checksum made to fit.
    std::string ta = LocatordHarness::readFile("/etc/gnss/GNSSTA.cfg");
    ASSERT_EQ(ta.size(), 24u);
    for (int g = 0; g < 7; ++g) ta[12 + size_t(g)] = char(g + 1);
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; ++i) sum += uint8_t(ta[i]);
    for (int i = 0; i < 4; ++i) ta[20 + size_t(i)] = char(uint8_t(~sum >> (8 * i)));
    ASSERT_TRUE(ValidCfgFile(ta, 24));
    std::ofstream("/etc/gnss/GNSSTA.cfg", std::ios::binary | std::ios::trunc) << ta;
    if (system("rm -f /var/log/gnss/GNSS_GNM.log") != 0) {
    }

    ASSERT_TRUE(m_harness.start()) << m_harness.output();
    EXPECT_TRUE(LocatordHarness::waitForText("/var/log/gnss/GNSS_GNM.log",
                                             "TA TRACECFG : SlimPE      : Severity 7", 3000))
        << LocatordHarness::readFile("/var/log/gnss/GNSS_GNM.log");
    EXPECT_EQ(LocatordHarness::readFile("/etc/gnss/GNSSTA.cfg"), ta);
    ASSERT_NE(m_harness.stop(SIGTERM), -1);
}

}  // namespace
