// Fixed-point packing and the rectification transform of the depth chip's parameter blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "CalibFixtures.h"
#include "CalibParamTolvar.h"
#include "RoutineBuilder.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RectFixedPoint, RoundsToTheFormatsScale) {
    struct Case {
        double x;
        int32_t integerBits, totalBits;
        int64_t expected;
    } cases[] = {
        {1.0, 2, 32, int64_t(1) << 30},
        {-1e-10, 2, 32, -1},  // a negative value never becomes 0
        {1e-10, 2, 32, 0},
        {-0.0, 2, 32, 0},
        {319.5, 10, 18, 81792},
        {600.0, 12, 18, 38400},
        {0.01f, 1, 24, 0x147AE},
        {-0.02f, 4, 22, -5243},
        {0.001f, -5, 20, 0x8312},
        {-0.625, 2, 32, -671088640},
        {0.5 / 64, 12, 18, 1},  // half rounds up
        {-0.5 / 64, 12, 18, -1},
        {-1.5 / 64, 12, 18, -1},
        {-2.5 / 64, 12, 18, -2},
        // More integer bits than total bits divide instead.
        {1024.0, 20, 18, 256},
        // Limits of an 18-bit field: a signed least value, an unsigned greatest one.
        {-2048.0, 12, 18, -131072},
        {4095.984375, 12, 18, 262143},
        {1023.99, 10, 18, 262141},
        {3.5, 2, 32, int64_t(3.5 * (1 << 30))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalibParamTolvar::toFixedPoint(c.x, c.integerBits, c.totalBits), c.expected)
            << c.x << " " << c.integerBits << "." << c.totalBits;
    }
}

TEST(RectFixedPoint, RefusesWhatTheFieldCannotHold) {
    struct Case {
        double x;
        int32_t integerBits, totalBits;
    } cases[] =
        {
            {kNaN, 2, 32},      {kInf, 2, 32},
            {-kInf, 12, 18},    {4.0, 2, 32},    // 2^32 is past 32 bits
            {1000.0, 2, 32},                     // a rotation scaled far beyond a unit rotation
            {-2.0001, 2, 32},   {1e300, 2, 32},  // would not even fit a 64-bit integer
            {-2048.01, 12, 18}, {4095.9922, 12, 18},
            {1280.0, 10, 18},  // principal point of a 2560-pixel image
            {0.04, -5, 20},     {2.0, 1, 24},
            {1.0, 2, 0},        {1.0, 2, 33},
            {1.0, 1000, 32},
        };
    for (const Case& c : cases) {
        EXPECT_THROW(CalibParamTolvar::toFixedPoint(c.x, c.integerBits, c.totalBits),
                     std::range_error)
            << c.x << " " << c.integerBits << "." << c.totalBits;
    }
}

TEST(RectTransform, IsTheRotationTimesTheInverseRectifiedCamera) {
    QXCalibRectParameters cal = calibtest::validCalibration();
    cal.modesLR[0][0] = {600, 512, 320.5f, 239.5f, 640, 480};
    const float R[9] = {0.5f, -0.25f, 0.125f, 0.75f, 1.5f, -2.0f, 0.0625f, 3.0f, 1.0f};
    std::memcpy(cal.Rright[0], R, sizeof R);
    double H[9], k[5], f[2], pp[2];
    CalibParamTolvar::getRectificationTransform(cal, 0, 0, false, H, k, f, pp);
    // The principal-point terms are single-precision quotients; the rest is double.
    const double cx = double(-320.5f / 600.0f);
    const double cy = double(-239.5f / 512.0f);
    ASSERT_NE(cx, -320.5 / 600.0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(H[3 * row], double(R[3 * row]) * (1.0 / 600.0)) << row;
        EXPECT_EQ(H[3 * row + 1], double(R[3 * row + 1]) * (1.0 / 512.0)) << row;
        EXPECT_EQ(H[3 * row + 2],
                  double(R[3 * row]) * cx + double(R[3 * row + 1]) * cy + double(R[3 * row + 2]))
            << row;
    }
    const QXCalibIntrinsicsNonRectified& raw = cal.intrinsicsRight[0];
    for (int i = 0; i < 5; ++i) EXPECT_EQ(k[i], double(raw.k[i]));
    EXPECT_EQ(f[0], 602.0);
    EXPECT_EQ(f[1], 601.0);
    EXPECT_EQ(pp[0], 641.0);
    EXPECT_EQ(pp[1], 399.0);

    // The left camera takes the left rotation and raw intrinsics.
    CalibParamTolvar::getRectificationTransform(cal, 0, 0, true, H, k, f, pp);
    EXPECT_EQ(H[0], 1.0 / 600.0);
    EXPECT_EQ(H[2], cx);
    EXPECT_EQ(pp[0], 640.0);

    EXPECT_THROW(CalibParamTolvar::getRectificationTransform(cal, 2, 0, true, H, k, f, pp),
                 std::out_of_range);
    EXPECT_THROW(CalibParamTolvar::getRectificationTransform(cal, 0, 4, true, H, k, f, pp),
                 std::out_of_range);
}

