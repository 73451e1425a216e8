// Calibration plausibility checks, the chip's lens model and the running statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "CalibFixtures.h"
#include "CalibParamTolvar.h"

using namespace calibtest;
using Stats = CalibParamTolvar::ValueStatistics;

namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const QXCalibIntrinsicsNonRectified kTiny = {5.5f, 5.5f, 8, 8, {0, 0, 0, 0, 0}, 16, 16};

void rotationZ(double degrees, float (&R)[9]) {
    const double a = degrees * M_PI / 180.0;
    const float r[9] = {float(std::cos(a)),
                        float(-std::sin(a)),
                        0,
                        float(std::sin(a)),
                        float(std::cos(a)),
                        0,
                        0,
                        0,
                        1};
    std::memcpy(R, r, sizeof(r));
}

// The rotation about y and x used for the lens-model checks (a few degrees, like a real rig).
void tilted(float (&R)[9]) {
    const double a = 0.05, b = -0.03;
    const double ry[9] = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
    const double rx[9] = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += ry[3 * i + k] * rx[3 * k + j];
            R[3 * i + j] = float(s);
        }
    }
}

// The chip's lens model recomputed in long double.
void referenceProjection(const QXCalibIntrinsicsNonRectified& raw, const float R[9],
                         const QXCalibIntrinsicsRectified& r, long double u, long double v,
                         long double& x, long double& y) {
    using LD = long double;
    const LD d[3] = {(u - r.rpx) / r.rfx, (v - r.rpy) / r.rfy, 1};
    LD q[3];
    for (int i = 0; i < 3; ++i) q[i] = R[3 * i] * d[0] + R[3 * i + 1] * d[1] + R[3 * i + 2] * d[2];
    const LD xn = q[0] / q[2], yn = q[1] / q[2], r2 = xn * xn + yn * yn;
    const LD radial = 1 + r2 * (LD(raw.k[0]) + r2 * (LD(raw.k[1]) + r2 * LD(raw.k[4])));
    const LD X = xn * radial, Y = yn * radial;
    const LD xd = X + 2 * LD(raw.k[2]) * X * Y + LD(raw.k[3]) * (r2 + 2 * X * X);
    const LD yd = Y + LD(raw.k[2]) * (r2 + 2 * Y * Y) + 2 * LD(raw.k[3]) * X * Y;
    x = xd * raw.fx + raw.px;
    y = yd * raw.fy + raw.py;
}

}  // namespace

TEST(CalibValidation, RawIntrinsicsPlausibility) {
    struct Case {
        const char* what;
        std::function<void(QXCalibIntrinsicsNonRectified&)> change;
        bool valid;
    } cases[] = {
        {"16 wide with fx 5.5 (16/3 is 5)", [](auto&) {}, true},
        {"fx 5.0 is not above 16/3", [](auto& c) { c.fx = 5.0f; }, false},
        {"15 wide", [](auto& c) { c.w = 15; }, false},
        {"15 high", [](auto& c) { c.h = 15; }, false},
        {"fx below half fy", [](auto& c) { c.fy = 11.5f; }, false},
        {"px at w/6", [](auto& c) { c.px = 2; }, false},
        {"px at 5w/6", [](auto& c) { c.px = 13; }, false},
        {"py inside", [](auto& c) { c.py = 12.9f; }, true},
        {"k just below 2", [](auto& c) { c.k[4] = -1.99f; }, true},
        {"k of 2", [](auto& c) { c.k[1] = 2.0f; }, false},
        {"NaN k", [](auto& c) { c.k[2] = kNaNf; }, false},
        {"infinite k", [](auto& c) { c.k[0] = -kInf; }, false},
        {"NaN fx", [](auto& c) { c.fx = kNaNf; }, false},
        {"infinite fx and fy", [](auto& c) { c.fx = c.fy = kInf; }, false},
        {"infinite py", [](auto& c) { c.py = kInf; }, false},
        {"largest side accepted",
         [](auto& c) {
             c.w = c.h = CalibParamTolvar::kMaxImageSide;
             c.fx = c.fy = 6000;
             c.px = c.py = 8192;
         },
         true},
        {"side above the bound",
         [](auto& c) {
             c.w = CalibParamTolvar::kMaxImageSide + 1;
             c.fx = c.fy = 6000;
             c.px = 8192;
         },
         false},
        {"side near 2^32 (5w would overflow)",
         [](auto& c) {
             c.w = 0xFFFFFFF0u;
             c.fx = c.fy = 2e9f;
             c.px = 1e9f;
         },
         false},
    };
    for (const auto& k : cases) {
        QXCalibIntrinsicsNonRectified c = kTiny;
        k.change(c);
        EXPECT_EQ(CalibParamTolvar::isNonRectifiedIntrinsicsValid(c), k.valid) << k.what;
    }
}

