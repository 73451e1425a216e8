// Rectification set-up on the simulated camera's flash: routines 11 to 13, the device record,
// and failures that must leave the flash as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "CalibParamTolvar.h"
#include "FlashFixture.h"

namespace {

constexpr uint32_t kDeviceSlot = 0xA3000;

// Three modes of set 0 inside 1280 x 800 raw images; the right camera is turned by 0.01 rad.
QXCalibRectParameters threeModes() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 3;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {512, 512, 320, 240, 640, 480};
    c.modesLR[0][1] = {600, 600, 320.5f, 180, 640, 360};
    c.modesLR[0][2] = {600, 600, 319.5f, 239.5f, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float c01 = std::cos(0.01f), s01 = std::sin(0.01f);
    const float turned[9] = {c01, 0, s01, 0, 1, 0, -s01, 0, c01};
    std::memcpy(c.Rleft[0], identity, sizeof identity);
    std::memcpy(c.Rright[0], turned, sizeof turned);
    c.B[0] = -58.8f;
    return c;
}

// Parameter words of the left and right camera of each mode of threeModes(), worked out apart
// from the library.
const uint32_t kParameters[3][2][18] = {
    {{0x00200000, 0x00000000, 0xD8000000, 0x00000000, 0x00200000, 0xE2000000, 0x00000000,
      0x00000000, 0x40000000, 0x000147AE, 0xFFFFEB85, 0x00008312, 0xFFFF7CEE, 0x00000189,
      0x00009600, 0x00009600, 0x00028000, 0x00019000},
     {0x001FFF97, 0x00000000, 0xD8A4596F, 0x00000000, 0x00200000, 0xE2000000, 0xFFFFAE15,
      0x00000000, 0x40659436, 0x00028F5C, 0xFFFFF5C3, 0x00000000, 0x00000000, 0x00000000,
      0x00009680, 0x00009640, 0x00028100, 0x00018F00}},
    {{0x001B4E82, 0x00000000, 0xDDD03680, 0x00000000, 0x001B4E82, 0xE147AE08, 0x00000000,
      0x00000000, 0x40000000, 0x000147AE, 0xFFFFEB85, 0x00008312, 0xFFFF7CEE, 0x00000189,
      0x00009600, 0x00009600, 0x00028000, 0x00019000},
     {0x001B4E28, 0x00000000, 0xDE747CE2, 0x00000000, 0x001B4E82, 0xE147AE08, 0xFFFFBA19,
      0x00000000, 0x4056B273, 0x00028F5C, 0xFFFFF5C3, 0x00000000, 0x00000000, 0x00000000,
      0x00009680, 0x00009640, 0x00028100, 0x00018F00}},
    {{0x001B4E82, 0x00000000, 0xCD47ADF6, 0x00000000, 0x001B4E82, 0xDA4B17DD, 0x00000000,
      0x00000000, 0x40000000, 0x000147AE, 0xFFFFEB85, 0x00008312, 0xFFFF7CEE, 0x00000189,
      0x00009600, 0x00009600, 0x00028000, 0x00019000},
     {0x001B4E28, 0x00000000, 0xCDEC2A87, 0x00000000, 0x001B4E82, 0xDA4B17DD, 0xFFFFBA19,
      0x00000000, 0x4081058E, 0x00028F5C, 0xFFFFF5C3, 0x00000000, 0x00000000, 0x00000000,
      0x00009680, 0x00009640, 0x00028100, 0x00018F00}},
};

std::vector<uint32_t> expectedRoutine(int mode) {
    const uint32_t firstWords[3] = {0x0B000000, 0x0C000000, 0x0D000001};
    std::vector<uint32_t> words{firstWords[mode]};
    const uint32_t blocks[2] = {0x100004, 0x100050};
    for (int camera = 0; camera < 2; ++camera) {
        for (uint32_t i = 0; i < 18; ++i) {
            words.push_back(0xC0000000 | (blocks[camera] + 4 * i));
            words.push_back(kParameters[mode][camera][i]);
        }
    }
    for (uint32_t w : {0xC0100148u, 0u, 0xC010014Cu, 0u, 0x28000000u}) words.push_back(w);
    return words;
}

uint32_t recordWord(const uint8_t* record, size_t index) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | record[4 * index + size_t(i)];
    return v;
}

