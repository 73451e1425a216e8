#include "SerialNumberReader.h"

#include <vector>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "LittleEndian.h"
#include "QXUVC.h"

namespace {

class FlashReader final : public SerialNumberReader {
public:
    bool ReadSerialNumber(QXUVC& transport, uint32_t* serial) override {
        *serial = 0;
        CFlashAccess flash(&transport, 0, nullptr);
        CFlashFileSystem fileSystem(&flash);
        // Read-only: a camera with a blank flash must never be formatted by a lookup.
        if (!fileSystem.Open(true, false)) return false;
        std::vector<uint8_t> block(kCalibrationBytes, 0);
        const bool read = fileSystem.ReadCalibrationA(block.data());
        fileSystem.Close();
        if (!read) return false;
        *serial = SerialNumberIn(block.data(), block.size());
        return true;
    }
};

}  // namespace

uint32_t SerialNumberReader::SerialNumberIn(const uint8_t* block, size_t size) {
    if (!block || size < kSerialOffset + 4) return 0;
    return qx::LoadLe32(block + kSerialOffset);
}

SerialNumberReader& FlashSerialNumberReader() {
    static FlashReader reader;
    return reader;
}
