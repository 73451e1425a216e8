// Calibration block, rectification routines and the APGA routine stored through the device on
// the simulated camera's flash; failures must leave what the flash held.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AsmTestFiles.h"
#include "CalibFixtures.h"
#include "QXDeviceFixture.h"
#include "QXUVCImpl.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

constexpr uint32_t kApgaFile = 204;
constexpr uint32_t kEndWord = 0x28000000;

// Three rectified modes of set 0 inside 1280 x 800 raw images.
QXCalibRectParameters threeModes() {
    QXCalibRectParameters c = calibtest::validCalibration();
    c.numRectifiedModesLR = 3;
    c.modesLR[0][0] = {512, 512, 320, 240, 640, 480};
    c.modesLR[0][1] = {600, 600, 320.5f, 180, 640, 360};
    c.modesLR[0][2] = {600, 600, 319.5f, 239.5f, 640, 480};
    return c;
}

uint32_t LittleWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class QXDeviceFlashDataTest : public QXDeviceTest {
protected:
    // A fresh mount on its own transport and flash access: what a later process would find.
    struct FreshMount {
        FreshMount() : access(&uvc, 0, nullptr), fs(&access) { EXPECT_TRUE(uvc.Open(0, true)); }
        CQXUVC uvc;
        CFlashAccess access;
        CFlashFileSystem fs;
    };

    Words StoredFile(uint32_t file) {
        FreshMount m;
        Words words(CFlashFileSystem::kMaxFileWords);
        if (!m.fs.Open(true, false)) return {};
        const int32_t n = m.fs.ReadFile(file, words.data(), uint32_t(words.size()));
        words.resize(n < 0 ? 0 : size_t(n));
        return words;
    }
    Bytes DeviceRecord() {
        FreshMount m;
        Bytes record(1024);
        EXPECT_TRUE(m.fs.Open(true, false));
        EXPECT_TRUE(m.fs.ReadSlotRecord(record.data()));
        return record;
    }
    Bytes Region(uint32_t address) {
        const auto& image = flash->Image();
        return Bytes(image.begin() + address, image.begin() + address + 4096);
    }
    // Puts words into file 204 as an earlier APGA set-up would have left them.
    void StoreOldApga(const Words& words) {
        CFlashFileSystem* fs = QXDeviceTestPeer::FileSystem(*device);
        ASSERT_TRUE(fs->WriteFile(kApgaFile, words.data(), uint32_t(words.size()), true));
        Mark();
    }
    bool Apga(const std::string& path, std::string* printed = nullptr) {
        testing::internal::CaptureStdout();
        const bool ok = device->setAptinaAPGA(path.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return ok;
    }
    // Programs and erases since the mark.
    size_t FlashWrites() { return flash->Count().pagePrograms + flash->Count().sectorErases; }

    AsmTempDir dir;
};

TEST_F(QXDeviceFlashDataTest, CalibrationToRegionZeroKeepsTheSerialAndSetsUpRectification) {
    QXDevice& d = Open();
    const Bytes before = Region(kRegion0);
    const QXCalibRectParameters cal = threeModes();
    ASSERT_TRUE(d.writeCalibRectParamters(cal, false));
    EXPECT_EQ(flash->Count().programErrors, 0u);

    const Bytes after = Region(kRegion0);
    EXPECT_EQ(LittleWord(after.data() + 2048), kSerial);
    EXPECT_EQ(Bytes(after.begin() + 2048, after.begin() + 4092),
              Bytes(before.begin() + 2048, before.begin() + 4092));
    Bytes block(kCalibBlockSize);
    int32_t length = 0;
    ASSERT_TRUE(serializeCalibRectParameters(cal, block.data(), length));
    EXPECT_EQ(Bytes(after.begin(), after.begin() + long(kCalibBlockSize)), block);
    EXPECT_EQ(Bytes(after.begin() + long(kCalibBlockSize), after.begin() + 2048),
              Bytes(2048 - kCalibBlockSize, 0xFF));

    // Routines 11 to 13 with their first and last words, as a later process finds them.
    const uint32_t firstWords[3] = {0x0B000000, 0x0C000000, 0x0D000001};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        Words routine = StoredFile(11 + mode);
        ASSERT_GE(routine.size(), 78u);
        EXPECT_EQ(routine[0], firstWords[mode]);
        EXPECT_EQ(routine[1], 0xC0100004u);
        EXPECT_EQ(routine[37], 0xC0100050u);
        EXPECT_EQ(routine[77], kEndWord);
    }
    // The device record: fixed words and the depth factor of mode 0 (baseline times focal).
    const Bytes record = DeviceRecord();
    EXPECT_EQ(LittleWord(record.data() + 4), 1000u);
    EXPECT_EQ(LittleWord(record.data() + 8), 0u);
    EXPECT_EQ(LittleWord(record.data() + 12), 65535u);
    EXPECT_EQ(LittleWord(record.data() + 44), 156u);
    double factor = 0;
    std::memcpy(&factor, record.data() + 20, sizeof factor);
    EXPECT_EQ(factor, double(58.8f * 512.0f));

    // What was written reads back as the same calibration.
    QXCalibRectParameters back{};
    ASSERT_TRUE(d.readCalibRectParameters(back, false));
    EXPECT_EQ(back.modesLR[0][2].rpx, 319.5f);
}

