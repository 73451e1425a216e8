#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "CalibParamTolvar.h"
#include "FlashFileSystem.h"
#include "LittleEndian.h"
#include "RoutineBuilder.h"

namespace {

constexpr int32_t kSetUpSet = 0;
constexpr int32_t kModes = 3;
constexpr int32_t kFirstRoutineId = 11;
constexpr int32_t kRoutineWords = 1024;
// Pixels by which the rectified image of each mode is shifted, for both cameras.
constexpr int32_t kCropX[kModes] = {0, 0, 156};
constexpr int32_t kCropY[kModes] = {0, 108, 114};
// Two further chip words every routine clears.
constexpr uint32_t kClearedWords[2] = {0x100148, 0x10014C};

// Device record layout: words 1 to 4, the depth factor of each mode as a double from byte 20,
// and word 11 that marks the set-up of mode 2.
constexpr uint32_t kRecordHeader[4] = {1000, 0, 65535, 0};
constexpr size_t kHeaderOffset = 4;
constexpr size_t kFactorOffset = 20;
constexpr size_t kMode2MarkOffset = 44;
constexpr uint32_t kMode2Mark = 156;

// (integer bits, total bits) of the 18 values of one camera.
struct FixedFormat {
    int32_t integerBits;
    int32_t totalBits;
};
constexpr FixedFormat kFormats[CalibParamTolvar::kParameterCount] = {
    {2, 32}, {2, 32}, {2, 32},  {2, 32},  {2, 32}, {2, 32},  {2, 32},  {2, 32},  {2, 32},
    {1, 24}, {4, 22}, {-5, 20}, {-5, 20}, {3, 20}, {12, 18}, {12, 18}, {10, 18}, {10, 18}};

void storeDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
}

// The 18 values of both cameras of a mode; throws std::range_error when one does not fit.
void computeBothCameras(const QXCalibRectParameters& cal, int32_t s, int32_t m,
                        int64_t (&left)[CalibParamTolvar::kParameterCount],
                        int64_t (&right)[CalibParamTolvar::kParameterCount]) {
    double H[9], distortion[5], focal[2], principal[2];
    CalibParamTolvar::getRectificationTransform(cal, s, m, true, H, distortion, focal, principal);
    CalibParamTolvar::computeRectificationParameters(H, distortion, focal, principal, kCropX[m],
                                                     kCropY[m], left);
    CalibParamTolvar::getRectificationTransform(cal, s, m, false, H, distortion, focal, principal);
    CalibParamTolvar::computeRectificationParameters(H, distortion, focal, principal, kCropX[m],
                                                     kCropY[m], right);
}

}  // namespace

CalibParamTolvar::CalibParamTolvar(CFlashFileSystem* fileSystem, QXDevice* device)
    : m_fileSystem(fileSystem), m_device(device) {}

int64_t CalibParamTolvar::toFixedPoint(double x, int32_t integerBits, int32_t totalBits) {
    if (totalBits < 1 || totalBits > 32 || integerBits < -64 || integerBits > 64 ||
        !std::isfinite(x)) {
        throw std::range_error("Rectification value " + std::to_string(x) +
                               " cannot be put in fixed point " + std::to_string(integerBits) +
                               "." + std::to_string(totalBits));
    }
    const double v = std::ldexp(x, totalBits - integerBits);
    const double rounded = std::floor(v + 0.5);
    // The chip reads totalBits bits of the word; a value outside them would come out as a
    // different number.
    const double lowest = -std::ldexp(1.0, totalBits - 1);
    const double highest = std::ldexp(1.0, totalBits) - 1.0;
    if (!(rounded >= lowest && rounded <= highest)) {
        throw std::range_error("Rectification value " + std::to_string(x) +
                               " does not fit fixed point " + std::to_string(integerBits) + "." +
                               std::to_string(totalBits));
    }
    int64_t result = static_cast<int64_t>(rounded);
    if (result == 0 && x < 0.0) result = -1;
    return result;
}

