#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dinghy.h"
#include "LogCapture.h"

namespace {

constexpr uint32_t kMagicZ = 0x04030201;
constexpr uint32_t kMagicLR = 0x08070605;
constexpr uint32_t kMagicThird = 0x8A8B8C8D;

const std::string kZName = "Arvex(R) Solvista(TM) 3D Camera (K412) Depth";
const std::string kThirdName = "Arvex(R) Solvista(TM) 3D Camera (K412) RGB";

void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

struct Record {
    uint32_t magic;
    uint32_t frameNumber;
    uint32_t frameStatus = 0;
    uint32_t camStatus = 0;
    uint32_t vdfStatus = 0;
};

// A frame of size bytes with the record at byte start.
std::vector<uint8_t> frameWith(const Record& r, size_t start, size_t size = 256) {
    std::vector<uint8_t> f(size, 0xEE);
    put32(f, start + 0, r.magic);
    put32(f, start + 4, r.frameNumber);
    put32(f, start + 8, r.frameStatus);
    put32(f, start + 36, r.camStatus);
    put32(f, start + 56, r.vdfStatus);
    return f;
}

// A YUYV frame whose frame number is spread over the luma bits at byte start.
std::vector<uint8_t> yuyvFrame(uint32_t n, size_t start, size_t size = 200) {
    std::vector<uint8_t> f(size, 0x80);
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned bit = 31 - (i ^ 1);
        f[start + 2 * i] = uint8_t(0x40 | ((n >> bit) & 1));
    }
    return f;
}

int32_t check(CDinghy& d, const std::vector<uint8_t>& f) {
    return d.Checkup(f.data(), f.size());
}

TEST(FrameCheck, SequenceMessages) {
    struct Case {
        const char* name;
        int32_t stream;
        int32_t step;
        std::vector<uint32_t> numbers;
        std::vector<int32_t> results;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"drop",
         0,
         1,
         {10, 11, 13},
         {10, 11, 13},
         {"2 frame(s) dropped for " + kZName + " after frame 11"}},
        {"repeat", 0, 1, {10, 10}, {10, 10}, {"Repeated frame 10"}},
        {"step two", 2, 2, {4, 6, 8}, {4, 6, 8}, {}},
        {"first frame may jump", 0, 1, {500}, {500}, {}},
        {"backwards",
         1,
         1,
         {9, 5},
         {9, 5},
         {"-4 frame(s) dropped for Arvex(R) Solvista(TM) 3D Camera (K412) Left-Right after frame "
          "9"}},
        {"wraps without overflow",
         0,
         1,
         {0x7FFFFFFF, 0x80000000u},
         {0x7FFFFFFF, INT32_MIN},
         {"1 frame(s) dropped for " + kZName + " after frame 2147483647"}},
        {"all ones after first",
         0,
         1,
         {3, 0xFFFFFFFFu, 4},
         {3, -1, 4},
         {"Bad Frame Count for " + kZName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::LogCapture log;
        const uint32_t magic = c.stream == 0 ? kMagicZ : c.stream == 1 ? kMagicLR : kMagicThird;
        const int32_t offset = 40;
        CDinghy d(c.stream, 0, -1, false);
        d.Reinit(offset, c.step, -1, false);
        const size_t start = c.stream == 0 ? 2 * offset : offset;
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_EQ(check(d, frameWith({magic, c.numbers[i]}, start)), c.results[i]) << i;
        }
        EXPECT_EQ(log.messages(), c.messages);
    }
}

