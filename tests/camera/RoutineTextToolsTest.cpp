#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "AsmTestFiles.h"
#include "FrameRateFromName.h"
#include "MergeImmediateWrites.h"
#include "RoutineBuilder.h"
#include "TextCut.h"

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class MergeWrites : public ::testing::Test {
protected:
    // Merges the given text and returns the output file's contents.
    std::string merge(const std::string& input) {
        const std::string in = dir.write("in.txt", input);
        const std::string out = dir.path("out.txt");
        EXPECT_TRUE(mergeImmediateWrites(in.c_str(), out.c_str()));
        return readWholeFile(out);
    }
    AsmTempDir dir;
};

const char* const kMergedNote = "; // the above two 16 bit writes merged\n";

TEST_F(MergeWrites, NeighbouringSixteenBitWritesBecomeOneThirtyTwoBitWrite) {
    EXPECT_EQ(merge("i2cWriteWebImm(2, 0x3012, 0x0100);\n"
                    "i2cWriteWebImm(2, 0x3014, 0x0200);\n"),
              std::string("//i2cWriteWebImm(2, 0x3012, 0x0100);\n"
                          "//i2cWriteWebImm(2, 0x3014, 0x0200);\n"
                          "i2cWriteWebImm(4, 0x3012, 0x1000200)") +
                  kMergedNote);
}

