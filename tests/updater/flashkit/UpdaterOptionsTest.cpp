// The option parser and the version-text helpers of flashkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "QXFirmwareUpdate.h"
#include "UpdaterOptions.h"

namespace {

std::unique_ptr<UpdaterOptions> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "flashkit");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    auto options = std::make_unique<UpdaterOptions>();
    testing::internal::CaptureStdout();
    ParseUpdaterOptions(static_cast<int>(argv.size()), argv.data(), options.get());
    testing::internal::GetCapturedStdout();
    return options;
}

TEST(UpdaterOptions, CompletePackageOptionTakesAFileOnlyWhenItEndsInBin) {
    auto o = Parse({"-a"});
    EXPECT_EQ(o->flags & 0xA0140u, 0xA0140u);
    EXPECT_STREQ(o->packagePath, "../Data/QXFirmware/QX7_1_Firmware.bin");
    EXPECT_EQ(o->sources, 0u);

    o = Parse({"-a", "fw.BIN"});
    EXPECT_EQ(o->flags & 0xA0140u, 0xA0140u);
    EXPECT_STREQ(o->packagePath, "fw.BIN");
    EXPECT_EQ(o->sources, kSourceAll);

    o = Parse({"-a", "-confirmed"});
    EXPECT_EQ(o->flags & 0xA0140u, 0xA0140u);
    EXPECT_EQ(o->flags & kFlagAskConfirmation, 0u);

    o = Parse({"-abc", ".bin"});  // four characters: no file name
    EXPECT_NE(o->flags & kFlagError, 0u);

    // "-p" and a final "-a" go together; "-a" with a file and "-p" conflict later.
    o = Parse({"-p", "dir", "-a"});
    EXPECT_EQ(o->sources, kSourceDirectory);
    EXPECT_EQ(o->flags & kFlagError, 0u);
    o = Parse({"-a", "x.bin", "-p", "dir"});
    EXPECT_EQ(o->sources, kSourceAll | kSourceDirectory);
}

TEST(UpdaterOptions, DirectoryGetsOneSeparatorAndAnEmptyOneChangesNothing) {
    EXPECT_STREQ(Parse({"-p", "dir"})->directory, "dir/");
    EXPECT_STREQ(Parse({"-p", "dir/"})->directory, "dir/");
    auto o = Parse({"-p", ""});
    EXPECT_STREQ(o->directory, "");
    EXPECT_EQ(o->flags & (kFlagUpdateFirmware | kFlagUpdateTolvar),
              kFlagUpdateFirmware | kFlagUpdateTolvar);
    EXPECT_STREQ(Parse({"-p", "a", "-p", "b"})->directory, "b/");
}

TEST(UpdaterOptions, SerialNumbersAreTenDigitsUpToTheLastValidValue) {
    EXPECT_EQ(Parse({"-sn", "4294967294"})->serialNumber, 0xFFFFFFFEu);
    EXPECT_EQ(Parse({"-sn", "0000000000"})->serialNumber, 0u);
    for (const char* bad : {"4294967295", "123", "12345678901", "12345x7890", "-123456789"}) {
        SCOPED_TRACE(bad);
        auto o = Parse({"-sn", bad});
        EXPECT_NE(o->flags & kFlagError, 0u);
        EXPECT_EQ(o->serialNumber, kNoSerialNumber);
    }
}

TEST(UpdaterOptions, SmallOptionsAndSilentOnes) {
    EXPECT_FALSE(Parse({"-s"})->skipFile204);
    auto o = Parse({"-sfoo"});
    EXPECT_TRUE(o->skipFile204);
    EXPECT_EQ(o->flags & kFlagError, 0u);
    EXPECT_STREQ(Parse({"-d", "/dev/video1"})->deviceName, "/dev/video1");
    EXPECT_NE(Parse({"-force"})->flags & kFlagForce, 0u);
    EXPECT_NE(Parse({"-printVer"})->flags & kFlagPrintVersions, 0u);
    EXPECT_NE(Parse({"-help"})->flags & kFlagHelp, 0u);
    for (const char* bad : {"-xyz", "-b", "-lx", "--help", "-hx", "-", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(Parse({bad})->flags & kFlagError, 0u);
    }
}

TEST(UpdaterOptions, LogPathIsTheDirectoryAndTheStartTime) {
    const std::regex stamp(R"(\d{8}_\d{6}\.log)");
    EXPECT_TRUE(std::regex_match(Parse({"-log:"})->logPath, stamp));
    const std::string a = Parse({"-log:logs"})->logPath;
    const std::string b = Parse({"-log:logs/"})->logPath;
    EXPECT_TRUE(std::regex_match(a, std::regex(R"(logs/\d{8}_\d{6}\.log)"))) << a;
    EXPECT_TRUE(std::regex_match(b, std::regex(R"(logs/\d{8}_\d{6}\.log)"))) << b;
    EXPECT_TRUE(std::regex_match(std::string(Parse({"-log:w\\"})->logPath),
                                 std::regex(R"(w\\\d{8}_\d{6}\.log)")));
    EXPECT_NE(Parse({"-log:x"})->flags & kFlagLogToFile, 0u);
}

TEST(UpdaterVersionText, FieldsAreReadUpToTheFirstNonNumber) {
    struct Case {
        const char* text;
        int f[4];
    } cases[] = {
        {"1.0.70.21", {1, 0, 70, 21}}, {"2.0.68", {2, 0, 68, 0}}, {"abc", {0, 0, 0, 0}},
        {"1.x.3.4", {1, 0, 0, 0}},     {"", {0, 0, 0, 0}},        {"1.0.70.21\n", {1, 0, 70, 21}},
        {"-1.2.3.4.5", {-1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int f[4] = {9, 9, 9, 9};
        parse_version_text(c.text, &f[0], &f[1], &f[2], &f[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i], c.f[i]);
    }
}

TEST(UpdaterVersionText, ModuleIdListNeedsItsPrefixAndOneNumber) {
    std::vector<int> ids;
    EXPECT_TRUE(parse_oem_id_list("oemId:1,22,333", &ids));
    EXPECT_EQ(ids, (std::vector<int>{1, 22, 333}));
    ids.clear();
    EXPECT_FALSE(parse_oem_id_list("oemId:", &ids));
    EXPECT_FALSE(parse_oem_id_list("oemID:1", &ids));
    EXPECT_FALSE(parse_oem_id_list("oemId:x", &ids));
}

TEST(UpdaterLscDump, SixteenUpperCaseBytesALine) {
    std::vector<unsigned char> table(4096);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i * 7);
    char message[1024];
    testing::internal::CaptureStdout();
    lsc_dump(message, table.data());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.size(), 256u * (1 + 16 * 3));
    EXPECT_EQ(out.substr(0, 1 + 16 * 3), "\n00 07 0E 15 1C 23 2A 31 38 3F 46 4D 54 5B 62 69 ");
}

}  // namespace