TEST(FrameCheck, BadRecordsAreDroppedWithEveryFailedTestLogged) {
    struct Case {
        const char* name;
        int32_t stream;
        Record record;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Z bad magic and status",
         0,
         {0x1234, 77, 3, 0, 0},
         {"Z bad magic: frameNumber 77, REC magic 0x1234, cam 0x0 frame 0x3\n",
          "Z frame status 0x3\n"}},
        {"Z VDF", 0, {kMagicZ, 5, 0, 0x99, 0x20}, {"Z VDF status 0x20\n"}},
        {"LR camera module", 1, {kMagicLR, 5, 0, 0x10, 0}, {"LR CAM Module status 0x10\n"}},
        {"LR everything",
         1,
         {0, 6, 1, 2, 4},
         {"LR bad magic: frameNumber 6, REC magic 0x0, cam 0x2 frame 0x1\n",
          "LR frame status 0x1\n", "LR VDF status 0x4\n", "LR CAM Module status 0x2\n"}},
        {"Third magic and VDF, frame status ignored",
         2,
         {kMagicZ, 8, 5, 6, 7},
         {"Web bad magic: frameNumber 8, REC magic 0x4030201, cam 0x6 frame 0x5\n",
          "Web VDF status 0x7\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::LogCapture log;
        CDinghy d(c.stream, 16, 1, false);
        const size_t start = c.stream == 0 ? 32 : 16;
        EXPECT_EQ(check(d, frameWith(c.record, start)), -1);
        EXPECT_EQ(log.messages(), c.messages);
        for (const auto& line : log.lines()) EXPECT_EQ(line.level, "ERROR");
    }
}

TEST(FrameCheck, BadFrameLeavesPreviousNumberUntouched) {
    qxtest::LogCapture log;
    CDinghy d(0, 0, -1, false);
    EXPECT_EQ(check(d, frameWith({kMagicZ, 10}, 0)), 10);
    EXPECT_EQ(check(d, frameWith({0, 11}, 0)), -1);
    log.clear();
    EXPECT_EQ(check(d, frameWith({kMagicZ, 11}, 0)), 11);
    EXPECT_TRUE(log.messages().empty());
}

TEST(FrameCheck, ReinitRestartsSequenceAndCounter) {
    qxtest::LogCapture log;
    CDinghy third(2, 0, -1, true);
    const std::vector<uint8_t> junk(4, 0);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(check(third, junk), n);
    third.Reinit(0, 1, CDinghy::kFormatCounted, false);
    EXPECT_EQ(third.Checkup(nullptr, 0), 1);  // the frame is never read
    EXPECT_EQ(third.Checkup(nullptr, 0), 2);

    CDinghy z(0, 0, -1, false);
    EXPECT_EQ(check(z, frameWith({kMagicZ, 10}, 0)), 10);
    z.Reinit(0, 1, -1, false);
    EXPECT_EQ(check(z, frameWith({kMagicZ, 90}, 0)), 90);
    EXPECT_TRUE(log.messages().empty());
}

TEST(FrameCheck, YuyvFrameNumberFromLumaBits) {
    qxtest::LogCapture log;
    CDinghy d(2, 0, -1, false);
    d.Reinit(100, 1, CDinghy::kFormatYUYV, false);
    EXPECT_EQ(check(d, yuyvFrame(0x12345678u, 100)), 0x12345678);
    EXPECT_EQ(check(d, yuyvFrame(0x12345679u, 100)), 0x12345679);
    EXPECT_EQ(check(d, yuyvFrame(0x40000001u, 100)), 0x40000001);
    EXPECT_EQ(log.messages().size(), 1u);  // the jump is reported as a drop

    // Samples 0 and 1 carry bits 30 and 31.
    std::vector<uint8_t> top(200, 0);
    top[100] = 1;
    d.Reinit(100, 1, CDinghy::kFormatYUYV, false);
    EXPECT_EQ(check(d, top), 1 << 30);
}

TEST(FrameCheck, YuyvAllOnesIsBadFrameCountExceptFirst) {
    qxtest::LogCapture log;
    CDinghy d(2, 0, -1, false);
    d.Reinit(8, 1, CDinghy::kFormatYUYV, false);
    std::vector<uint8_t> ones(8 + 64, 0x01);
    EXPECT_EQ(check(d, ones), -1);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(check(d, ones), -1);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Bad Frame Count for " + kThirdName});
}

TEST(FrameCheck, RecordOutsideTheFrameIsRefused) {
    struct Case {
        const char* name;
        int32_t stream;
        int32_t format;
        int32_t offset;
        size_t length;
    };
    const Case cases[] = {
        {"Z record past end", 0, -1, 100, 250},  // record at byte 200, needs 260
        {"Z offset doubled overflows", 0, -1, INT32_MAX, 256},
        {"LR negative offset", 1, -1, -4, 256},
        {"LR exactly one byte short", 1, -1, 197, 256},
        {"Third record past end", 2, 1, 250, 256},
        {"YUYV bits past end", 2, CDinghy::kFormatYUYV, 200, 256},
        {"empty frame", 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::LogCapture log;
        CDinghy d(c.stream, 0, -1, false);
        d.Reinit(c.offset, 1, c.format, false);
        std::vector<uint8_t> frame(c.length + 1, 0);  // one byte more than the length given
        EXPECT_EQ(d.Checkup(frame.data(), c.length), -1);
    }
    // A record that ends exactly at the last byte is accepted.
    CDinghy lr(1, 196, -1, false);
    EXPECT_EQ(check(lr, frameWith({kMagicLR, 42}, 196, 256)), 42);
}

TEST(FrameCheck, UnknownStreamThrows) {
    CDinghy d(5, 0, -1, false);
    std::vector<uint8_t> f(128, 0);
    EXPECT_THROW(check(d, f), std::runtime_error);
}

TEST(FrameCheck, NothingIsFormattedWhenErrorsAreOff) {
    qxtest::LogCapture log(log4cxx::Level::getFatal());
    CDinghy d(0, 0, -1, false);
    EXPECT_EQ(check(d, frameWith({0, 1, 1}, 0)), -1);
    EXPECT_TRUE(log.messages().empty());
}

}  // namespace
