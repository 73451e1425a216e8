#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsmTestFiles.h"
#include "RoutineBuilder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

constexpr int32_t kApga = 204;
constexpr uint32_t kEnd = 0x28000000;

struct Conversion {
    bool ok = false;
    std::vector<uint32_t> words;  // as stored, without taking the routine
    std::string out;              // standard output
    std::string text;             // text form
};

class RegisterFile : public ::testing::Test {
protected:
    // Converts the file at path as routine 204 into a buffer of the given size.
    Conversion convertPath(const std::string& path, int32_t capacity = 1024) {
        std::vector<uint32_t> buffer(size_t(capacity > 0 ? capacity : 1), 0xDEADBEEF);
        builder.setBuffer(buffer.data(), capacity);
        const std::string textPath = dir.path("routine.txt");
        EXPECT_TRUE(builder.openTextFile(textPath.c_str()));
        Conversion c;
        CaptureStdout();
        c.ok = builder.convertRegisterFile(path.c_str(), kApga);
        c.out = GetCapturedStdout();
        builder.closeTextFile();
        c.text = readWholeFile(textPath);
        // Stored words only: taking would append the end word to an unfinished routine.
        for (size_t i = 0; i < buffer.size() && buffer[i] != 0xDEADBEEF; ++i) {
            c.words.push_back(buffer[i]);
        }
        return c;
    }
    Conversion convert(const std::string& content, int32_t capacity = 1024) {
        return convertPath(dir.write("sensor.txt", content), capacity);
    }

    AsmTempDir dir;
    RoutineBuilder builder;
};

TEST_F(RegisterFile, VersionAndOneWriteGiveTheRoutine) {
    const Conversion c = convert("; version 1.2.3\nREG = 0x3100, 0x0001\n");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.words, ElementsAre(0xCC010203, 0x65000031, 0x6D000100, kEnd));
    EXPECT_EQ(c.out, "");
}

TEST_F(RegisterFile, AWriteKeepsItsFirstTrailingWordAsComment) {
    const Conversion c = convert("; version 0.0.1\nREG = 0x301A, 0x10D8 // reset\n");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.words, ElementsAre(0xCC000001, 0x65000030, 0x6D10D81A, kEnd));
    EXPECT_THAT(c.text, HasSubstr("i2cWriteWebImm(2, 0x301a, 0x10d8); // 0x301a //\n"));
}

TEST_F(RegisterFile, VersionsAreReadAsNumbersOfAnyBaseOrAsDecimals) {
    struct {
        const char* line;
        uint32_t start;
    } const cases[] = {
        {"; version 1.2.3\n", 0xCC010203},
        {"; version 0x10.0x2.7\n", 0xCC100207},
        {"; version 1.08.3\n", 0xCC010803},   // octal reading stops at 8: read again as decimal
        {"; version 300.2.1\n", 0xCC2C0201},  // one byte each
    };
    for (const auto& v : cases) {
        const Conversion c = convert(std::string(v.line) + "REG = 0x3000, 0x1\n");
        EXPECT_TRUE(c.ok) << v.line;
        ASSERT_FALSE(c.words.empty()) << v.line;
        EXPECT_EQ(c.words[0], v.start) << v.line;
    }
}

TEST_F(RegisterFile, WithoutVersionTheRoutineIsVersionZeroWithAWarning) {
    const std::string path = dir.write("noversion.txt", "; version 1.2\nREG = 0x3000, 0x1\n");
    const Conversion c = convertPath(path);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.out, "Warning: no version specified for file '" + path + "'\n");
    EXPECT_THAT(c.words, ElementsAre(0xCC000000, 0x65000030, 0x6D000100, kEnd));
}

