#include <cstdio>
#include <exception>

#include "CalibParamTolvar.h"
#include "FlashFileSystem.h"
#include "QXDevice.h"
#include "RoutineBuilder.h"

namespace {
// Rectification value handed on when the calibration of region 0 was rewritten.
constexpr uint32_t kRectificationAfterCalibration = 3;
constexpr uint32_t kApgaFile = 204;
constexpr int32_t kApgaRoutine = 204;
constexpr int32_t kRoutineBufferWords = 1024;
}  // namespace

bool QXDevice::writeCalibRectParamters(const QXCalibRectParameters& parameters, bool second) {
    if (!m_fileSystem) return false;
    uint8_t region[kCalibRegionSize];
    // The second half of the region (serial number, extra data) is written back as read: a
    // region that could not be read must not be written at all.
    if (!readCalibRegion(region, second)) return false;
    if (!serializeCalibRectParametersToRegion(parameters, region, sizeof region)) return false;
    const bool written =
        second ? m_fileSystem->WriteCalibrationB(region) : m_fileSystem->WriteCalibrationA(region);
    if (!written) return false;
    if (second) return true;
    return setUpRectification(parameters, kRectificationAfterCalibration);
}

bool QXDevice::setUpRectification(const QXCalibRectParameters& parameters, uint32_t value) {
    if (!m_fileSystem) return false;
    try {
        CalibParamTolvar tolvar(m_fileSystem, this);
        tolvar.setUpRectification(parameters, value);
    } catch (...) {
        // Routines stored before the failure stay stored; the caller only learns it failed.
        return false;
    }
    return true;
}

bool QXDevice::setAptinaAPGA(const char* path) {
    std::printf("QXDevice::setAptinaAPGA(%s)\n", path ? path : "(null)");
    if (!m_fileSystem) return false;
    uint32_t buffer[kRoutineBufferWords];
    uint32_t* words = nullptr;
    int32_t count = 0;
    bool complete = false;
    {
        RoutineBuilder builder;
        builder.setBuffer(buffer, kRoutineBufferWords);
        const bool converted = builder.convertRegisterFile(path, kApgaRoutine);
        complete = builder.takeRoutine(words, count) && converted;
    }
    // A file that could not be read or converted would replace the stored routine with an
    // empty or partial one.
    if (!complete || !words || count <= 0) return false;
    return m_fileSystem->WriteFile(kApgaFile, words, uint32_t(count), false);
}