TEST_F(QXDeviceFlashDataTest, CalibrationToRegionSevenLeavesRoutinesAlone) {
    QXDevice& d = Open();
    const Bytes region0 = Region(kRegion0);
    EXPECT_TRUE(d.writeCalibRectParamters(threeModes(), true));
    for (const auto& op : flash->Operations()) {
        EXPECT_EQ(op.address & ~0xFFFu, kRegion7) << std::hex << op.address;
    }
    EXPECT_EQ(Region(kRegion0), region0);
    EXPECT_TRUE(StoredFile(11).empty());
    QXCalibRectParameters back{};
    EXPECT_TRUE(d.readCalibRectParameters(back, true));
    EXPECT_EQ(back.numRectifiedModesLR, 3);
}

// A region that could not be read is never written back: that would replace the serial number
// and extra data with bytes that were not read.
TEST_F(QXDeviceFlashDataTest, CalibrationWriteAfterAFailedReadWritesNothing) {
    QXDevice& d = Open();
    const Bytes image = flash->Image();
    flash->FailPageReadsFrom(1);
    EXPECT_FALSE(d.writeCalibRectParamters(threeModes(), false));
    EXPECT_FALSE(d.writeCalibRectParamters(threeModes(), true));
    EXPECT_EQ(FlashWrites(), 0u);
    EXPECT_EQ(flash->Image(), image);
}

