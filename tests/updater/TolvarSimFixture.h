#pragma once

// The simulated camera with a flash that holds a camera's own data (calibration, serial number,
// key block, lens-shading backup, device record, routine files, saved sector) and a depth-chip
// image built on the same flash beforehand, whose kept sectors hold data that must never reach
// the camera.

#include <cstring>
#include <string>
#include <vector>

#include "FirmwareSimFixture.h"
#include "FlashFileSystem.h"
#include "QXCalibRectParameters.h"
#include "QXDeviceMgr.h"
#include "TolvarImage.h"

namespace tolvartest {

using fixtures::Bytes;
using Words = std::vector<uint32_t>;

constexpr uint32_t kSerial = 0x00C0FFEE;
constexpr uint32_t kOldVersion = 0x01000003;
constexpr uint32_t kNewVersion = 0x02010007;
constexpr uint32_t kSectors[] = {0xA1000, 0xA6000, 0xA7000, 0xA8000, 0xAA000, 0xAB000, 0xAC000};
constexpr uint32_t kSavedSector = 0xA9000;
constexpr uint32_t kDeviceSlot = 0xA3000;

inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline QXCalibRectParameters Calibration() {
    return fixtures::SampleCalibration();
}

inline Words WordsOf(uint32_t first, size_t count) {
    Words w(count);
    for (size_t i = 0; i < count; ++i) w[i] = first + uint32_t(i);
    return w;
}

class TolvarSimTest : public fwtest::FirmwareSimTest {
protected:
    TolvarSimTest() : m_savedMgr(g_deviceMgr) {
        // The device object looks the camera up by serial only when a manager exists; the
        // transport is open already.
        g_deviceMgr = nullptr;
    }
    ~TolvarSimTest() override { g_deviceMgr = m_savedMgr; }

    void SetUp() override {
        FirmwareSimTest::SetUp();
        BuildImage();
        SetUpCamera();
        ibinPath = dir.File("tolvar.ibin", fixtures::TolvarImageFile("2.1.0.7", image));
        backupDirectory = dir.Path() + "/backup";
        Mark();
    }

    // The new image: its own file system with version, routine files, data files and a device
    // record, and data in every sector the update must keep.
    void BuildImage() {
        flash->FormatWithSerial(0x12345678);
        {
            CFlashFileSystem fs(access.get());
            ASSERT_TRUE(fs.Open(true, true));
            ASSERT_TRUE(fs.WriteTolvarVersion(kNewVersion));
            imageApga = WordsOf(0xCC000000, 16);
            ASSERT_TRUE(fs.WriteFile(204, imageApga.data(), 16, false));
            for (uint32_t f = 11; f <= 13; ++f) {
                Words routine = WordsOf(f << 24, 31);
                routine.push_back(0x28000000);
                ASSERT_TRUE(fs.WriteFile(f, routine.data(), uint32_t(routine.size()), false));
            }
            imageData = WordsOf(0x5EED0000, 1023);
            ASSERT_TRUE(fs.WriteFile(30, imageData.data(), 1023, false));
            Bytes record(1024);
            for (size_t i = 0; i < 256; ++i) {
                const uint32_t v = 0xAA000000 + uint32_t(i);
                std::memcpy(&record[4 * i], &v, 4);
            }
            ASSERT_TRUE(fs.WriteSlotRecord(record.data()));
            ASSERT_TRUE(fs.Close());
        }
        const Bytes foreign = fixtures::SampleBytes(0x1000, 99);
        for (uint32_t s : kSectors) flash->Poke(s, foreign.data(), foreign.size());
        flash->Poke(kSavedSector, foreign.data(), foreign.size());
        const Bytes unused = fixtures::SampleBytes(0x2000, 98);
        flash->Poke(0xB0000, unused.data(), unused.size());
        image.assign(flash->Image().begin() + 0xA0000, flash->Image().end());
    }

