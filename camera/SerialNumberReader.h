#pragma once

#include <cstddef>
#include <cstdint>

class QXUVC;

// Where the camera manager gets a camera's serial number from: the calibration block A of the
// camera's flash file system, read through a transport that has only the camera's Left-Right
// node open. Tests put in their own.
class SerialNumberReader {
public:
    static constexpr size_t kCalibrationBytes = 4096;
    static constexpr size_t kSerialOffset = 2048;

    virtual ~SerialNumberReader() = default;
    // False when nothing could be read; the manager then takes the serial number as 0.
    virtual bool ReadSerialNumber(QXUVC& transport, uint32_t* serial) = 0;

    // The little-endian serial number in a calibration block A of size bytes; 0 when the block
    // is too short to hold one.
    static uint32_t SerialNumberIn(const uint8_t* block, size_t size);
};

// The reader that goes through the camera's flash file system.
SerialNumberReader& FlashSerialNumberReader();
