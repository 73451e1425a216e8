#include "SerialNumberReader.h"

#include "QXUVC.h"

namespace {

class FlashReader final : public SerialNumberReader {
public:
    bool ReadSerialNumber(QXUVC& /*transport*/, uint32_t* serial) override {
        // The flash file system is not part of the library yet, so no calibration block can be
        // read: every camera reads as one without a serial number.
        *serial = 0;
        return false;
    }
};

}  // namespace

uint32_t SerialNumberReader::SerialNumberIn(const uint8_t* block, size_t size) {
    if (!block || size < kSerialOffset + 4) return 0;
    const uint8_t* p = block + kSerialOffset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

SerialNumberReader& FlashSerialNumberReader() {
    static FlashReader reader;
    return reader;
}