TEST(CalibValidation, RectifiedModePlausibility) {
    struct Case {
        const char* what;
        QXCalibIntrinsicsRectified r;
        bool valid;
    } cases[] = {
        {"rpx 320 above 480/3", {600, 600, 320, 240, 640, 480}, true},
        {"rpx 100 not above 480/3", {600, 600, 100, 240, 640, 480}, false},
        {"rfx not above 640/3", {213, 600, 320, 240, 640, 480}, false},
        {"NaN rpy", {600, 600, 320, kNaNf, 640, 480}, false},
        {"infinite rfy", {600, kInf, 320, 240, 640, 480}, false},
        {"infinite rfx", {kInf, 600, 320, 240, 640, 480}, false},
        {"15 wide", {600, 600, 320, 240, 15, 480}, false},
        {"wider than the bound",
         {6000, 600, 320, 240, CalibParamTolvar::kMaxImageSide + 1, 480},
         false},
        {"taller than the bound", {600, 600, 6000, 240, 640, 0xFFFFFFFFu}, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(CalibParamTolvar::isRectifiedIntrinsicsValid(k.r), k.valid) << k.what;
    }
}

TEST(CalibValidation, RotationError) {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(CalibParamTolvar::getRotationError(identity), 0.0);
    float r[9];
    rotationZ(30, r);
    EXPECT_LT(CalibParamTolvar::getRotationError(r), 1e-6);
    const float doubled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    EXPECT_DOUBLE_EQ(CalibParamTolvar::getRotationError(doubled), 3.0);
    const float skew[9] = {1, 0.5f, 0, 0, 1, 0, 0, 0, 1};  // rows 0 and 1: dot 0.5, row 0: 0.25
    EXPECT_DOUBLE_EQ(CalibParamTolvar::getRotationError(skew), 0.5);
    float nan[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    nan[4] = kNaNf;
    EXPECT_TRUE(std::isnan(CalibParamTolvar::getRotationError(nan)));
}

TEST(CalibValidation, IntrinsicsSetOfTheLeftRightPair) {
    const QXCalibRectParameters good = validCalibration();
    EXPECT_TRUE(CalibParamTolvar::isIntrinsicsSetLR(good, 0));
    EXPECT_FALSE(CalibParamTolvar::isIntrinsicsSetLR(good, 1)) << "only one set in use";
    EXPECT_FALSE(CalibParamTolvar::isIntrinsicsSetLR(good, -1));

    struct Case {
        const char* what;
        std::function<void(QXCalibRectParameters&)> change;
    } bad[] = {
        {"NaN in the left rotation", [](auto& c) { c.Rleft[0][5] = kNaNf; }},
        {"infinity in the right rotation", [](auto& c) { c.Rright[0][0] = kInf; }},
        {"huge rotation error", [](auto& c) { c.Rright[0][1] = 1e6f; }},
        {"NaN baseline", [](auto& c) { c.B[0] = kNaNf; }},
        {"infinite baseline", [](auto& c) { c.B[0] = -kInf; }},
        {"bad left camera", [](auto& c) { c.intrinsicsLeft.fx = 1; }},
        {"bad right camera", [](auto& c) { c.intrinsicsRight[0].w = 0; }},
    };
    for (const auto& k : bad) {
        QXCalibRectParameters c = good;
        k.change(c);
        EXPECT_FALSE(CalibParamTolvar::isIntrinsicsSetLR(c, 0)) << k.what;
        EXPECT_FALSE(CalibParamTolvar::isCalibrationValid(c)) << k.what;
    }

    QXCalibRectParameters two = good;
    two.numIntrinsicsRight = 2;
    two.intrinsicsRight[1] = two.intrinsicsRight[0];
    two.B[1] = -58;
    two.modesLR[1][0] = two.modesLR[0][0];
    EXPECT_TRUE(CalibParamTolvar::isIntrinsicsSetLR(two, 1));
    EXPECT_TRUE(CalibParamTolvar::isCalibrationValid(two));
    two.numIntrinsicsRight = 3;
    EXPECT_FALSE(CalibParamTolvar::isIntrinsicsSetLR(two, 2)) << "no third set exists";
}

TEST(CalibValidation, CountsOutsideTheirRangeFailTheCalibration) {
    const QXCalibRectParameters good = validCalibration();
    EXPECT_TRUE(CalibParamTolvar::isCalibrationValid(good));
    for (auto [right, modes] : {std::pair{0, 1}, {3, 1}, {65535, 1}, {1, 0}, {1, 5}, {1, 65535}}) {
        QXCalibRectParameters c = good;
        c.numIntrinsicsRight = uint16_t(right);
        c.numRectifiedModesLR = uint16_t(modes);
        EXPECT_FALSE(CalibParamTolvar::isCalibrationValid(c)) << right << " " << modes;
    }
    EXPECT_FALSE(CalibParamTolvar::isModeSetLR(good, 0, 1, false)) << "mode 1 is not in use";
    EXPECT_FALSE(CalibParamTolvar::isModeSetLR(good, 0, -1, false));
}

TEST(CalibValidation, ModeReachingOutsideARawImageFails) {
    QXCalibRectParameters c = validCalibration();
    c.intrinsicsLeft = {600, 600, 640, 400, {0, 0, 0, 0, 0}, 1280, 800};
    c.intrinsicsRight[0] = c.intrinsicsLeft;
    // Left edge of the rectified image maps to raw x = 0 - rpx + 640.
    c.modesLR[0][0] = {600, 600, 641.5f, 240, 1280, 480};
    EXPECT_NEAR(CalibParamTolvar::getModeMarginLR(c, 0, 0), -1.5, 1e-3);
    EXPECT_TRUE(CalibParamTolvar::isModeSetLR(c, 0, 0, false));
    EXPECT_FALSE(CalibParamTolvar::isModeSetLR(c, 0, 0, true));
    EXPECT_FALSE(CalibParamTolvar::isCalibrationValid(c));

    c.modesLR[0][0].rpx = 640.5f;
    EXPECT_NEAR(CalibParamTolvar::getModeMarginLR(c, 0, 0), -0.5, 1e-3);
    EXPECT_TRUE(CalibParamTolvar::isCalibrationValid(c));

    // Only the right camera is off: raw y = v - 240 + py, so its bottom edge lands on 801.
    c.intrinsicsRight[0].py = 562;
    EXPECT_NEAR(CalibParamTolvar::getModeMarginLR(c, 0, 0), -2.0, 1e-3);
    EXPECT_FALSE(CalibParamTolvar::isCalibrationValid(c));

    const QXCalibRectParameters good = validCalibration();
    const double margin = CalibParamTolvar::getModeMarginLR(good, 0, 0);
    EXPECT_GT(margin, 150.0);
    EXPECT_LT(margin, 161.0);
}

TEST(CalibValidation, CraftedSizesAreRefusedQuickly) {
    const auto start = std::chrono::steady_clock::now();
    QXCalibRectParameters c = validCalibration();
    c.modesLR[0][0] = {3e9f, 3e9f, 2e9f, 2e9f, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_TRUE(std::isnan(CalibParamTolvar::getModeMarginLR(c, 0, 0)));
    EXPECT_FALSE(CalibParamTolvar::isModeSetLR(c, 0, 0, true));
    EXPECT_FALSE(CalibParamTolvar::isCalibrationValid(c));
    // Out-of-range set or mode numbers give no margin.
    EXPECT_TRUE(std::isnan(CalibParamTolvar::getModeMarginLR(c, 2, 0)));
    EXPECT_TRUE(std::isnan(CalibParamTolvar::getModeMarginLR(c, 0, 4)));
    // The largest accepted mode is walked in well under a second.
    c.intrinsicsLeft = {9000, 9000, 8192, 8192, {0, 0, 0, 0, 0}, 16384, 16384};
    c.intrinsicsRight[0] = c.intrinsicsLeft;
    c.modesLR[0][0] = {9000, 9000, 8000, 8000, 16000, 16000};
    EXPECT_TRUE(CalibParamTolvar::isCalibrationValid(c));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(CalibLensModel, ProjectionMatchesALongDoubleRecomputation) {
    QXCalibIntrinsicsNonRectified raw = {
        612.5f, 611.0f, 641.2f, 398.7f, {0.11f, -0.23f, 0.0012f, -0.0008f, 0.05f}, 1280, 800};
    const QXCalibIntrinsicsRectified r = {580, 580, 322.5f, 238.25f, 640, 480};
    float R[9];
    tilted(R);
    double Rd[9];
    for (int i = 0; i < 9; ++i) Rd[i] = R[i];
    Stats xs("x"), ys("y");
    const float pixels[][2] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {100.5f, 377}};
    for (const auto& p : pixels) {
        float x = 0, y = 0, xd = 0, yd = 0;
        CalibParamTolvar::projectRectifiedToRaw(raw, R, r, p[0], p[1], x, y, xs, ys);
        long double ex, ey;
        referenceProjection(raw, R, r, p[0], p[1], ex, ey);
        EXPECT_NEAR(x, double(ex), 2e-3) << p[0] << "," << p[1];
        EXPECT_NEAR(y, double(ey), 2e-3) << p[0] << "," << p[1];
        Stats unused;
        CalibParamTolvar::projectRectifiedToRaw(raw, Rd, r, p[0], p[1], xd, yd, unused, unused);
        EXPECT_EQ(x, xd) << "the same model from a double rotation";
        EXPECT_EQ(y, yd);

        // The double-precision form through H = R K^-1.
        const double ki[9] = {1.0 / r.rfx, 0,           -double(r.rpx) / r.rfx,
                              0,           1.0 / r.rfy, -double(r.rpy) / r.rfy,
                              0,           0,           1};
        double H[9];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                H[3 * i + j] = 0;
                for (int k = 0; k < 3; ++k) H[3 * i + j] += double(R[3 * i + k]) * ki[3 * k + j];
            }
        }
        double hx, hy;
        CalibParamTolvar::projectRectifiedToRaw(raw, H, p[0], p[1], hx, hy);
        EXPECT_NEAR(hx, double(ex), 1e-6);
        EXPECT_NEAR(hy, double(ey), 1e-6);
    }
    EXPECT_EQ(xs.getCount(), 6);
    EXPECT_EQ(ys.getCount(), 6);

    double hx = 0, hy = 0;
    const double H[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CalibParamTolvar::projectRectifiedToRaw(raw, H, std::nan(""), 1.0, hx, hy);
    EXPECT_TRUE(std::isnan(hx));
    EXPECT_TRUE(std::isnan(hy));

    // A ray along the image plane gives no pixel; the statistics skip it.
    const float sideways[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};  // q2 = ray x, zero at the centre
    float x, y;
    CalibParamTolvar::projectRectifiedToRaw(raw, sideways, r, r.rpx, r.rpy, x, y, xs, ys);
    EXPECT_TRUE(std::isnan(x) || std::isinf(x));
    EXPECT_EQ(xs.getCount(), std::isnan(x) ? 6 : 7);
}

TEST(CalibStatistics, EmptyThenFilled) {
    Stats s;
    EXPECT_EQ(s.getCount(), 0);
    EXPECT_STREQ(s.getName(), "");
    for (double v :
         {s.getMax(), s.getMin(), s.getMean(), s.getVar(), s.getStdDev(), s.getMeanOfSquares()}) {
        EXPECT_TRUE(std::isnan(v));
    }
    s.shift(5);  // nothing to shift
    EXPECT_TRUE(std::isnan(s.getMax()));
    s.add(1.0f);
    s.add(2.0);
    s.add(int32_t(3));
    s.add(std::nan(""));
    EXPECT_EQ(s.getCount(), 3);
    EXPECT_DOUBLE_EQ(s.getMean(), 2.0);
    EXPECT_NEAR(s.getVar(), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(s.getMax(), 3.0);
    EXPECT_EQ(s.getMin(), 1.0);
    EXPECT_DOUBLE_EQ(s.getMeanOfSquares(), 14.0 / 3.0);

    s.shift(10);
    EXPECT_DOUBLE_EQ(s.getMean(), 12.0);
    EXPECT_NEAR(s.getVar(), 2.0 / 3.0, 1e-9);
    EXPECT_EQ(s.getMax(), 13.0);
    EXPECT_EQ(s.getMin(), 11.0);
    EXPECT_DOUBLE_EQ(s.getMeanOfSquares(), (121.0 + 144.0 + 169.0) / 3.0);

    Stats big;
    for (int i = 0; i < 3; ++i) big.add(int64_t(123456789012LL));
    EXPECT_GE(big.getVar(), 0.0) << "cancellation never gives a negative variance";
    EXPECT_EQ(big.getStdDev(), std::sqrt(big.getVar()));
}

TEST(CalibStatistics, FormattedTextAndItsMessages) {
    Stats s("depth");
    for (int v : {1, 2, 4}) s.add(int32_t(v));
    EXPECT_STREQ(s.str("%N values of %l: mean %m sd %s var %v [%n, %x]"),
                 "3 values of depth: mean 2.33333 sd 1.24722 var 1.55556 [1, 4]");
    EXPECT_STREQ(s.str("100%% of %N"), "100% of 3");
    EXPECT_STREQ(s.str("trailing %"), "trailing %");

    const char* dropped = nullptr;
    EXPECT_EQ(stdoutOf([&] { dropped = s.str("a%qb"); }),
              "CalibParamTolvar::ValueStatistics::str(): ignoring unknown format '%q'\n");
    EXPECT_STREQ(dropped, "ab");

    const std::string longFormat(20000, 'x');
    const char* tooLong = nullptr;
    EXPECT_EQ(stdoutOf([&] { tooLong = s.str(longFormat.c_str()); }),
              "ValueStatistics::str(): String is too long\n");
    EXPECT_STREQ(tooLong, "");

    // A long name counts with at most 4096 characters.
    const std::string name(10000, 'n');
    Stats named(name.c_str());
    EXPECT_EQ(std::string(named.str("%l")), std::string(4096, 'n'));
    EXPECT_EQ(stdoutOf([&] { EXPECT_STREQ(named.str("%l%l%l%l%l"), ""); }),
              "ValueStatistics::str(): String is too long\n");

    // Results stay valid until the buffer comes round again.
    const char* a = s.str("%N");
    const char* b = s.str("%x");
    EXPECT_STREQ(a, "3");
    EXPECT_STREQ(b, "4");
    // Many results of near the buffer's size wrap around without writing past it.
    const std::string big(19000, '.');
    for (int i = 0; i < 10; ++i) {
        const char* t = s.str((big + "%N").c_str());
        ASSERT_EQ(std::strlen(t), 19001u);
        EXPECT_EQ(t[19000], '3');
    }
}

TEST(CalibStatistics, TwoThreadsFormatWithoutDisturbingEachOther) {
    auto run = [](int value, bool* ok) {
        Stats s(value == 1 ? "one" : "two");
        s.add(int32_t(value));
        const std::string expected =
            std::string(value == 1 ? "one" : "two") + " " + std::to_string(value) + " " + "1";
        for (int i = 0; i < 20000; ++i) {
            const char* t = s.str("%l %x %N");
            const std::string first(t);
            const char* u = s.str("%l %x %N");
            if (first != expected || std::string(t) != expected || std::string(u) != expected) {
                *ok = false;
                return;
            }
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread t1(run, 1, &ok1);
    std::thread t2(run, 2, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