void CalibParamTolvar::getRectificationTransform(const QXCalibRectParameters& cal, int32_t s,
                                                 int32_t m, bool left, double H[9],
                                                 double distortion[5], double focal[2],
                                                 double principal[2]) {
    if (s < 0 || s > 1 || m < 0 || m > 3) {
        throw std::out_of_range("No rectified left-right mode " + std::to_string(s) + "/" +
                                std::to_string(m));
    }
    const float* R = left ? cal.Rleft[s] : cal.Rright[s];
    const QXCalibIntrinsicsNonRectified& raw = left ? cal.intrinsicsLeft : cal.intrinsicsRight[s];
    const QXCalibIntrinsicsRectified& r = cal.modesLR[s][m];
    const double inverseFx = 1.0 / static_cast<double>(r.rfx);
    const double inverseFy = 1.0 / static_cast<double>(r.rfy);
    const float cxf = -r.rpx / r.rfx;
    const float cyf = -r.rpy / r.rfy;
    const double cx = cxf;
    const double cy = cyf;
    for (int row = 0; row < 3; ++row) {
        const double r0 = R[3 * row];
        const double r1 = R[3 * row + 1];
        const double r2 = R[3 * row + 2];
        H[3 * row] = r0 * inverseFx;
        H[3 * row + 1] = r1 * inverseFy;
        H[3 * row + 2] = r0 * cx + r1 * cy + r2;
    }
    for (int i = 0; i < 5; ++i) distortion[i] = raw.k[i];
    focal[0] = raw.fx;
    focal[1] = raw.fy;
    principal[0] = raw.px;
    principal[1] = raw.py;
}

void CalibParamTolvar::computeRectificationParameters(const double H[9], const double distortion[5],
                                                      const double focal[2],
                                                      const double principal[2], int32_t xOffset,
                                                      int32_t yOffset,
                                                      int64_t out[kParameterCount]) {
    // Shifted so that rectified pixel (x, y) maps as (x - xOffset, y - yOffset) did.
    double shifted[9];
    for (int i = 0; i < 9; ++i) shifted[i] = H[i];
    if (xOffset != 0) {
        for (int row = 0; row < 3; ++row) shifted[3 * row + 2] -= xOffset * shifted[3 * row];
    }
    if (yOffset != 0) {
        for (int row = 0; row < 3; ++row) shifted[3 * row + 2] -= yOffset * shifted[3 * row + 1];
    }
    double values[kParameterCount];
    for (int i = 0; i < 9; ++i) values[i] = shifted[i];
    for (int i = 0; i < 5; ++i) values[9 + i] = distortion[i];
    values[14] = focal[0];
    values[15] = focal[1];
    values[16] = principal[0];
    values[17] = principal[1];
    for (int i = 0; i < kParameterCount; ++i) {
        out[i] = toFixedPoint(values[i], kFormats[i].integerBits, kFormats[i].totalBits);
    }
}

void CalibParamTolvar::uploadRectificationParameters(const double H[9], const double distortion[5],
                                                     const double focal[2],
                                                     const double principal[2], int32_t address,
                                                     int32_t xOffset, RoutineBuilder* builder,
                                                     int32_t yOffset) {
    int64_t values[kParameterCount];
    computeRectificationParameters(H, distortion, focal, principal, xOffset, yOffset, values);
    if (!builder) return;
    for (int i = 0; i < kParameterCount; ++i) {
        builder->writeWord(uint32_t(address) + 4u * uint32_t(i), static_cast<uint32_t>(values[i]));
    }
}

