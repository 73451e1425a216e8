#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Crc32.h"
#include "FirmwareSimFixture.h"
#include "QX7Firmware.h"

namespace {

constexpr uint32_t kFlashErase = 0x1B;

std::vector<uint8_t> ValidTable(uint8_t seed) {
    std::vector<uint8_t> table = fixtures::SampleBytes(4096, seed);
    const uint32_t crc = Crc32(table.data(), 156);
    for (int i = 0; i < 4; ++i) table[156 + i] = uint8_t(crc >> (8 * i));
    return table;
}

TEST(Crc32, StandardCheckValues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0xCBF43926u, Crc32(digits, sizeof digits));
    EXPECT_EQ(0u, Crc32(digits, 0));
    const uint8_t zero = 0;
    EXPECT_EQ(0xD202EF8Du, Crc32(&zero, 1));
}

TEST(LscRecord, Classification) {
    std::vector<uint8_t> table = ValidTable(3);
    EXPECT_TRUE(CQX7Firmware::IsLscValid(table.data()));
    table[100] ^= 1;
    EXPECT_FALSE(CQX7Firmware::IsLscValid(table.data()));
    table = ValidTable(3);
    table[200] ^= 1;  // beyond the checked bytes
    EXPECT_TRUE(CQX7Firmware::IsLscValid(table.data()));

    std::vector<uint8_t> zeros(4096, 0x00), blank(4096, 0xFF);
    EXPECT_TRUE(CQX7Firmware::IsLscUncalibrated(zeros.data()));
    EXPECT_FALSE(CQX7Firmware::IsLscBlank(zeros.data()));
    EXPECT_TRUE(CQX7Firmware::IsLscBlank(blank.data()));
    EXPECT_FALSE(CQX7Firmware::IsLscUncalibrated(blank.data()));
    // CRC-32 of 156 zero bytes is not zero: an all-zero table is not valid.
    EXPECT_FALSE(CQX7Firmware::IsLscValid(zeros.data()));
    zeros[4095] = 1;
    EXPECT_FALSE(CQX7Firmware::IsLscUncalibrated(zeros.data()));
}

class LscBackup : public fwtest::FirmwareSimTest {};

TEST_F(LscBackup, WriteErasesTwiceWritesAndReadsBack) {
    const std::vector<uint8_t> old = ValidTable(1), table = ValidTable(2);
    flash->Poke(CQX7Firmware::kLscBackupAddress, old.data(), old.size());
    CQX7Firmware writer(access.get(), true, &ticks, nullptr);
    Mark();
    ASSERT_TRUE(writer.WriteLscBackup(table.data()));
    EXPECT_EQ(2u, CountCommands(kFlashErase));
    EXPECT_EQ(0u, flash->Count().programErrors);
    std::vector<uint8_t> back(4096);
    ASSERT_TRUE(writer.ReadLscBackup(back.data()));
    EXPECT_EQ(table, back);
    EXPECT_FALSE(access->LatchArmed());
}

TEST_F(LscBackup, FailedEraseWritesNothing) {
    const std::vector<uint8_t> table = ValidTable(2);
    CQX7Firmware writer(access.get(), true, &ticks, nullptr);
    for (const uint32_t failing : {1u, 2u}) {
        flash->ClearFaults();
        Mark();
        flash->FailErasesFrom(failing);
        EXPECT_FALSE(writer.WriteLscBackup(table.data()));
        EXPECT_EQ(0u, flash->Count().pagePrograms);
        EXPECT_FALSE(access->LatchArmed());
    }
    // A page that does not take the table is found by the read-back.
    flash->ClearFaults();
    CQX7Firmware other(access.get(), true, &ticks, nullptr);
    flash->FailPageWritesFrom(3);
    EXPECT_FALSE(other.WriteLscBackup(table.data()));
}

}  // namespace
