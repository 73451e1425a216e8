#pragma once

#include <cstdint>

class QXUVC;
class QXDeviceCallback;

// The 128 KB flash of the camera's image signal processor, reached with the SPI-flash commands
// of the command channel marked with target 1. There is no latch, no range check and no access
// frame on this path.
class CIspFlashAccess {
public:
    static constexpr uint32_t kSize = 0x20000;
    static constexpr uint32_t kPageSize = 256;

    CIspFlashAccess(QXUVC* transport, QXDeviceCallback* callback);
    ~CIspFlashAccess() = default;
    CIspFlashAccess(const CIspFlashAccess&) = delete;
    CIspFlashAccess& operator=(const CIspFlashAccess&) = delete;

    // Only whole pages move: a count that is not a multiple of 256 is cut down to one, and a
    // count below one page moves nothing and fails. One progress tick before each page.
    bool ReadBytes(uint32_t address, uint8_t* destination, uint32_t byteCount);
    bool WriteBytes(uint32_t address, const uint8_t* source, uint32_t byteCount);
    bool EraseAll();
    // Erase, write the 512 pages of the image and read them back; false unless the flash then
    // holds exactly the image. Nothing is written when the erase fails.
    bool Upload(const uint8_t* image);
    bool ReadAll(uint8_t* destination);

private:
    bool Transfer(bool write, uint32_t address, uint8_t* data, uint32_t byteCount);

    QXUVC* m_transport;
    QXDeviceCallback* m_callback;
};
