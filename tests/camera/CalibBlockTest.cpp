// Calibration block: byte order, layout of versions 1/2 and 0, version and count checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "CalibFixtures.h"
#include "QXCalibConversion.h"
#include "QXCalibRectParameters.h"

using namespace calibtest;

namespace {

static_assert(sizeof(QXCalibRectParameters) == kCalibBlockSize,
              "the record is packed as the block; the distinct-value test relies on it");

// A record in which every field holds its own value, set through the record's memory: the words
// after the counts all hold 4-byte fields.
QXCalibRectParameters distinctRecord() {
    QXCalibRectParameters p{};
    p.versionNumber = 2;
    p.numIntrinsicsRight = 0x0102;
    p.numIntrinsicsThird = 0x0304;
    p.numIntrinsicsPlatform = 0x0506;
    p.numRectifiedModesLR = 0x0708;
    p.numRectifiedModesThird = 0x090A;
    p.numRectifiedModesPlatform = 0x0B0C;
    auto* words = reinterpret_cast<uint8_t*>(&p) + 16;
    for (uint32_t i = 0; i < (kCalibBlockSize - 16) / 4; ++i) {
        const uint32_t v = 0x40000000u + i * 0x1013u;
        std::memcpy(words + 4 * i, &v, 4);
    }
    return p;
}

void expectIntrinsicsAt(const uint8_t* b, size_t off, const QXCalibIntrinsicsNonRectified& c) {
    EXPECT_EQ(be32(b + off), bitsOf(c.fx)) << off;
    EXPECT_EQ(be32(b + off + 4), bitsOf(c.fy)) << off;
    EXPECT_EQ(be32(b + off + 8), bitsOf(c.px)) << off;
    EXPECT_EQ(be32(b + off + 12), bitsOf(c.py)) << off;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(be32(b + off + 16 + 4 * i), bitsOf(c.k[i])) << off;
    EXPECT_EQ(be32(b + off + 36), c.w) << off;
    EXPECT_EQ(be32(b + off + 40), c.h) << off;
}

void expectModeAt(const uint8_t* b, size_t off, const QXCalibIntrinsicsRectified& r) {
    EXPECT_EQ(be32(b + off), bitsOf(r.rfx)) << off;
    EXPECT_EQ(be32(b + off + 4), bitsOf(r.rfy)) << off;
    EXPECT_EQ(be32(b + off + 8), bitsOf(r.rpx)) << off;
    EXPECT_EQ(be32(b + off + 12), bitsOf(r.rpy)) << off;
    EXPECT_EQ(be32(b + off + 16), r.rw) << off;
    EXPECT_EQ(be32(b + off + 20), r.rh) << off;
}

void expectFloatsAt(const uint8_t* b, size_t off, const float* v, int n) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(be32(b + off + 4 * i), bitsOf(v[i])) << off + 4 * i;
}

std::vector<uint8_t> validV2Block() {
    std::vector<uint8_t> block(kCalibRegionBlockSize, 0xFF);
    int32_t length = 0;
    const QXCalibRectParameters c = validCalibration();
    EXPECT_TRUE(serializeCalibRectParameters(c, block.data(), length));
    return block;
}

}  // namespace

TEST(CalibByteOrder, ReversesBytesSoBigEndianFloatsReadOnThisHost) {
    const uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
    float f = 0;
    myNtoh(&f, one, 4);
    EXPECT_EQ(f, 1.0f);

    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[8] = {};
    myNtoh(out, eight, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 8 - i);
}

