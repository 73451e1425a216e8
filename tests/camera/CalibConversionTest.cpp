// Conversions of old calibration versions and of intrinsics between pixel grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "CalibFixtures.h"
#include "QXCalibConversion.h"

using namespace calibtest;

namespace {

using LD = long double;

std::string quietly(const std::function<void()>& run) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Relative closeness for single-precision results checked against long double.
void expectNear(float got, LD want, const char* what) {
    const LD tol = 4e-7L * std::max<LD>(1.0L, std::fabs(want));
    EXPECT_NEAR(static_cast<LD>(got), want, tol) << what;
}

const QXCalibIntrinsicsNonRectified kThird1080 = {
    1400, 1401, 960, 540, {0.1f, -0.2f, 0.003f, -0.004f, 0.05f}, 1920, 1080};

struct NamedParams {
    const char* name;
    const IntrinsicConversionParams* params;
};
const NamedParams kFixedSets[] = {{"identity", &kConversionIdentity},
                                  {"shift", &kConversionShift},
                                  {"unshift", &kConversionUnshift},
                                  {"vga-old", &kConversionVgaOld},
                                  {"vga", &kConversionVga}};

}  // namespace

TEST(CalibConversion, FixedSetsHoldTheirExactBits) {
    EXPECT_EQ(bitsOf(kConversionVgaOld.fScaleX), 0x3EE38E37u);
    EXPECT_EQ(bitsOf(kConversionVgaOld.fScaleY), 0x3EE38E37u);
    EXPECT_EQ(bitsOf(kConversionVga.fScaleX), 0x3EE38E37u);
    EXPECT_EQ(bitsOf(kConversionVga.fScaleY), 0x3EE552A0u);
    EXPECT_EQ(kConversionVga.dstW, 640);
    EXPECT_EQ(kConversionVga.dstH, 480);
    EXPECT_EQ(kConversionShift.fOffsetX, 4.0f);
    EXPECT_EQ(kConversionShift.fOffsetY, -4.0f);
    EXPECT_EQ(kConversionUnshift.fOffsetX, -4.0f);
}

TEST(CalibConversion, NonRectifiedMatchesLongDoubleRecomputationForEverySet) {
    for (const auto& set : kFixedSets) {
        const IntrinsicConversionParams& p = *set.params;
        QXCalibIntrinsicsNonRectified out{};
        ASSERT_TRUE(ConvertNonRectifiedIntrinsics(kThird1080, p, out)) << set.name;
        expectNear(out.fx, LD(kThird1080.fx) * p.fScaleX, set.name);
        expectNear(out.fy, LD(kThird1080.fy) * p.fScaleY, set.name);
        expectNear(out.px, (LD(kThird1080.px) + p.fOffsetX) * p.fScaleX, set.name);
        expectNear(out.py, (LD(kThird1080.py) + p.fOffsetY) * p.fScaleY, set.name);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out.k[i], kThird1080.k[i]);
        EXPECT_EQ(out.w, uint32_t(p.dstW));
        EXPECT_EQ(out.h, uint32_t(p.dstH));
    }
}

TEST(CalibConversion, ConvertingThenConvertingWithTheInverseGivesTheInput) {
    const QXCalibIntrinsicsRectified mode = {1000, 1001, 900, 500, 1920, 1080};
    for (const auto& set : kFixedSets) {
        IntrinsicConversionParams inv{};
        ASSERT_TRUE(InvertIntrinsicConversionParams(*set.params, inv));
        EXPECT_EQ(inv.srcW, set.params->dstW);
        EXPECT_EQ(inv.dstH, set.params->srcH);
        QXCalibIntrinsicsNonRectified there{}, back{};
        ASSERT_TRUE(ConvertNonRectifiedIntrinsics(kThird1080, *set.params, there));
        ASSERT_TRUE(ConvertNonRectifiedIntrinsics(there, inv, back)) << set.name;
        EXPECT_NEAR(back.fx, kThird1080.fx, 1e-3) << set.name;
        EXPECT_NEAR(back.fy, kThird1080.fy, 1e-3) << set.name;
        EXPECT_NEAR(back.px, kThird1080.px, 1e-3) << set.name;
        EXPECT_NEAR(back.py, kThird1080.py, 1e-3) << set.name;
        EXPECT_EQ(back.w, 1920u);
        EXPECT_EQ(back.h, 1080u);

        QXCalibIntrinsicsRectified r{}, rb{};
        ConvertRectifiedIntrinsics(mode, *set.params, r);
        ConvertRectifiedIntrinsics(r, inv, rb);
        EXPECT_NEAR(rb.rfx, mode.rfx, 1e-3) << set.name;
        EXPECT_NEAR(rb.rpy, mode.rpy, 1e-3) << set.name;
        EXPECT_EQ(r.rw, mode.rw) << "sizes are copied, not converted";
    }
}

