#include "CalibParamTolvar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxRotationError = 1e10;
constexpr float kMaxDistortion = 2.0f;
// Below this margin the rectified image reaches more than a pixel outside a raw image.
constexpr double kMinModeMargin = -1.0;

bool finite(float v) {
    return std::isfinite(v);
}

bool rotationUsable(const float R[9]) {
    for (int i = 0; i < 9; ++i) {
        if (!finite(R[i])) return false;
    }
    return CalibParamTolvar::getRotationError(R) <= kMaxRotationError;
}

// Lens model shared by both rotation precisions: d is the ray, already rotated and rounded to
// float per component.
void distortAndProject(const QXCalibIntrinsicsNonRectified& raw, float q0, float q1, float q2,
                       float& rawX, float& rawY) {
    const float x = q0 / q2;
    const float y = q1 / q2;
    const float r2f = x * x + y * y;
    const double r2 = r2f;
    const double k0 = raw.k[0], k1 = raw.k[1], k2 = raw.k[2], k3 = raw.k[3], k4 = raw.k[4];
    const double radial = 1.0 + r2 * (k0 + r2 * (k1 + r2 * k4));
    const double X = x * radial;
    const double Y = y * radial;
    const double xd = X + 2.0 * k2 * X * Y + k3 * (r2 + 2.0 * X * X);
    const double yd = Y + k2 * (r2 + 2.0 * Y * Y) + 2.0 * k3 * X * Y;
    rawX = static_cast<float>(xd) * raw.fx + raw.px;
    rawY = static_cast<float>(yd) * raw.fy + raw.py;
}

template <typename T>
void projectWithRotation(const QXCalibIntrinsicsNonRectified& raw, const T R[9],
                         const QXCalibIntrinsicsRectified& r, float u, float v, float& rawX,
                         float& rawY) {
    const float d0 = (u - r.rpx) / r.rfx;
    const float d1 = (v - r.rpy) / r.rfy;
    const float d2 = 1.0f;
    float q[3];
    for (int i = 0; i < 3; ++i) {
        q[i] = static_cast<float>(static_cast<double>(R[3 * i]) * d0 +
                                  static_cast<double>(R[3 * i + 1]) * d1 +
                                  static_cast<double>(R[3 * i + 2]) * d2);
    }
    distortAndProject(raw, q[0], q[1], q[2], rawX, rawY);
}

// Margin of one camera: how far the projected border stays inside its raw image.
double cameraMargin(const QXCalibIntrinsicsNonRectified& raw, const float R[9],
                    const QXCalibIntrinsicsRectified& r) {
    CalibParamTolvar::ValueStatistics xs("x");
    CalibParamTolvar::ValueStatistics ys("y");
    float px, py;
    const float right = static_cast<float>(static_cast<int64_t>(r.rw) - 1);
    const float bottom = static_cast<float>(static_cast<int64_t>(r.rh) - 1);
    for (uint32_t y = 0; y < r.rh; ++y) {
        const float fy = static_cast<float>(y);
        CalibParamTolvar::projectRectifiedToRaw(raw, R, r, 0.0f, fy, px, py, xs, ys);
        CalibParamTolvar::projectRectifiedToRaw(raw, R, r, right, fy, px, py, xs, ys);
    }
    for (uint32_t x = 0; x < r.rw; ++x) {
        const float fx = static_cast<float>(x);
        CalibParamTolvar::projectRectifiedToRaw(raw, R, r, fx, 0.0f, px, py, xs, ys);
        CalibParamTolvar::projectRectifiedToRaw(raw, R, r, fx, bottom, px, py, xs, ys);
    }
    if (xs.getCount() == 0 || ys.getCount() == 0) return kNaN;
    const double w = raw.w;
    const double h = raw.h;
    return std::min({xs.getMin(), ys.getMin(), (w - 1.0) - xs.getMax(), (h - 1.0) - ys.getMax()});
}

}  // namespace

bool CalibParamTolvar::isNonRectifiedIntrinsicsValid(const QXCalibIntrinsicsNonRectified& c) {
    if (!(c.w > 15 && c.h > 15 && c.w <= kMaxImageSide && c.h <= kMaxImageSide)) return false;
    if (!(finite(c.fx) && finite(c.fy) && finite(c.px) && finite(c.py))) return false;
    if (!(c.fx > static_cast<float>(c.w / 3) && c.fy > static_cast<float>(c.h / 3) &&
          c.fx > 0.5f * c.fy && c.fy > 0.5f * c.fx)) {
        return false;
    }
    if (!(static_cast<float>(c.w / 6) < c.px && c.px < static_cast<float>((5 * c.w) / 6) &&
          static_cast<float>(c.h / 6) < c.py && c.py < static_cast<float>((5 * c.h) / 6))) {
        return false;
    }
    float largest = 0.0f;
    for (float k : c.k) {
        if (!finite(k)) return false;
        largest = std::max(largest, std::fabs(k));
    }
    return largest < kMaxDistortion;
}

bool CalibParamTolvar::isRectifiedIntrinsicsValid(const QXCalibIntrinsicsRectified& r) {
    if (!(r.rw > 15 && r.rh > 15 && r.rw <= kMaxImageSide && r.rh <= kMaxImageSide)) return false;
    if (!(finite(r.rfx) && finite(r.rfy) && finite(r.rpx) && finite(r.rpy))) return false;
    return r.rfx > static_cast<float>(r.rw / 3) && r.rpx > static_cast<float>(r.rh / 3);
}

