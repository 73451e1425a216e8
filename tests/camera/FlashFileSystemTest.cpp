#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FlashFixture.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr uint32_t kSuper = 0xA0000, kTableSlot = 0xA2000, kDeviceSlot = 0xA3000;
const uint32_t kFixedWords[14] = {0xA1000,    0xA2000,    0xA3000, 0xA4000, 0xA5000,
                                  0xFFFFFFFF, 0xFFFFFFFF, 0xA6000, 0xA7000, 0xA8000,
                                  0xA9000,    0xFFFFFFFF, 0xAB000, 0xAC000};

TEST_F(FileSystemTest, ReadWriteMountOfABlankFlashFormats) {
    CaptureStdout();
    ASSERT_TRUE(fs.Open(true, true));
    EXPECT_EQ(GetCapturedStdout(), "Uninitialized file system\n");
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(flash->Word(kSuper + 4 * i), kFixedWords[i]) << i;
    EXPECT_EQ(Counter(kSuper), 0u);
    EXPECT_EQ(Bitmap(kTableSlot), 0xFFFFFFFEu);
    EXPECT_EQ(Counter(kTableSlot), 0u);
    EXPECT_EQ(flash->Count().programErrors, 0u);
    EXPECT_EQ(flash->Count().unframedWrites, 0u);
    // In memory every region word holds its address.
    EXPECT_EQ(fs.GetRegionAddress(11), 0xAA000u);
    EXPECT_TRUE(fs.OpenForRead());
    EXPECT_TRUE(fs.OpenForWrite());
    EXPECT_EQ(fs.GetErasedMask(0), 0xFFFF);
    EXPECT_EQ(fs.GetNotStaleMask(63), 0xFFFF);
    EXPECT_TRUE(fs.Close());
}

TEST_F(FileSystemTest, MountsThatMustNotFormatWriteNothing) {
    struct Case {
        const char* name;
        void (*prepare)(qxsim::SimSpiFlash&);
        bool read, write;
        bool opened;
        const char* output;
    } cases[] = {
        {"read-only blank", [](qxsim::SimSpiFlash&) {}, true, false, true,
         "Uninitialized file system\n"},
        {"no mode, blank", [](qxsim::SimSpiFlash&) {}, false, false, true, ""},
        {"unreadable superblock", [](qxsim::SimSpiFlash& f) { f.FailPageReadsFrom(1); }, true, true,
         false, "Cannot read the file system superblock\n"},
        {"unreadable table",
         [](qxsim::SimSpiFlash& f) {
             f.FormatWithSerial(1);
             f.FailPageReadsFrom(2);
         },
         true, true, false, "Cannot read the file table\n"},
        {"superblock with one word erased",
         [](qxsim::SimSpiFlash& f) {
             f.FormatWithSerial(1);
             f.PokeWord(0xA0004, 0xFFFFFFFF);
         },
         true, true, true, "Uninitialized file system\n"},
    };
    for (const Case& c : cases) {
        flash->Blank();
        flash->ClearFaults();
        c.prepare(*flash);
        const auto before = Image();
        CFlashFileSystem other(access.get());
        CaptureStdout();
        EXPECT_EQ(other.Open(c.read, c.write), c.opened) << c.name;
        EXPECT_EQ(GetCapturedStdout(), c.output) << c.name;
        EXPECT_EQ(other.OpenForWrite(), c.opened && c.write) << c.name;
        EXPECT_TRUE(other.Close()) << c.name;
        EXPECT_EQ(Image(), before) << c.name;
    }
}

TEST_F(FileSystemTest, ACutSuperblockRewriteKeepsTheFiles) {
    MountFormatted();
    const uint32_t data[4] = {1, 2, 3, 4};
    ASSERT_TRUE(fs.WriteFile(9, data, 4, true));
    // The version rewrite erases the superblock; the power goes before it is written again.
    flash->CutPowerAfterWrites(1);
    EXPECT_FALSE(fs.WriteTolvarVersion(PackVersion(1, 2, 3, 4)));
    flash->RestorePower();

    CFlashFileSystem again(access.get());
    CaptureStdout();
    ASSERT_TRUE(again.Open(true, true));
    EXPECT_EQ(GetCapturedStdout(), "Uninitialized file system\n");
    uint32_t back[16] = {};
    EXPECT_EQ(again.ReadFile(9, back, 16), 16);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(flash->Word(kSuper + 4 * i), kFixedWords[i]) << i;
}