TEST(CalibConversion, PreconditionsAreRefusedNotAsserted) {
    QXCalibIntrinsicsNonRectified small = kThird1080;
    small.w = 1280;
    QXCalibIntrinsicsNonRectified out{};
    EXPECT_EQ(
        quietly([&] { EXPECT_FALSE(ConvertNonRectifiedIntrinsics(small, kConversionVga, out)); }),
        "ConvertNonRectifiedIntrinsics(): c1.w == (uint32_t)p.srcW && c1.h == "
        "(uint32_t)p.srcH does not hold\n");
    EXPECT_EQ(out.w, 0u);

    for (float scale : {0.0f, 1e-8f, -1e-8f, NAN}) {
        IntrinsicConversionParams p = kConversionShift;
        p.fScaleY = scale;
        IntrinsicConversionParams inv{};
        quietly([&] { EXPECT_FALSE(InvertIntrinsicConversionParams(p, inv)) << scale; });
        QXCalibIntrinsicsRectified r{};
        quietly([&] { EXPECT_FALSE(AdjustRectifiedIntrinsics(r, p, kConversionShift, r)); });
    }
}

TEST(CalibConversion, AdjustedThirdModesGiveTheKnownNumbers) {
    QXCalibIntrinsicsRectified out{};
    ASSERT_TRUE(AdjustRectifiedIntrinsics({1000, 1000, 900, 500, 1920, 1080}, kConversionIdentity,
                                          kConversionShift, out));
    EXPECT_FLOAT_EQ(out.rfx, 1025);
    EXPECT_FLOAT_EQ(out.rfy, 1025);
    EXPECT_FLOAT_EQ(out.rpx, 904);
    EXPECT_FLOAT_EQ(out.rpy, 496);

    const QXCalibIntrinsicsRectified vga = {400, 400, 320, 240, 640, 480};
    out.rw = 77;
    ASSERT_TRUE(AdjustRectifiedIntrinsics(vga, kConversionVgaOld, kConversionVga, out));
    EXPECT_NEAR(out.rfx, 413.1841, 1e-3);
    EXPECT_NEAR(out.rfy, 413.1841, 1e-3);
    EXPECT_NEAR(out.rpx, 319.2074, 1e-3);
    EXPECT_NEAR(out.rpy, 238.3367, 1e-3);

    // Independent recomputation: undo vga-old, apply vga, keep the 1.025 margin.
    const IntrinsicConversionParams& a = kConversionVgaOld;
    const IntrinsicConversionParams& b = kConversionVga;
    const LD ax = 1.0L / a.fScaleX, ay = 1.0L / a.fScaleY;
    const LD aox = -LD(a.fOffsetX) * a.fScaleX, aoy = -LD(a.fOffsetY) * a.fScaleY;
    const LD sx = ax * b.fScaleX, sy = ay * b.fScaleY;
    const LD ox = (aox * ax + b.fOffsetX) * b.fScaleX;
    const LD oy = (aoy * ay + b.fOffsetY) * b.fScaleY;
    const LD e = std::max(sx, sy);
    expectNear(out.rfx, vga.rfx * (1.025L * e), "rfx");
    expectNear(out.rpx, vga.rpx * e + ox, "rpx");
    expectNear(out.rpy, vga.rpy * e + oy, "rpy");
    EXPECT_EQ(out.rw, 77u) << "the size of out is not written";
}