bool CalibParamTolvar::setUpRectificationForMode(const QXCalibRectParameters& cal, int32_t s,
                                                 int32_t m, double& factor, int32_t version,
                                                 unsigned /*passThrough*/) {
    if (!isModeSetLR(cal, s, m, true)) {
        throw std::invalid_argument("isModeSetLR(cal, iIntrR, iMode)");
    }
    uint32_t words[kRoutineWords];
    RoutineBuilder builder;
    builder.setBuffer(words, kRoutineWords);
    if (m < 0 || m >= kModes) throw std::runtime_error("Bad image format");
    const int32_t id = kFirstRoutineId + m;
    builder.startRoutine(id, (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);

    const float product = -cal.B[s] * cal.modesLR[s][m].rfx;
    factor = product;

    double H[9], distortion[5], focal[2], principal[2];
    try {
        getRectificationTransform(cal, s, m, true, H, distortion, focal, principal);
        uploadRectificationParameters(H, distortion, focal, principal, kLeftBlockAddress, kCropX[m],
                                      &builder, kCropY[m]);
        getRectificationTransform(cal, s, m, false, H, distortion, focal, principal);
        uploadRectificationParameters(H, distortion, focal, principal, kRightBlockAddress,
                                      kCropX[m], &builder, kCropY[m]);
    } catch (const std::range_error& e) {
        printf("%s\n", e.what());
        return false;
    }
    builder.writeWord(kClearedWords[0], 0);
    builder.writeWord(kClearedWords[1], 0);
    builder.endRoutine();
    uint32_t* routine = nullptr;
    int32_t count = 0;
    // An incomplete routine would run off its end on the chip.
    if (!builder.takeRoutine(routine, count) || count <= 0) return false;
    if (!m_fileSystem) return false;
    return m_fileSystem->WriteFile(uint32_t(id), routine, uint32_t(count), false);
}

void CalibParamTolvar::setUpRectification(const QXCalibRectParameters& cal, unsigned passThrough) {
    if (!isCalibrationValid(cal)) throw std::runtime_error("Invalid calib rect parameters");
    if (!m_fileSystem) throw std::runtime_error("No flash file system for the rectification");

    // Values the chip cannot hold are refused before anything reaches the flash.
    bool modeSet[kModes];
    for (int32_t m = 0; m < kModes; ++m) {
        modeSet[m] = isModeSetLR(cal, kSetUpSet, m, true);
        if (!modeSet[m]) continue;
        int64_t left[kParameterCount], right[kParameterCount];
        try {
            computeBothCameras(cal, kSetUpSet, m, left, right);
        } catch (const std::range_error& e) {
            printf("%s\n", e.what());
            throw std::runtime_error("Failed to setup the rectification routine foe full mode.");
        }
    }

    uint8_t record[CFlashFileSystem::kSlotRecordBytes];
    bool found = false;
    if (!m_fileSystem->ReadSlotRecord(record, &found)) {
        throw std::runtime_error("Failed to read the device record");
    }

    bool any = false;
    try {
        for (int32_t m = 0; m < kModes; ++m) {
            if (!modeSet[m]) continue;
            double factor = 0.0;
            const int32_t version = m == 2 ? 1 : 0;
            if (!setUpRectificationForMode(cal, kSetUpSet, m, factor, version, passThrough)) {
                throw std::runtime_error(
                    "Failed to setup the rectification routine foe full mode.");
            }
            storeDouble(record + kFactorOffset + 8 * size_t(m), factor);
            if (m == 2) qx::StoreLe32(record + kMode2MarkOffset, kMode2Mark);
            any = true;
        }
    } catch (...) {
        // Routines stored so far stay; the table must describe them should the process end
        // without closing the file system.
        m_fileSystem->FlushTable();
        throw;
    }
    if (!any) throw std::runtime_error("Failed to get any mode");

    for (size_t i = 0; i < 4; ++i) qx::StoreLe32(record + kHeaderOffset + 4 * i, kRecordHeader[i]);
    // The table goes first: the record's depth factors belong to the routines it names.
    if (!m_fileSystem->FlushTable()) throw std::runtime_error("Failed to write the file table");
    if (!m_fileSystem->WriteSlotRecord(record)) {
        throw std::runtime_error("Failed to write the device record");
    }
}
