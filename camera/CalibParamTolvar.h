#pragma once

#include <cstdint>

#include "QXCalibRectParameters.h"

// Validation of a calibration before the depth chip's rectification is set up from it, and the
// lens model the chip applies. The checks keep no state.
class CalibParamTolvar {
public:
    // Largest raw or rectified image side accepted, well above any sensor of these cameras; it
    // also bounds the border walk of the coverage check.
    static constexpr uint32_t kMaxImageSide = 16384;

    // Running statistics of a series of values (NaN values are ignored).
    class ValueStatistics {
    public:
        explicit ValueStatistics(const char* name = nullptr);
        ~ValueStatistics() {}

        void add(float v);
        void add(double v);
        void add(int32_t v);
        void add(int64_t v);
        // Adds x to every value seen so far.
        void shift(double x);

        double getMax() const { return maxVal; }
        double getMin() const { return minVal; }
        double getMean() const;
        double getMeanOfSquares() const;
        double getVar() const;
        double getStdDev() const;
        int32_t getCount() const { return numVals; }
        const char* getName() const { return name ? name : ""; }

        // Formats the statistics: %% percent sign, %N count, %l name, %m mean, %n minimum,
        // %s standard deviation, %v variance, %x maximum. The text lives in a buffer of the
        // calling thread that is reused round-robin; it stays valid until that buffer comes
        // round again.
        const char* str(const char* format) const;

        double sumVals;
        double sumSquaredVals;
        double maxVal;
        double minVal;
        int32_t numVals;
        const char* name;
    };

    static bool isNonRectifiedIntrinsicsValid(const QXCalibIntrinsicsNonRectified& c);
    static bool isRectifiedIntrinsicsValid(const QXCalibIntrinsicsRectified& r);
    // Largest deviation of the rows of R from an orthonormal set.
    static double getRotationError(const float R[9]);
    static bool isIntrinsicsSetLR(const QXCalibRectParameters& cal, int32_t s);
    static bool isModeSetLR(const QXCalibRectParameters& cal, int32_t s, int32_t m,
                            bool checkCoverage);
    static bool isCalibrationValid(const QXCalibRectParameters& cal);

    // Maps rectified pixel (u, v) of mode r through rotation R into the raw image of camera raw,
    // as the depth chip does, and adds the result to xs and ys.
    static void projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw, const float R[9],
                                      const QXCalibIntrinsicsRectified& r, float u, float v,
                                      float& rawX, float& rawY, ValueStatistics& xs,
                                      ValueStatistics& ys);
    static void projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw, const double R[9],
                                      const QXCalibIntrinsicsRectified& r, float u, float v,
                                      float& rawX, float& rawY, ValueStatistics& xs,
                                      ValueStatistics& ys);
    // The same lens model in double precision with the rectified pixel mapped to a ray by the
    // transform H (rectified pixel to camera ray). A NaN u gives NaN results.
    static void projectRectifiedToRaw(const QXCalibIntrinsicsNonRectified& raw, const double H[9],
                                      double u, double v, double& rawX, double& rawY);

    // Smallest distance, in pixels, between the border of rectified mode m of set s mapped into
    // the left and right raw images and the edges of those images; below -1 or NaN when the mode
    // reaches outside. NaN for a mode larger than kMaxImageSide.
    static double getModeMarginLR(const QXCalibRectParameters& cal, int32_t s, int32_t m);
};