TEST(CalibConversion, VersionOneBlockIsBroughtToVersionTwo) {
    BigEndianBlock b(kCalibRegionBlockSize);
    b.u32(0, 1);
    b.u16(4, 1);   // left-right sets
    b.u16(6, 2);   // third sets
    b.u16(10, 1);  // left-right modes
    b.u16(12, 1);  // third modes
    b.intrinsics(kOffThird, 1400, 1401, 960, 540, 1920, 1080,
                 {0.1f, -0.2f, 0.003f, -0.004f, 0.05f});
    b.intrinsics(kOffThird + 44, 1, 2, 3, 4, 1280, 720);  // replaced by the conversion
    b.mode(kOffModesThird, 1000, 1000, 900, 500, 1920, 1080);
    b.mode(kOffModesThird + 3 * 24, 400, 400, 320, 240, 640, 480);
    b.mode(kOffModesLR, 600, 600, 320, 240, 640, 480);

    QXCalibRectParameters p;
    ASSERT_TRUE(loadCalibRectParametersMem(p, b.bytes.data()));
    EXPECT_EQ(p.versionNumber, 2u);
    EXPECT_FLOAT_EQ(p.intrinsicsThird[0].fx, 1400);
    EXPECT_FLOAT_EQ(p.intrinsicsThird[0].px, 964);
    EXPECT_FLOAT_EQ(p.intrinsicsThird[0].py, 536);
    const QXCalibIntrinsicsNonRectified& s1 = p.intrinsicsThird[1];
    EXPECT_NEAR(s1.fx, 622.2222, 1e-3);
    EXPECT_NEAR(s1.fy, 627.5023, 1e-3);
    EXPECT_NEAR(s1.px, 316.4444, 1e-3);
    EXPECT_NEAR(s1.py, 238.0567, 1e-3);
    EXPECT_EQ(s1.w, 640u);
    EXPECT_EQ(s1.h, 480u);
    EXPECT_EQ(s1.k[4], 0.05f);
    EXPECT_FLOAT_EQ(p.modesThird[0][0][0].rfx, 1025);
    EXPECT_FLOAT_EQ(p.modesThird[0][0][0].rpx, 904);
    EXPECT_NEAR(p.modesThird[0][1][0].rpx, 319.2074, 1e-3);
    EXPECT_FLOAT_EQ(p.modesLR[0][0].rfx, 600) << "left-right values stay";

    // Converting into another record gives the same (third set 1 was already 640 wide there).
    QXCalibRectParameters v1;
    ASSERT_TRUE(loadCalibRectParametersMemV1(v1, b.bytes.data()));
    v1.intrinsicsThird[1].w = 640;
    QXCalibRectParameters separate{};
    ASSERT_TRUE(QXConvertFromV1(v1, separate));
    EXPECT_EQ(std::memcmp(&separate.modesThird, &p.modesThird, sizeof(p.modesThird)), 0);
    EXPECT_EQ(v1.versionNumber, 1u) << "the source stays as it was";
}

TEST(CalibConversion, VersionOneCasesWithoutARule) {
    QXCalibRectParameters c = validCalibration();
    c.versionNumber = 1;
    c.numIntrinsicsThird = 1;
    c.intrinsicsThird[0] = {900, 900, 640, 360, {0, 0, 0, 0, 0}, 1280, 720};
    c.numRectifiedModesThird = 1;
    c.modesThird[0][0][0] = {1, 2, 3, 4, 5, 6};
    QXCalibRectParameters out{};
    EXPECT_EQ(
        quietly([&] { EXPECT_TRUE(QXConvertFromV1(c, out)); }),
        "QXConvertFromV1(): Input third raw images is 1280 x 720, not 1080P. Assuming this is "
        "OK. Leaving values as they are\n");
    EXPECT_EQ(out.versionNumber, 2u);
    EXPECT_EQ(out.intrinsicsThird[0].fx, 900);
    EXPECT_EQ(out.modesThird[0][0][0].rfx, 1);

    // Third modes without a third set, and a third set of a width with no rule.
    QXCalibRectParameters none = c;
    none.numIntrinsicsThird = 0;
    quietly([&] { EXPECT_FALSE(QXConvertFromV1(none, out)); });
    QXCalibRectParameters odd = c;
    odd.numIntrinsicsThird = 3;
    odd.intrinsicsThird[0] = kThird1080;
    odd.intrinsicsThird[2].w = 800;
    quietly([&] { EXPECT_FALSE(QXConvertFromV1(odd, odd)); });
    // Not version 1.
    QXCalibRectParameters two = c;
    two.versionNumber = 2;
    EXPECT_FALSE(QXConvertFromV1(two, out));
}

