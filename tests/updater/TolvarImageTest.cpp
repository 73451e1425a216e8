// Depth-chip image update on the simulated camera: what it keeps, what it takes from the image,
// how it fails, and how a later run repairs a camera whose update was cut short.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "FirmwarePackage.h"
#include "SimCommandChannel.h"
#include "TolvarBackup.h"
#include "TolvarSimFixture.h"

namespace tolvartest {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Every page programmed lies in a sector that was erased before it in the same run, and no
// sector the update keeps is erased or programmed.
void ExpectNoProgramWithoutErase(const std::vector<qxsim::SimSpiFlash::Operation>& operations) {
    std::set<uint32_t> erased;
    for (const auto& op : operations) {
        const uint32_t sector = op.address & ~0xFFFu;
        EXPECT_FALSE(CTolvarImage::IsKeptSector(sector)) << std::hex << op.address;
        if (op.kind == qxsim::SimSpiFlash::Operation::Erase) {
            erased.insert(sector);
        } else if (op.kind == qxsim::SimSpiFlash::Operation::Program) {
            EXPECT_TRUE(erased.count(sector))
                << "programmed without an erase: " << std::hex << op.address;
        }
    }
}

using TolvarUpdateTest = TolvarSimTest;

TEST_F(TolvarUpdateTest, UpdateKeepsTheCameraDataAndTakesTheImage) {
    access->SetProgress(true);
    ticks.ticks = 0;
    testing::internal::CaptureStdout();
    const bool ok = RunUpdate(true, true);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    // One tick per sector and one per page programmed, at least.
    EXPECT_GE(ticks.ticks, int(96 + flash->Count().pagePrograms));
    EXPECT_TRUE(access->Progress()) << "the caller's progress setting is kept";
    EXPECT_EQ(flash->Count().programErrors, 0u);
    ExpectNoProgramWithoutErase(flash->Operations());
    ExpectCameraDataKept();
    ExpectSavedSectorFinal();
    EXPECT_EQ(VersionWord(), kNewVersion);
    EXPECT_FALSE(Exists(BackupFile())) << "removed after a completed update";

    // The image's data outside the file system and its files arrived; without "-s" its file
    // 204 stays.
    for (uint32_t s = 0xAD000; s < 0xC0000; s += 0x1000) {
        EXPECT_EQ(Sector(s), ImageSector(s)) << std::hex << s;
    }
    EXPECT_EQ(File(30), imageData);
    Words apga = File(204);
    apga.resize(16);
    EXPECT_EQ(apga, imageApga);

    // Routine 11 comes from the camera's calibration; the device record carries its words.
    const Words routine = File(11);
    ASSERT_GE(routine.size(), 78u);
    EXPECT_EQ(routine[0], 0x0B000000u);
    EXPECT_EQ(routine[77], 0x28000000u);
    const Bytes record = DeviceRecord();
    EXPECT_EQ(Le32(record.data() + 4), 1000u);
    double factor = 0;
    std::memcpy(&factor, record.data() + 20, sizeof factor);
    EXPECT_EQ(factor, double(58.8f * 600.0f));
    EXPECT_EQ(Le32(record.data() + 48), 0xAA00000Cu) << "the image's words after the set-up's";
}

TEST_F(TolvarUpdateTest, WithoutRectifyTheRecordWordsAndRoutinesAreKept) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunUpdate(false, true));
    testing::internal::GetCapturedStdout();
    const Bytes record = DeviceRecord();
    EXPECT_EQ(Le32(record.data()), 0xAA000000u);
    for (uint32_t w = 1; w <= 10; ++w) {
        // The camera's word 4 was unset: the image's stays.
        const uint32_t expected = w == 4 ? 0xAA000004u : 0xBB000000u + w;
        EXPECT_EQ(Le32(record.data() + 4 * w), expected) << w;
    }
    EXPECT_EQ(Le32(record.data() + 44), 0xAA00000Bu);
    for (uint32_t f = 11; f <= 13; ++f) {
        Words routine = File(f);
        routine.resize(48);
        EXPECT_EQ(routine, cameraRoutines[f - 11]) << f;
    }
    ExpectCameraDataKept();
}

