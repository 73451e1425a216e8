#pragma once

#include <cstdint>
#include <vector>

class QXUVC;
class QXDeviceCallback;
class CFirmwarePackage;

// A 128 KB ISP firmware image, from a file or from the complete package, with the operations
// that carry it to the ISP flash: reading the camera's lens-shading table out of the ISP flash
// and uploading the image with a table put back into it.
class CIspImage {
public:
    static constexpr uint32_t kImageSize = 0x20000;
    static constexpr uint32_t kLscAddress = 0x1E000;
    static constexpr uint32_t kLscSize = 0x1000;
    static constexpr uint32_t kVersionOffset = 4102;

    // Neither the transport, the callback nor the package is owned; the package may be null.
    CIspImage(QXUVC* transport, QXDeviceCallback* callback, CFirmwarePackage* package);

    // With a loaded package the image comes from it; else the first 128 KB of the file, which
    // must hold at least that many bytes.
    bool LoadFromFile(const char* path);
    bool LoadFromPackage();
    // Bytes 4102 and 4103 as one number, shown as "0.0.%d.%d".
    uint32_t GetVersion() const;
    const uint8_t* Image() const { return m_image.data(); }

    bool ReadLsc(uint8_t* table);
    // table may be null: the image keeps its own lens-shading area. The upload is read back.
    bool Upload(const uint8_t* table);
    bool Erase();

private:
    QXUVC* m_transport;
    QXDeviceCallback* m_callback;
    // Always a copy, also of the package's image: the lens-shading table is written into it.
    std::vector<uint8_t> m_image;
    CFirmwarePackage* m_package;
};