TEST_F(FileSystemTest, MountReadsOnlyWhatItNeeds) {
    flash->FormatWithSerial(77);
    struct Case {
        bool read, write;
        size_t transfers;
    } cases[] = {
        {true, false, 10},  // superblock page, slot tail, two table pages: each behind a command
        {true, true, 11},   // and the page masks
    };
    for (const Case& c : cases) {
        CFlashFileSystem other(access.get());
        Mark();
        ASSERT_TRUE(other.Open(c.read, c.write));
        EXPECT_EQ(Transfers(), c.transfers);
        EXPECT_EQ(flash->Count().pagePrograms + flash->Count().sectorErases, 0u);
        other.Close();
    }
}

TEST_F(FileSystemTest, OwnFlashAccessOnANewTransport) {
    flash->FormatWithSerial(5);
    CFlashFileSystem own(nullptr);
    EXPECT_TRUE(own.IsAccessOpened());
    ASSERT_TRUE(own.Open(true, false));
    CFlashAccess::VersionText text;
    ASSERT_TRUE(own.ReadVersions(text, nullptr));
    EXPECT_STREQ(text, "5.8.14.0");
    own.Close();
}

TEST_F(FileSystemTest, SerialNumberIsReadFromRegionZero) {
    flash->FormatWithSerial(0x00C0FFEE);
    ASSERT_TRUE(fs.Open(true, false));
    uint8_t region[4096];
    ASSERT_TRUE(fs.ReadCalibrationA(region));
    uint32_t serial;
    std::memcpy(&serial, region + 2048, 4);
    EXPECT_EQ(serial, 0x00C0FFEEu);
}

// Appends to both slots: the record after the last one that fits erases the slot sector,
// bumps its counter and starts again at record 0.
TEST_F(FileSystemTest, RecordSlotsWrapWithAnEraseAndACounterBump) {
    MountFormatted();
    // Slot 1: the formatted image holds one record; each flushed write appends one.
    for (uint32_t total = 2; total <= 12; ++total) {
        const uint32_t word = total;
        ASSERT_TRUE(fs.WriteFile(1, &word, 1, true));
        const uint32_t records = (total - 1) % 5 + 1;
        EXPECT_EQ(Bitmap(kTableSlot), 0xFFFFFFFFu << records) << total;
        EXPECT_EQ(Counter(kTableSlot), (total - 1) / 5) << total;
    }
    // Slot 2 starts blank: its first append erases it (counter 0).
    uint8_t record[1024], back[1024];
    for (uint32_t n = 1; n <= 7; ++n) {
        std::memset(record, int(n), sizeof record);
        Mark();
        ASSERT_TRUE(fs.WriteSlotRecord(record));
        const uint32_t records = (n - 1) % 3 + 1;
        EXPECT_EQ(Bitmap(kDeviceSlot), 0xFFFFFFFFu << records) << n;
        EXPECT_EQ(Counter(kDeviceSlot), (n - 1) / 3) << n;
        EXPECT_EQ(flash->Count().sectorErases, records == 1 ? 1u : 0u) << n;
        EXPECT_EQ(flash->Count().programErrors, 0u) << n;
        ASSERT_TRUE(fs.ReadSlotRecord(back));
        EXPECT_EQ(std::memcmp(back, record, sizeof record), 0) << n;
    }
}

TEST_F(FileSystemTest, SlotCountsFromTheFlashAreValidated) {
    MountFormatted();
    struct Case {
        uint32_t bitmap;
        bool readable;
        const char* output;
    } cases[] = {
        {0xFFFFFFFF, false, ""},
        {0xFFFFFFF5, false, "Invalid record count in slot 2\n"},
        {0xFFFFFFF0, false, "Invalid record count in slot 2\n"},
        {0x00000000, false, "Invalid record count in slot 2\n"},
        {0xFFFFFFF8, true, ""},
    };
    uint8_t back[1024];
    for (const Case& c : cases) {
        flash->PokeWord(kDeviceSlot + 4088, c.bitmap);
        CaptureStdout();
        EXPECT_EQ(fs.ReadSlotRecord(back), c.readable) << std::hex << c.bitmap;
        EXPECT_EQ(GetCapturedStdout(), c.output) << std::hex << c.bitmap;
        if (c.readable) continue;
        // An append never trusts such a bitmap: it starts the slot again.
        uint8_t record[1024];
        std::memset(record, 0x42, sizeof record);
        Mark();
        ASSERT_TRUE(fs.WriteSlotRecord(record));
        EXPECT_EQ(flash->Count().sectorErases, 1u);
        EXPECT_EQ(Bitmap(kDeviceSlot), 0xFFFFFFFEu);
        EXPECT_EQ(flash->Count().programErrors, 0u);
    }
}

