#pragma once

#include <cstdint>

#include "QXCalibRectParameters.h"

// Change of pixel grid from a srcW x srcH image to a dstW x dstH image: a destination coordinate
// is (source coordinate + offset) x scale, per axis.
struct IntrinsicConversionParams {
    float fScaleX;
    float fScaleY;
    float fOffsetX;
    float fOffsetY;
    int32_t srcW;
    int32_t srcH;
    int32_t dstW;
    int32_t dstH;
};

// Fixed changes of the third camera's 1920 x 1080 grid, used to bring version-1 blocks to the
// current convention.
extern const IntrinsicConversionParams kConversionIdentity;
extern const IntrinsicConversionParams kConversionShift;
extern const IntrinsicConversionParams kConversionUnshift;
extern const IntrinsicConversionParams kConversionVgaOld;
extern const IntrinsicConversionParams kConversionVga;

// c2 = c1 on the destination grid. c1 must be exactly srcW x srcH; otherwise prints why and
// returns false with c2 untouched.
bool ConvertNonRectifiedIntrinsics(const QXCalibIntrinsicsNonRectified& c1,
                                   const IntrinsicConversionParams& p,
                                   QXCalibIntrinsicsNonRectified& c2);

// The change that undoes p. Both scales must exceed the float epsilon in magnitude; otherwise
// prints why and returns false with inv untouched.
bool InvertIntrinsicConversionParams(const IntrinsicConversionParams& p,
                                     IntrinsicConversionParams& inv);

// r2 = r1 on the destination grid; rw and rh are copied, not checked.
void ConvertRectifiedIntrinsics(const QXCalibIntrinsicsRectified& r1,
                                const IntrinsicConversionParams& p, QXCalibIntrinsicsRectified& r2);

// Moves a rectified mode from grid a to grid b, keeping a 2.5 % focal margin. rw and rh of out
// are not written. False when a cannot be inverted.
bool AdjustRectifiedIntrinsics(const QXCalibIntrinsicsRectified& mode,
                               const IntrinsicConversionParams& a,
                               const IntrinsicConversionParams& b, QXCalibIntrinsicsRectified& out);

// Crops the raw image symmetrically to the aspect ratio of newW x newH and scales it to that size.
// Refuses (false, c unchanged) sizes of 0 or less, an empty source image and a crop that would
// need both axes.
bool ChangeResolution(QXCalibIntrinsicsNonRectified& c, int32_t newW, int32_t newH);

// Version 1 to version 2: corrects the third-camera values. c1 and c2 may be the same record.
bool QXConvertFromV1(const QXCalibRectParameters& c1, QXCalibRectParameters& c2);

// Version 0 to version 2. Counts above the current capacities are clamped and give false.
bool QXConvertFromV0(const QXCalibRectParametersV0& src, QXCalibRectParameters& out);
