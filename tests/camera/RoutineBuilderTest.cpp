#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "AsmTestFiles.h"
#include "MaskToShiftWidth.h"
#include "RoutineBuilder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// Runs steps on a builder with a large buffer and returns the words stored, without taking
// the routine (which would append the end word).
std::vector<uint32_t> emitted(const std::function<void(RoutineBuilder&)>& steps) {
    std::vector<uint32_t> buffer(1024, 0xDEADBEEF);
    RoutineBuilder b;
    b.setBuffer(buffer.data(), int32_t(buffer.size()));
    steps(b);
    return std::vector<uint32_t>(buffer.begin(),
                                 std::find(buffer.begin(), buffer.end(), 0xDEADBEEF));
}

struct WordCase {
    const char* name;
    std::function<void(RoutineBuilder&)> steps;
    std::vector<uint32_t> words;
};

TEST(RoutineBuilderWords, EachInstructionEmitsItsWords) {
    const uint8_t five[] = {1, 2, 3, 4, 5};
    const uint8_t four[] = {9, 8, 7, 6};
    const WordCase cases[] = {
        {"start", [](RoutineBuilder& b) { b.startRoutine(11, 0, 0, 1); }, {0x0B000001}},
        {"start masks the version bytes",
         [](RoutineBuilder& b) { b.startRoutine(204, 0x101, 0x102, 0x1FF); },
         {0xCC0102FF}},
        {"end", [](RoutineBuilder& b) { b.endRoutine(); }, {0x28000000}},
        {"call", [](RoutineBuilder& b) { b.callSubroutine(0x42); }, {0x20000042}},
        {"indexed call",
         [](RoutineBuilder& b) { b.callSubroutineIndexed(0x33, 0x12, 5); },
         {0x20451233}},
        {"indexed immediate call of five",
         [&](RoutineBuilder& b) { b.callSubroutineIndexedImmediate(7, 5, five); },
         {0x20850700, 0x04030201, 0xFFFFFF05}},
        {"indexed immediate call of four fills one word",
         [&](RoutineBuilder& b) { b.callSubroutineIndexedImmediate(1, 4, four); },
         {0x20840100, 0x06070809}},
        {"indexed immediate call of none",
         [&](RoutineBuilder& b) { b.callSubroutineIndexedImmediate(1, 0, four); },
         {0x20800100}},
        {"poll not equal", [](RoutineBuilder& b) { b.poll(1, 0, 8, 3, 2, "c"); }, {0x3C830002}},
        {"poll less",
         [](RoutineBuilder& b) { b.poll(0, 1, 31, 15, 0x12345, nullptr); },
         {0x3BFF2345}},
        {"poll of an all-ones mask",
         [](RoutineBuilder& b) { b.poll(0, 0, 0, 31, 1, nullptr); },
         {0x380F0001}},
        {"sensor write bus 1",
         [](RoutineBuilder& b) { b.i2cWriteWeb(1, 0x3012, 0x5A, "c"); },
         {0x445A3012}},
        {"sensor write bus 2, value low byte",
         [](RoutineBuilder& b) { b.i2cWriteWeb(2, 0x3012, 0x15A, "c"); },
         {0x455A3012}},
        {"sensor write bus 3",
         [](RoutineBuilder& b) { b.i2cWriteWeb(3, 0x10, 1, "c"); },
         {0x40010010}},
        {"sensor write bus 4",
         [](RoutineBuilder& b) { b.i2cWriteWeb(4, 0x10, 1, "c"); },
         {0x46010010}},
        {"sensor write unknown bus",
         [](RoutineBuilder& b) { b.i2cWriteWeb(9, 0x10, 1, "c"); },
         {0x40010010}},
        {"sensor read", [](RoutineBuilder& b) { b.i2cReadWeb(2, 0x3012, 255, "c"); }, {0x4DFF3012}},
        {"sensor read keeps the register in its 16 bits",
         [](RoutineBuilder& b) { b.i2cReadWeb(1, 0x13012, 0x0F, "c"); },
         {0x4C0F3012}},
        {"8-bit immediate write",
         [](RoutineBuilder& b) { b.i2cWriteWebImm(1, 0x3012, 0x1AB, "c"); },
         {0x5CAB3012}},
        {"16-bit immediate writes share their page",
         [](RoutineBuilder& b) {
             b.i2cWriteWebImm(2, 0x301A, 0x10, "");
             b.i2cWriteWebImm(2, 0x3020, 0x20, "");
             b.i2cWriteWebImm(2, 0x3100, 0x0001, "");
         },
         {0x65000030, 0x6D00101A, 0x6D002020, 0x65000031, 0x6D000100}},
        {"a new routine selects the page again",
         [](RoutineBuilder& b) {
             b.i2cWriteWebImm(2, 0x3000, 1, "");
             b.startRoutine(12, 0, 0, 0);
             b.i2cWriteWebImm(2, 0x3002, 2, "");
         },
         {0x65000030, 0x6D000100, 0x0C000000, 0x65000030, 0x6D000202}},
        {"32-bit immediate write",
         [](RoutineBuilder& b) { b.i2cWriteWebImm(4, 0x3012, 0x01000200, "c"); },
         {0x56003012, 0x01000200}},
        {"other immediate widths emit nothing",
         [](RoutineBuilder& b) { b.i2cWriteWebImm(3, 0x3012, 1, "c"); },
         {}},
        {"word write",
         [](RoutineBuilder& b) { b.writeWord(0x100004, 0x40000000); },
         {0xC0100004, 0x40000000}},
        {"word write keeps 21 address bits",
         [](RoutineBuilder& b) { b.writeWord(0xFFF00148, 7); },
         {0xC0100148, 7}},
        {"address form", [](RoutineBuilder& b) { b.emitAddressForm(0x100004); }, {0xA0100004}},
        {"address form keeps 21 address bits",
         [](RoutineBuilder& b) { b.emitAddressForm(0xFFFFFFFF); },
         {0xA01FFFFF}},
        {"byte and address form",
         [](RoutineBuilder& b) { b.emitByteAddressForm(0xAB, 0x123456); },
         {0x95723456}},
        {"byte and address form keeps 8 byte and 21 address bits",
         [](RoutineBuilder& b) { b.emitByteAddressForm(0x1FF, 0xFFFFFFFF); },
         {0x9FFFFFFF}},
        {"wait", [](RoutineBuilder& b) { b.microSleep(5000, nullptr); }, {0xF8001388}},
        {"wait keeps 24 bits",
         [](RoutineBuilder& b) { b.microSleep(0x1234567, "c"); },
         {0xF8234567}},
    };
    for (const WordCase& c : cases) {
        EXPECT_THAT(emitted(c.steps), ElementsAreArray(c.words)) << c.name;
    }
}