TEST(CalibBlock, DistinctValueInEveryFieldLandsAtItsOffsetAndReadsBack) {
    const QXCalibRectParameters p = distinctRecord();
    std::vector<uint8_t> block(kCalibRegionBlockSize, 0xEE);
    int32_t length = -1;
    ASSERT_TRUE(serializeCalibRectParameters(p, block.data(), length));
    EXPECT_EQ(length, 1664);
    const uint8_t* b = block.data();

    EXPECT_EQ(be32(b), 2u);
    EXPECT_EQ(be16(b + 4), 0x0102);
    EXPECT_EQ(be16(b + 6), 0x0304);
    EXPECT_EQ(be16(b + 8), 0x0506);
    EXPECT_EQ(be16(b + 10), 0x0708);
    EXPECT_EQ(be16(b + 12), 0x090A);
    EXPECT_EQ(be16(b + 14), 0x0B0C);
    expectIntrinsicsAt(b, kOffLeft, p.intrinsicsLeft);
    for (int s = 0; s < 2; ++s) expectIntrinsicsAt(b, kOffRight + 44 * s, p.intrinsicsRight[s]);
    for (int s = 0; s < 3; ++s) expectIntrinsicsAt(b, kOffThird + 44 * s, p.intrinsicsThird[s]);
    for (int s = 0; s < 4; ++s) {
        expectIntrinsicsAt(b, kOffPlatform + 44 * s, p.intrinsicsPlatform[s]);
    }
    for (int s = 0; s < 2; ++s) {
        for (int m = 0; m < 4; ++m)
            expectModeAt(b, kOffModesLR + 24 * (4 * s + m), p.modesLR[s][m]);
        for (int i = 0; i < 3; ++i) {
            for (int m = 0; m < 3; ++m) {
                expectModeAt(b, kOffModesThird + 24 * (9 * s + 3 * i + m), p.modesThird[s][i][m]);
            }
        }
        for (int i = 0; i < 4; ++i) {
            expectModeAt(b, kOffModesPlatform + 24 * (4 * s + i), p.modesPlatform[s][i][0]);
        }
        expectFloatsAt(b, kOffRleft + 36 * s, p.Rleft[s], 9);
        expectFloatsAt(b, kOffRright + 36 * s, p.Rright[s], 9);
        expectFloatsAt(b, kOffRthird + 36 * s, p.Rthird[s], 9);
        expectFloatsAt(b, kOffRplatform + 36 * s, p.Rplatform[s], 9);
        expectFloatsAt(b, kOffT + 12 * s, p.T[s], 3);
        expectFloatsAt(b, kOffTplatform + 12 * s, p.Tplatform[s], 3);
    }
    expectFloatsAt(b, kOffB, p.B, 2);
    expectFloatsAt(b, kOffRworld, p.Rworld, 9);
    expectFloatsAt(b, kOffTworld, p.Tworld, 3);
    // Nothing is written behind the block.
    for (size_t i = kCalibBlockSize; i < block.size(); ++i) ASSERT_EQ(block[i], 0xEE) << i;

    // The same block read back gives the same record (counts reduced to what fits).
    QXCalibRectParameters fitting = p;
    fitting.numIntrinsicsRight = 2;
    fitting.numIntrinsicsThird = 3;
    fitting.numIntrinsicsPlatform = 4;
    fitting.numRectifiedModesLR = 4;
    fitting.numRectifiedModesThird = 3;
    fitting.numRectifiedModesPlatform = 1;
    ASSERT_TRUE(serializeCalibRectParameters(fitting, block.data(), length));
    QXCalibRectParameters back;
    ASSERT_TRUE(loadCalibRectParametersMem(back, block.data(), block.size()));
    EXPECT_EQ(std::memcmp(&back, &fitting, sizeof(back)), 0);
}

TEST(CalibBlock, VersionTwoBlockRoundTripsByteForByteWhateverTheFloatBits) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> block(kCalibRegionBlockSize);
        for (auto& byte : block) byte = uint8_t(rng());
        block[0] = block[1] = block[2] = 0;
        block[3] = 2;
        const uint16_t caps[6] = {2, 3, 4, 4, 3, 1};
        for (int i = 0; i < 6; ++i) {
            const uint16_t v = uint16_t(rng() % (caps[i] + 1));
            block[4 + 2 * i] = uint8_t(v >> 8);
            block[5 + 2 * i] = uint8_t(v);
        }
        QXCalibRectParameters p;
        ASSERT_TRUE(loadCalibRectParametersMem(p, block.data(), block.size()));
        std::vector<uint8_t> again(kCalibBlockSize);
        int32_t length = 0;
        ASSERT_TRUE(serializeCalibRectParameters(p, again.data(), length));
        ASSERT_EQ(length, 1664);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), block.begin())) << round;
    }
}

