#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FakePackageDevice.h"
#include "FirmwarePackage.h"

namespace {

// The generator program writes a set that the updater's readers accept as a whole, signed with
// the key block written beside it.
TEST(FixtureSet, GeneratedFilesReadBackThroughThePackageReader) {
    char name[] = "/tmp/updater_fixtures_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    const std::string dir = name;
    const std::string command = std::string(QX_FIXTUREGEN) + " " + dir;
    ASSERT_EQ(0, std::system(command.c_str()));

    KeyBlock key = {};
    std::FILE* f = std::fopen((dir + "/test.keyblock").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(kKeyBlockSize, std::fread(key.bytes, 1, kKeyBlockSize, f));
    std::fclose(f);

    FakePackageDevice device;
    char version[32];
    {
        CFirmwarePackage files(&device, 1, key);
        ASSERT_TRUE(files.ReadHexFileHeader((dir + "/QX7_1_Firmware_App.ihex").c_str(), version, 32,
                                            false));
        EXPECT_STREQ("1.0.70.21", version);
        uint8_t data[32] = {}, code[32] = {};
        EXPECT_EQ(0, files.CheckSignatures(data, code));
        ASSERT_TRUE(files.ReadHexFileHeader((dir + "/QX7_1_Firmware_App_unsigned.ihex").c_str(),
                                            version, 32, false));
        EXPECT_EQ(2, files.CheckSignatures(data, code));
        ASSERT_TRUE(files.ReadTolvarFileVersion((dir + "/QX7_1_Firmware_TOLVAR.ibin").c_str(),
                                                version, 32));
        EXPECT_STREQ("2.1.3.4", version);
        ASSERT_TRUE(
            files.ReadIspFileVersion((dir + "/QX7_1_Firmware_ISP.bin").c_str(), version, 32));
        EXPECT_STREQ("0.0.5.6", version);
    }

    CFirmwarePackage package(&device, 1, key);
    ASSERT_TRUE(package.LoadPackage((dir + "/QX7_1_Firmware.bin").c_str()));
    uint8_t data[32] = {}, code[32] = {};
    EXPECT_EQ(0, package.CheckSignatures(data, code));
    // The digests the package's signatures stand for match those of the separate signed file.
    CFirmwarePackage files(&device, 1, key);
    ASSERT_TRUE(
        files.ReadHexFileHeader((dir + "/QX7_1_Firmware_App.ihex").c_str(), version, 32, false));
    uint8_t data2[32] = {}, code2[32] = {};
    ASSERT_EQ(0, files.CheckSignatures(data2, code2));
    EXPECT_EQ(0, std::memcmp(data, data2, 32));
    EXPECT_EQ(0, std::memcmp(code, code2, 32));
    std::filesystem::remove_all(dir);
}

}  // namespace
