#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FlashFixture.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr uint32_t kData = 0xC0000;

std::vector<uint32_t> Words(uint32_t count, uint32_t seed) {
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count; ++i) words[i] = seed * 0x01010101u + i;
    return words;
}

class FileTest : public FileSystemTest {
protected:
    void SetUp() override { MountFormatted(); }

    bool Write(uint32_t file, uint32_t words, uint32_t seed = 1, bool flush = false) {
        const auto data = Words(words, seed);
        return fs.WriteFile(file, data.data(), words, flush);
    }
    // Data-area offset of a file.
    uint32_t Offset(uint32_t file) const { return (fs.GetFileEntry(file) & 0x3FF) * 256u; }
    // The file reads back with the words written (and the rest of its size code after them).
    void ExpectContents(uint32_t file, uint32_t words, uint32_t seed) {
        std::vector<uint32_t> back(1023);
        const int32_t length = fs.ReadFile(file, back.data(), 1023);
        ASSERT_GE(length, int32_t(words)) << file;
        back.resize(words);
        EXPECT_EQ(back, Words(words, seed)) << file;
    }
    std::vector<uint8_t> Bytes(uint32_t address, uint32_t length) const {
        const auto& image = flash->Image();
        return std::vector<uint8_t>(image.begin() + address, image.begin() + address + length);
    }
};

TEST_F(FileTest, LengthsRoundUpToTheirSizeCode) {
    struct Case {
        uint32_t words;
        uint32_t code;
        int32_t readBack;
    } cases[] = {
        {25, 2, 32},      {1, 1, 16},       {16, 1, 16}, {17, 2, 32},
        {1007, 63, 1023}, {1008, 63, 1023},  // 4032 bytes get the whole-sector code too
        {1023, 63, 1023}, {512, 32, 512},
    };
    uint32_t file = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(Write(file, c.words, file)) << c.words;
        EXPECT_EQ(fs.GetFileEntry(file) >> 10, c.code) << c.words;
        std::vector<uint32_t> back(1023);
        EXPECT_EQ(fs.ReadFile(file, back.data(), 1023), c.readBack) << c.words;
        ExpectContents(file, c.words, file);
        ++file;
    }
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST_F(FileTest, ReadsAreRefusedWithoutRoomOrFile) {
    ASSERT_TRUE(Write(3, 1023));
    std::vector<uint32_t> back(1023);
    Mark();
    EXPECT_EQ(fs.ReadFile(3, back.data(), 1022), -1);
    EXPECT_EQ(fs.ReadFile(4, back.data(), 1023), -1);
    EXPECT_EQ(fs.ReadFile(256, back.data(), 1023), -1);
    EXPECT_EQ(Transfers(), 0u);
    EXPECT_FALSE(fs.FileExists(256));
    EXPECT_FALSE(fs.FileExists(4));
    EXPECT_TRUE(fs.FileExists(3));
    // A failed flash read is a failed file read.
    flash->FailPageReadsFrom(1);
    EXPECT_EQ(fs.ReadFile(3, back.data(), 1023), -1);
    EXPECT_EQ(fs.ReadFileTag(3), 0u);
}

TEST_F(FileTest, AnEmptyFileOnTheFirstPageReadsAsAbsent) {
    ASSERT_TRUE(fs.WriteFile(7, nullptr, 0, false));
    EXPECT_EQ(fs.GetFileEntry(7), 0u);
    EXPECT_FALSE(fs.FileExists(7));
    ASSERT_TRUE(fs.WriteFile(8, nullptr, 0, false));
    EXPECT_EQ(fs.GetFileEntry(8), 1u);
    uint32_t back[1];
    EXPECT_EQ(fs.ReadFile(8, back, 0), 0);
    EXPECT_FALSE(fs.WriteFile(9, nullptr, 1024, false));
}