TEST_F(RegisterFile, PollsTheChipCanDoBecomeWaitReadAndPoll) {
    struct {
        const char* line;
        std::vector<uint32_t> words;
    } const cases[] = {
        {"POLL_REG = 0x3000, 0x0F00, !=2, DELAY=5, TIMEOUT=100\n",
         {0xF8001388, 0x4DFF3000, 0x3C830002}},
        {"POLL_REG = 0x3000, 0x0F00, <2, DELAY=5, TIMEOUT=100\n",
         {0xF8001388, 0x4DFF3000, 0x3A830002}},
        {"POLL_REG = 0x3040, 0x8000, <0x10, DELAY=0, TIMEOUT=100\n",
         {0xF8000000, 0x4DFF3040, 0x3AF00010}},
        {"POLL_REG = 12352, 0xFFFFFFFF, !=0, DELAY=1, TIMEOUT=100\n",
         {0xF80003E8, 0x4DFF3040, 0x3C0F0000}},
        // Other polls, and the two above with a negative delay, become a fixed wait.
        {"POLL_REG = 0x3040, 0x0001, ==1, DELAY=2, TIMEOUT=100\n", {0xF80186A0}},
        {"POLL_REG = 0x3040, 0x0001, !=1, DELAY=-2, TIMEOUT=100\n", {0xF80186A0}},
    };
    for (const auto& p : cases) {
        const Conversion c = convert(std::string("; version 0.0.0\n") + p.line);
        EXPECT_TRUE(c.ok) << p.line;
        std::vector<uint32_t> expected = {0xCC000000};
        expected.insert(expected.end(), p.words.begin(), p.words.end());
        expected.push_back(kEnd);
        EXPECT_THAT(c.words, ElementsAreArray(expected)) << p.line;
        EXPECT_EQ(c.out, p.words.size() == 1 ? "TODO: handle other polls...\n" : "") << p.line;
    }
}

TEST_F(RegisterFile, APollDelayBeyondTheLongestWaitFailsTheConversion) {
    Conversion c =
        convert("; version 0.0.0\nPOLL_REG = 0x3000, 0x1, !=0, DELAY=16777, TIMEOUT=100\n");
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.words[1], 0xF8FFFF28);

    c = convert("; version 0.0.0\nPOLL_REG = 0x3000, 0x1, !=0, DELAY=16778, TIMEOUT=100\n");
    EXPECT_FALSE(c.ok);
    EXPECT_THAT(c.out, HasSubstr("Poll delay of 16778 ms is too long"));

    c = convert("; version 0.0.0\nPOLL_REG = 0x3000, 0x1, <1, DELAY=2147483647, TIMEOUT=100\n");
    EXPECT_FALSE(c.ok);
}

TEST_F(RegisterFile, ASampleFileGivesItsWholeRoutineAndTextForm) {
    builder.defineRoutine(0x50, "SETUP_WEB_MIPI_2_300_330_SUB");
    const std::string path = std::string(QX_FIXTURE_DIR) + "/apga_sample.txt";
    const Conversion c = convertPath(path);
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.words, ElementsAre(0xCC020007,                          // start, 2.0.7
                                     0x65000030, 0x6D00011A,              // reset
                                     0xF8001388, 0x4DFF3000, 0x3C830002,  // poll !=
                                     0x20000050,                          // MIPI set-up
                                     0x65000031, 0x6D0202AE, 0x6D0036B0,  // serial format
                                     0xF8000000, 0x4DFF3040, 0x3AF00001,  // poll <
                                     0xF80186A0,                          // other poll
                                     kEnd));
    EXPECT_EQ(c.out, "TODO: handle other polls...\n");
    EXPECT_EQ(c.text,
              "// " + path +
                  "\n"
                  "// Sensor register settings of the left-right imagers\n"
                  "// version 2.0.7\n"
                  "//[Reset]\n"
                  "startRoutine(204, 0x2, 0x0, 0x7);\n"
                  "i2cWriteWebImm(2, 0x301a, 0x1); // 0x301a //\n"
                  "//DELAY = 100\n"
                  "microSleep(5000);\n"
                  "i2cReadWeb(2, 0x3000, 0xff); // 0x3000 POLL_REG = 0x3000, 0x0F00, !=2, "
                  "DELAY=5, TIMEOUT=100\n\n"
                  "poll(1, 0, 8, 3, 0x2); // !(((reg >> 8) & 0xf) = 0x2) POLL_REG = 0x3000, "
                  "0x0F00, !=2, DELAY=5, TIMEOUT=100\n\n"
                  "//[MIPI]\n"
                  "// MIPI_DATA_RATE = 300.5\n"
                  "// MIPI_LANES = 2\n"
                  "\ncallSubroutine(SETUP_WEB_MIPI_2_300_330_SUB);\n\n"
                  "i2cWriteWebImm(2, 0x31ae, 0x202); // 0x31ae //\n"
                  "i2cWriteWebImm(2, 0x31b0, 0x36); // 0x31b0 \n"
                  "microSleep(0);\n"
                  "i2cReadWeb(2, 0x3040, 0xff); // 0x3040 POLL_REG = 0x3040, 0x8000, <1, "
                  "DELAY=0, TIMEOUT=100\n\n"
                  "poll(0, 1, 15, 0, 0x1); // (((reg >> 15) & 0x1) < 0x1) POLL_REG = 0x3040, "
                  "0x8000, <1, DELAY=0, TIMEOUT=100\n\n"
                  "microSleep(100000); // POLL_REG = 0x3040, 0x0001, ==1, DELAY=2, "
                  "TIMEOUT=100\n\n"
                  "endRoutine();\n");
}

