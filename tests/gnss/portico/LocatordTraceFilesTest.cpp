// Trace files of the real locatord that are not regular files of its own: a FIFO or a link
// planted in their place, before the start or while the daemon runs, is a file that cannot be
// opened. The daemon goes on serving its clients and stops in order; the lines of that file are
// said lost once, and a link's target is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Le;
using gnsstest::TestClient;

constexpr uint32_t kServiceStart = 0, kPeriodicFix = 3, kNmeaData = 9, kRegisterClient = 61;
const char* const kTraceDir = "/var/log/gnss";
const char* const kReport = "/var/log/gnss/GNSS_OSAL.log";
// Another user of the board, neither root nor the daemon's.
constexpr uid_t kOtherUid = 1234;

std::string TracePath(const std::string& name) {
    return std::string(kTraceDir) + "/" + name;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string LossOf(const std::string& name) {
    return "Trace file " + TracePath(name) + " cannot be opened (";
}

// Makes a FIFO at path as the other user, one that every user may write to; true when it is
// there.
bool MkfifoAsOtherUser(const std::string& path) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (setgid(kOtherUid) != 0 || setuid(kOtherUid) != 0) _exit(2);
        umask(0);
        _exit(mkfifo(path.c_str(), 0666) == 0 ? 0 : 1);
    }
    int st = 0;
    return waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

class LocatordTraceFilesTest : public gnsssim::LocatordFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        // The NMEA module traces every sentence; the others as at start-up.
        ASSERT_TRUE(LocatordHarness::writeTraceConfig({1}));
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
    }
    void TearDown() override {
        LocatordFixture::TearDown();
        for (int fd : m_readers) close(fd);
    }
    // A registered client with a periodic fix of navigation data and NMEA every 100 ms, running
    // on the chip.
    std::unique_ptr<TestClient> FixClient() {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient(10000));
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(Ask(*c, kRegisterClient, 1, Le({{0x4000, 4}, {0xF, 4}}, 112)), 0u);
        EXPECT_EQ(Ask(*c, kServiceStart, 9), 0u);
        EXPECT_EQ(AskOnceStarted(*c, kPeriodicFix, 9, Le({{2, 1}, {0, 1}, {511, 2}, {100, 4}}, 8)),
                  0u);
        EXPECT_TRUE(ChipGot('N', 's', 5000));
        return c;
    }
    // The daemon serves: NMEA reaches the client with the fix, a second client's registration is
    // answered; SIGTERM then stops the fix on the chip and the daemon exits 0.
    void ServesAndStopsInOrder(TestClient& c) {
        EXPECT_TRUE(Next(c, kNmeaData)) << "no NMEA sentence reached the client";
        TestClient second(LocatordHarness::connectClient());
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(Ask(second, kRegisterClient, 1, Le({{0x4000, 4}, {0x1, 4}}, 112)), 0u)
            << "the second client's registration";
        const int st = m_harness.stop(SIGTERM, 10000);
        ASSERT_NE(st, -1) << "locatord did not end on SIGTERM";
        ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
        EXPECT_EQ(WEXITSTATUS(st), 0);
        EXPECT_TRUE(ChipGot('N', 't', 2000)) << "the fix was not stopped on the chip";
    }
    // Keeps a reader on the FIFO, so that it can be opened for writing without waiting.
    void HoldReader(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        m_readers.push_back(fd);
    }
    static bool IsFifo(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    std::vector<int> m_readers;
};

