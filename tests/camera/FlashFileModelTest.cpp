// Files against a model of what was last written: after every operation every live file must
// read back exactly its last contents (padded with 0xFF up to its size code), and the flash
// must never have been asked to program a bit from 0 to 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FlashFixture.h"

namespace {

constexpr uint32_t kWordsPerFile = 1023;

class FileModelTest : public FileSystemTest {
protected:
    void SetUp() override { MountFormatted(); }

    static std::vector<uint32_t> Contents(uint32_t words, uint32_t seed) {
        std::vector<uint32_t> data(words);
        for (uint32_t i = 0; i < words; ++i) data[i] = seed * 0x9E3779B9u ^ (i * 0x01000193u);
        return data;
    }

    // Writes and records the result in the model; a refused write leaves the old file.
    bool Write(uint32_t file, uint32_t words, uint32_t seed, bool flush) {
        const auto data = Contents(words, seed);
        if (!fs.WriteFile(file, data.data(), words, flush)) return false;
        // An empty file on the area's first page has entry 0 and reads as absent.
        if (words == 0 && fs.GetFileEntry(file) == 0) {
            model.erase(file);
        } else {
            model[file] = data;
        }
        return true;
    }
    bool Delete(uint32_t file, bool flush) {
        model.erase(file);
        return fs.DeleteFile(file, flush);
    }
    bool Remount() {
        if (!fs.Close()) return false;
        return fs.Open(true, true);
    }

    // A file's words as the file system reads them; or, cheaper, straight from the flash image
    // where its table entry points, which is what such a read returns. -1 for no file.
    int32_t Read(uint32_t file, std::vector<uint32_t>& back, bool throughFileSystem) {
        if (throughFileSystem) return fs.ReadFile(file, back.data(), kWordsPerFile);
        if (!fs.FileExists(uint16_t(file))) return -1;
        const uint16_t entry = fs.GetFileEntry(file);
        const uint32_t code = entry >> 10;
        const uint32_t words = code == 63 ? kWordsPerFile : code * 16;
        const uint8_t* at = flash->Image().data() + 0xC0000 + (entry & 0x3FFu) * 256;
        std::memcpy(back.data(), at, words * 4);
        return int32_t(words);
    }

    // Empty when every file matches the model and no program tried to set a bit; else what
    // differs first. The files named in throughFileSystem are read by the file system.
    std::string Mismatch(const std::vector<uint32_t>& files,
                         const std::set<uint32_t>& throughFileSystem) {
        std::ostringstream out;
        if (!flash->ProgramErrorPages().empty()) {
            out << "program sets bits at 0x" << std::hex << flash->ProgramErrorPages().front()
                << std::dec << "; ";
        }
        std::vector<uint32_t> back(kWordsPerFile);
        for (uint32_t file : files) {
            const auto it = model.find(file);
            if (it == model.end()) {
                if (fs.FileExists(uint16_t(file))) out << "file " << file << " exists";
                continue;
            }
            const std::vector<uint32_t>& expected = it->second;
            const int32_t length = Read(file, back, throughFileSystem.count(file) > 0);
            if (length < int32_t(expected.size())) {
                out << "file " << file << " reads " << length << " words of " << expected.size();
                break;
            }
            const uint32_t offset = (fs.GetFileEntry(file) & 0x3FFu) * 256;
            const size_t words = expected.size();
            size_t i = 0;
            if (words > 0 && std::memcmp(back.data(), expected.data(), words * 4) != 0) {
                while (back[i] == expected[i]) ++i;
            } else {
                // Past its end a file reads 0xFF up to its size code, except for the sector's
                // erase counter that a size code may reach.
                for (i = words; i < size_t(length); ++i) {
                    if (back[i] != 0xFFFFFFFFu && (offset + 4 * i) % 4096 != 4092) break;
                }
                if (i == size_t(length)) continue;
            }
            out << "file " << file << " word " << i << " of " << words << ": 0x" << std::hex
                << back[i] << " instead of 0x" << (i < words ? expected[i] : 0xFFFFFFFFu);
            break;
        }
        return out.str();
    }

    std::string Mismatch(const std::vector<uint32_t>& files) {
        return Mismatch(files, std::set<uint32_t>(files.begin(), files.end()));
    }

