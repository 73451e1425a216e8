// Files the real locatord keeps after it has given up root, with the simulated chip and clients
// on the socket: the position cache it stores, counts, hands out and clears, trace files that go
// on rotating in a directory of root's that every user may write into, and trace and test-log
// files that come back in a log directory made anew, or say once that their lines are lost.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Le;
using gnsstest::TestClient;
using Clock = std::chrono::steady_clock;

const char* const kTraceDir = "/var/log/gnss";
const char* const kLut = "/var/log/gnss/GNSS_LUT.txt";
const char* const kPage = "/var/log/gnss/GNSS_PAGE.txt";

constexpr uint32_t kServiceStart = 0, kPeriodicFix = 3, kRegisterClient = 61;
constexpr uint32_t kRegPosCache = 17, kGetRecords = 18, kGetCacheSize = 19, kClearPosCache = 21;
constexpr uint32_t kCacheSessionResp = 22, kCacheData = 23, kServiceStop = 2, kSetPlatform = 25;
constexpr uint32_t kReadPeRev = 68;

uint32_t Get32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t Get16(const Bytes& b, size_t at) {
    uint16_t v = 0;
    memcpy(&v, b.data() + at, 2);
    return v;
}

class LocatordFilesTest : public gnsssim::LocatordFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        AttachBrindle();
    }
    void TearDown() override {
        LocatordFixture::TearDown();
        m_chip.reset();
        // The next test of this process finds the directory as the board has it.
        if (system("rm -rf /var/log/gnss/* /etc/gnss/GNSSLog.cfg /etc/gnss/GNSSPltf.cfg") != 0) {
        }
        chmod(kTraceDir, 0755);
        LocatordHarness::handToDaemon(kTraceDir);
    }
    std::unique_ptr<TestClient> Client(uint32_t capabilities, uint32_t services) {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(Ask(*c, kRegisterClient, 1, Le({{capabilities, 4}, {services, 4}}, 112)), 0u);
        return c;
    }
};

// A position as the chip caches it: UTC, latitude and longitude in the chip's units, altitude,
// speed not available, uncertainty codes.
struct CachedPosition {
    uint32_t utc;
    double latitude, longitude;
    int16_t altitude;
    uint8_t semiMajorCode, altitudeCode;
};

std::vector<uint8_t> ChipRecord(const CachedPosition& p) {
    std::vector<uint8_t> r(32, 0);
    memcpy(&r[0], &p.utc, 4);
    const int32_t lat = int32_t(std::lround(p.latitude * 2147483647.0 / 90.0));
    const int32_t lon = int32_t(std::lround(p.longitude * 2147483648.0 / 180.0));
    memcpy(&r[8], &lat, 4);
    memcpy(&r[12], &lon, 4);
    memcpy(&r[16], &p.altitude, 2);
    r[18] = r[19] = 0xFF;
    r[24] = p.semiMajorCode;
    r[27] = p.altitudeCode;
    return r;
}

// The count of the look-up table as the daemon reads it: the records of the pages in use.
uint32_t LutCount(const std::string& lut) {
    if (lut.size() < 12) return ~0u;
    const Bytes b(lut.begin(), lut.end());
    if (Get32(b, 0) != 0xCCCCAAAAu || Get32(b, 8) != 0xCCCCAAAAu) return ~0u;
    uint32_t count = 0;
    for (uint32_t p = 1; p <= Get16(b, 6); ++p) {
        const size_t at = 16 * p - 4;
        if (at + 16 > b.size()) return ~0u;
        count += Get16(b, at + 12);
    }
    return count;
}