// Each scenario writes files in order; the last one must land at the given data-area offset.
TEST_F(FileTest, BestFitPlacement) {
    struct Step {
        uint32_t file;
        uint32_t words;
    };
    struct Case {
        const char* name;
        std::vector<Step> writes;
        uint32_t offset;
    } cases[] = {
        {"first page file on an empty area", {{1, 1}}, 0x0},
        {"second page file next to the first", {{1, 1}, {2, 1}}, 0x100},
        {"half-sector file in the lower half", {{1, 512}}, 0x0},
        {"half-sector file never in the upper half", {{1, 512}, {2, 512}}, 0x1000},
        {"a file clear of the counter may take the upper half", {{1, 511}, {2, 511}}, 0x800},
        {"whole-sector file", {{1, 1}, {2, 1023}}, 0x1000},
        {"smallest free range wins", {{1, 1}, {2, 256}}, 0x400},
        {"top page only for files clear of the counter",
         {{1, 512}, {2, 256}, {3, 128}, {4, 64}, {5, 64}},
         0x1000},
        {"a file clear of the counter takes the top page",
         {{1, 512}, {2, 256}, {3, 128}, {4, 64}, {5, 63}},
         0xF00},
        {"a range without stale pages beats one with them", {{1, 1}, {1, 128}}, 0x1000},
        {"a partly used sector beats a stale one", {{1, 1}, {1, 128}, {2, 1}}, 0x1200},
    };
    for (const Case& c : cases) {
        flash->FormatWithSerial(1);
        ASSERT_TRUE(fs.Open(true, true)) << c.name;
        for (const Step& w : c.writes) ASSERT_TRUE(Write(w.file, w.words)) << c.name;
        EXPECT_EQ(Offset(c.writes.back().file), c.offset) << c.name;
        EXPECT_EQ(flash->Count().programErrors, 0u) << c.name;
        fs.Close();
    }
}

TEST_F(FileTest, AllocatorScoresFollowTheRanges) {
    struct Case {
        uint32_t level;
        uint32_t available, stale;
        bool end;
        uint32_t score, page;
    } cases[] = {
        {0, 0xFFFF, 0, false, 80, 0},  {0, 0xFFFE, 0, false, 16, 1},
        {0, 0xFFFF, 1, false, 81, 0},  {4, 0xFFFF, 0, true, 255, 0},
        {3, 0x00FF, 0, true, 64, 0},   {3, 0xFF00, 0, true, 255, 0},
        {3, 0xFF00, 0, false, 64, 8},  {1, 0x0F0F, 0, false, 48, 8},
        {0, 0x0000, 0, false, 255, 0}, {2, 0xF0F0, 0x00F0, false, 48, 12},
    };
    for (const Case& c : cases) {
        const auto fit = CFlashFileSystem::FindBestFit(c.level, 4, c.available, c.stale, c.end, 0);
        EXPECT_EQ(fit.score, c.score) << std::hex << c.available << " level " << c.level;
        if (c.score < 255) {
            EXPECT_EQ(fit.page, c.page) << std::hex << c.available;
        }
    }
}