TEST_F(TolvarUpdateTest, File204IsWrittenBackOnlyWhenNotSkipped) {
    struct Case {
        const char* name;
        bool cameraHasFile;
        bool skip;
        bool expectCamera;
    } cases[] = {
        {"kept with -s", true, false, true},
        {"dropped without -s", true, true, false},
        {"absent on the camera", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCamera();
        if (!c.cameraHasFile) {
            CFlashFileSystem fs(access.get());
            ASSERT_TRUE(fs.Open(true, true));
            ASSERT_TRUE(fs.DeleteFile(204, true));
            fs.Close();
        }
        testing::internal::CaptureStdout();
        ASSERT_TRUE(RunUpdate(true, c.skip));
        testing::internal::GetCapturedStdout();
        Words apga = File(204);
        const Words& expected = c.expectCamera ? cameraApga : imageApga;
        ASSERT_GE(apga.size(), expected.size());
        apga.resize(expected.size());
        EXPECT_EQ(apga, expected);
    }
}

TEST_F(TolvarUpdateTest, BrokenImageFilesAreRefusedBeforeAnythingIsWritten) {
    const Bytes good = fixtures::TolvarImageFile("2.1.0.7", image);
    Bytes shortFile(good.begin(), good.end() - 1);
    Bytes badDigest = good;
    badDigest[4 + 7 + 5] ^= 1;
    Bytes badImage = good;
    badImage[good.size() - 100] ^= 0x80;
    Bytes longText = fixtures::TolvarImageFile(std::string(32, 'v'), image);
    Bytes hugeLength = good;
    hugeLength[3] = 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"length only", {7, 0, 0, 0}},
        {"one image byte missing", shortFile},
        {"digest changed", badDigest},
        {"image changed", badImage},
        {"version text of 32 characters", longText},
        {"length near 4 GB", hugeLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad.ibin", c.bytes);
        CTolvarImage tolvar(access.get(), &ticks, kSerial, nullptr);
        tolvar.SetBackupDirectory(backupDirectory);
        EXPECT_FALSE(tolvar.LoadFromFile(path.c_str()));
        EXPECT_EQ(tolvar.GetVersionText(), nullptr);
        EXPECT_FALSE(tolvar.Update(true, false));
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(flash->Image(), before);
    }
    CTolvarImage tolvar(access.get(), &ticks, kSerial, nullptr);
    EXPECT_FALSE(tolvar.LoadFromFile((dir.Path() + "/absent.ibin").c_str()));
    EXPECT_FALSE(tolvar.LoadFromFile(nullptr));
}

TEST_F(TolvarUpdateTest, VersionTextsUpTo31Characters) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {{"", nullptr},
                 {"2.1.0.7", "2.1.0.7"},
                 {std::string(31, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}};
    for (const Case& c : cases) {
        const std::string path = dir.File("v.ibin", fixtures::TolvarImageFile(c.text, image));
        CTolvarImage tolvar(access.get(), nullptr, kSerial, nullptr);
        ASSERT_TRUE(tolvar.LoadFromFile(path.c_str())) << c.text;
        if (c.expected) {
            EXPECT_STREQ(tolvar.GetVersionText(), c.expected);
        } else {
            EXPECT_EQ(tolvar.GetVersionText(), nullptr);
        }
    }
}

