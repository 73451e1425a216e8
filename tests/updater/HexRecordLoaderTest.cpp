#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FirmwareFixtures.h"
#include "FirmwarePackage.h"
#include "FirmwareSimFixture.h"
#include "HexRecordLoader.h"
#include "QX7Firmware.h"

namespace {

// One record as the image format writes it.
std::string Record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data,
                   int checksumError = 0) {
    char buf[16];
    std::string out = ":";
    uint8_t sum = uint8_t(data.size() + (address >> 8) + (address & 0xFF) + type);
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", unsigned(data.size()), address, type);
    out += buf;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
        sum = uint8_t(sum + b);
    }
    std::snprintf(buf, sizeof buf, "%02X\n", uint8_t(0x100 - sum + checksumError));
    return out + buf;
}

std::string Extended(uint16_t upper) {
    return Record(4, 0, {uint8_t(upper >> 8), uint8_t(upper)});
}

const std::string kEnd = ":00000001FF\n";
const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5, 6, 7, 8};
const std::string kData = Extended(0x3FFF) + Record(0, 0x0010, kBytes);
const std::string kCode = Extended(0x4000) + Record(0, 0x0100, kBytes);

// Many records of 16 bytes from a linear address on.
std::string RecordRun(uint32_t linear, uint32_t bytes) {
    std::string out;
    uint32_t extended = 0xFFFFFFFF;
    const std::vector<uint8_t> chunk(16, 0x5A);
    for (uint32_t at = linear; at < linear + bytes; at += 16) {
        if ((at >> 16) != extended) {
            extended = at >> 16;
            out += Extended(uint16_t(extended));
        }
        out += Record(0, uint16_t(at), chunk);
    }
    return out;
}

TEST(HexRecordLoader, ResultsTable) {
    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"well formed", "1.0.70.21\n" + kData + kCode + kEnd, 3},
        {"bad checksum in a data record",
         kData + Extended(0x4000) + Record(0, 0x100, kBytes, 1) + kEnd, 1},
        {"bad checksum in the end record", kData + kCode + ":00000001FE\n", 1},
        {"file cut inside a record", kData + kCode.substr(0, kCode.size() - 5), 1},
        {"file without end record", kData + kCode, 1},
        {"no records at all", "1.0.70.21\n", 1},
        {"extended address of three bytes", kData + Record(4, 0, {0x40, 0, 0}) + kEnd, 1},
        {"code total of 0x40000 bytes", kData + RecordRun(0x40000000, 0x40000) + kEnd, 0},
        {"data total of 0x10000 bytes", RecordRun(0x3FFF0000, 0x10000) + kCode + kEnd, 0},
        {"code total of 0x3FFF0 bytes and data beyond the partition",
         RecordRun(0x3FFF0000, 0xFFF0) + RecordRun(0x40000000, 0x3FFF0) + kEnd, 0},
        {"code above the code window", kData + Extended(0x4004) + Record(0, 0, kBytes) + kEnd, 0},
        {"code crossing the window end",
         kData + Extended(0x4003) + Record(0, 0xFFFC, kBytes) + kEnd, 0},
        {"data below the data window", Extended(0x3FFE) + Record(0, 0, kBytes) + kCode + kEnd, 0},
        {"data in the low window", Extended(0x0000) + Record(0, 0, kBytes) + kCode + kEnd, 0},
        {"data crossing into code space",
         Extended(0x3FFF) + Record(0, 0xFFFC, kBytes) + kCode + kEnd, 0},
        {"code without data", kCode + kEnd, 0},
        {"data without code", kData + kEnd, 0},
        {"other record types are summed only", kData + Record(5, 0, {1, 2, 3, 4}) + kCode + kEnd,
         3},
    };
    fwtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("image.ihex", c.text);
        CQX7Firmware writer(nullptr, true, nullptr, nullptr);
        EXPECT_EQ(c.result, writer.LoadHexFile(path.c_str(), 3, 4, true, false));
    }
}