TEST_F(QXDeviceFlashDataTest, FailedCalibrationWritesAreFailures) {
    struct Case {
        const char* name;
        bool second;
        bool failErase;
    } cases[] = {
        {"region 0, erase", false, true},
        {"region 0, program", false, false},
        {"region 7, erase", true, true},
        {"region 7, program", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flash->FormatWithSerial(kSerial);
        QXDevice& d = Open();
        if (c.failErase) {
            flash->FailErasesFrom(1);
        } else {
            flash->FailPageWritesFrom(1);
        }
        EXPECT_FALSE(d.writeCalibRectParamters(threeModes(), c.second));
        flash->ClearFaults();
        // No rectification follows a calibration that did not reach the flash.
        EXPECT_TRUE(StoredFile(11).empty());
        device.reset();
    }
}

TEST_F(QXDeviceFlashDataTest, RectificationFailuresAreCaughtAndReportedAsFalse) {
    QXDevice& d = Open();
    QXCalibRectParameters invalid = threeModes();
    invalid.intrinsicsLeft.fx = std::nanf("");
    bool result = true;
    EXPECT_NO_THROW(result = d.setUpRectification(invalid, 3));
    EXPECT_FALSE(result);
    EXPECT_EQ(FlashWrites(), 0u);
    // For region 0 the rectification decides the result; the block itself was stored.
    EXPECT_FALSE(d.writeCalibRectParamters(invalid, false));
    QXCalibRectParameters back{};
    EXPECT_TRUE(d.readCalibRectParameters(back, false));
    EXPECT_TRUE(std::isnan(back.intrinsicsLeft.fx));

    EXPECT_TRUE(d.setUpRectification(threeModes(), 3));
    EXPECT_EQ(StoredFile(13).at(0), 0x0D000001u);
}

TEST_F(QXDeviceFlashDataTest, ApgaRoutineIsStoredAsFile204) {
    QXDevice& d = Open();
    const std::string path = dir.write("apga.txt", "; version 1.2.3\nREG = 0x3100, 0x0001\n");
    std::string printed;
    EXPECT_TRUE(Apga(path, &printed));
    EXPECT_EQ(printed, "QXDevice::setAptinaAPGA(" + path + ")\n");
    // The file table reaches the flash when the file system is closed.
    EXPECT_TRUE(QXDeviceTestPeer::FileSystem(d)->TableDirty());
    device.reset();
    Words stored = StoredFile(kApgaFile);
    ASSERT_GE(stored.size(), 4u);
    stored.resize(4);
    EXPECT_EQ(stored, (Words{0xCC010203, 0x65000031, 0x6D000100, kEndWord}));
}

// A register file that cannot be turned into a whole routine leaves the stored routine as it was.
TEST_F(QXDeviceFlashDataTest, ApgaFilesThatCannotBeConvertedLeaveFile204) {
    std::string longFile = "; version 1.0.0\n";
    for (int i = 0; i < 1100; ++i) longFile += "REG = 0x3100, 0x0001\n";
    struct Case {
        const char* name;
        std::string content;  // empty: no file at all
    } cases[] = {
        {"missing file", ""},
        {"only comments", "; version 1.0.0\n[Section]\n; nothing\n"},
        {"unresolved MIPI set-up",
         "; version 1.0.0\n// MIPI_DATA_RATE = 300\n// MIPI_LANES = 2\nREG = 0x3100, 0x1\n"},
        {"MIPI rate too low", "// MIPI_DATA_RATE = 80\n// MIPI_LANES = 2\n"},
        {"more words than a routine holds", longFile},
    };
    const Words old{0xCC000001, 0x5C003100, kEndWord};
    QXDevice& d = Open();
    StoreOldApga(old);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            c.content.empty() ? dir.path("absent.txt") : dir.write("apga.txt", c.content);
        std::string printed;
        EXPECT_FALSE(Apga(path, &printed));
        EXPECT_EQ(printed.rfind("QXDevice::setAptinaAPGA(" + path + ")\n", 0), 0u);
        EXPECT_EQ(FlashWrites(), 0u);
        EXPECT_FALSE(QXDeviceTestPeer::FileSystem(d)->TableDirty());
    }
    device.reset();
    Words stored = StoredFile(kApgaFile);
    stored.resize(3);
    EXPECT_EQ(stored, old);
}

TEST_F(QXDeviceFlashDataTest, WithoutAFileSystemNothingIsStored) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    CFlashAccess access(&uvc, 0, nullptr);
    QXDevice d(&access, nullptr, -1, true);
    Mark();
    const std::string path = dir.write("apga.txt", "REG = 0x3100, 0x0001\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(d.setAptinaAPGA(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QXDevice::setAptinaAPGA(" + path + ")\n");
    EXPECT_FALSE(d.writeCalibRectParamters(threeModes(), false));
    EXPECT_FALSE(d.setUpRectification(threeModes(), 3));
    EXPECT_EQ(flash->Count().commands, 0u);
}

}  // namespace