TEST_F(TolvarUpdateTest, ALoadedPackageSuppliesTheImage) {
    const auto hex = fixtures::SampleHexImage(0x100, 0x200, 3);
    const Bytes app = fixtures::ToBytes(fixtures::UnsignedHexImage("1.0.70.21", hex));
    std::vector<fixtures::PackageEntry> entries = {
        {16, {1, 0, 70, 21}, app},
        {17, {2, 1, 0, 7}, fixtures::TolvarImageFile("2.1.0.7", image)},
        {18, {7, 8, 0, 0}, fixtures::IspImage(5, 6, 13)},
        {19, {1, 0, 70, 20}, app}};
    CFirmwarePackage package(nullptr, kSerial);
    ASSERT_TRUE(package.LoadPackageData(fixtures::Package({3, 1, 4, 1}, entries).data(),
                                        fixtures::Package({3, 1, 4, 1}, entries).size()));
    CTolvarImage tolvar(access.get(), &ticks, kSerial, &package);
    tolvar.SetBackupDirectory(backupDirectory);
    // The path is not looked at while a package is loaded.
    ASSERT_TRUE(tolvar.LoadFromFile("/nonexistent/tolvar.ibin"));
    EXPECT_STREQ(tolvar.GetVersionText(), "2.1.0.7");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(tolvar.Update(true, true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(VersionWord(), kNewVersion);

    entries[1].image.back() ^= 1;
    CFirmwarePackage corrupt(nullptr, kSerial);
    ASSERT_TRUE(corrupt.LoadPackageData(fixtures::Package({3, 1, 4, 1}, entries).data(),
                                        fixtures::Package({3, 1, 4, 1}, entries).size()));
    CTolvarImage fromCorrupt(access.get(), &ticks, kSerial, &corrupt);
    EXPECT_FALSE(fromCorrupt.LoadFromFile(ibinPath.c_str()));
    CTolvarImage withoutPackage(access.get(), &ticks, kSerial, nullptr);
    EXPECT_FALSE(withoutPackage.LoadFromPackage());
}

// Failed erases, page writes and read-backs end the update with false; the camera's own data
// stays, and the backup is left for the next run.
TEST_F(TolvarUpdateTest, FlashFailuresFailTheUpdate) {
    struct Case {
        const char* name;
        void (qxsim::SimSpiFlash::*fault)(uint32_t);
        uint32_t nth;
    } cases[] = {
        {"first erase", &qxsim::SimSpiFlash::FailErasesFrom, 1},
        {"a later erase", &qxsim::SimSpiFlash::FailErasesFrom, 40},
        {"first page write", &qxsim::SimSpiFlash::FailPageWritesFrom, 1},
        {"a later page write", &qxsim::SimSpiFlash::FailPageWritesFrom, 30},
        {"the read-back", &qxsim::SimSpiFlash::FailPageReadsFrom, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCamera();
        RemoveTolvarBackup(BackupFile());
        Mark();
        ((*flash).*(c.fault))(c.nth);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RunUpdate(true, false));
        testing::internal::GetCapturedStdout();
        flash->ClearFaults();
        ExpectCameraDataKept();
        EXPECT_TRUE(Exists(BackupFile()));
    }
}

// An erase that the camera reports done but that left the sector as it was is caught by the
// read-back.
TEST_F(TolvarUpdateTest, WrittenRunsAreReadBack) {
    auto& channel = camera->Channel();
    auto erase = channel.GetHandler(0x1B);
    channel.SetHandler(0x1B,
                       [erase](qxsim::SimCameraDevice& d, qxsim::SimCommandChannel::Exchange& x) {
                           if (x.request.Word(3) != 0xB0000) erase(d, x);
                       });
    flash->PokeWord(0xB0000, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunUpdate(true, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not hold what was written"),
              std::string::npos);
}

TEST_F(TolvarUpdateTest, NoBackupNoErase) {
    // A directory that cannot be made: its parent is a file.
    const std::string file = dir.File("plain", std::string("x"));
    backupDirectory = file + "/backup";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunUpdate(true, false));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Cannot save the camera's data"), std::string::npos) << printed;
    EXPECT_EQ(flash->Count().sectorErases, 0u);
    EXPECT_EQ(flash->Count().pagePrograms, 0u);
}

TEST_F(TolvarUpdateTest, WithoutABackupDirectoryTheUpdateKeepsNoHostCopy) {
    backupDirectory.clear();
    testing::internal::CaptureStdout();
    const bool ok = RunUpdate(true, false);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    ExpectCameraDataKept();
    ExpectSavedSectorFinal();
    EXPECT_FALSE(Exists(dir.Path() + "/backup"));
    // Not in the working directory either.
    EXPECT_FALSE(Exists("tolvar-backup-" + std::to_string(kSerial) + ".bin"));
}

TEST_F(TolvarUpdateTest, ADamagedBackupStopsTheUpdate) {
    ASSERT_EQ(mkdir(backupDirectory.c_str(), 0700), 0);
    fixtures::WriteFile(BackupFile(), Bytes(100, 0x42));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunUpdate(true, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(BackupFile()), std::string::npos);
    EXPECT_EQ(flash->Count().sectorErases, 0u);
    EXPECT_EQ(flash->Count().pagePrograms, 0u);
    EXPECT_TRUE(Exists(BackupFile()));
}

// A backup left by an update that completed (the saved sector holds its final contents) is
// dropped: the flash is read as it is.
TEST_F(TolvarUpdateTest, ABackupOfACompletedUpdateIsDropped) {
    TolvarSavedData stale;
    stale.serialNumber = kSerial;
    std::memcpy(stale.savedSector, before.data() + kSavedSector, 4096);
    std::memset(stale.deviceRecord, 0x77, sizeof stale.deviceRecord);
    flash->Poke(kSavedSector, "", 1);
    before[kSavedSector] = 0;
    ASSERT_TRUE(SaveTolvarBackup(BackupFile(), stale));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunUpdate(false, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Restoring"), std::string::npos);
    EXPECT_EQ(Le32(DeviceRecord().data() + 4), 0xBB000001u) << "not the stale record";
    EXPECT_FALSE(Exists(BackupFile()));
}

// A backup names the image its update writes: the update completed only when the superblock
// shows that image and the saved sector its final contents. A backup without that name, as
// earlier versions left it, goes by the saved sector and a superblock that shows a version.
TEST_F(TolvarUpdateTest, ABackupIsDroppedOnlyWhenTheFlashHoldsItsImage) {
    struct Case {
        const char* name;
        bool named;
        uint32_t image;
        bool versionShown;  // else superblock words 5 and 6 are both unset
        bool restored;
    } cases[] = {
        {"no image named", false, 0, true, false},
        {"no image named, no version shown", false, 0, false, true},
        {"the image the flash shows", true, kOldVersion, true, false},
        {"an image the flash does not show", true, kNewVersion, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCamera();
        if (!c.versionShown) {
            flash->PokeWord(0xA0000 + 4 * 5, 0xFFFFFFFF);
            flash->PokeWord(0xA0000 + 4 * 6, 0xFFFFFFFF);
        }
        TolvarSavedData stale;
        stale.serialNumber = kSerial;
        std::memcpy(stale.savedSector, before.data() + kSavedSector, 4096);
        std::memset(stale.deviceRecord, 0x77, sizeof stale.deviceRecord);
        stale.imageVersionKnown = c.named;
        stale.imageVersion = c.image;
        ASSERT_TRUE(SaveTolvarBackup(BackupFile(), stale));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(RunUpdate(false, false));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("Restoring") != std::string::npos, c.restored) << printed;
        EXPECT_EQ(Le32(DeviceRecord().data() + 4), c.restored ? 0x77777777u : 0xBB000001u);
        EXPECT_FALSE(Exists(BackupFile()));
    }
}

// The power goes at every point of the update; a second run always ends with a whole camera,
// whether its depth chip was updated before (first byte of the saved sector 0x00, as a completed
// update leaves it) or never (0xFF), and whichever format the backup has: the first names no
// image, the second names the image, the third, as this run writes it, also keeps the
// superblock from before the update.
struct PowerCutCase {
    uint8_t savedSectorFirstByte;
    int backupFormat;
};

class TolvarPowerCutTest : public TolvarSimTest, public testing::WithParamInterface<PowerCutCase> {
protected:
    // The backup as an earlier flashkit would have left it.
    void KeepFormat(int format) {
        if (format == 3) return;
        TolvarSavedData saved;
        ASSERT_EQ(LoadTolvarBackup(BackupFile(), kSerial, saved), TolvarBackupState::Loaded);
        saved.superblockKnown = false;
        saved.imageVersionKnown = format == 2;
        ASSERT_TRUE(SaveTolvarBackup(BackupFile(), saved));
    }
};

TEST_P(TolvarPowerCutTest, PowerCutsAnywhereAreRepairedByTheNextRun) {
    savedSectorFirstByte = GetParam().savedSectorFirstByte;
    const int format = GetParam().backupFormat;
    SetUpCamera();
    Open();
    // The writes of an update that is not cut.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunUpdate(true, false));
    testing::internal::GetCapturedStdout();
    const uint32_t writes = uint32_t(flash->Operations().size());
    const Bytes completed = flash->Image();
    ASSERT_GT(writes, 100u);

    for (uint32_t cut = 0; cut < writes; ++cut) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << writes);
        SetUpCamera();
        Open();
        RunUpdateCutAfterWrites(cut);
        ExpectCameraDataKept();
        KeepFormat(format);
        if (format == 3) {
            // The next run is cut too, before its first erase: the backup it saves again still
            // tells what the first run changed.
            Open();
            RunUpdateCutAfterWrites(0);
        }
        Open();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(RunUpdate(true, false));
        const bool restored =
            testing::internal::GetCapturedStdout().find("Restoring") != std::string::npos;
        // A cut before the first erase changed nothing: the third format shows it and the data
        // come from the flash. By the earlier rules the first format took the camera updated
        // before for one whose update completed, and the second saw its superblock without the
        // new image.
        const bool untouchedReadFromFlash =
            format == 3 || (format == 1 && savedSectorFirstByte == 0x00);
        EXPECT_EQ(restored, cut > 0 || !untouchedReadFromFlash);
        ExpectCameraDataKept();
        ExpectSavedSectorFinal();
        EXPECT_FALSE(Exists(BackupFile()));
        // Everything the update writes is as an uncut update leaves it.
        for (uint32_t s = 0xA0000; s < 0x100000; s += 0x1000) {
            if (CTolvarImage::IsKeptSector(s)) continue;
            // Slot and data sectors carry erase counters that differ with the path taken.
            if (s == 0xA0000 || s == 0xA2000 || s == 0xA3000 || s >= 0xC0000) continue;
            EXPECT_EQ(Sector(s), Sector(completed, s)) << std::hex << s;
        }
        EXPECT_EQ(VersionWord(), kNewVersion);
        Words apga = File(204);
        apga.resize(cameraApga.size());
        EXPECT_EQ(apga, cameraApga);
        const Words routine = File(11);
        ASSERT_GE(routine.size(), 78u);
        EXPECT_EQ(routine[0], 0x0B000000u);
        EXPECT_EQ(routine[77], 0x28000000u);
        EXPECT_EQ(File(30), imageData);
        const Bytes record = DeviceRecord();
        EXPECT_EQ(Le32(record.data() + 4), 1000u);
        for (uint32_t w = 7; w <= 10; ++w) EXPECT_EQ(Le32(record.data() + 4 * w), 0xBB000000u + w);
        if (HasFailure()) break;
    }
}

const PowerCutCase kPowerCutCases[] = {{0x00, 3}, {0xFF, 3}, {0x00, 2},
                                       {0xFF, 2}, {0x00, 1}, {0xFF, 1}};

std::string PowerCutCaseName(const testing::TestParamInfo<PowerCutCase>& info) {
    const char* const formats[] = {"", "FirstFormat", "SecondFormat", ""};
    return std::string(info.param.savedSectorFirstByte == 0 ? "UpdatedBefore" : "NeverUpdated") +
           formats[info.param.backupFormat];
}

INSTANTIATE_TEST_SUITE_P(Cameras, TolvarPowerCutTest, testing::ValuesIn(kPowerCutCases),
                         PowerCutCaseName);

// An update cut before its first erase leaves the flash as it was and its backup behind; then
// the camera is calibrated again (file 204 rewritten, a device record appended). The next
// update takes the camera's data from the flash, not the older backup, and still writes the
// image.
class TolvarStaleBackupTest : public TolvarSimTest, public testing::WithParamInterface<uint8_t> {};

TEST_P(TolvarStaleBackupTest, ABackupOfAnUpdateThatChangedNothingIsNotRestored) {
    savedSectorFirstByte = GetParam();
    SetUpCamera();
    Open();
    RunUpdateCutAfterWrites(0);
    ASSERT_TRUE(Exists(BackupFile()));
    ASSERT_TRUE(flash->Image() == before);

    const Words recalibrated = WordsOf(0xCC200000, 40);
    Bytes record = cameraRecord;
    const uint32_t word7 = 0xBC000007;
    std::memcpy(&record[4 * 7], &word7, 4);
    {
        CFlashFileSystem fs(access.get());
        ASSERT_TRUE(fs.Open(true, true));
        ASSERT_TRUE(fs.WriteFile(204, recalibrated.data(), uint32_t(recalibrated.size()), false));
        ASSERT_TRUE(fs.WriteSlotRecord(record.data()));
        ASSERT_TRUE(fs.Close());
    }

    Open();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunUpdate(true, false));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Restoring"), std::string::npos) << printed;
    Words apga = File(204);
    apga.resize(recalibrated.size());
    EXPECT_EQ(apga, recalibrated);
    const Bytes after = DeviceRecord();
    EXPECT_EQ(Le32(after.data() + 4 * 7), word7);
    for (uint32_t w = 8; w <= 10; ++w) EXPECT_EQ(Le32(after.data() + 4 * w), 0xBB000000u + w);
    EXPECT_EQ(VersionWord(), kNewVersion);
    EXPECT_EQ(File(30), imageData);
    ExpectCameraDataKept();
    ExpectSavedSectorFinal();
    EXPECT_FALSE(Exists(BackupFile()));
}

INSTANTIATE_TEST_SUITE_P(Cameras, TolvarStaleBackupTest,
                         testing::Values(uint8_t{0x00}, uint8_t{0xFF}),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                             return std::string(info.param == 0 ? "UpdatedBefore" : "NeverUpdated");
                         });

// The factory form keeps nothing of the camera's, but still reports what failed.
TEST_F(TolvarUpdateTest, WholeRegionWriteKeepsNothing) {
    CTolvarImage tolvar(access.get(), &ticks, kSerial, nullptr);
    EXPECT_FALSE(tolvar.WriteWholeRegion()) << "nothing loaded";
    ASSERT_TRUE(tolvar.LoadFromFile(ibinPath.c_str()));
    EXPECT_TRUE(tolvar.WriteWholeRegion());
    EXPECT_EQ(Bytes(flash->Image().begin() + 0xA0000, flash->Image().end()), image);
    EXPECT_EQ(flash->Count().sectorErases, 96u);

    flash->FailErasesFrom(10);
    EXPECT_FALSE(tolvar.WriteWholeRegion());
    flash->ClearFaults();
    flash->FailPageWritesFrom(1);
    EXPECT_FALSE(tolvar.WriteWholeRegion());
}

}  // namespace
}  // namespace tolvartest