namespace {

// A version-0 block written field by field from its layout.
BigEndianBlock versionZeroBlock(uint16_t nR, uint16_t nT, uint16_t nLR, uint16_t nMT) {
    BigEndianBlock b(kCalibRegionBlockSize);
    b.u32(0, 0);
    b.u16(4, nR);
    b.u16(6, nT);
    b.u16(8, nLR);
    b.u16(10, nMT);
    for (int set = 0; set < 6; ++set) {
        const size_t at = 12 + 64 * set;
        b.f32(at, 100.0f + set);
        b.f32(at + 4, 200.0f + set);
        b.f32(at + 8, 300.0f + set);
        b.f32(at + 12, 400.0f + set);
        for (int i = 0; i < 5; ++i) b.f64(at + 16 + 8 * i, 0.1 * (i + 1) + set + 1e-12);
        // Third sets 0 and 2 have sizes the version-1 correction knows.
        b.u32(at + 56, set == 3 ? 1920 : set == 5 ? 640 : 1000 + set);
        b.u32(at + 60, set == 3 ? 1080 : set == 5 ? 480 : 2000 + set);
    }
    for (int s = 0; s < 2; ++s) {
        for (int m = 0; m < 4; ++m) {
            b.mode(396 + 24 * (4 * s + m), 500.0f + 10 * s + m, 501, 502, 503, 640, 480);
        }
        for (int i = 0; i < 3; ++i) {
            for (int m = 0; m < 4; ++m) {
                b.mode(588 + 24 * (12 * s + 4 * i + m), 1000, 1000, 900, 500, 1920, 1080);
            }
        }
        for (int j = 0; j < 9; ++j) {
            b.f64(1164 + 8 * (9 * s + j), 0.5 + j + 10 * s);
            b.f64(1308 + 8 * (9 * s + j), -0.5 - j - 10 * s);
            b.f64(1452 + 8 * (9 * s + j), 1.0 / 3.0 + j);
        }
        b.f32(1596 + 4 * s, -58.8f + s);
        for (int j = 0; j < 3; ++j) b.f32(1604 + 4 * (3 * s + j), 7.0f * s + j);
    }
    for (int j = 0; j < 9; ++j) b.f64(1628 + 8 * j, 99.0);
    for (int j = 0; j < 3; ++j) b.f32(1700 + 4 * j, 98.0f);
    return b;
}

}  // namespace

TEST(CalibConversion, VersionZeroBlockIsReadAndBroughtToVersionTwo) {
    BigEndianBlock b = versionZeroBlock(1, 1, 1, 1);
    QXCalibRectParametersV0 v0{};
    ASSERT_TRUE(loadCalibRectParametersMemV0(v0, b.bytes.data()));
    EXPECT_EQ(v0.intrinsicsThird[2].fx, 105.0f);
    EXPECT_DOUBLE_EQ(v0.intrinsicsRight[1].k[4], 0.5 + 2 + 1e-12);
    EXPECT_EQ(v0.intrinsicsRight[1].h, 2002u);
    EXPECT_EQ(v0.modesThird[1][2][3].rfx, 1000.0f);
    EXPECT_DOUBLE_EQ(v0.Rthird[1][8], 1.0 / 3.0 + 8);
    EXPECT_EQ(v0.T[1][2], 9.0f);
    EXPECT_DOUBLE_EQ(v0.Rworld[8], 99.0);
    EXPECT_EQ(v0.Tworld[2], 98.0f);

    QXCalibRectParameters p;
    ASSERT_TRUE(loadCalibRectParametersMem(p, b.bytes.data()));
    EXPECT_EQ(p.versionNumber, 2u);
    EXPECT_EQ(p.numIntrinsicsRight, 1);
    EXPECT_EQ(p.numIntrinsicsPlatform, 0);
    EXPECT_EQ(p.intrinsicsLeft.fx, 100.0f);
    EXPECT_EQ(p.intrinsicsLeft.k[0], static_cast<float>(0.1 + 1e-12));
    EXPECT_EQ(p.intrinsicsRight[0].w, 1001u);
    EXPECT_EQ(p.intrinsicsRight[1].w, 0u) << "sets above the count stay zero";
    EXPECT_EQ(p.modesLR[0][0].rfx, 500.0f);
    EXPECT_EQ(p.modesLR[0][1].rfx, 0.0f);
    EXPECT_EQ(p.Rleft[0][3], 3.5f);
    EXPECT_EQ(p.Rright[0][8], -8.5f);
    EXPECT_EQ(p.Rleft[1][0], 0.0f);
    EXPECT_EQ(p.B[0], -58.8f);
    // Third set 0 was 1080p and went through the version-1 correction.
    EXPECT_EQ(p.intrinsicsThird[0].px, (303.0f + 4.0f));
    EXPECT_FLOAT_EQ(p.modesThird[0][0][0].rfx, 1025);
    for (float v : p.Rworld) EXPECT_EQ(v, 0.0f) << "the version-0 world transform is dropped";
    const QXCalibIntrinsicsNonRectified zero{};
    for (const auto& c : p.intrinsicsPlatform) {
        EXPECT_EQ(std::memcmp(&c, &zero, sizeof(c)), 0);
    }
}

