#include "QXCalibConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Scales are given by their exact single-precision bit patterns.
const IntrinsicConversionParams kConversionIdentity = {1.0f, 1.0f, 0.0f, 0.0f,
                                                       1920, 1080, 1920, 1080};
const IntrinsicConversionParams kConversionShift = {1.0f, 1.0f, 4.0f, -4.0f,
                                                    1920, 1080, 1920, 1080};
const IntrinsicConversionParams kConversionUnshift = {1.0f, 1.0f, -4.0f, 4.0f,
                                                      1920, 1080, 1920,  1080};
const IntrinsicConversionParams kConversionVgaOld = {
    0x1.c71c6ep-2f, 0x1.c71c6ep-2f, -240.625f, -0.625f, 1920, 1080, 640, 480};
const IntrinsicConversionParams kConversionVga = {0x1.c71c6ep-2f, 0x1.caa54p-2f, -248.0f, -8.5f,
                                                  1920,           1080,          640,     480};

namespace {

// Widths of the third raw image after the version-1 correction.
constexpr uint32_t kThirdWidth1080p = 1920;
constexpr uint32_t kThirdWidthVga = 640;

}  // namespace

bool ConvertNonRectifiedIntrinsics(const QXCalibIntrinsicsNonRectified& c1,
                                   const IntrinsicConversionParams& p,
                                   QXCalibIntrinsicsNonRectified& c2) {
    if (!(c1.w == (uint32_t)p.srcW && c1.h == (uint32_t)p.srcH)) {
        printf(
            "ConvertNonRectifiedIntrinsics(): c1.w == (uint32_t)p.srcW && c1.h == "
            "(uint32_t)p.srcH does not hold\n");
        return false;
    }
    QXCalibIntrinsicsNonRectified c = c1;
    c.fx = c1.fx * p.fScaleX;
    c.fy = c1.fy * p.fScaleY;
    c.px = (c1.px + p.fOffsetX) * p.fScaleX;
    c.py = (c1.py + p.fOffsetY) * p.fScaleY;
    c.w = static_cast<uint32_t>(p.dstW);
    c.h = static_cast<uint32_t>(p.dstH);
    c2 = c;
    return true;
}

bool InvertIntrinsicConversionParams(const IntrinsicConversionParams& p,
                                     IntrinsicConversionParams& inv) {
    if (!(std::fabs(p.fScaleX) > 1.19209289550781250000e-7F &&
          std::fabs(p.fScaleY) > 1.19209289550781250000e-7F)) {
        printf(
            "InvertIntrinsicConversionParams(): fabs(p.fScaleX) > 1.19209289550781250000e-7F && "
            "fabs(p.fScaleY) > 1.19209289550781250000e-7F does not hold\n");
        return false;
    }
    IntrinsicConversionParams q;
    q.fScaleX = 1.0f / p.fScaleX;
    q.fScaleY = 1.0f / p.fScaleY;
    q.fOffsetX = -p.fOffsetX * p.fScaleX;
    q.fOffsetY = -p.fOffsetY * p.fScaleY;
    q.srcW = p.dstW;
    q.srcH = p.dstH;
    q.dstW = p.srcW;
    q.dstH = p.srcH;
    inv = q;
    return true;
}

void ConvertRectifiedIntrinsics(const QXCalibIntrinsicsRectified& r1,
                                const IntrinsicConversionParams& p,
                                QXCalibIntrinsicsRectified& r2) {
    QXCalibIntrinsicsRectified r = r1;
    r.rfx = r1.rfx * p.fScaleX;
    r.rfy = r1.rfy * p.fScaleY;
    r.rpx = (r1.rpx + p.fOffsetX) * p.fScaleX;
    r.rpy = (r1.rpy + p.fOffsetY) * p.fScaleY;
    r2 = r;
}

bool AdjustRectifiedIntrinsics(const QXCalibIntrinsicsRectified& mode,
                               const IntrinsicConversionParams& a,
                               const IntrinsicConversionParams& b,
                               QXCalibIntrinsicsRectified& out) {
    IntrinsicConversionParams inverseA;
    if (!InvertIntrinsicConversionParams(a, inverseA)) return false;
    // Converting the unit mode yields the net scale and offset of undoing a and applying b.
    QXCalibIntrinsicsRectified u = {1.0f, 1.0f, 0.0f, 0.0f, mode.rw, mode.rh};
    ConvertRectifiedIntrinsics(u, inverseA, u);
    ConvertRectifiedIntrinsics(u, b, u);
    const float e = std::max(u.rfy, u.rfx);
    const float margin = 1.025f * e;
    const QXCalibIntrinsicsRectified m = mode;
    out.rfx = m.rfx * margin;
    out.rfy = margin * m.rfy;
    out.rpx = m.rpx * e + u.rpx;
    out.rpy = m.rpy * e + u.rpy;
    return true;
}

bool ChangeResolution(QXCalibIntrinsicsNonRectified& c, int32_t newW, int32_t newH) {
    if (newW <= 0 || newH <= 0) {
        printf("ChangeResolution(): new size %i x %i refused\n", newW, newH);
        return false;
    }
    if (c.w == 0 || c.h == 0) {
        printf("ChangeResolution(): image of %u x %u refused\n", c.w, c.h);
        return false;
    }
    const float w = static_cast<float>(c.w);
    const float h = static_cast<float>(c.h);
    const float fw = static_cast<float>(newW);
    const float fh = static_cast<float>(newH);
    const float s = std::min(h / fh, w / fw);
    const float oy = (h - fh * s) * 0.5f;
    const float ox = (w - fw * s) * 0.5f;
    // The origins lie within half the image, so this only catches rounding at the u32 limits.
    constexpr float kIntLimit = 2147483648.0f;
    if (!(std::fabs(ox) < kIntLimit && std::fabs(oy) < kIntLimit)) {
        printf("ChangeResolution(): image of %u x %u refused\n", c.w, c.h);
        return false;
    }
    const int32_t originY = static_cast<int32_t>(oy);
    const int32_t originX = static_cast<int32_t>(ox);
    if (!(!originX || !originY)) {
        printf("ChangeResolution(): !originX || !originY does not hold\n");
        return false;
    }
    c.w = static_cast<uint32_t>(newW);
    c.h = static_cast<uint32_t>(newH);
    c.fx = c.fx / s;
    c.fy = c.fy / s;
    c.px = (c.px + 0.5f - static_cast<float>(originX)) / s - 0.5f;
    c.py = (c.py + 0.5f - static_cast<float>(originY)) / s - 0.5f;
    return true;
}