TEST(CalibBlock, UnknownVersionsAreRefusedWithTheirMessages) {
    struct Case {
        uint32_t version;
        std::string memText;
    } cases[] = {
        {3,
         "loadCalibRectParametersMem(): version number is 0x00000003. It should be 0, 1 or 2\n"
         "\n\tPlease update your software\n\n"},
        {0xFFFFFFFF,
         "loadCalibRectParametersMem(): version number is 0xffffffff. It should be 0, 1 or 2\n"
         "\n\tPlease update your software\n\n"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block = validV2Block();
        BigEndianBlock b(0);
        b.bytes = block;
        b.u32(0, c.version);
        QXCalibRectParameters p;
        std::memset(&p, 0x55, sizeof(p));
        bool ok = true;
        EXPECT_EQ(stdoutOf([&] { ok = loadCalibRectParametersMem(p, b.bytes.data()); }), c.memText);
        EXPECT_FALSE(ok);
        QXCalibRectParameters expected{};
        expected.versionNumber = c.version;
        EXPECT_EQ(std::memcmp(&p, &expected, sizeof(p)), 0) << "record holds only the version";
    }

    BigEndianBlock b(0);
    b.bytes = validV2Block();
    b.u32(0, 3);
    QXCalibRectParameters p{};
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersMemV1(p, b.bytes.data())); }),
              "loadCalibRectParametersMemV1(): version number is 0x00000003. This software only "
              "supports 1 or 2.\n\n\tPlease update your software\n\n");
    b.u32(0, 0);
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersMemV1(p, b.bytes.data())); }),
              "loadCalibRectParametersMemV1(): version number is 0x00000000. This software only "
              "supports 1 or 2.\n");
    b.u32(0, 2);
    QXCalibRectParametersV0 v0{};
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(loadCalibRectParametersMemV0(v0, b.bytes.data())); }),
              "loadCalibRectParametersMemV0(): version number is 0x00000002. It should be "
              "0x00000000\n");
}

TEST(CalibBlock, CountsLargerThanTheirArraysAreRefusedInEveryVersion) {
    struct Count {
        size_t offset;
        uint16_t capacity;
        const char* name;
    };
    const Count v12[] = {{4, 2, "numIntrinsicsRight"},      {6, 3, "numIntrinsicsThird"},
                         {8, 4, "numIntrinsicsPlatform"},   {10, 4, "numRectifiedModesLR"},
                         {12, 3, "numRectifiedModesThird"}, {14, 1, "numRectifiedModesPlatform"}};
    for (uint32_t version : {1u, 2u}) {
        for (const Count& c : v12) {
            for (uint16_t value : {uint16_t(c.capacity + 1), uint16_t(0xFFFF)}) {
                BigEndianBlock b(0);
                b.bytes = validV2Block();
                b.u32(0, version);
                b.u16(c.offset, value);
                QXCalibRectParameters p;
                bool ok = true;
                const std::string text =
                    stdoutOf([&] { ok = loadCalibRectParametersMem(p, b.bytes.data()); });
                EXPECT_FALSE(ok) << c.name << " " << value;
                EXPECT_EQ(text, "loadCalibRectParametersMemV1(): " + std::string(c.name) + " is " +
                                    std::to_string(value) + ", at most " +
                                    std::to_string(c.capacity) + " fit\n");
            }
            BigEndianBlock b(0);
            b.bytes = validV2Block();
            b.u32(0, version);
            b.u16(c.offset, c.capacity);
            QXCalibRectParameters p;
            // Full counts load; the version-1 conversion then needs 1080p third images.
            if (version == 2) {
                EXPECT_TRUE(loadCalibRectParametersMem(p, b.bytes.data())) << c.name;
            }
        }
    }

    const Count v0[] = {{4, 2, "numIntrinsicsRight"},
                        {6, 3, "numIntrinsicsThird"},
                        {8, 4, "numRectifiedModesLR"},
                        {10, 4, "numRectifiedModesThird"}};
    for (const Count& c : v0) {
        BigEndianBlock b(kCalibRegionBlockSize);
        b.u16(c.offset, uint16_t(c.capacity + 1));
        QXCalibRectParameters p;
        bool ok = true;
        EXPECT_EQ(stdoutOf([&] { ok = loadCalibRectParametersMem(p, b.bytes.data()); }),
                  "loadCalibRectParametersMemV0(): " + std::string(c.name) + " is " +
                      std::to_string(c.capacity + 1) + ", at most " + std::to_string(c.capacity) +
                      " fit\n");
        EXPECT_FALSE(ok);
    }

    // The converter refuses such a record too, whoever built it.
    QXCalibRectParameters big = validCalibration();
    big.versionNumber = 1;
    big.numRectifiedModesThird = 60000;
    QXCalibRectParameters out{};
    stdoutOf([&] { EXPECT_FALSE(QXConvertFromV1(big, out)); });
    EXPECT_EQ(out.versionNumber, 0u) << "nothing converted";
}