TEST(CalibConversion, VersionZeroCountsAreClampedAndReported) {
    QXCalibRectParametersV0 v0{};
    BigEndianBlock b = versionZeroBlock(2, 3, 4, 4);
    ASSERT_TRUE(loadCalibRectParametersMemV0(v0, b.bytes.data()));
    v0.numIntrinsicsRight = 5;
    v0.numIntrinsicsThird = 4;
    v0.numRectifiedModesLR = 6;
    v0.numRectifiedModesThird = 5;
    QXCalibRectParameters out{};
    quietly([&] { EXPECT_FALSE(QXConvertFromV0(v0, out)); });
    EXPECT_EQ(out.numIntrinsicsRight, 2);
    EXPECT_EQ(out.numIntrinsicsThird, 3);
    EXPECT_EQ(out.numRectifiedModesLR, 4);
    EXPECT_EQ(out.numRectifiedModesThird, 3);
    EXPECT_EQ(out.versionNumber, 2u) << "converted all the same";
    v0.numIntrinsicsThird = 3;
    v0.numRectifiedModesThird = 3;
    v0.numIntrinsicsRight = 2;
    v0.numRectifiedModesLR = 4;
    EXPECT_TRUE(QXConvertFromV0(v0, out)) << "the same record within the capacities converts";

    // A valid version-0 block with four third modes keeps three.
    QXCalibRectParameters p;
    quietly([&] { EXPECT_FALSE(loadCalibRectParametersMem(p, b.bytes.data())); });
    EXPECT_EQ(p.numRectifiedModesThird, 3);

    BigEndianBlock ok = versionZeroBlock(1, 0, 1, 0);
    EXPECT_TRUE(loadCalibRectParametersMem(p, ok.bytes.data()));
    QXCalibRectParametersV0 notZero = v0;
    notZero.versionNumber = 1;
    EXPECT_FALSE(QXConvertFromV0(notZero, out));
}

TEST(CalibConversion, ChangeResolutionCropsAndScales) {
    QXCalibIntrinsicsNonRectified c = kThird1080;
    ASSERT_TRUE(ChangeResolution(c, 640, 480));
    EXPECT_NEAR(c.fx, 622.2222, 1e-3);
    EXPECT_NEAR(c.fy, 622.6667, 1e-3);
    EXPECT_NEAR(c.px, 319.7222, 1e-3);
    EXPECT_NEAR(c.py, 239.7222, 1e-3);
    EXPECT_EQ(c.w, 640u);
    EXPECT_EQ(c.h, 480u);
    EXPECT_EQ(c.k[2], kThird1080.k[2]);

    // Long-double recomputation with s = 2.25 and a crop of 240 columns.
    const LD s = 2.25L;
    expectNear(c.px, (LD(kThird1080.px) + 0.5L - 240) / s - 0.5L, "px");
    expectNear(c.py, (LD(kThird1080.py) + 0.5L) / s - 0.5L, "py");

    // A taller target crops rows instead.
    QXCalibIntrinsicsNonRectified t = kThird1080;
    ASSERT_TRUE(ChangeResolution(t, 960, 1080));
    expectNear(t.px, LD(kThird1080.px) - 480, "px after column crop");
    QXCalibIntrinsicsNonRectified u = kThird1080;
    ASSERT_TRUE(ChangeResolution(u, 1920, 540));
    expectNear(u.py, LD(kThird1080.py) - 270, "py after row crop");
}

TEST(CalibConversion, ChangeResolutionRefusesSizesWithoutMeaning) {
    struct Case {
        uint32_t w, h;
        int32_t newW, newH;
    } cases[] = {{1920, 1080, 0, 480}, {1920, 1080, 640, 0}, {1920, 1080, -640, 480},
                 {0, 1080, 640, 480},  {1920, 0, 640, 480},  {4294967295u, 1, 1, 1}};
    for (const auto& k : cases) {
        QXCalibIntrinsicsNonRectified c = kThird1080;
        c.w = k.w;
        c.h = k.h;
        const QXCalibIntrinsicsNonRectified before = c;
        quietly([&] { EXPECT_FALSE(ChangeResolution(c, k.newW, k.newH)) << k.w << " " << k.newW; });
        EXPECT_EQ(std::memcmp(&c, &before, sizeof(c)), 0);
    }
}
