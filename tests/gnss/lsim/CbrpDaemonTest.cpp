// The real locatord on the simulated chip: once up, with no cell information in this system, its
// cell-ID database file holds the eleven built-in countries, on the disk while the daemon runs; a
// link in that file's place is left as it is, what it leads to untouched, and said once; a file
// that the start cannot open keeps its learned cells.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Denies the first open of a file by another process than this one (the daemon) and allows
// every other, through a fanotify permission listener on the file.
class FirstOpenDenied {
public:
    explicit FirstOpenDenied(const char* path) {
        m_fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_fan < 0 || pipe2(m_stop, O_CLOEXEC) != 0 ||
            fanotify_mark(m_fan, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path) != 0)
            return;
        m_thread = std::thread([this] { Listen(); });
    }
    ~FirstOpenDenied() {
        if (m_thread.joinable()) {
            if (write(m_stop[1], "x", 1) != 1) {
            }
            m_thread.join();
        }
        for (int fd : {m_fan, m_stop[0], m_stop[1]})
            if (fd >= 0) close(fd);
    }
    FirstOpenDenied(const FirstOpenDenied&) = delete;
    FirstOpenDenied& operator=(const FirstOpenDenied&) = delete;

    bool ok() const { return m_thread.joinable(); }
    bool denied() const { return m_denied.load(); }

private:
    void Listen() {
        for (;;) {
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) return;
            alignas(fanotify_event_metadata) char buf[4096];
            const ssize_t n = read(m_fan, buf, sizeof buf);
            if (n <= 0) continue;
            const auto* ev = reinterpret_cast<const fanotify_event_metadata*>(buf);
            for (ssize_t left = n; FAN_EVENT_OK(ev, left); ev = FAN_EVENT_NEXT(ev, left)) {
                fanotify_response r{};
                r.fd = ev->fd;
                r.response = FAN_ALLOW;
                if (ev->pid != getpid() && !m_denied.load()) {
                    r.response = FAN_DENY;
                    m_denied.store(true);
                }
                if (write(m_fan, &r, sizeof r) != ssize_t(sizeof r)) {
                }
                if (ev->fd >= 0) close(ev->fd);
            }
        }
    }

    int m_fan = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_denied{false};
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
    // Said once; the writes of the built-in countries that follow stay quiet about it.
    const std::string log = LocatordHarness::readFile(kLsimLog);
    EXPECT_EQ(1u, Count(log, "CBRP:cbrp_Init: Not opening a link: ")) << log;
    for (const char* quiet :
         {"CBRP:cbrp_Init: Creating new file.", "CBRP:cbrp03_06WriteNodeInFile: Creating new file.",
          "CBRP:cbrp03_06WriteNodeInFile: Create File failed."})
        EXPECT_EQ(0u, Count(log, quiet)) << quiet;
}

// A file of learned cells whose open at the start fails (denied here by a fanotify listener, as
// an I/O error or a full descriptor table would fail it) is neither emptied nor rewritten: the
// database works in memory for this start, and says so once.
TEST_F(CbrpDaemonTest, AFileThatTheStartCannotOpenKeepsItsLearnedCells) {
    if (system("rm -f /etc/gnss/*.cfg /var/log/gnss/GNSSCbrp.bin /var/log/gnss/GNSS_LSIM.log* "
               "/var/log/gnss/GNSS_GNM.log*") != 0) {
    }
    // The eleven built-in countries, then a country, its network and a learned GSM cell.
    std::string learned;
    {
        const auto record = [](int32_t lat, int32_t lon, uint16_t count, uint8_t type, uint16_t mcc,
                               uint16_t mnc, uint32_t lac, uint32_t cid) {
            std::string r(28, '\0');
            memcpy(&r[0], &lat, 4);
            memcpy(&r[4], &lon, 4);
            memcpy(&r[8], &count, 2);
            r[11] = char(type);
            memcpy(&r[12], &mcc, 2);
            memcpy(&r[14], &mnc, 2);
            memcpy(&r[16], &lac, 4);
            memcpy(&r[20], &cid, 4);
            return r;
        };
        const uint16_t builtIn[] = {404, 405, 406, 310, 311, 312, 313, 314, 315, 316, 450};
        for (uint16_t mcc : builtIn) learned += record(1000, 2000, 1, 0, mcc, 0, 0, 0);
        learned += record(0, 0, 0, 0, 262, 0, 0, 0) + record(0, 0, 0, 0, 262, 1, 0, 0) +
                   record(4194304, -4853438, 7, 1, 262, 1, 10, 20);
        std::ofstream out(kCbrpFile, std::ios::binary);
        out << learned;
    }
    ASSERT_TRUE(LocatordHarness::handToDaemon(kCbrpFile));
    FirstOpenDenied denial(kCbrpFile);
    ASSERT_TRUE(denial.ok());

    ASSERT_NO_FATAL_FAILURE(AttachBrindle());
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({14}));
    ASSERT_NO_FATAL_FAILURE(StartDaemon(kLongWaitMs, kLongWaitMs));
    ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, "CBRP:Arvex CBRP version 1.2", kLongWaitMs))
        << LocatordHarness::readFile(kLsimLog);
    ASSERT_TRUE(m_harness.alive());
    EXPECT_TRUE(denial.denied()) << "the start's open was not the one denied";
    EXPECT_EQ(learned, LocatordHarness::readFile(kCbrpFile));
    const std::string log = LocatordHarness::readFile(kLsimLog);
    EXPECT_EQ(1u, Count(log, "CBRP:cbrp_Init: Creating new file.")) << log;
    EXPECT_EQ(0u, Count(log, "CBRP:cbrp03_06WriteNodeInFile: Creating new file.")) << log;
    EXPECT_EQ(0u, Count(log, "CBRP:cbrp03_06WriteNodeInFile: Create File failed.")) << log;
}

}  // namespace