double CalibParamTolvar::getRotationError(const float R[9]) {
    double m[9];
    for (int i = 0; i < 9; ++i) m[i] = R[i];
    auto dot = [&m](int a, int b) {
        return m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2];
    };
    const double errors[6] = {std::fabs(dot(0, 0) - 1.0), std::fabs(dot(1, 1) - 1.0),
                              std::fabs(dot(2, 2) - 1.0), std::fabs(dot(0, 1)),
                              std::fabs(dot(0, 2)),       std::fabs(dot(1, 2))};
    double largest = 0.0;
    for (double e : errors) {
        if (std::isnan(e)) return kNaN;
        largest = std::max(largest, e);
    }
    return largest;
}

bool CalibParamTolvar::isIntrinsicsSetLR(const QXCalibRectParameters& cal, int32_t s) {
    if (!(s >= 0 && s < cal.numIntrinsicsRight && s <= 1)) return false;
    return isNonRectifiedIntrinsicsValid(cal.intrinsicsLeft) &&
           isNonRectifiedIntrinsicsValid(cal.intrinsicsRight[s]) && rotationUsable(cal.Rleft[s]) &&
           rotationUsable(cal.Rright[s]) && finite(cal.B[s]);
}

bool CalibParamTolvar::isModeSetLR(const QXCalibRectParameters& cal, int32_t s, int32_t m,
                                   bool checkCoverage) {
    if (!isIntrinsicsSetLR(cal, s)) return false;
    if (!(m >= 0 && m < cal.numRectifiedModesLR && m <= 3)) return false;
    if (!isRectifiedIntrinsicsValid(cal.modesLR[s][m])) return false;
    // NaN margins fail as well.
    return !checkCoverage || getModeMarginLR(cal, s, m) >= kMinModeMargin;
}

bool CalibParamTolvar::isCalibrationValid(const QXCalibRectParameters& cal) {
    if (!(cal.numIntrinsicsRight >= 1 && cal.numIntrinsicsRight <= 2)) return false;
    if (!(cal.numRectifiedModesLR >= 1 && cal.numRectifiedModesLR <= 4)) return false;
    for (int32_t s = 0; s < cal.numIntrinsicsRight; ++s) {
        if (!isIntrinsicsSetLR(cal, s)) return false;
        for (int32_t m = 0; m < cal.numRectifiedModesLR; ++m) {
            if (!isModeSetLR(cal, s, m, true)) return false;
        }
    }
    return true;
}

void CalibParamTolvar::projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw,
                                             const float R[9], const QXCalibIntrinsicsRectified& r,
                                             float u, float v, float& rawX, float& rawY,
                                             ValueStatistics& xs, ValueStatistics& ys) {
    projectWithRotation(raw, R, r, u, v, rawX, rawY);
    xs.add(rawX);
    ys.add(rawY);
}

void CalibParamTolvar::projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw,
                                             const double R[9], const QXCalibIntrinsicsRectified& r,
                                             float u, float v, float& rawX, float& rawY,
                                             ValueStatistics& xs, ValueStatistics& ys) {
    projectWithRotation(raw, R, r, u, v, rawX, rawY);
    xs.add(rawX);
    ys.add(rawY);
}

void CalibParamTolvar::projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw,
                                             const double H[9], double u, double v, double& rawX,
                                             double& rawY) {
    if (std::isnan(u)) {
        rawX = rawY = kNaN;
        return;
    }
    const double q0 = H[0] * u + H[1] * v + H[2];
    const double q1 = H[3] * u + H[4] * v + H[5];
    const double q2 = H[6] * u + H[7] * v + H[8];
    const double x = q0 / q2;
    const double y = q1 / q2;
    const double r2 = x * x + y * y;
    const double k0 = raw.k[0], k1 = raw.k[1], k2 = raw.k[2], k3 = raw.k[3], k4 = raw.k[4];
    const double radial = 1.0 + r2 * (k0 + r2 * (k1 + r2 * k4));
    const double X = x * radial;
    const double Y = y * radial;
    const double xd = X + 2.0 * k2 * X * Y + k3 * (r2 + 2.0 * X * X);
    const double yd = Y + k2 * (r2 + 2.0 * Y * Y) + 2.0 * k3 * X * Y;
    rawX = xd * raw.fx + raw.px;
    rawY = yd * raw.fy + raw.py;
}

double CalibParamTolvar::getModeMarginLR(const QXCalibRectParameters& cal, int32_t s, int32_t m) {
    if (!(s >= 0 && s <= 1 && m >= 0 && m <= 3)) return kNaN;
    const QXCalibIntrinsicsRectified& r = cal.modesLR[s][m];
    // The walk is linear in the mode's size; a crafted size must not make it run for hours.
    if (r.rw > kMaxImageSide || r.rh > kMaxImageSide) return kNaN;
    const double left = cameraMargin(cal.intrinsicsLeft, cal.Rleft[s], r);
    const double right = cameraMargin(cal.intrinsicsRight[s], cal.Rright[s], r);
    if (std::isnan(left) || std::isnan(right)) return kNaN;
    return std::min(left, right);
}