    std::map<uint32_t, std::vector<uint32_t>> model;
};

// A stale page that a sector rewrite reads (the top page for the erase counter, or a short gap
// between live pages) must not be written back: the page is free afterwards and the next file
// placed there is programmed without an erase.
TEST_F(FileModelTest, PagesFreedByASectorRewriteAreBlank) {
    struct Step {
        enum { Write, Delete } kind;
        uint32_t file, words;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"stale top page read with the counter",
         {{Step::Write, 1, 512},
          {Step::Write, 2, 256},
          {Step::Write, 3, 128},
          {Step::Write, 4, 100},
          {Step::Write, 4, 10},
          {Step::Write, 5, 20}}},
        {"stale page inside a bridged gap",
         {{Step::Write, 1, 1},
          {Step::Write, 2, 1},
          {Step::Write, 3, 1},
          {Step::Write, 4, 1},
          {Step::Delete, 2, 0},
          {Step::Write, 3, 2},
          {Step::Write, 5, 64}}},
    };
    const std::vector<uint32_t> files{1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        model.clear();
        fs.Close();
        MountFormatted();
        uint32_t seed = 1;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Write) {
                ASSERT_TRUE(Write(step.file, step.words, seed++, false)) << c.name;
            } else {
                ASSERT_TRUE(Delete(step.file, false)) << c.name;
            }
        }
        // Both sequences end on a file placed in the rewritten sector, over a freed page.
        EXPECT_EQ((fs.GetFileEntry(5) & 0x3FF) / 16, (fs.GetFileEntry(1) & 0x3FF) / 16) << c.name;
        EXPECT_EQ(Mismatch(files), "") << c.name;
        ASSERT_TRUE(Remount()) << c.name;
        EXPECT_EQ(Mismatch(files), "") << c.name << " after a remount";
    }
}

// Random writes, rewrites, deletes and remounts. Small pools keep few sectors busy, so that
// sectors are rewritten around stale pages again and again; a large pool fills the area.
TEST_F(FileModelTest, RandomOperationsKeepEveryFile) {
    struct Case {
        uint32_t seed;
        std::vector<uint32_t> files;
        uint32_t operations;
    } cases[] = {
        {1, {11, 12, 13, 204}, 10000},
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 100, 204}, 10000},
        {3, {}, 2000},
    };
    for (uint32_t f = 0; f < 256; ++f) cases[2].files.push_back(f);

    for (const Case& c : cases) {
        model.clear();
        fs.Close();
        MountFormatted();
        std::mt19937 random(c.seed);
        auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
        uint32_t refused = 0;
        for (uint32_t op = 0; op < c.operations; ++op) {
            const uint32_t file = c.files[below(uint32_t(c.files.size()))];
            const uint32_t action = below(20);
            std::string what;
            if (action < 14) {
                // A size in one of the five extents, often right at its upper end where the
                // file may reach the sector's erase counter.
                const uint32_t level = below(5);
                const uint32_t most = std::min(kWordsPerFile, 64u << level);
                const uint32_t least = level == 0 ? 0 : (32u << level) + 1;
                const uint32_t words =
                    below(3) == 0 ? most - below(2) : least + below(most - least + 1);
                const bool flush = below(4) == 0;
                what = "write " + std::to_string(file) + " of " + std::to_string(words) + " words";
                if (!Write(file, words, op + 1, flush)) {
                    // No room: the file keeps what it held, or is gone.
                    ++refused;
                    if (!fs.FileExists(uint16_t(file))) model.erase(file);
                }
            } else if (action < 18) {
                what = "delete " + std::to_string(file);
                ASSERT_TRUE(Delete(file, below(2) == 0)) << what;
            } else {
                what = "remount";
                ASSERT_TRUE(Remount()) << what;
            }
            // Every file is checked on the flash; the one worked on, or all of them after a
            // remount, also through the file system.
            const std::string mismatch =
                what == "remount" ? Mismatch(c.files) : Mismatch(c.files, {file});
            ASSERT_EQ(mismatch, "") << "seed " << c.seed << ", operation " << op << ": " << what;
            // Keep the request log short over thousands of operations.
            Mark();
        }
        ASSERT_TRUE(Remount());
        EXPECT_EQ(Mismatch(c.files), "") << "seed " << c.seed << " after the last remount";
        // The large pool runs out of room now and then; the small ones never do.
        if (c.files.size() > 16) {
            EXPECT_GT(refused, 0u) << "seed " << c.seed;
        } else {
            EXPECT_EQ(refused, 0u) << "seed " << c.seed;
        }
    }
}

}  // namespace