TEST(RoutineBuilderWords, WithoutBufferNothingIsStoredAndNothingOverflows) {
    RoutineBuilder b;
    CaptureStdout();
    b.startRoutine(11, 0, 0, 0);
    b.writeWord(0x100004, 1);
    b.i2cWriteWebImm(2, 0x3000, 1, "");
    b.endRoutine();
    uint32_t* words = reinterpret_cast<uint32_t*>(1);
    int32_t count = -1;
    EXPECT_TRUE(b.takeRoutine(words, count));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(words, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(RoutineBuilderTake, AppendsTheEndWordOnlyWhenMissingAndEmptiesTheBuffer) {
    uint32_t buffer[16];
    RoutineBuilder b;
    b.setBuffer(buffer, 16);
    uint32_t* words;
    int32_t count;

    ASSERT_TRUE(b.takeRoutine(words, count));
    EXPECT_THAT(std::vector<uint32_t>(words, words + count), ElementsAre(0x28000000));

    b.startRoutine(11, 0, 0, 0);
    b.i2cWriteWebImm(2, 0x3000, 1, "");
    ASSERT_TRUE(b.takeRoutine(words, count));
    EXPECT_EQ(words, buffer);
    EXPECT_THAT(std::vector<uint32_t>(words, words + count),
                ElementsAre(0x0B000000, 0x65000030, 0x6D000100, 0x28000000));
    EXPECT_EQ(b.registerPage(), RoutineBuilder::kNoPage);

    b.startRoutine(12, 0, 0, 0);
    b.endRoutine();
    ASSERT_TRUE(b.takeRoutine(words, count));
    EXPECT_THAT(std::vector<uint32_t>(words, words + count), ElementsAre(0x0C000000, 0x28000000));
}

TEST(RoutineBuilderTake, AFullBufferLosesWordsAndTheRoutineIsReportedIncomplete) {
    uint32_t buffer[4] = {0, 0, 0, 0xAAAAAAAA};
    RoutineBuilder b;
    b.setBuffer(buffer, 4);
    CaptureStdout();
    b.startRoutine(11, 0, 0, 0);
    b.writeWord(0x100004, 5);
    EXPECT_FALSE(b.overflowed());
    uint32_t* words;
    int32_t count;
    EXPECT_FALSE(b.takeRoutine(words, count));
    EXPECT_EQ(GetCapturedStdout(), "Overflow!!!\n");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer[3], 0xAAAAAAAAu) << "the last word of the buffer is never written";

    // Taking starts a fresh routine: the loss is not carried over.
    b.startRoutine(12, 0, 0, 0);
    EXPECT_TRUE(b.takeRoutine(words, count));
    EXPECT_EQ(count, 2);
}

TEST(RoutineBuilderTake, BuffersTooSmallToHoldAWordStoreNothing) {
    for (int32_t n : {0, 1, -5}) {
        uint32_t word = 0x12345678;
        RoutineBuilder b;
        b.setBuffer(&word, n);
        CaptureStdout();
        b.startRoutine(11, 0, 0, 0);
        uint32_t* words;
        int32_t count;
        EXPECT_FALSE(b.takeRoutine(words, count)) << n;
        EXPECT_EQ(GetCapturedStdout(), "Overflow!!!\nOverflow!!!\n") << n;
        EXPECT_EQ(count, 0) << n;
        EXPECT_EQ(word, 0x12345678u) << n;
    }
}

TEST(RoutineBuilderText, PrintsOneCallLikeLinePerInstruction) {
    AsmTempDir dir;
    const std::string path = dir.path("routine.txt");
    uint32_t buffer[64];
    const uint8_t ids[] = {1, 2};
    RoutineBuilder b;
    b.setBuffer(buffer, 64);
    b.defineRoutine(12, "RECTIFY_1");
    b.defineRegister(0x20, "MODE_REG");
    ASSERT_TRUE(b.openTextFile(path.c_str()));
    b.startRoutine(12, 1, 2, 0x13);
    b.comment("set-up");
    b.commentLine(" plain", true);
    b.commentLine(" open", false);
    b.commentLine("", true);
    b.callSubroutine(12);
    b.callSubroutine(40);
    b.callSubroutineIndexed(12, 0x20, 3);
    b.callSubroutineIndexedImmediate(0x21, 2, ids);
    b.poll(1, 0, 8, 3, 2, "busy");
    b.poll(0, 1, 0, 31, 0x10, nullptr);
    b.poll(0, 0, 32, -1, 0, "empty mask");
    b.i2cWriteWeb(1, 0x3012, 0x15A, "w");
    b.i2cReadWeb(2, 0x3012, 255, "r");
    b.i2cWriteWebImm(2, 0x301A, 0x10D8, "//");
    b.i2cWriteWebImm(3, 0x301A, 1, "");
    b.writeWord(0x100004, 1);
    b.emitAddressForm(0x100004);
    b.emitByteAddressForm(1, 0x100004);
    b.microSleep(5000, nullptr);
    b.microSleep(100000, "wait");
    b.endRoutine();
    b.closeTextFile();
    b.comment("after closing");  // no file: nothing printed, no crash
    EXPECT_EQ(readWholeFile(path),
              "startRoutine(RECTIFY_1, 0x1, 0x2, 0x13);\n"
              "// set-up\n"
              "// plain\n"
              "// open//\n"
              "\ncallSubroutine(RECTIFY_1);\n\n"
              "\ncallSubroutine(40);\n\n"
              "\ncallSubroutineIndexed(RECTIFY_1, MODE_REG, 3);\n\n"
              "\ncallSubroutineIndexedImmediate(33, 2, 1, 2);\n\n"
              "poll(1, 0, 8, 3, 0x2); // !(((reg >> 8) & 0xf) = 0x2) busy\n"
              "poll(0, 1, 0, 31, 0x10); // (((reg >> 0) & 0xffffffff) < 0x10) \n"
              "poll(0, 0, 32, -1, 0x0); // (((reg >> 32) & 0x0) = 0x0) empty mask\n"
              "i2cWriteWeb(1, 0x3012, 0x5a); // 0x3012 w\n"
              "i2cReadWeb(2, 0x3012, 0xff); // 0x3012 r\n"
              "i2cWriteWebImm(2, 0x301a, 0x10d8); // 0x301a //\n"
              "i2cWriteWebImm(3, 0x301a, 0x1); // 0x301a \n"
              "microSleep(5000);\n"
              "microSleep(100000); // wait\n"
              "endRoutine();\n");
}

TEST(RoutineBuilderText, OpeningAnUnwritablePathFails) {
    RoutineBuilder b;
    EXPECT_FALSE(b.openTextFile("/nonexistent-dir/x/routine.txt"));
}

TEST(RoutineBuilderNames, UnknownNamesAreReportedAndUnknownConstantsEnteredAsZero) {
    RoutineBuilder b;
    b.defineRoutine(0x31, "SETUP_WEB_MIPI_2_300_330_SUB");
    b.defineRegister(0x3012, "COARSE_INTEGRATION_TIME");
    EXPECT_STREQ(b.routineName(0x31), "SETUP_WEB_MIPI_2_300_330_SUB");
    EXPECT_STREQ(b.routineName(0x32), "Unknown routine");
    EXPECT_STREQ(b.registerName(0x3012), "COARSE_INTEGRATION_TIME");
    EXPECT_STREQ(b.registerName(0x3014), "Unknown register");

    CaptureStdout();
    EXPECT_EQ(b.routineIdByName("SETUP_WEB_MIPI_2_300_330_SUB"), 0x31);
    EXPECT_EQ(b.registerValueByName("COARSE_INTEGRATION_TIME"), 0x3012);
    EXPECT_EQ(GetCapturedStdout(), "");

    CaptureStdout();
    EXPECT_EQ(b.routineIdByName("NO_SUCH_SUB"), -1);
    EXPECT_EQ(b.registerValueByName("NO_SUCH_REG"), 0);
    EXPECT_EQ(b.registerValueByName("NO_SUCH_REG"), 0);
    EXPECT_EQ(GetCapturedStdout(),
              "cannot find routine NO_SUCH_SUB\n"
              "Bomb: cannot find constant or register\n");
}

TEST(MaskToShiftWidth, FindsTheLowestRunOfSetBits) {
    struct {
        uint32_t mask;
        int32_t shift, widthMinusOne;
    } const cases[] = {
        {0x00000000, 32, -1}, {0xFFFFFFFF, 0, 31},  {0x00000001, 0, 0},
        {0x80000000, 31, 0},  {0x00000F00, 8, 3},   {0x0000FF00, 8, 7},
        {0x00000F0F, 0, 3},   {0xFFFF0000, 16, 15}, {0x7FFFFFFE, 1, 29},
    };
    for (const auto& c : cases) {
        int32_t shift = -7, widthMinusOne = -7;
        maskToShiftWidth(c.mask, shift, widthMinusOne);
        EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(widthMinusOne, c.widthMinusOne) << std::hex << c.mask;
    }
}

}  // namespace