double recordDouble(const uint8_t* record, size_t firstWord) {
    const uint64_t bits =
        uint64_t(recordWord(record, firstWord)) | uint64_t(recordWord(record, firstWord + 1)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

class RectSetUpTest : public FileSystemTest {
protected:
    // Runs the set-up; the text of what it threw, or "" when it completed.
    std::string RunSetUp(const QXCalibRectParameters& cal) {
        CalibParamTolvar tolvar(&fs, nullptr);
        try {
            tolvar.setUpRectification(cal, 3);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // The words of a file as a fresh mount finds them on the flash; empty when absent.
    std::vector<uint32_t> StoredFile(uint32_t file) {
        CFlashFileSystem other(access.get());
        std::vector<uint32_t> words(CFlashFileSystem::kMaxFileWords);
        if (!other.Open(true, false)) return {};
        const int32_t n = other.ReadFile(file, words.data(), uint32_t(words.size()));
        words.resize(n < 0 ? 0 : size_t(n));
        return words;
    }
    void ExpectRoutine(uint32_t file, int mode) {
        const std::vector<uint32_t> expected = expectedRoutine(mode);
        ASSERT_EQ(expected.size(), 78u);
        std::vector<uint32_t> stored = StoredFile(file);
        // Files are kept in 64-byte steps.
        ASSERT_EQ(stored.size(), 80u) << file;
        stored.resize(78);
        EXPECT_EQ(stored, expected) << file;
    }
    std::vector<uint8_t> Record() {
        std::vector<uint8_t> record(1024);
        EXPECT_TRUE(fs.ReadSlotRecord(record.data()));
        return record;
    }
};

TEST_F(RectSetUpTest, StoresThreeRoutinesAndTheDeviceRecord) {
    MountFormatted();
    // Bytes just before the slot must not leak into a record that did not exist.
    std::vector<uint8_t> before(0x300, 0x77);
    flash->Poke(kDeviceSlot - 0x400, before.data(), before.size());
    const QXCalibRectParameters cal = threeModes();
    ASSERT_TRUE(CalibParamTolvar::isCalibrationValid(cal));

    ASSERT_EQ(RunSetUp(cal), "");
    EXPECT_EQ(flash->Count().programErrors, 0u);
    // The table reached the flash without a close.
    EXPECT_FALSE(fs.TableDirty());
    for (int mode = 0; mode < 3; ++mode) ExpectRoutine(11 + uint32_t(mode), mode);
    EXPECT_TRUE(StoredFile(14).empty());

    const std::vector<uint8_t> record = Record();
    EXPECT_EQ(recordWord(record.data(), 0), 0xFFFFFFFFu);
    EXPECT_EQ(recordWord(record.data(), 1), 1000u);
    EXPECT_EQ(recordWord(record.data(), 2), 0u);
    EXPECT_EQ(recordWord(record.data(), 3), 65535u);
    EXPECT_EQ(recordWord(record.data(), 4), 0u);
    EXPECT_EQ(recordDouble(record.data(), 5), double(58.8f * 512.0f));
    EXPECT_EQ(recordDouble(record.data(), 7), 35280.0);
    EXPECT_EQ(recordDouble(record.data(), 9), 35280.0);
    EXPECT_EQ(recordWord(record.data(), 11), 156u);
    for (size_t i = 12; i < 256; ++i) EXPECT_EQ(recordWord(record.data(), i), 0xFFFFFFFFu) << i;
}

// A fourth mode is validated but has no routine; with one mode only routine 11 changes and the
// record keeps the words of the other modes.
TEST_F(RectSetUpTest, ModesWithoutARoutineKeepWhatTheFlashHeld) {
    MountFormatted();
    QXCalibRectParameters cal = threeModes();
    cal.numRectifiedModesLR = 4;
    cal.modesLR[0][3] = cal.modesLR[0][0];
    ASSERT_EQ(RunSetUp(cal), "");
    for (int mode = 0; mode < 3; ++mode) ExpectRoutine(11 + uint32_t(mode), mode);
    EXPECT_TRUE(StoredFile(14).empty());

    std::vector<uint8_t> old(1024, 0x5A);
    ASSERT_TRUE(fs.WriteSlotRecord(old.data()));
    const std::vector<uint32_t> routine12 = StoredFile(12);
    cal.numRectifiedModesLR = 1;
    cal.modesLR[0][0].rfx = 513;
    ASSERT_EQ(RunSetUp(cal), "");
    EXPECT_EQ(StoredFile(12), routine12);
    EXPECT_EQ(StoredFile(11)[1], 0xC0100004u);
    EXPECT_NE(StoredFile(11)[2], kParameters[0][0][0]);

    const std::vector<uint8_t> record = Record();
    EXPECT_EQ(recordWord(record.data(), 0), 0x5A5A5A5Au);
    EXPECT_EQ(recordWord(record.data(), 1), 1000u);
    EXPECT_EQ(recordDouble(record.data(), 5), double(58.8f * 513.0f));
    for (size_t i = 7; i < 256; ++i) EXPECT_EQ(recordWord(record.data(), i), 0x5A5A5A5Au) << i;
}

// The words the set-up does not write come from the record the slot holds; a slot without a
// trustworthy record gives erased words, never bytes from around the slot.
TEST_F(RectSetUpTest, TheDeviceRecordStartsFromWhatTheSlotHolds) {
    struct Case {
        const char* name;
        uint32_t bitmap;  // 0: leave the slot as formatted
        uint32_t kept;
    } cases[] = {
        {"blank slot", 0, 0xFFFFFFFF},
        {"gaps in the record bitmap", 0xFFFFFFF5, 0xFFFFFFFF},
        {"more records than the slot holds", 0xFFFFFFF0, 0xFFFFFFFF},
        {"one record", 0xFFFFFFFE, 0x33333333},
        {"three records", 0xFFFFFFF8, 0x33333333},
    };
    QXCalibRectParameters cal = threeModes();
    cal.numRectifiedModesLR = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountFormatted();
        if (c.bitmap) {
            // Older records hold 0x22, the last one 0x33; unused room is erased.
            std::vector<uint8_t> records(3 * 1024, 0xFF);
            const bool three = c.bitmap == 0xFFFFFFF8;
            std::memset(records.data(), 0x22, three ? 2048 : 1024);
            std::memset(records.data() + (three ? 2048 : 0), 0x33, 1024);
            flash->Poke(kDeviceSlot, records.data(), records.size());
            flash->PokeWord(kDeviceSlot + 4088, c.bitmap);
        }
        std::vector<uint8_t> before(0x400, 0x77);
        flash->Poke(kDeviceSlot - 0x400, before.data(), before.size());
        ASSERT_EQ(RunSetUp(cal), "");
        const std::vector<uint8_t> record = Record();
        EXPECT_EQ(recordWord(record.data(), 0), c.kept);
        EXPECT_EQ(recordWord(record.data(), 1), 1000u);
        for (size_t i = 7; i < 256; ++i) EXPECT_EQ(recordWord(record.data(), i), c.kept) << i;
        fs.Close();
    }
}

TEST_F(RectSetUpTest, RefusedCalibrationsLeaveTheFlashUntouched) {
    const QXCalibRectParameters good = threeModes();
    struct Case {
        const char* name;
        void (*spoil)(QXCalibRectParameters&);
        const char* error;
    } cases[] = {
        {"three right sets", [](QXCalibRectParameters& c) { c.numIntrinsicsRight = 3; },
         "Invalid calib rect parameters"},
        {"five modes", [](QXCalibRectParameters& c) { c.numRectifiedModesLR = 5; },
         "Invalid calib rect parameters"},
        {"NaN rotation",
         [](QXCalibRectParameters& c) { c.Rright[0][4] = std::numeric_limits<float>::quiet_NaN(); },
         "Invalid calib rect parameters"},
        {"mode outside the raw image", [](QXCalibRectParameters& c) { c.modesLR[0][1].rfx = 250; },
         "Invalid calib rect parameters"},
        // Passes the loose rotation check, projects like a rotation, but the transform is 1000
        // times too large for the chip's format.
        {"scaled rotation",
         [](QXCalibRectParameters& c) {
             for (float& v : c.Rleft[0]) v *= 1000.0f;
         },
         "Failed to setup the rectification routine foe full mode."},
        // Only the crop offset of mode 2 takes its transform past the format: still nothing is
        // written, not even the routines of modes 0 and 1.
        {"crop offset of mode 2",
         [](QXCalibRectParameters& c) {
             for (float& v : c.Rleft[0]) v *= 1.9f;
             c.modesLR[0][2] = {240, 240, 159.5f, 119.5f, 320, 240};
         },
         "Failed to setup the rectification routine foe full mode."},
        {"principal point beyond the format",
         [](QXCalibRectParameters& c) {
             c.intrinsicsRight[0] = {1000, 1000, 1280, 800, {0, 0, 0, 0, 0}, 2560, 1600};
         },
         "Failed to setup the rectification routine foe full mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountFormatted();
        QXCalibRectParameters cal = good;
        c.spoil(cal);
        // Values the chip cannot hold are caught after validation.
        EXPECT_EQ(CalibParamTolvar::isCalibrationValid(cal),
                  std::string(c.error) != "Invalid calib rect parameters");
        const std::vector<uint8_t> image = Image();
        EXPECT_EQ(RunSetUp(cal), c.error);
        EXPECT_TRUE(Image() == image);
        EXPECT_EQ(flash->Count().pagePrograms, 0u);
        EXPECT_EQ(flash->Count().sectorErases, 0u);
        fs.Close();
    }
}

TEST_F(RectSetUpTest, AnUnreadableDeviceRecordWritesNothing) {
    MountFormatted();
    const std::vector<uint8_t> image = Image();
    flash->FailPageReadsFrom(1);
    EXPECT_EQ(RunSetUp(threeModes()), "Failed to read the device record");
    flash->ClearFaults();
    EXPECT_TRUE(Image() == image);
    EXPECT_EQ(flash->Count().pagePrograms, 0u);
}

// Writes that fail at any point of the set-up: the device record changes only when the set-up
// completed (or failed in the record's own write), and a fresh mount finds each routine either
// missing or complete.
TEST_F(RectSetUpTest, FailedFlashWritesNeverLeaveHalfARoutine) {
    const QXCalibRectParameters cal = threeModes();
    bool completed = false;
    for (uint32_t nth = 1; nth < 200 && !completed; ++nth) {
        SCOPED_TRACE(nth);
        MountFormatted();
        std::vector<uint8_t> old(1024, 0x5A);
        ASSERT_TRUE(fs.WriteSlotRecord(old.data()));
        const std::vector<uint8_t> before = Image();
        const std::vector<uint8_t> slot(before.begin() + kDeviceSlot,
                                        before.begin() + kDeviceSlot + 0x1000);
        flash->FailPageWritesFrom(nth);
        const std::string error = RunSetUp(cal);
        flash->ClearFaults();
        completed = error.empty();
        if (!completed && error != "Failed to write the device record") {
            const std::vector<uint8_t> after = Image();
            EXPECT_TRUE(std::equal(slot.begin(), slot.end(), after.begin() + kDeviceSlot));
        }
        for (int mode = 0; mode < 3; ++mode) {
            std::vector<uint32_t> stored = StoredFile(11 + uint32_t(mode));
            if (stored.empty()) {
                EXPECT_FALSE(completed);
                continue;
            }
            ASSERT_EQ(stored.size(), 80u);
            stored.resize(78);
            EXPECT_EQ(stored, expectedRoutine(mode)) << mode;
        }
        fs.Close();
    }
    EXPECT_TRUE(completed);
}

TEST_F(RectSetUpTest, TheModeSetUpChecksItsArguments) {
    MountFormatted();
    QXCalibRectParameters cal = threeModes();
    cal.numRectifiedModesLR = 4;
    cal.modesLR[0][3] = cal.modesLR[0][0];
    CalibParamTolvar tolvar(&fs, nullptr);
    double factor = 0;
    EXPECT_THROW(tolvar.setUpRectificationForMode(cal, 0, 3, factor, 0, 3), std::runtime_error);
    EXPECT_THROW(tolvar.setUpRectificationForMode(cal, 1, 0, factor, 0, 3), std::invalid_argument);
    EXPECT_EQ(flash->Count().pagePrograms, 0u);

    // The version's three low bytes become the routine's version.
    ASSERT_TRUE(tolvar.setUpRectificationForMode(cal, 0, 1, factor, 0x00030201, 3));
    EXPECT_EQ(factor, 35280.0);
    EXPECT_TRUE(fs.TableDirty());
    ASSERT_TRUE(fs.Close());
    EXPECT_EQ(StoredFile(12).at(0), 0x0C030201u);
}

}  // namespace
