#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FirmwarePackage.h"
#include "FirmwareSimFixture.h"
#include "IspFlashAccess.h"
#include "IspImage.h"

namespace {

using fwtest::Word;

constexpr uint32_t kFlashWrite = 0x19, kFlashRead = 0x1A, kFlashErase = 0x1B;

class IspUpdate : public fwtest::FirmwareSimTest {
protected:
    // ISP flash commands since the mark, by opcode.
    size_t IspCommands(uint32_t opcode) {
        size_t n = 0;
        for (const auto& c : Commands()) n += Word(c, 0) == opcode && Word(c, 5) == 1;
        return n;
    }
    const fixtures::Bytes image = fixtures::IspImage(5, 6, 4);
    fwtest::TempDir dir;
};

TEST_F(IspUpdate, UploadWritesAllPagesAndReadsThemBack) {
    CIspImage isp(uvc.get(), &ticks, nullptr);
    ASSERT_TRUE(isp.LoadFromFile(dir.File("isp.bin", image).c_str()));
    EXPECT_EQ(0x0506u, isp.GetVersion());
    const fixtures::Bytes old = fixtures::IspImage(1, 2, 9);
    this->isp->Poke(0, old.data(), old.size());
    Mark();
    ticks.ticks = 0;

    ASSERT_TRUE(isp.Upload(nullptr));
    EXPECT_TRUE(this->isp->Image() == image);  // a null table keeps the image's own area
    EXPECT_EQ(1u, this->isp->Count().erases);
    EXPECT_EQ(512u, this->isp->Count().pagePrograms);
    EXPECT_EQ(512u, this->isp->Count().pageReads);
    EXPECT_EQ(0u, this->isp->Count().programErrors);
    EXPECT_EQ(1024, ticks.ticks);
    EXPECT_EQ(1u, IspCommands(kFlashErase));
    EXPECT_EQ(1u, IspCommands(kFlashWrite));
    // The camera's own SPI flash is not touched.
    EXPECT_EQ(0u, flash->Count().commands);
    for (const auto& c : Commands()) {
        if (Word(c, 0) == kFlashErase) {
            EXPECT_EQ(0x22u, Word(c, 1));
            EXPECT_EQ(0u, Word(c, 3));
        }
        if (Word(c, 0) == kFlashWrite) {
            EXPECT_EQ(0x20000u, Word(c, 4));
        }
    }
}

TEST_F(IspUpdate, LensShadingTableIsCarriedOver) {
    const std::vector<uint8_t> table = fixtures::SampleBytes(0x1000, 77);
    this->isp->Poke(0x1E000, table.data(), table.size());
    CIspImage isp(uvc.get(), nullptr, nullptr);
    ASSERT_TRUE(isp.LoadFromFile(dir.File("isp.bin", image).c_str()));
    std::vector<uint8_t> read(0x1000, 0);
    Mark();
    ASSERT_TRUE(isp.ReadLsc(read.data()));
    EXPECT_EQ(table, read);
    const auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(kFlashRead, Word(commands[0], 0));
    EXPECT_EQ(0x1E000u, Word(commands[0], 3));
    EXPECT_EQ(0x1000u, Word(commands[0], 4));
    EXPECT_EQ(1u, Word(commands[0], 5));

    ASSERT_TRUE(isp.Upload(read.data()));
    fixtures::Bytes expected = image;
    std::memcpy(expected.data() + 0x1E000, table.data(), table.size());
    EXPECT_TRUE(this->isp->Image() == expected);
}

TEST_F(IspUpdate, FailuresAreReportedAndAFailedEraseWritesNothing) {
    CIspImage isp(uvc.get(), nullptr, nullptr);
    ASSERT_TRUE(isp.LoadFromFile(dir.File("isp.bin", image).c_str()));

    this->isp->FailErase(true);
    EXPECT_FALSE(isp.Upload(nullptr));
    EXPECT_EQ(0u, IspCommands(kFlashWrite));
    EXPECT_EQ(0u, this->isp->Count().pagePrograms);
    EXPECT_FALSE(isp.Erase());

    this->isp->ClearFaults();
    this->isp->FailPageWritesFrom(100);
    EXPECT_FALSE(isp.Upload(nullptr));

    // Every transfer goes through, but one page does not hold what was sent.
    this->isp->ClearFaults();
    this->isp->CorruptProgramsFrom(300);
    EXPECT_FALSE(isp.Upload(nullptr));

    this->isp->ClearFaults();
    this->isp->FailPageReadsFrom(512);
    EXPECT_FALSE(isp.Upload(nullptr));

    this->isp->ClearFaults();
    EXPECT_TRUE(isp.Upload(nullptr));
}

TEST_F(IspUpdate, OnlyWholePagesMove) {
    CIspFlashAccess access(uvc.get(), nullptr);
    std::vector<uint8_t> buffer(0x300, 0xEE);
    Mark();
    ASSERT_TRUE(access.ReadBytes(0x100, buffer.data(), 0x2FF));
    EXPECT_EQ(2u, this->isp->Count().pageReads);
    EXPECT_EQ(0xEE, buffer[0x200]);  // the partial third page is not read
    const auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(0x200u, Word(commands[0], 4));
    Mark();
    EXPECT_FALSE(access.ReadBytes(0, buffer.data(), 0xFF));
    EXPECT_EQ(0u, Commands().size());
}

TEST_F(IspUpdate, ImageLoading) {
    CIspImage isp(uvc.get(), nullptr, nullptr);
    fixtures::Bytes shorter(image.begin(), image.end() - 1);
    EXPECT_FALSE(isp.LoadFromFile(dir.File("short.bin", shorter).c_str()));
    EXPECT_FALSE(isp.LoadFromFile((dir.Path() + "/missing.bin").c_str()));
    fixtures::Bytes longer = image;
    longer.push_back(0xAB);
    ASSERT_TRUE(isp.LoadFromFile(dir.File("long.bin", longer).c_str()));
    EXPECT_EQ(0, std::memcmp(isp.Image(), image.data(), image.size()));

    const fixtures::Bytes packaged = fixtures::IspImage(7, 8, 21);
    const fixtures::Bytes bytes = fixtures::Package(
        {1, 0, 70, 21}, {{16, {1, 0, 70, 21}, fixtures::ToBytes("1.0.70.21\n:00000001FF\n")},
                         {17, {2, 1, 3, 4}, fixtures::TolvarImageFile("2.1.3.4", {1, 2, 3})},
                         {18, {0, 0, 0, 0}, packaged},
                         {19, {2, 0, 70, 1}, fixtures::ToBytes("2.0.70.1\n:00000001FF\n")}});
    CFirmwarePackage package(nullptr, 1);
    CIspImage fromPackage(uvc.get(), nullptr, &package);
    EXPECT_FALSE(fromPackage.LoadFromPackage());
    ASSERT_TRUE(package.LoadPackageData(bytes.data(), bytes.size()));
    ASSERT_TRUE(fromPackage.LoadFromFile("/nonexistent"));
    EXPECT_EQ(0x0708u, fromPackage.GetVersion());
    // The lens-shading copy goes into the image object, never into the package.
    const std::vector<uint8_t> table(0x1000, 0x11);
    ASSERT_TRUE(fromPackage.Upload(table.data()));
    EXPECT_EQ(0, std::memcmp(package.GetIspImage().data, packaged.data(), packaged.size()));
}

}  // namespace

namespace {

TEST(SimIspFlashState, SavedImageLoadsBackAndWrongSizesAreRefused) {
    fwtest::TempDir dir;
    qxsim::SimIspFlash flash;
    const fixtures::Bytes image = fixtures::IspImage(3, 4, 8);
    flash.Poke(0, image.data(), image.size());
    const std::string path = dir.Path() + "/isp.img";
    ASSERT_TRUE(flash.Save(path));
    qxsim::SimIspFlash other;
    ASSERT_TRUE(other.Load(path));
    EXPECT_TRUE(other.Image() == image);
    EXPECT_FALSE(other.Load(dir.File("short.img", fixtures::Bytes(100, 0))));
    EXPECT_TRUE(other.Image() == image);
}

}  // namespace