TEST_F(LocatordFilesTest, CachedPositionsAreStoredCountedRetrievedAndClearedByTheDaemonsUser) {
    // The host's services (position caching among them) are known once the chip has started.
    StartDaemon();
    std::vector<CachedPosition> positions;
    std::vector<std::vector<uint8_t>> records;
    for (uint32_t i = 0; i < 40; ++i) {  // more than one page of 31
        positions.push_back(
            {1600000000u + 10 * i, 48.0 + 0.001 * i, -11.5 - 0.001 * i, int16_t(500 + i), 10, 20});
        records.push_back(ChipRecord(positions.back()));
    }
    m_chip->setCachedPositions(records);

    auto c = Client(0x4000, 0x4);
    ASSERT_EQ(Ask(*c, kServiceStart, 5), 0u);
    // Periodic every 10 s; memory threshold 0 %: notified after every page written.
    const Bytes reg = Le({{1, 1}, {0, 1}, {0, 2}, {0, 4}, {10, 2}}, 20);
    ASSERT_EQ(AskOnceStarted(*c, kRegPosCache, 5, reg), 0u);
    ASSERT_TRUE(ChipGot('P', 's', 5000));

    // The chip's cache is full: the daemon pulls the records into its files.
    const uint8_t full[4] = {90, 0, 0, 0};
    ASSERT_TRUE(m_chip->sendRecord('P', 'N', 1, full));
    auto note = Next(*c, kCacheSessionResp);
    ASSERT_TRUE(note) << "no page was stored\n" << LocatordHarness::readFile(kGnmLog);
    EXPECT_EQ(note->requestId, 5u);
    EXPECT_EQ(Get32(note->payload, 0), 1u);
    for (const char* path : {kLut, kPage}) {
        struct stat st;
        ASSERT_EQ(stat(path, &st), 0) << path;
        EXPECT_EQ(st.st_uid, gnsssim::kLocatordUid) << path;
    }
    EXPECT_EQ(m_chip->cachedPositions(), 0u);
    const auto stored = Clock::now();
    while (LutCount(LocatordHarness::readFile(kLut)) != 40 &&
           Clock::now() - stored < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(LutCount(LocatordHarness::readFile(kLut)), 40u);
    // The count stays inside the daemon (the client hears only the status).
    EXPECT_EQ(Ask(*c, kGetCacheSize, 5, Bytes(2, 0)), 0u);

    // The stored records from the oldest on, as many as there are.
    ASSERT_EQ(Ask(*c, kGetRecords, 5, Le({{2, 4}, {0, 2}}, 12)), 0u);
    auto data = Next(*c, kCacheData);
    ASSERT_TRUE(data) << LocatordHarness::readFile(kGnmLog);
    ASSERT_EQ(data->payload.size(), 12808u);
    EXPECT_EQ(data->requestId, 5u);
    ASSERT_EQ(Get16(data->payload, 12800), 40u);
    EXPECT_EQ(Get32(data->payload, 12804), 0u);
    for (uint32_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* r = data->payload.data() + 32 * i;
        const CachedPosition& p = positions[i];
        EXPECT_EQ(r[0], 0x3Fu);
        int16_t alt;
        uint32_t utc;
        float lat, lon;
        uint16_t speed, semiMajor, altUnc;
        memcpy(&alt, r + 2, 2);
        memcpy(&utc, r + 4, 4);
        memcpy(&lat, r + 8, 4);
        memcpy(&lon, r + 12, 4);
        memcpy(&speed, r + 16, 2);
        memcpy(&semiMajor, r + 20, 2);
        memcpy(&altUnc, r + 26, 2);
        EXPECT_EQ(utc, p.utc);
        EXPECT_EQ(alt, p.altitude);
        EXPECT_NEAR(lat, p.latitude, 1e-4);
        EXPECT_NEAR(lon, p.longitude, 1e-4);
        EXPECT_EQ(speed, 0xFFFFu);
        EXPECT_EQ(semiMajor, 15u);  // 10 x (1.1^10 - 1) = 15.9
        EXPECT_EQ(altUnc, 28u);     // 45 x (1.025^20 - 1) = 28.7
    }

    // Clearing empties the look-up table and the chip's cache.
    EXPECT_EQ(Ask(*c, kClearPosCache, 5), 0u);
    EXPECT_TRUE(ChipGot('P', 'l', 5000));
    EXPECT_EQ(LutCount(LocatordHarness::readFile(kLut)), 0u);
    const std::string lut = LocatordHarness::readFile(kLut);
    ASSERT_GE(lut.size(), 12u);
    const Bytes head(lut.begin(), lut.begin() + 12);
    EXPECT_EQ(Get16(head, 4), 0u) << "latest page";
    EXPECT_EQ(Get16(head, 6), 0u) << "pages in use";
    EXPECT_FALSE(c->garbage());
}

// The trace configuration file of the test: every module to its file of 1 KiB, every severity
// and the flow traces on, so that each file fills within moments.
bool WriteSmallTraceFiles() {
    Bytes cfg(156, 0);
    memcpy(cfg.data(), "v.2.4.7", 7);
    cfg[12] = 1;  // flow traces
    cfg[13] = 1;  // all information
    for (size_t n = 0; n < 22; ++n) {
        cfg[18 + 6 * n] = 2;      // FILE
        cfg[18 + 6 * n + 2] = 1;  // 1 KiB
        cfg[18 + 6 * n + 4] = 0x1F;
    }
    uint32_t sum = 0;
    for (size_t i = 0; i < 152; ++i) sum += cfg[i];
    const uint32_t check = ~sum;
    memcpy(cfg.data() + 152, &check, 4);
    std::ofstream out("/etc/gnss/GNSSLog.cfg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(cfg.data()), std::streamsize(cfg.size()));
    return bool(out);
}

// The trace files in the directory (without their ".1").
std::vector<std::string> TraceFiles() {
    std::vector<std::string> out;
    DIR* d = opendir(kTraceDir);
    if (d == nullptr) return out;
    while (struct dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("GNSS_", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".log") == 0)
            out.push_back(name);
    }
    closedir(d);
    return out;
}

// "/var/log/gnss" as many systems keep "/var/log" itself: root's, writable by every user,
// sticky, so that only a file's owner may rename it. The daemon still rotates the trace files it
// opened while root: each one's ".1" appears and is replaced, and the file goes on.
TEST_F(LocatordFilesTest, TraceFilesMadeAsRootRotateInRootsStickyDirectory) {
    ASSERT_EQ(chown(kTraceDir, 0, 0), 0);
    ASSERT_EQ(chmod(kTraceDir, 01777), 0);
    ASSERT_TRUE(WriteSmallTraceFiles());
    Start();
    // Fixes and NMEA every 100 ms.
    auto c = Client(0x4000, 0xF);
    ASSERT_EQ(Ask(*c, kServiceStart, 9), 0u);
    const Bytes periodic = Le({{2, 1}, {0, 1}, {511, 2}, {100, 4}}, 8);
    ASSERT_EQ(AskOnceStarted(*c, kPeriodicFix, 9, periodic), 0u);
    // The manager's, the server's and the chip link's files are opened while the daemon is still
    // root; the chip's NMEA lines start later.
    const std::vector<std::string> files = {"GNSS_GNM.log", "GNSS_SERVER.log", "GNSS_HAL.log",
                                            "GNSS_NMEA.log"};
    auto path = [](const std::string& name) { return std::string(kTraceDir) + "/" + name; };
    struct Seen {
        ino_t firstOld = 0;  // the first ".1"
        bool replaced = false;
        ino_t file = 0;  // the file when its ".1" was replaced
        off_t size = 0;
        bool goesOn = false;  // lines after that
    };
    std::map<std::string, Seen> seen;
    auto allDone = [&] {
        for (const std::string& name : files)
            if (!seen[name].goesOn) return false;
        return true;
    };
    const auto t0 = Clock::now();
    unsigned rounds = 0;
    while (!allDone() && Clock::now() - t0 < std::chrono::seconds(30)) {
        for (const std::string& name : files) {
            Seen& s = seen[name];
            struct stat old, now;
            if (stat((path(name) + ".1").c_str(), &old) != 0 || stat(path(name).c_str(), &now) != 0)
                continue;
            if (s.firstOld == 0) s.firstOld = old.st_ino;
            if (!s.replaced && old.st_ino != s.firstOld) {
                s.replaced = true;
                s.file = now.st_ino;
                s.size = now.st_size;
            } else if (s.replaced && (now.st_ino != s.file || now.st_size != s.size)) {
                s.goesOn = true;
            }
        }
        // A new request now and then: the chip's session is stopped and started again.
        if (++rounds % 10 == 0) {
            EXPECT_EQ(Ask(*c, kPeriodicFix, 9, periodic), 0u);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        EXPECT_NE(seen[name].firstOld, 0u) << "never rotated";
        EXPECT_TRUE(seen[name].replaced) << "its .1 was never replaced";
        EXPECT_TRUE(seen[name].goesOn) << "no line after the second rotation";
    }
    // Every trace file, also those that did not fill, is the daemon's and within its size.
    for (const std::string& name : TraceFiles()) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(stat(path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, gnsssim::kLocatordUid);
        EXPECT_LE(st.st_size, 1024);
    }
}

// A platform configuration that names the trace directory only.
Bytes LogDirectory(const std::string& dir) {
    Bytes w(1016, 0);
    w[0] = 0x20;
    memcpy(w.data() + 524, dir.data(), dir.size());
    return w;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A client's new log directory one level below the daemon's own is made, for its user, and the
// trace and test-log files go there; removed while the daemon runs, it is made again and the
// files come back without a restart, the loss said once.
TEST_F(LocatordFilesTest, ANewOrRemovedLogDirectoryIsMadeAgainAndItsFilesComeBack) {
    const std::string dir = "/var/log/gnss/trace";
    const std::string cmcc = dir + "/GNSS_CMCC.log", osal = dir + "/GNSS_OSAL.log";
    ASSERT_TRUE(LocatordHarness::writeTraceConfig({}, /*allowedInfo=*/true));
    StartDaemon();
    auto c = Client(0x4000, 0xF);
    ASSERT_EQ(Ask(*c, kSetPlatform, 2, LogDirectory(dir)), 0u);
    ASSERT_EQ(Ask(*c, kServiceStart, 5), 0u);
    ASSERT_EQ(AskOnceStarted(*c, kPeriodicFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)), 0u);
    const std::string position = "position(time_stamp, lat, lon, ttff)";
    ASSERT_TRUE(LocatordHarness::waitForText(cmcc, position, 10000))
        << "no test log in " << dir << "\n"
        << LocatordHarness::readFile(kTraceDir + std::string("/GNSS_OSAL.log"));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0770u);
    EXPECT_EQ(st.st_uid, gnsssim::kLocatordUid);

    // The daemon's user may make the directory again below its own, but not that one itself.
    // Moved aside first, in one step: the daemon, which may make the directory and its files
    // again at any moment, cannot put a new file into the directory being emptied.
    const std::string aside = dir + ".removed";
    ASSERT_EQ(rename(dir.c_str(), aside.c_str()), 0) << strerror(errno);
    std::filesystem::remove_all(aside);
    EXPECT_TRUE(LocatordHarness::waitForText(cmcc, position, 10000))
        << "the test log did not return";
    EXPECT_TRUE(LocatordHarness::waitForText(dir + "/GNSS_GNM.log", "GNM", 10000))
        << "the traces did not return";
    ASSERT_EQ(Ask(*c, kServiceStop, 5), 0u);
    EXPECT_TRUE(LocatordHarness::waitForText(cmcc, "gps stop", 10000));
    const std::string removed = "Trace files in " + dir + " were removed";
    EXPECT_EQ(Count(LocatordHarness::readFile(osal), removed), 1u)
        << LocatordHarness::readFile(osal);
}

// A log directory that cannot be made (two levels below an existing one) drops the lines of
// every trace file, which is said once in the directory that worked before; set back, the files
// are written again, which is said once too.
TEST_F(LocatordFilesTest, LinesThatCannotReachTheirFilesAreReportedOnceAndSoIsTheirReturn) {
    const std::string report = std::string(kTraceDir) + "/GNSS_OSAL.log";
    StartDaemon();
    auto c = Client(0x4000, 0xF);
    ASSERT_EQ(Ask(*c, kSetPlatform, 2, LogDirectory("/var/log/gnss/x/y")), 0u);
    // Commands the server traces, in the unreachable directory.
    for (uint32_t id = 10; id < 15; ++id) EXPECT_EQ(Ask(*c, kReadPeRev, id), 2u);
    const std::string lost = "cannot be opened";
    ASSERT_TRUE(LocatordHarness::waitForText(report, lost, 5000))
        << LocatordHarness::readFile(report);
    struct stat st;
    EXPECT_NE(stat("/var/log/gnss/x", &st), 0);

    ASSERT_EQ(Ask(*c, kSetPlatform, 3, LogDirectory(kTraceDir)), 0u);
    for (uint32_t id = 20; id < 25; ++id) EXPECT_EQ(Ask(*c, kReadPeRev, id), 2u);
    const std::string again = std::string("Trace files are written again in ") + kTraceDir;
    ASSERT_TRUE(LocatordHarness::waitForText(report, again, 5000))
        << LocatordHarness::readFile(report);
    const std::string text = LocatordHarness::readFile(report);
    EXPECT_EQ(Count(text, lost), 1u) << text;
    EXPECT_EQ(Count(text, again), 1u) << text;
}

}  // namespace