// The shifted transform maps rectified pixel (x, y) as the original maps (x - xo, y - yo).
TEST(RectTransform, CropOffsetsShiftTheRectifiedImage) {
    const double H[9] = {1.0 / 512, 0.001, -0.6, -0.002, 1.0 / 500, -0.45, 0.0001, 0.0002, 1.0};
    const double k[5] = {0, 0, 0, 0, 0}, f[2] = {600, 600}, pp[2] = {320, 240};
    const struct { int32_t xo, yo; } offsets[] = {{0, 0}, {0, 108}, {156, 114}};
    for (const auto& o : offsets) {
        int64_t shifted[CalibParamTolvar::kParameterCount];
        CalibParamTolvar::computeRectificationParameters(H, k, f, pp, o.xo, o.yo, shifted);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(shifted[3 * row], CalibParamTolvar::toFixedPoint(H[3 * row], 2, 32));
            EXPECT_EQ(shifted[3 * row + 1], CalibParamTolvar::toFixedPoint(H[3 * row + 1], 2, 32));
            const double expected = H[3 * row + 2] - o.xo * H[3 * row] - o.yo * H[3 * row + 1];
            EXPECT_EQ(shifted[3 * row + 2], CalibParamTolvar::toFixedPoint(expected, 2, 32))
                << row << " " << o.xo << " " << o.yo;
        }
        EXPECT_EQ(shifted[14], 38400);
        EXPECT_EQ(shifted[16], 81920);
    }
}

// A value that does not fit refuses the whole camera block: nothing reaches the routine.
TEST(RectTransform, UploadWritesEighteenWordsOrNothing) {
    const double H[9] = {1.0 / 512, 0, -0.625, 0, 1.0 / 512, -0.46875, 0, 0, 1.0};
    const double k[5] = {0.5, -1.0, 0.01, -0.01, 0.25}, f[2] = {600, 600}, pp[2] = {640, 400};
    CalibParamTolvar tolvar(nullptr, nullptr);
    uint32_t words[64];
    RoutineBuilder builder;
    builder.setBuffer(words, 64);
    tolvar.uploadRectificationParameters(H, k, f, pp, 0x100050, 0, &builder, 0);
    uint32_t* routine = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(builder.takeRoutine(routine, count));
    ASSERT_EQ(count, 37);  // with the end word
    const uint32_t values[18] = {0x00200000, 0,          0xD8000000, 0,          0x00200000,
                                 0xE2000000, 0,          0,          0x40000000, 0x00400000,
                                 0xFFFC0000, 0x00051EB8, 0xFFFAE148, 0x00008000, 0x9600,
                                 0x9600,     0x28000,    0x19000};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(routine[2 * i], 0xC0100050u + 4u * uint32_t(i)) << i;
        EXPECT_EQ(routine[2 * i + 1], values[i]) << i;
    }

    const double bad[9] = {1.0 / 512, 0, -0.625, 0, 1.0 / 512, -0.46875, 0, 0, 4.0};
    EXPECT_THROW(tolvar.uploadRectificationParameters(bad, k, f, pp, 0x100050, 0, &builder, 0),
                 std::range_error);
    ASSERT_TRUE(builder.takeRoutine(routine, count));
    EXPECT_EQ(count, 1);
}

}  // namespace