TEST_F(FileTest, SameExtentIsRewrittenInPlace) {
    ASSERT_TRUE(Write(7, 25, 1));
    ASSERT_TRUE(Write(8, 1, 2));
    const uint16_t entry = fs.GetFileEntry(7);
    Mark();
    ASSERT_TRUE(Write(7, 60, 3));
    EXPECT_EQ(fs.GetFileEntry(7) & 0x3FF, entry & 0x3FF);
    EXPECT_EQ(flash->Count().sectorErases, 1u);
    // Only the pages that hold something are written: both files and the counter.
    EXPECT_EQ(flash->Count().pagePrograms, 3u);
    EXPECT_EQ(flash->Word(kData + 4092), 0u);  // first erase of a blank sector
    ExpectContents(7, 60, 3);
    ExpectContents(8, 1, 2);
    EXPECT_EQ(fs.GetErasedMask(0), 0xFFFC);
    EXPECT_EQ(fs.GetNotStaleMask(0), 0xFFFF);
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST_F(FileTest, AnotherExtentMovesTheFileAndLeavesStalePages) {
    ASSERT_TRUE(Write(7, 25, 1));
    Mark();
    ASSERT_TRUE(Write(7, 100, 2));
    EXPECT_EQ(Offset(7), 0x1000u);
    EXPECT_EQ(Bytes(kData, 256), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(fs.GetErasedMask(0) & 1, 0);
    EXPECT_EQ(fs.GetNotStaleMask(0) & 1, 0);
    EXPECT_EQ(flash->Count().sectorErases, 0u);
    ExpectContents(7, 100, 2);
    uint32_t extents, lengths, used;
    fs.GetUsage(&extents, &lengths, &used);
    EXPECT_EQ(extents, 512u);
    EXPECT_EQ(lengths, 448u);
    EXPECT_EQ(used, 512u);
}

TEST_F(FileTest, FilesOnTheLastPageKeepTheCounter) {
    // A 4092-byte file fills its sector up to the counter.
    ASSERT_TRUE(Write(1, 1023, 1));
    ASSERT_TRUE(Write(1, 1023, 2));  // in place: erase, counter 0
    EXPECT_EQ(flash->Word(kData + 4092), 0u);
    // Sector 1 filled up to a 252-byte file on its top page.
    ASSERT_TRUE(Write(2, 512, 3));
    ASSERT_TRUE(Write(3, 256, 4));
    ASSERT_TRUE(Write(5, 128, 5));
    ASSERT_TRUE(Write(6, 64, 6));
    ASSERT_TRUE(Write(4, 63, 7));
    EXPECT_EQ(Offset(4), 0x1F00u);
    ASSERT_TRUE(Write(4, 63, 8));  // in place
    EXPECT_EQ(Offset(4), 0x1F00u);
    EXPECT_EQ(flash->Word(kData + 0x1FFC), 0u);
    ASSERT_TRUE(Write(4, 64, 9));  // would cover the counter: moved
    EXPECT_NE(Offset(4), 0x1F00u);
    ExpectContents(1, 1023, 2);
    ExpectContents(2, 512, 3);
    ExpectContents(3, 256, 4);
    ExpectContents(5, 128, 5);
    ExpectContents(6, 64, 6);
    ExpectContents(4, 64, 9);
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST_F(FileTest, AFullDataAreaRefusesAndKeepsWhatIsThere) {
    for (uint32_t f = 0; f < 63; ++f) ASSERT_TRUE(Write(f, 1023, f));
    for (uint32_t f = 63; f < 79; ++f) ASSERT_TRUE(Write(f, 1, f));
    Mark();
    EXPECT_FALSE(Write(200, 1));
    EXPECT_FALSE(fs.FileExists(200));
    // Growing a one-page file finds no two pages: it keeps its old contents.
    EXPECT_FALSE(Write(63, 128, 99));
    EXPECT_TRUE(fs.FileExists(63));
    ExpectContents(63, 1, 63);
    EXPECT_EQ(flash->Count().pagePrograms + flash->Count().sectorErases, 0u);
    // Replacing a whole-sector file reuses its own sector.
    EXPECT_TRUE(Write(5, 1023, 100));
    ExpectContents(5, 1023, 100);
    ExpectContents(6, 1023, 6);
}

TEST_F(FileTest, DeleteFreesTheExtent) {
    ASSERT_TRUE(Write(7, 25, 1));
    Mark();
    EXPECT_TRUE(fs.DeleteFile(7, true));
    EXPECT_EQ(fs.GetFileEntry(7), 0xFFFF);
    EXPECT_EQ(Bytes(kData, 256), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(fs.GetNotStaleMask(0) & 1, 0);
    EXPECT_FALSE(fs.TableDirty());
    Mark();
    EXPECT_TRUE(fs.DeleteFile(7, true));  // absent: nothing to do
    EXPECT_EQ(Transfers(), 0u);
    EXPECT_FALSE(fs.DeleteFile(256, false));
}

TEST_F(FileTest, FileWritesNeedAWritingMount) {
    fs.Close();
    ASSERT_TRUE(fs.Open(true, false));
    Mark();
    EXPECT_FALSE(Write(1, 1));
    EXPECT_FALSE(fs.DeleteFile(1, true));
    EXPECT_EQ(Transfers(), 0u);
}

// Entries from the flash that are misaligned or overlap an earlier file are dropped at mount
// and never read, freed or written over.
TEST_F(FileTest, InvalidTableEntriesAreReportedAndNeverUsed) {
    fs.Close();
    flash->FormatWithSerial(1);
    const uint16_t entries[][2] = {
        {1, 4 << 10 | 0},      // 256 bytes at page 0: valid
        {2, 8 << 10 | 1},      // 512 bytes at page 1: not aligned to its extent
        {3, 1 << 10 | 0},      // overlaps file 1
        {4, 1 << 10 | 1023},   // last page of the area: valid
        {5, 63 << 10 | 1020},  // a whole-sector file that starts inside a sector
    };
    for (const auto& e : entries) {
        const uint8_t bytes[2] = {uint8_t(e[1]), uint8_t(e[1] >> 8)};
        flash->Poke(0xA2000 + 2 * e[0], bytes, 2);
    }
    flash->Poke(kData, Words(64, 7).data(), 256);
    flash->Poke(kData + 0x3FF00, Words(64, 8).data(), 256);
    CaptureStdout();
    ASSERT_TRUE(fs.Open(true, true));
    EXPECT_EQ(GetCapturedStdout(),
              "Invalid file table entry 2: 0x2001\n"
              "Invalid file table entry 3: 0x0400\n"
              "Invalid file table entry 5: 0xFFFC\n");
    for (uint32_t file : {2u, 3u, 5u}) {
        EXPECT_FALSE(fs.FileExists(uint16_t(file))) << file;
        EXPECT_EQ(fs.GetFileEntry(file), 0xFFFF) << file;
    }
    // The masks of the record said everything was free; the live files are protected anyway.
    EXPECT_EQ(fs.GetErasedMask(0) & 1, 0);
    const auto before = Image();
    ASSERT_TRUE(Write(2, 64, 9));
    ASSERT_TRUE(Write(3, 64, 10));
    EXPECT_TRUE(fs.DeleteFile(5, true));
    ASSERT_TRUE(fs.Close());
    const auto after = Image();
    EXPECT_TRUE(
        std::equal(after.begin() + kData, after.begin() + kData + 256, before.begin() + kData));
    EXPECT_TRUE(std::equal(after.begin() + kData + 0x3FF00, after.begin() + kData + 0x40000,
                           before.begin() + kData + 0x3FF00));
    ExpectContents(1, 64, 7);
    ExpectContents(4, 16, 8);
}

TEST_F(FileTest, FlashFailuresFailTheWrite) {
    struct Case {
        const char* name;
        void (*fault)(qxsim::SimSpiFlash&);
        bool existing;  // file 7 exists before the write, same extent (rewritten in place)
        bool flush;
        // A rewrite that fails after its erase loses what shared the sector.
        bool neighbourKept = true;
    } cases[] = {
        {"page write of a new file", [](qxsim::SimSpiFlash& f) { f.FailPageWritesFrom(1); }, false,
         false},
        {"erase of an in-place rewrite", [](qxsim::SimSpiFlash& f) { f.FailErasesFrom(1); }, true,
         false},
        {"page write of an in-place rewrite",
         [](qxsim::SimSpiFlash& f) { f.FailPageWritesFrom(1); }, true, false, false},
        {"read of an in-place rewrite", [](qxsim::SimSpiFlash& f) { f.FailPageReadsFrom(1); }, true,
         false},
        {"table flush", [](qxsim::SimSpiFlash& f) { f.FailPageWritesFrom(2); }, false, true},
    };
    for (const Case& c : cases) {
        flash->ClearFaults();
        flash->FormatWithSerial(1);
        ASSERT_TRUE(fs.Open(true, true)) << c.name;
        ASSERT_TRUE(Write(8, 1, 8)) << c.name;
        if (c.existing) {
            ASSERT_TRUE(Write(7, 25, 1)) << c.name;
        }
        c.fault(*flash);
        EXPECT_FALSE(Write(7, 25, 2, c.flush)) << c.name;
        flash->ClearFaults();
        // The neighbour is intact and the next write succeeds.
        if (c.neighbourKept) ExpectContents(8, 1, 8);
        EXPECT_TRUE(Write(7, 25, 3)) << c.name;
        ExpectContents(7, 25, 3);
        EXPECT_EQ(flash->Count().programErrors, 0u) << c.name;
        fs.Close();
    }
}

TEST_F(FileTest, AFailedReadBeforeAnyChangeKeepsTheOldFile) {
    ASSERT_TRUE(Write(7, 25, 1));
    flash->FailPageReadsFrom(1);
    EXPECT_FALSE(Write(7, 30, 2));
    flash->ClearFaults();
    ExpectContents(7, 25, 1);
}

TEST_F(FileTest, DeleteReportsAFailedClear) {
    ASSERT_TRUE(Write(7, 25, 1));
    flash->FailPageWritesFrom(1);
    EXPECT_FALSE(fs.DeleteFile(7, false));
    EXPECT_FALSE(fs.FileExists(7));
}

// A power cut at any point of a flushed replacement never touches another file.
TEST_F(FileTest, PowerCutsLeaveOtherFilesIntact) {
    for (uint32_t writes = 0; writes < 12; ++writes) {
        flash->ClearFaults();
        flash->FormatWithSerial(1);
        ASSERT_TRUE(fs.Open(true, true));
        ASSERT_TRUE(Write(1, 25, 1, true));
        ASSERT_TRUE(Write(2, 25, 2, true));
        flash->CutPowerAfterWrites(writes);
        Write(1, 100, 3, true);
        flash->RestorePower();
        CFlashFileSystem again(access.get());
        ASSERT_TRUE(again.Open(true, true)) << writes;
        std::vector<uint32_t> back(1023);
        ASSERT_EQ(again.ReadFile(2, back.data(), 1023), 32) << writes;
        back.resize(25);
        EXPECT_EQ(back, Words(25, 2)) << writes;
        again.Close();
        fs.Close();
    }
}

// What each operation costs on the command channel: the figure to keep low.
TEST_F(FileTest, TransfersPerOperation) {
    struct Case {
        const char* name;
        std::function<bool(CFlashFileSystem&)> run;
        size_t transfers;
        uint32_t erases;
    } cases[] = {
        {"one-page file",
         [](CFlashFileSystem& f) {
             const uint32_t w = 1;
             return f.WriteFile(20, &w, 1, false);
         },
         7, 0},
        {"slot append",
         [](CFlashFileSystem& f) {
             uint8_t record[1024] = {};
             return f.WriteSlotRecord(record);
         },
         3 + 6 + 10 + 7, 1},
        {"second slot append",
         [](CFlashFileSystem& f) {
             uint8_t record[1024] = {};
             return f.WriteSlotRecord(record);
         },
         3 + 10 + 7, 0},
        {"one-page file flushed",
         [](CFlashFileSystem& f) {
             const uint32_t w = 1;
             return f.WriteFile(21, &w, 1, true);
         },
         7 + 3 + 9 + 7, 0},
        {"in-place rewrite",
         [](CFlashFileSystem& f) {
             const uint32_t w = 2;
             return f.WriteFile(21, &w, 1, false);
         },
         (3 + 3) + 6 + (8 + 7), 1},
        {"whole-sector file",
         [](CFlashFileSystem& f) {
             std::vector<uint32_t> w(1023, 5);
             return f.WriteFile(22, w.data(), 1023, false);
         },
         3 + 22, 0},
    };
    for (const Case& c : cases) {
        Mark();
        ASSERT_TRUE(c.run(fs)) << c.name;
        EXPECT_EQ(Transfers(), c.transfers) << c.name;
        EXPECT_EQ(flash->Count().sectorErases, c.erases) << c.name;
    }
}

}  // namespace