// FIFOs every user may write to: at the manager's file, opened at start-up while the daemon is
// root, with no reader; at the NMEA file, opened once fixes come, with a reader that takes
// nothing.
TEST_F(LocatordTraceFilesTest, FifosAtTraceFilesBeforeTheStartAreLinesLostOnceEach) {
    for (const char* name : {"GNSS_GNM.log", "GNSS_NMEA.log"}) {
        ASSERT_EQ(mkfifo(TracePath(name).c_str(), 0666), 0) << name;
        ASSERT_EQ(chmod(TracePath(name).c_str(), 0666), 0) << name;
    }
    ASSERT_NO_FATAL_FAILURE(HoldReader(TracePath("GNSS_NMEA.log")));
    ASSERT_NO_FATAL_FAILURE(Start());
    auto c = FixClient();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(LocatordHarness::waitForText(kReport, LossOf("GNSS_NMEA.log"), 10000))
        << LocatordHarness::readFile(kReport);
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder(*c));

    const std::string report = LocatordHarness::readFile(kReport);
    for (const char* name : {"GNSS_GNM.log", "GNSS_NMEA.log"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsFifo(TracePath(name)));
        EXPECT_EQ(Count(report, LossOf(name)), 1u) << report;
    }
    EXPECT_EQ(Count(report, "written again"), 0u) << report;
    // The other files go on as usual.
    EXPECT_NE(LocatordHarness::readFile(TracePath("GNSS_SERVER.log")).find("Bytes Read on Socket"),
              std::string::npos);
}

// The trace directory as "/var/log" is kept on many systems (root's, every user may write into
// it, sticky): another user plants a FIFO at the NMEA file while the daemon runs, before the
// first sentence is traced.
TEST_F(LocatordTraceFilesTest, AFifoPlantedWhileRunningIsLinesLostOnce) {
    ASSERT_EQ(chown(kTraceDir, 0, 0), 0);
    ASSERT_EQ(chmod(kTraceDir, 01777), 0);
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    ASSERT_TRUE(MkfifoAsOtherUser(TracePath("GNSS_NMEA.log")));
    auto c = FixClient();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(LocatordHarness::waitForText(kReport, LossOf("GNSS_NMEA.log"), 10000))
        << LocatordHarness::readFile(kReport);
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder(*c));

    const std::string report = LocatordHarness::readFile(kReport);
    EXPECT_EQ(Count(report, LossOf("GNSS_NMEA.log")), 1u) << report;
    EXPECT_EQ(Count(report, "written again"), 0u) << report;
    EXPECT_TRUE(IsFifo(TracePath("GNSS_NMEA.log")));
    // The manager's file, opened before, went on.
    EXPECT_NE(LocatordHarness::readFile(kGnmLog).find("GNM_HAL_START_CNF"), std::string::npos);
}

// Links at trace files opened while the daemon is root (the manager's, the chip link's) and at
// one opened later (NMEA), leading to a file of another user: the target is neither written nor
// handed to the daemon's user, and the daemon goes on without those files.
TEST_F(LocatordTraceFilesTest, ALinkAtATraceFileLeavesItsTargetAsItWas) {
    const std::string target = "/var/log/someone-elses.txt";
    const std::string content = "another user's own lines\n";
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out << content);
    }
    ASSERT_EQ(chown(target.c_str(), kOtherUid, kOtherUid), 0);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::vector<std::string> links = {"GNSS_GNM.log", "GNSS_HAL.log", "GNSS_NMEA.log"};
    for (const std::string& name : links)
        ASSERT_EQ(symlink(target.c_str(), TracePath(name).c_str()), 0) << name;

    ASSERT_NO_FATAL_FAILURE(Start());
    auto c = FixClient();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(LocatordHarness::waitForText(kReport, LossOf("GNSS_NMEA.log"), 10000))
        << LocatordHarness::readFile(kReport);
    ASSERT_NO_FATAL_FAILURE(ServesAndStopsInOrder(*c));

    struct stat st;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_EQ(LocatordHarness::readFile(target), content);
    EXPECT_EQ(st.st_uid, kOtherUid);
    EXPECT_EQ(st.st_gid, kOtherUid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string report = LocatordHarness::readFile(kReport);
    for (const std::string& name : links) {
        SCOPED_TRACE(name);
        ASSERT_EQ(lstat(TracePath(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // The two files of the start-up may fail as one loss, said by the first.
        EXPECT_LE(Count(report, LossOf(name)), 1u) << report;
    }
    EXPECT_EQ(Count(report, LossOf("GNSS_NMEA.log")), 1u) << report;
}

}  // namespace
