// The calibration, RTC and started-again sector files are never left half written: not by a kill
// in the middle of a store, not by a file system that is full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "NvTestFiles.h"
#include "gnm03HwStatus.h"
#include "gnm12NvDir.h"
#include "gnm12NvStore.h"
#include "gnm12XoCalib.h"

namespace {

using namespace nvtest;

GnmXoCalibData Record(const Bytes& meOnly) {
    GnmXoCalibData r;
    const Bytes b = CalibRecord(1, {}, {}, meOnly);
    memcpy(&r, b.data(), sizeof r);
    return r;
}

GnmNvRtcTime ChipTimeNow(uint32_t rms) {
    const time_t now = time(nullptr);
    tm t;
    gmtime_r(&now, &t);
    GnmNvRtcTime r;
    memset(&r, 0, sizeof r);
    r.u8_Day = uint8_t(t.tm_mday);
    r.u8_Month = uint8_t(t.tm_mon + 1);
    r.u16_Year = uint16_t(t.tm_year + 1900);
    r.u8_Hour = uint8_t(t.tm_hour);
    r.u8_Minute = uint8_t(t.tm_min);
    r.u8_Second = uint8_t(t.tm_sec);
    r.u32_Uncertainty = rms;
    return r;
}

// A sector that never fits the stored file's entry: each backup starts the file again.
GnmNvSector Sector(uint16_t size, uint8_t fill) {
    GnmNvSector s;
    memset(&s, 0, sizeof s);
    s.u32_Version = 1;
    s.u16_TotalSize = 100;
    s.u8_NumSectors = 2;
    s.u8_SectorId = 0;
    s.u16_SectorSize = size;
    memset(s.a_Data, fill, size);
    return s;
}

Bytes SectorFile(uint16_t size, uint8_t fill) {
    return PnvFile(1, 100, 2, {{size, 16}, {0, 0}}, Bytes(size, fill));
}

bool IsWholeRtcFile(const std::optional<Bytes>& f) {
    if (!f || f->size() != 20) return false;
    const uint8_t* p = f->data();
    const uint32_t rms = Le32(p + 12);
    return (rms == 10 || rms == 20) &&
           Le32(p + 16) == Le32(p) + Le32(p + 4) + Le32(p + 8) + rms + 0x55555555u;
}

class NvFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("NV file tests skipped: " + why);
        g_HWStatus.u8_RevisionKnown = 1;
        g_HWStatus.revision.u32_ProductId = 256;  // Brindle
    }
    void UseDir(const std::string& dir) {
        m_dir = dir;
        Gnm12_00SetNVDir(dir.c_str(), uint32_t(dir.size()));
        Gnm12_02SetCalibDir(dir.c_str(), uint32_t(dir.size()));
    }
    std::optional<Bytes> File(const char* name) const { return ReadFile(m_dir + "/" + name); }
    std::string m_dir;
};

TEST_F(NvFileSafetyTest, AKillInTheMiddleOfStoresLeavesEachFileOldOrNew) {
    UseDir("/var/log/gnss/kill");
    const Bytes a = Part(18, 1), b = Part(18, 2);
    const GnmXoCalibData ra = Record(a), rb = Record(b);
    const GnmNvRtcTime t10 = ChipTimeNow(10), t20 = ChipTimeNow(20);
    const GnmNvSector s3 = Sector(3, 0x33), s700 = Sector(700, 0x77);
    Gnm12_82StoreCalibData(&ra);
    Gnm12_09BackupGncRTCCalib(&t10);
    Gnm12_10BackupGncNvData(&s3);
    std::mt19937 rng(36);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) {
                Gnm12_82StoreCalibData(&rb);
                Gnm12_09BackupGncRTCCalib(&t20);
                Gnm12_10BackupGncNvData(&s700);
                Gnm12_82StoreCalibData(&ra);
                Gnm12_09BackupGncRTCCalib(&t10);
                Gnm12_10BackupGncNvData(&s3);
            }
        }
        usleep(useconds_t(1000 + rng() % 15000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::optional<Bytes> mec = File("GNSS_MEC.bin");
        EXPECT_TRUE(mec == a || mec == b);
        EXPECT_TRUE(IsWholeRtcFile(File("GNSS_RTC.bin")));
        const std::optional<Bytes> pnv = File("GNSS_PNV.bin");
        EXPECT_TRUE(pnv == SectorFile(3, 0x33) || pnv == SectorFile(700, 0x77));
    }
}

TEST_F(NvFileSafetyTest, AFullFileSystemLeavesTheOldFilesWhole) {
    const std::string dir = "/var/log/gnss/small";
    ASSERT_EQ(mkdir(dir.c_str(), 0770), 0);
    ASSERT_EQ(mount("none", dir.c_str(), "tmpfs", 0, "size=64k"), 0) << strerror(errno);
    UseDir(dir);
    const Bytes a = Part(18, 1);
    const GnmXoCalibData ra = Record(a), rb = Record(Part(18, 2));
    const GnmNvRtcTime t10 = ChipTimeNow(10), t20 = ChipTimeNow(20);
    const GnmNvSector s3 = Sector(3, 0x33), s700 = Sector(700, 0x77);
    Gnm12_82StoreCalibData(&ra);
    Gnm12_09BackupGncRTCCalib(&t10);
    Gnm12_10BackupGncNvData(&s3);
    const std::optional<Bytes> rtc = File("GNSS_RTC.bin");
    ASSERT_TRUE(IsWholeRtcFile(rtc));

    {
        std::ofstream filler(dir + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    Gnm12_82StoreCalibData(&rb);
    Gnm12_09BackupGncRTCCalib(&t20);
    Gnm12_10BackupGncNvData(&s700);
    EXPECT_EQ(File("GNSS_MEC.bin"), a);
    EXPECT_EQ(File("GNSS_RTC.bin"), rtc);
    EXPECT_EQ(File("GNSS_PNV.bin"), SectorFile(3, 0x33));
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        EXPECT_TRUE(n == "filler" || n == "GNSS_MEC.bin" || n == "GNSS_RTC.bin" ||
                    n == "GNSS_PNV.bin")
            << n;
    }
    umount2(dir.c_str(), MNT_DETACH);
}

}  // namespace