TEST_F(RegisterFile, MipiLanesCallTheSetUpRoutineOfTheRateBand) {
    struct {
        const char* rate;
        int lanes;
        const char* routine;
    } const cases[] = {
        {"300", 2, "SETUP_WEB_MIPI_2_300_330_SUB"},
        {"300.9", 2, "SETUP_WEB_MIPI_2_300_330_SUB"},
        {"250", 2, "SETUP_WEB_MIPI_2_240_250_SUB"},
        {"251", 2, "SETUP_WEB_MIPI_2_250_270_SUB"},
        {"400", 4, "SETUP_WEB_MIPI_4_400_450_SUB"},
        {"449", 4, "SETUP_WEB_MIPI_4_400_450_SUB"},
        {"912", 4, "SETUP_WEB_MIPI_4_900_950_SUB"},
        {"399", 1, "SETUP_WEB_MIPI_1_360_400_SUB"},
        {"360", 1, "SETUP_WEB_MIPI_1_360_400_SUB"},
        {"359", 2, "SETUP_WEB_MIPI_2_330_360_SUB"},
        {"270", 2, "SETUP_WEB_MIPI_2_270_300_SUB"},
        {"269", 2, "SETUP_WEB_MIPI_2_250_270_SUB"},
        {"241", 2, "SETUP_WEB_MIPI_2_240_250_SUB"},
        {"240", 2, "SETUP_WEB_MIPI_2_210_240_SUB"},
        {"211", 2, "SETUP_WEB_MIPI_2_210_240_SUB"},
        {"210", 2, "SETUP_WEB_MIPI_2_200_210_SUB"},
        {"201", 2, "SETUP_WEB_MIPI_2_200_210_SUB"},
        {"200", 2, "SETUP_WEB_MIPI_2_200_220_SUB"},
        {"161", 2, "SETUP_WEB_MIPI_2_160_180_SUB"},
        {"160", 2, "SETUP_WEB_MIPI_2_160_170_SUB"},
        {"141", 2, "SETUP_WEB_MIPI_2_140_150_SUB"},
        {"140", 2, "SETUP_WEB_MIPI_2_135_150_SUB"},
        {"111", 2, "SETUP_WEB_MIPI_2_105_120_SUB"},
        {"110", 2, "SETUP_WEB_MIPI_2_110_120_SUB"},
        {"81", 2, "SETUP_WEB_MIPI_2_80_90_SUB"},
        {"1e12", 2, "SETUP_WEB_MIPI_2_1000000000_1000000050_SUB"},
    };
    // Each band's name gets an id of its own just before its file is converted, so a wrong band
    // finds an earlier id or none.
    int32_t id = 0x40;
    for (const auto& m : cases) {
        ++id;
        builder.defineRoutine(id, m.routine);
        const Conversion c = convert("; version 0.0.0\n// MIPI_DATA_RATE = " + std::string(m.rate) +
                                     "\n// MIPI_LANES = " + std::to_string(m.lanes) + "\n");
        EXPECT_TRUE(c.ok) << m.rate << " " << c.out;
        EXPECT_THAT(c.words, ElementsAre(0xCC000000, 0x20000000u | uint32_t(id), kEnd)) << m.rate;
        EXPECT_EQ(c.out, "") << m.rate;
    }
}