TEST(HexRecordLoader, MissingFilePrintsItsName) {
    CQX7Firmware writer(nullptr, true, nullptr, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(2, writer.LoadHexFile("/nonexistent/QX7_1_Firmware_App.ihex", 3, 4, true, false));
    EXPECT_EQ("Failed to open the file /nonexistent/QX7_1_Firmware_App.ihex\n",
              testing::internal::GetCapturedStdout());
}

TEST(HexRecordLoader, HeaderFieldsFromTheRecords) {
    fwtest::TempDir dir;
    // Code span of 0x1001 bytes from 0x40010000: rounded to 0x1004; data from offset 0x20.
    fixtures::HexImage image = fixtures::SampleHexImage(0x30, 0x1001, 5);
    image.codeOffset = 0x10000;
    image.dataOffset = 0x20;
    const std::string path = dir.File("a.ihex", fixtures::UnsignedHexImage("1.0.70.21", image));
    for (const bool uncommitted : {true, false}) {
        CQX7Firmware writer(nullptr, true, nullptr, nullptr);
        ASSERT_EQ(3, writer.LoadHexFile(path.c_str(), 1, 4, uncommitted, true));
        const FirmwareImageHeader& h = writer.Header();
        EXPECT_EQ(4u, h.spiSpeed);
        EXPECT_EQ(1u, h.revisionNumber);
        EXPECT_EQ(0x1004u, h.codeLength);
        EXPECT_EQ(0x40010000u, h.codeAddress);
        EXPECT_EQ(0x30u, h.dataLength);
        EXPECT_EQ(0x3FFF0020u, h.dataAddress);
        EXPECT_EQ(!uncommitted, h.Committed());
        if (uncommitted) {
            for (uint8_t b : h.identifier) EXPECT_EQ(0xFF, b);
        }
        EXPECT_EQ(0, std::memcmp(h.codeDigest, fixtures::CodeDigest(image).data(), 32));
        EXPECT_EQ(0, std::memcmp(h.dataDigest, fixtures::DataDigest(image).data(), 32));
    }
}

TEST(HexRecordLoader, VersionTextEndsAtTheFourthDot) {
    const fixtures::HexImage image = fixtures::SampleHexImage(0x10, 0x10, 1);
    fixtures::Signature s1, s2;
    s1.fill(0xA5);
    s2.fill(0x5A);
    const std::string head = fixtures::SignedHead("1.0.70.21", s1, s2);
    fwtest::TempDir dir;
    CQX7Firmware writer(nullptr, true, nullptr, nullptr);
    const std::string signedPath = dir.File("s.ihex", head + fixtures::HexRecords(image));
    ASSERT_EQ(3, writer.LoadHexFile(signedPath.c_str(), 3, 4, false, false));
    ASSERT_NE(nullptr, writer.GetVersionText());
    EXPECT_STREQ("1.0.70.21", writer.GetVersionText());
    const std::string bare = dir.File("n.ihex", fixtures::HexRecords(image));
    ASSERT_EQ(3, writer.LoadHexFile(bare.c_str(), 3, 4, true, false));
    EXPECT_EQ(nullptr, writer.GetVersionText());
}

TEST(HexRecordLoader, PackageImagesMayEndWithoutEndRecord) {
    const fixtures::HexImage app = fixtures::SampleHexImage(0x40, 0x100, 7);
    const fixtures::HexImage recovery = fixtures::SampleHexImage(0x20, 0x80, 8);
    std::string appText = fixtures::UnsignedHexImage("1.0.70.21", app);
    appText.resize(appText.size() - kEnd.size());
    const fixtures::Bytes package = fixtures::Package(
        {1, 0, 70, 21},
        {{16, {1, 0, 70, 21}, fixtures::ToBytes(appText)},
         {17, {2, 1, 3, 4}, fixtures::TolvarImageFile("2.1.3.4", {1, 2, 3})},
         {18, {0, 0, 0, 0}, fixtures::IspImage(5, 6, 4)},
         {19, {2, 0, 70, 1}, fixtures::ToBytes(fixtures::UnsignedHexImage("2.0.70.1", recovery))}});
    CFirmwarePackage pkg(nullptr, 1);
    ASSERT_TRUE(pkg.LoadPackageData(package.data(), package.size()));
    CQX7Firmware writer(nullptr, true, nullptr, &pkg);
    ASSERT_EQ(3, writer.LoadHexFile("/nonexistent", 3, 4, true, false));
    EXPECT_EQ(0x100u, writer.Header().codeLength);
    ASSERT_EQ(3, writer.LoadHexFile("/nonexistent", 1, 4, true, true));
    EXPECT_EQ(0x80u, writer.Header().codeLength);
    EXPECT_EQ(0,
              std::memcmp(writer.Header().codeDigest, fixtures::CodeDigest(recovery).data(), 32));
}

}  // namespace