TEST(CalibBlock, ShortOrMissingBuffersAreRefusedWithoutReadingPastThem) {
    const std::vector<uint8_t> block = validV2Block();
    QXCalibRectParameters p;
    QXCalibRectParametersV0 v0;
    stdoutOf([&] {
        EXPECT_FALSE(loadCalibRectParametersMem(p, nullptr));
        EXPECT_FALSE(loadCalibRectParametersMemV1(p, nullptr));
        EXPECT_FALSE(loadCalibRectParametersMemV0(v0, nullptr));
        // Exact-size copies so that ASan sees any read past their end.
        std::vector<uint8_t> three(block.begin(), block.begin() + 3);
        EXPECT_FALSE(loadCalibRectParametersMem(p, three.data(), three.size()));
        std::vector<uint8_t> v2short(block.begin(), block.begin() + kCalibBlockSize - 1);
        EXPECT_FALSE(loadCalibRectParametersMem(p, v2short.data(), v2short.size()));
        std::vector<uint8_t> v2exact(block.begin(), block.begin() + kCalibBlockSize);
        EXPECT_TRUE(loadCalibRectParametersMem(p, v2exact.data(), v2exact.size()));
        std::vector<uint8_t> v0short(kCalibBlockSizeV0 - 1, 0);
        EXPECT_FALSE(loadCalibRectParametersMem(p, v0short.data(), v0short.size()));
        std::vector<uint8_t> v0exact(kCalibBlockSizeV0, 0);
        EXPECT_TRUE(loadCalibRectParametersMem(p, v0exact.data(), v0exact.size()));
    });
    int32_t length = 5;
    EXPECT_FALSE(serializeCalibRectParameters(p, nullptr, length));
    EXPECT_EQ(length, 0);
}

TEST(CalibBlock, RegionKeepsItsSecondHalfAndGetsFillerBehindTheBlock) {
    std::vector<uint8_t> region(4096);
    for (size_t i = 0; i < region.size(); ++i) region[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> before = region;
    const QXCalibRectParameters c = validCalibration();
    ASSERT_TRUE(serializeCalibRectParametersToRegion(c, region.data(), region.size()));
    std::vector<uint8_t> block(kCalibBlockSize);
    int32_t length = 0;
    ASSERT_TRUE(serializeCalibRectParameters(c, block.data(), length));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), region.begin()));
    for (size_t i = kCalibBlockSize; i < kCalibRegionBlockSize; ++i) ASSERT_EQ(region[i], 0xFF);
    EXPECT_TRUE(std::equal(region.begin() + 2048, region.end(), before.begin() + 2048));

    std::vector<uint8_t> small(2047, 0x11);
    EXPECT_FALSE(serializeCalibRectParametersToRegion(c, small.data(), small.size()));
    EXPECT_EQ(small, std::vector<uint8_t>(2047, 0x11));
}