    // The camera before the update.
    void SetUpCamera() {
        flash->FormatWithSerial(kSerial);
        {
            CFlashFileSystem fs(access.get());
            ASSERT_TRUE(fs.Open(true, true));
            Bytes region(4096);
            ASSERT_TRUE(fs.ReadCalibrationA(region.data()));
            ASSERT_TRUE(serializeCalibRectParametersToRegion(Calibration(), region.data(), 4096));
            ASSERT_TRUE(fs.WriteCalibrationA(region.data()));
            ASSERT_TRUE(fs.WriteTolvarVersion(kOldVersion));
            cameraApga = WordsOf(0xCC100000, 40);
            ASSERT_TRUE(fs.WriteFile(204, cameraApga.data(), 40, false));
            for (uint32_t f = 11; f <= 13; ++f) {
                cameraRoutines[f - 11] = WordsOf(f << 24 | 0x00100000, 47);
                cameraRoutines[f - 11].push_back(0x28000000);
                ASSERT_TRUE(fs.WriteFile(f, cameraRoutines[f - 11].data(), 48, false));
            }
            cameraRecord.assign(1024, 0);
            for (size_t i = 0; i < 256; ++i) {
                uint32_t v = 0xBB000000 + uint32_t(i);
                if (i == 4) v = 0xFFFFFFFF;
                std::memcpy(&cameraRecord[4 * i], &v, 4);
            }
            ASSERT_TRUE(fs.WriteSlotRecord(cameraRecord.data()));
            ASSERT_TRUE(fs.Close());
        }
        // Signatures, key block, region 11, lens-shading backup, region 13 and region 7.
        uint32_t seed = 1;
        for (uint32_t s : kSectors) {
            if (s == 0xA1000) continue;
            const Bytes bytes = fixtures::SampleBytes(0x1000, seed++);
            flash->Poke(s, bytes.data(), bytes.size());
        }
        // A camera whose depth chip was updated before: the saved sector is as a completed
        // update leaves it.
        Bytes saved = fixtures::SampleBytes(0x1000, 50);
        saved[0] = savedSectorFirstByte;
        flash->Poke(kSavedSector, saved.data(), saved.size());
        before = flash->Image();
    }

    Bytes Sector(const Bytes& from, uint32_t address) const {
        return Bytes(from.begin() + address, from.begin() + address + 0x1000);
    }
    Bytes Sector(uint32_t address) const { return Sector(flash->Image(), address); }
    Bytes ImageSector(uint32_t address) const {
        return Bytes(image.begin() + (address - 0xA0000),
                     image.begin() + (address - 0xA0000) + 0x1000);
    }

    // The update as a run of the updater makes it.
    bool RunUpdate(bool rectify, bool skipFile204) {
        CTolvarImage tolvar(access.get(), &ticks, kSerial, nullptr);
        tolvar.SetBackupDirectory(backupDirectory);
        if (!tolvar.LoadFromFile(ibinPath.c_str())) return false;
        return tolvar.Update(rectify, skipFile204);
    }
    // An update whose power is cut after the given number of flash writes; the power is back
    // when it returns.
    void RunUpdateCutAfterWrites(uint32_t writes) {
        flash->CutPowerAfterWrites(writes);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RunUpdate(true, false));
        testing::internal::GetCapturedStdout();
        flash->RestorePower();
    }
    std::string BackupFile() const {
        return backupDirectory + "/tolvar-backup-" + std::to_string(kSerial) + ".bin";
    }

    // What a fresh mount finds.
    Words File(uint32_t number) {
        CFlashFileSystem fs(access.get());
        if (!fs.Open(true, false)) return {};
        Words words(1023);
        const int32_t n = fs.ReadFile(number, words.data(), 1023);
        words.resize(n < 0 ? 0 : size_t(n));
        return words;
    }
    Bytes DeviceRecord() {
        CFlashFileSystem fs(access.get());
        Bytes record(1024, 0xFF);
        bool found = false;
        EXPECT_TRUE(fs.Open(true, false));
        EXPECT_TRUE(fs.ReadSlotRecord(record.data(), &found));
        EXPECT_TRUE(found);
        return record;
    }
    uint32_t VersionWord() {
        CFlashFileSystem fs(access.get());
        uint32_t v = 0;
        EXPECT_TRUE(fs.Open(true, false));
        EXPECT_TRUE(fs.ReadTolvarVersion(&v));
        return v;
    }

    // The camera's own data is as it was before the update.
    void ExpectCameraDataKept() {
        for (uint32_t s : kSectors) {
            EXPECT_EQ(Sector(s), Sector(before, s)) << std::hex << s;
        }
        EXPECT_EQ(flash->Word(0xA1000 + 2048), kSerial);
    }
    // The saved sector as a completed update leaves it.
    void ExpectSavedSectorFinal() {
        Bytes expected = Sector(before, kSavedSector);
        expected[0] = 0;
        EXPECT_EQ(Sector(kSavedSector), expected);
    }

    // 0xFF: a camera whose depth chip was never updated.
    uint8_t savedSectorFirstByte = 0x00;
    fwtest::TempDir dir;
    Bytes image;
    Bytes before;
    std::string ibinPath;
    std::string backupDirectory;
    Words imageApga, imageData, cameraApga;
    Words cameraRoutines[3];
    Bytes cameraRecord;

private:
    std::shared_ptr<QXDeviceMgr> m_savedMgr;
};

}  // namespace tolvartest