TEST_F(FileSystemTest, AnInvalidTableSlotMountsWithoutFiles) {
    flash->FormatWithSerial(1);
    flash->PokeWord(kTableSlot, 0x00010000);         // file 0 at page 0, four pages
    flash->PokeWord(kTableSlot + 4088, 0xFFFFFFC0);  // six records: more than the slot holds
    CaptureStdout();
    ASSERT_TRUE(fs.Open(true, true));
    EXPECT_EQ(GetCapturedStdout(), "Invalid record count in slot 1\n");
    EXPECT_FALSE(fs.FileExists(0));
    // Nothing in the data area is known to be erased: the first write erases its sector.
    Mark();
    const uint32_t word = 5;
    ASSERT_TRUE(fs.WriteFile(3, &word, 1, false));
    EXPECT_EQ(flash->Count().sectorErases, 1u);
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST_F(FileSystemTest, RegionsCarryTheirEraseCounter) {
    MountFormatted();
    struct Case {
        bool (CFlashFileSystem::*write)(void*);
        bool (CFlashFileSystem::*read)(void*);
        uint32_t address;
    } cases[] = {
        {&CFlashFileSystem::WriteCalibrationA, &CFlashFileSystem::ReadCalibrationA, 0xA1000},
        {&CFlashFileSystem::WriteCalibrationB, &CFlashFileSystem::ReadCalibrationB, 0xA6000},
        {&CFlashFileSystem::WriteSignatureRegion, &CFlashFileSystem::ReadSignatureRegion, 0xA7000},
        {&CFlashFileSystem::WriteRegion3, &CFlashFileSystem::ReadRegion3, 0xA4000},
        {&CFlashFileSystem::WriteRegion11, &CFlashFileSystem::ReadRegion11, 0xAA000},
    };
    for (const Case& c : cases) {
        const uint32_t before = Counter(c.address);
        std::vector<uint8_t> buffer(4096, 0x33), back(4096);
        ASSERT_TRUE((fs.*c.write)(buffer.data())) << std::hex << c.address;
        uint32_t counter;
        std::memcpy(&counter, buffer.data() + 4092, 4);
        EXPECT_EQ(counter, before + 1) << std::hex << c.address;
        EXPECT_EQ(Counter(c.address), before + 1) << std::hex << c.address;
        ASSERT_TRUE((fs.*c.read)(back.data()));
        EXPECT_EQ(back, buffer) << std::hex << c.address;
    }
    ASSERT_TRUE(fs.ClearSavedSector());
    EXPECT_EQ(flash->Word(0xA9000), 0u);
    EXPECT_EQ(Counter(0xA9000), 0u);

    // Index 14 and the two version words are no regions.
    Mark();
    std::vector<uint8_t> buffer(4096);
    for (uint32_t index : {5u, 6u, 14u, 200u}) {
        EXPECT_FALSE(fs.WriteRegion(buffer.data(), index)) << index;
        EXPECT_FALSE(fs.ReadRegion(buffer.data(), index)) << index;
    }
    EXPECT_EQ(Transfers(), 0u);
}

TEST_F(FileSystemTest, VersionWordsNeedTheMountMode) {
    uint32_t version = 0;
    CaptureStdout();
    EXPECT_FALSE(fs.ReadTolvarVersion(&version));
    EXPECT_FALSE(fs.ReadOldTolvarVersion(&version));
    EXPECT_EQ(GetCapturedStdout(),
              "Needs to be open for reading.\nNeeds to be open for reading.\n");

    flash->FormatWithSerial(1);
    flash->PokeWord(kSuper + 24, PackVersion(5, 8, 14, 0));
    ASSERT_TRUE(fs.Open(true, false));
    ASSERT_TRUE(fs.ReadTolvarVersion(&version));
    EXPECT_STREQ(FormatVersion(version), "5.8.14.0");
    CaptureStdout();
    EXPECT_FALSE(fs.WriteTolvarVersion(1));
    EXPECT_FALSE(fs.WriteOldTolvarVersion(1));
    EXPECT_EQ(GetCapturedStdout(),
              "Needs to be open for Writing.\nNeeds to be open for Writing.\n");
    fs.Close();

    ASSERT_TRUE(fs.Open(true, true));
    Mark();
    EXPECT_TRUE(fs.WriteTolvarVersion(PackVersion(5, 8, 14, 0)));
    EXPECT_EQ(Transfers(), 0u);
    EXPECT_TRUE(fs.WriteOldTolvarVersion(PackVersion(5, 8, 14, 0)));
    EXPECT_TRUE(fs.WriteTolvarVersion(PackVersion(5, 9, 0, 1)));
    EXPECT_EQ(flash->Word(kSuper + 20), PackVersion(5, 8, 14, 0));
    EXPECT_EQ(flash->Word(kSuper + 24), PackVersion(5, 9, 0, 1));
    EXPECT_EQ(Counter(kSuper), 2u);
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST(FlashVersionText, PacksAndFormatsFourFields) {
    EXPECT_EQ(PackVersion(0x105, 2, 3, 0x1FF), 0x050203FFu);
    EXPECT_STREQ(FormatVersion(0xFFFFFFFF), "255.255.255.255");
    EXPECT_STREQ(FormatVersion(0), "0.0.0.0");
}

TEST_F(FileSystemTest, CloseWritesADirtyTableOnceAndDisarmsTheLatch) {
    MountFormatted();
    access->SetWriteLatch(true);
    const uint32_t word = 1;
    ASSERT_TRUE(fs.WriteFile(4, &word, 1, false));
    EXPECT_TRUE(fs.TableDirty());
    EXPECT_EQ(Bitmap(kTableSlot), 0xFFFFFFFEu);
    EXPECT_TRUE(fs.Close());
    EXPECT_EQ(Bitmap(kTableSlot), 0xFFFFFFFCu);
    EXPECT_FALSE(access->LatchFlag());
    EXPECT_EQ(access->LatchValue(), 0u);
    Mark();
    EXPECT_TRUE(fs.Close());
    EXPECT_EQ(Transfers(), 0u);
}

TEST_F(FileSystemTest, WriteMountTurnsLatchAndProgressOff) {
    flash->FormatWithSerial(1);
    access->SetWriteLatch(true);
    access->SetProgress(true);
    ASSERT_TRUE(fs.Open(true, true));
    EXPECT_FALSE(access->LatchArmed());
    EXPECT_EQ(access->LatchValue(), 0u);
    EXPECT_FALSE(access->Progress());
}

TEST_F(FileSystemTest, SectorsAreErasedByNumberOnlyInsideTheFileSystem) {
    MountFormatted();
    for (uint32_t sector : {0u, 159u, 256u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(fs.EraseSectorByIndex(sector)) << sector;
    }
    EXPECT_EQ(Transfers(), 0u);
    ASSERT_TRUE(fs.EraseSectorByIndex(0xFF));
    EXPECT_EQ(flash->Operations().back().kind, qxsim::SimSpiFlash::Operation::Program);
    EXPECT_EQ(Counter(0xFF000), 0u);
}

TEST_F(FileSystemTest, ImageFilesKeepTheDeviceStateAcrossRuns) {
    MountFormatted(42);
    const uint32_t words[3] = {0xAABBCCDD, 2, 3};
    ASSERT_TRUE(fs.WriteFile(204, words, 3, false));
    ASSERT_TRUE(fs.Close());
    char path[] = "/tmp/qxflashXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(flash->Save(path));
    flash->Blank();
    ASSERT_TRUE(flash->Load(path));

    CFlashFileSystem again(access.get());
    ASSERT_TRUE(again.Open(true, false));
    EXPECT_EQ(again.ReadFileTag(204), 0xBBCCDDu);
    EXPECT_EQ(again.ReadFileTag(205), 0u);

    // A file of another size is no image.
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fputs("short", f);
    fclose(f);
    EXPECT_FALSE(flash->Load(path));
    unlink(path);
}

}  // namespace