TEST_F(RegisterFile, LanesWithoutADataRateCallNothing) {
    for (const char* file : {"; version 0.0.0\n// MIPI_LANES = 2\n// MIPI_DATA_RATE = 300\n",
                             "; version 0.0.0\n// MIPI_DATA_RATE = 0.7\n// MIPI_LANES = 2\n"}) {
        const Conversion c = convert(file);
        EXPECT_TRUE(c.ok) << file;
        EXPECT_THAT(c.words, ElementsAre(0xCC000000, kEnd)) << file;
    }
}

TEST_F(RegisterFile, AMipiSetUpThatCannotBeResolvedFailsWithoutWaiting) {
    // Nothing is read from standard input: a key waited for would hang a process without one.
    struct {
        const char* rate;
        std::string out;
    } const cases[] = {
        {"300",
         "cannot find routine SETUP_WEB_MIPI_2_300_330_SUB\n"
         "Cannot find routine SETUP_WEB_MIPI_2_300_330_SUB\n"},
        {"80", "Cannot support mipi rates less than 80mbits"},
        {"-300", "Cannot support mipi rates less than 80mbits"},
        {"nan", "Cannot support mipi rates less than 80mbits"},
    };
    for (const auto& m : cases) {
        const Conversion c = convert("; version 0.0.0\n// MIPI_DATA_RATE = " + std::string(m.rate) +
                                     "\n// MIPI_LANES = 2\nREG = 0x3000, 0x1\n");
        EXPECT_FALSE(c.ok) << m.rate;
        EXPECT_EQ(c.out, m.out) << m.rate;
        EXPECT_THAT(c.words, ElementsAre(0xCC000000)) << "no call, no later line: " << m.rate;
    }
}

TEST_F(RegisterFile, AFullBufferFailsTheConversion) {
    // start + page + 3 writes + end = 6 words: a buffer of 6 holds 5.
    const std::string file =
        "; version 0.0.0\nREG = 0x3000, 0x1\nREG = 0x3002, 0x2\nREG = 0x3004, 0x3\n";
    Conversion c = convert(file, 7);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.words.size(), 6u);

    c = convert(file, 6);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.out, "Overflow!!!\n");
    EXPECT_EQ(c.words.size(), 5u);

    c = convert(file + "REG = 0x3006, 0x4\nREG = 0x3008, 0x5\n", 4);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.out, "Overflow!!!\n") << "the conversion stops at the first lost word";
}

TEST_F(RegisterFile, FilesWithoutRegisterSettingsOrUnreadableFail) {
    Conversion c = convertPath(dir.path("missing.txt"));
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(c.words.empty());
    EXPECT_EQ(c.text, "");

    const std::string empty = dir.write("empty.txt", "; version 1.0.0\n[section]\n\n \r\n");
    c = convertPath(empty);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.out, "No register settings in file '" + empty + "'\n");
    EXPECT_TRUE(c.words.empty());

    c = convertPath(dir.path(""));  // a directory: opens, but cannot be read
    EXPECT_FALSE(c.ok);
}

TEST_F(RegisterFile, LinesAreReadWithinBounds) {
    // A comment line shorter than its marker, at the end of the file without a newline.
    Conversion c = convert("; version 0.0.0\nREG = 0x3000, 0x1\n/");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.text, HasSubstr("// 0x3000 \n//\nendRoutine();\n"));

    // A long comment word is cut at 1000 characters.
    c = convert("; version 0.0.0\nREG = 0x3000, 0x1 " + std::string(3000, 'c') + "\n");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.text, HasSubstr("// 0x3000 " + std::string(1000, 'c') + "\n"));

    // The tail of an over-long line is not a line of its own.
    std::string line = "REG = 0x3000, 0x0001 ";
    line += std::string(4095 - line.size(), 'a');
    c = convert("; version 0.0.0\n" + line + "REG = 0x3100, 0x0002\nREG = 0x3002, 0x3\n");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.words, ElementsAre(0xCC000000, 0x65000030, 0x6D000100, 0x6D000302, kEnd));

    // Windows line ends and tab-indented lines.
    c = convert("; version 1.0.0\r\n\tREG = 0x3100, 0x2\r\nREG = 0x3100, 0x1\r\n");
    EXPECT_TRUE(c.ok);
    EXPECT_THAT(c.words, ElementsAre(0xCC010000, 0x65000031, 0x6D000100, kEnd));
}

}  // namespace
