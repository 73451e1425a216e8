// The real locatord started as on a board, in the test's private mount namespace.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "LocatordHarness.h"
#include "NamespaceRequirement.h"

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

class LocatordDaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_harness.ready(&why)) QX_NAMESPACE_UNAVAILABLE("locatord tests skipped: " + why);
    }
    LocatordHarness m_harness{LOCATORD_PATH};
};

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

    EXPECT_TRUE(LocatordHarness::waitForText("/var/log/gnss/GNSS_GNM.log",
                                             "GNM-->GNM : GNM_INIT", 3000))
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

    const int st = m_harness.stop(SIGTERM);
    ASSERT_NE(st, -1) << "locatord did not end on SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), SIGTERM);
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
    EXPECT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), SIGTERM);
}

}  // namespace
