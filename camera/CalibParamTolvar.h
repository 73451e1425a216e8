#pragma once

#include <cstdint>

#include "QXCalibRectParameters.h"

class CFlashFileSystem;
class QXDevice;
class RoutineBuilder;

// Sets up the depth chip's rectification from a calibration: validates it, computes for every
// rectified left-right mode the transform, distortion, focal lengths and principal point of
// both cameras in the chip's fixed-point formats, stores one routine per mode as a flash file
// and records the modes' depth factors in the device record. Also offers the checks and the
// lens model behind the validation, which keep no state. Made for one set-up.
class CalibParamTolvar {
public:
    // Chip addresses of the left and right camera's parameter blocks.
    static constexpr int32_t kLeftBlockAddress = 0x100004;
    static constexpr int32_t kRightBlockAddress = 0x100050;
    // Parameters per camera: transform, distortion, focal lengths, principal point.
    static constexpr int kParameterCount = 9 + 5 + 2 + 2;

    // Neither is owned; the file system must be mounted for writing.
    CalibParamTolvar(CFlashFileSystem* fileSystem, QXDevice* device);
    virtual ~CalibParamTolvar() {}
    CalibParamTolvar(const CalibParamTolvar&) = delete;
    CalibParamTolvar& operator=(const CalibParamTolvar&) = delete;

    // Stores routines 11 to 13 for modes 0 to 2 of left-right set 0 and then the device record.
    // Throws std::runtime_error on failure; the device record is then unchanged. passThrough is
    // handed to setUpRectificationForMode.
    virtual void setUpRectification(const QXCalibRectParameters& cal, unsigned passThrough);
    // Builds and stores the routine of mode m of set s; version bits 16-23, 8-15 and 0-7 are the
    // routine's major, minor and patch. factor receives the mode's depth factor. False when the
    // routine cannot be built or stored. Throws std::runtime_error "Bad image format" for a mode
    // without a routine and std::invalid_argument for a mode that is not set.
    virtual bool setUpRectificationForMode(const QXCalibRectParameters& cal, int32_t s, int32_t m,
                                           double& factor, int32_t version, unsigned passThrough);
    // Writes the 18 parameter words of one camera at address, address + 4, ... address + 68.
    // Throws std::range_error, writing nothing, when a value does not fit its format.
    virtual void uploadRectificationParameters(const double H[9], const double distortion[5],
                                               const double focal[2], const double principal[2],
                                               int32_t address, int32_t xOffset,
                                               RoutineBuilder* builder, int32_t yOffset);

    // H = R K^-1 (rectified pixel to camera ray) of the left or right camera of mode m of set
    // s, and the raw camera's distortion, focal lengths and principal point. Throws
    // std::out_of_range for a set above 1 or a mode above 3.
    static void getRectificationTransform(const QXCalibRectParameters& cal, int32_t s, int32_t m,
                                          bool left, double H[9], double distortion[5],
                                          double focal[2], double principal[2]);
    // The chip's 18 values of one camera, the transform shifted by the crop offsets. Throws
    // std::range_error when a value does not fit its format.
    static void computeRectificationParameters(const double H[9], const double distortion[5],
                                               const double focal[2], const double principal[2],
                                               int32_t xOffset, int32_t yOffset,
                                               int64_t out[kParameterCount]);
    // x with totalBits - integerBits fraction bits, rounded; a negative x that rounds to 0
    // gives -1. Throws std::range_error for NaN, infinity, a total of bits outside 1..32, or a
    // result that does not fit in totalBits bits (as a signed or an unsigned number).
    static int64_t toFixedPoint(double x, int32_t integerBits, int32_t totalBits);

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

    QXDevice* device() const { return m_device; }

private:
    CFlashFileSystem* m_fileSystem;
    QXDevice* m_device;
};