bool QXConvertFromV1(const QXCalibRectParameters& c1, QXCalibRectParameters& c2) {
    if (c1.versionNumber != 1) return false;
    if (!calibRectCountsFit(c1, "QXConvertFromV1")) return false;
    if (&c1 != &c2) c2 = c1;
    c2.versionNumber = 2;

    const int nR = c1.numIntrinsicsRight;
    const int nT = c1.numIntrinsicsThird;
    const int nMT = c1.numRectifiedModesThird;
    if (nT == 0) {
        if (nMT == 0) return true;
        printf("QXConvertFromV1(): %i rectified third modes but no third raw images\n", nMT);
        return false;
    }

    const QXCalibIntrinsicsNonRectified t = c1.intrinsicsThird[0];
    if (t.w != 1920 || t.h != 1080) {
        printf(
            "QXConvertFromV1(): Input third raw images is %i x %i, not 1080P. Assuming this is "
            "OK. Leaving values as they are\n",
            (int)t.w, (int)t.h);
        return true;
    }
    ConvertNonRectifiedIntrinsics(t, kConversionShift, c2.intrinsicsThird[0]);
    if (nT > 1) ConvertNonRectifiedIntrinsics(t, kConversionVga, c2.intrinsicsThird[1]);
    if (nMT == 0) return true;

    for (int s = 0; s < nR; ++s) {
        for (int i = 0; i < nT; ++i) {
            // Read after the raw sets were replaced: when c1 is c2 this is the converted width.
            const uint32_t width = c1.intrinsicsThird[i].w;
            const IntrinsicConversionParams* a;
            const IntrinsicConversionParams* b;
            if (width == kThirdWidth1080p) {
                a = &kConversionIdentity;
                b = &kConversionShift;
            } else if (width == kThirdWidthVga) {
                a = &kConversionVgaOld;
                b = &kConversionVga;
            } else {
                printf(
                    "QXConvertFromV1(): third raw images %i are %u wide; their rectified modes "
                    "can't be converted\n",
                    i, width);
                return false;
            }
            for (int m = 0; m < nMT; ++m) {
                AdjustRectifiedIntrinsics(c1.modesThird[s][i][m], *a, *b, c2.modesThird[s][i][m]);
            }
        }
    }
    return true;
}

namespace {

QXCalibIntrinsicsNonRectified narrowed(const QXCalibIntrinsicsNonRectifiedV0& c) {
    QXCalibIntrinsicsNonRectified n{};
    n.fx = c.fx;
    n.fy = c.fy;
    n.px = c.px;
    n.py = c.py;
    for (int i = 0; i < 5; ++i) n.k[i] = static_cast<float>(c.k[i]);
    n.w = c.w;
    n.h = c.h;
    return n;
}

void narrowRotation(const double (&from)[9], float (&to)[9]) {
    for (int i = 0; i < 9; ++i) to[i] = static_cast<float>(from[i]);
}

uint16_t clampCount(uint16_t stored, uint16_t capacity, bool& clamped) {
    if (stored <= capacity) return stored;
    clamped = true;
    return capacity;
}

}  // namespace

bool QXConvertFromV0(const QXCalibRectParametersV0& src, QXCalibRectParameters& out) {
    if (src.versionNumber != 0) return false;
    out = QXCalibRectParameters{};
    out.versionNumber = 1;

    bool clamped = false;
    const int nR = out.numIntrinsicsRight = clampCount(src.numIntrinsicsRight, 2, clamped);
    const int nT = out.numIntrinsicsThird = clampCount(src.numIntrinsicsThird, 3, clamped);
    const int nLR = out.numRectifiedModesLR = clampCount(src.numRectifiedModesLR, 4, clamped);
    const int nMT = out.numRectifiedModesThird = clampCount(src.numRectifiedModesThird, 3, clamped);

    out.intrinsicsLeft = narrowed(src.intrinsicsLeft);
    for (int i = 0; i < nR; ++i) out.intrinsicsRight[i] = narrowed(src.intrinsicsRight[i]);
    for (int i = 0; i < nT; ++i) out.intrinsicsThird[i] = narrowed(src.intrinsicsThird[i]);

    for (int s = 0; s < nR; ++s) {
        for (int m = 0; m < nLR; ++m) out.modesLR[s][m] = src.modesLR[s][m];
        for (int i = 0; i < nT; ++i) {
            for (int m = 0; m < nMT; ++m) out.modesThird[s][i][m] = src.modesThird[s][i][m];
        }
        narrowRotation(src.Rleft[s], out.Rleft[s]);
        narrowRotation(src.Rright[s], out.Rright[s]);
        narrowRotation(src.Rthird[s], out.Rthird[s]);
        out.B[s] = src.B[s];
        for (int j = 0; j < 3; ++j) out.T[s][j] = src.T[s][j];
    }

    const bool r = QXConvertFromV1(out, out);
    return r && !clamped;
}