TEST_F(MergeWrites, HeldWritesSurviveCommentsButNotOtherLines) {
    struct {
        const char* name;
        std::string in, out;
    } const cases[] = {
        {"comment lines pass at once",
         "i2cWriteWebImm(2, 0x10, 0x1);\n; note\n\n[x]\n i\n\r\ni2cWriteWebImm(2, 0x12, 0x2);\n",
         std::string("; note\n\n[x]\n i\n\r\n//i2cWriteWebImm(2, 0x10, 0x1);\n"
                     "//i2cWriteWebImm(2, 0x12, 0x2);\ni2cWriteWebImm(4, 0x10, 0x10002)") +
             kMergedNote},
        {"another line releases the held write",
         "i2cWriteWebImm(2, 0x10, 0x1);\nmicroSleep(5);\ni2cWriteWebImm(2, 0x12, 0x2);\n",
         "i2cWriteWebImm(2, 0x10, 0x1);\nmicroSleep(5);\ni2cWriteWebImm(2, 0x12, 0x2);\n"},
        {"registers not two apart stay apart",
         "i2cWriteWebImm(2, 0x10, 0x1);\ni2cWriteWebImm(2, 0x14, 0x2);\n"
         "i2cWriteWebImm(2, 0x12, 0x3);\n",
         "i2cWriteWebImm(2, 0x10, 0x1);\ni2cWriteWebImm(2, 0x14, 0x2);\n"
         "i2cWriteWebImm(2, 0x12, 0x3);\n"},
        {"three in a row merge the first two",
         "i2cWriteWebImm(2, 0x10, 0x1);\ni2cWriteWebImm(2, 0x12, 0x2);\n"
         "i2cWriteWebImm(2, 0x14, 0x3);\n",
         std::string("//i2cWriteWebImm(2, 0x10, 0x1);\n//i2cWriteWebImm(2, 0x12, 0x2);\n"
                     "i2cWriteWebImm(4, 0x10, 0x10002)") +
             kMergedNote + "i2cWriteWebImm(2, 0x14, 0x3);\n"},
        {"named registers are taken from the comment",
         "i2cWriteWebImm(2, RESET, 0xAB); // 0x301a reset\n"
         "i2cWriteWebImm(2, MODE, 0xCD); // 0x301c mode\n",
         std::string("//i2cWriteWebImm(2, RESET, 0xAB); // 0x301a reset\n"
                     "//i2cWriteWebImm(2, MODE, 0xCD); // 0x301c mode\n"
                     "i2cWriteWebImm(4, 0x301a, 0xab00cd)") +
             kMergedNote},
        {"16-bit writes keep 16 bits of their values",
         "i2cWriteWebImm(2, 0x10, 0x12345);\ni2cWriteWebImm(2, 0x12, 0xFFFF6789);\n",
         std::string("//i2cWriteWebImm(2, 0x10, 0x12345);\n"
                     "//i2cWriteWebImm(2, 0x12, 0xFFFF6789);\n"
                     "i2cWriteWebImm(4, 0x10, 0x23456789)") +
             kMergedNote},
        {"a held last write is kept, also without a newline", "x\ni2cWriteWebImm(2, 0x10, 0x1);",
         "x\ni2cWriteWebImm(2, 0x10, 0x1);"},
        {"a merged last line without a newline",
         "i2cWriteWebImm(2, 0x10, 0x1);\ni2cWriteWebImm(2, 0x12, 0x2);",
         std::string("//i2cWriteWebImm(2, 0x10, 0x1);\n//i2cWriteWebImm(2, 0x12, 0x2);\n"
                     "i2cWriteWebImm(4, 0x10, 0x10002)") +
             kMergedNote},
        {"32-bit and other widths pass",
         "i2cWriteWebImm(4, 0x10, 0x1);\ni2cWriteWebImm(1, 0x12, 0x2);\n",
         "i2cWriteWebImm(4, 0x10, 0x1);\ni2cWriteWebImm(1, 0x12, 0x2);\n"},
        {"NUL bytes are copied", std::string("a\0b\n", 4) + "i2cWriteWebImm(2, 0x10, 0x1);\n",
         std::string("a\0b\n", 4) + "i2cWriteWebImm(2, 0x10, 0x1);\n"},
        {"empty input", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(merge(c.in), c.out) << c.name;
}

TEST_F(MergeWrites, LongLinesAreCopiedWholeAndNeverTakenForWrites) {
    // Each tail starts like a write: read in pieces, it would be held and merged.
    const std::string pad(4090, 'p');
    const std::string in = "i2cWriteWebImm(2, 0x10, 0x1);\n" + pad +
                           "i2cWriteWebImm(2, 0x12, 0x2);\n;" + pad +
                           "i2cWriteWebImm(2, 0x14, 0x3);\ni2cWriteWebImm(2, 0x12, 0x2);\n" +
                           "i2cWriteWebImm(2, 0x10, 0x1);" + std::string(5000, ' ') + "\n";
    EXPECT_EQ(merge(in), in);
}

TEST_F(MergeWrites, FilesThatCannotBeOpenedOrWrittenFail) {
    const std::string in = dir.write("in.txt", "i2cWriteWebImm(2, 0x10, 0x1);\n");
    const std::string out = dir.path("out.txt");
    EXPECT_FALSE(mergeImmediateWrites(dir.path("missing.txt").c_str(), out.c_str()));
    struct stat st;
    EXPECT_NE(stat(out.c_str(), &st), 0) << "no output without input";
    EXPECT_FALSE(mergeImmediateWrites(in.c_str(), dir.path("no/such/dir.txt").c_str()));
    EXPECT_FALSE(mergeImmediateWrites(dir.path("").c_str(), out.c_str())) << "unreadable input";
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(mergeImmediateWrites(in.c_str(), "/dev/full")) << "a full device";
    }
}

TEST_F(MergeWrites, MergesTheTextFormOfAConvertedRegisterFile) {
    const std::string sensor = dir.write("sensor.txt",
                                         "; version 1.0.0\nREG = 0x3012, 0x0100 // a\n"
                                         "REG = 0x3014, 0x0200 // b\n");
    const std::string text = dir.path("routine.txt");
    RoutineBuilder b;
    ASSERT_TRUE(b.openTextFile(text.c_str()));
    ASSERT_TRUE(b.convertRegisterFile(sensor.c_str(), 204));
    b.closeTextFile();
    const std::string merged = dir.path("merged.txt");
    ASSERT_TRUE(mergeImmediateWrites(text.c_str(), merged.c_str()));
    EXPECT_EQ(readWholeFile(merged), std::string("// ") + sensor +
                                         "\n// version 1.0.0\n"
                                         "startRoutine(204, 0x1, 0x0, 0x0);\n"
                                         "//i2cWriteWebImm(2, 0x3012, 0x100); // 0x3012 //\n"
                                         "//i2cWriteWebImm(2, 0x3014, 0x200); // 0x3014 //\n"
                                         "i2cWriteWebImm(4, 0x3012, 0x1000200)" +
                                         kMergedNote + "endRoutine();\n");
}

TEST(FrameRateFromName, FindsTheNumberBeforeFpsOrTheLastNumber) {
    struct {
        const char* name;
        int32_t rate;
        bool reported;
    } const cases[] = {
        {"mode_640x480_30fps", 30, false},
        {"mode_640x480_60fps_v2", 60, false},
        {"a_15fps_30fps", 15, false},
        {"mode_640x480_25", 25, false},
        {"mode_640x480_90 fps", 90, false},
        {"mode_ 30fps", 30, false},
        {"mode_640x480", 640, false},
        {"mode", -1, true},
        {"mode_", -1, true},
        {"", -1, true},
        {"mode_-5", -5, true},
        {"mode_99999999999fps", -1, true},
        {"mode_99999999999_12", 12, false},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        EXPECT_EQ(frameRateFromName(c.name), c.rate) << c.name;
        EXPECT_EQ(
            GetCapturedStdout(),
            c.reported ? "Failed to find framerate! from '" + std::string(c.name) + "'\n" : "")
            << c.name;
    }
}

TEST(TextCut, CutsAtTheFirstCommaOrClosingParenthesis) {
    const std::string longText = std::string(1050, 'a') + ",b)";
    std::string edge(1100, 'a');
    edge[1023] = ')';  // the last character looked at
    edge[1024] = ',';  // the first one not looked at
    struct {
        const char* text;
        std::string comma, paren;
    } const cases[] = {
        {"0x301a, 0x10d8); // 0x301a", "0x301a", "0x301a, 0x10d8"},
        {"callSubroutine(12), x", "callSubroutine(12)", "callSubroutine(12"},
        {"no separator", "no separator", "no separator"},
        {",)", "", ","},
        {"", "", ""},
        {nullptr, "", ""},
        // Only the first 1024 characters are looked at.
        {longText.c_str(), std::string(1024, 'a'), std::string(1024, 'a')},
        {edge.c_str(), std::string(1023, 'a') + ")", std::string(1023, 'a')},
    };
    for (const auto& c : cases) {
        const std::string name = c.text ? std::string(c.text).substr(0, 30) : "null";
        EXPECT_EQ(cutAtComma(c.text), c.comma) << name;
        EXPECT_EQ(cutAtCloseParen(c.text), c.paren) << name;
    }
}

}  // namespace
