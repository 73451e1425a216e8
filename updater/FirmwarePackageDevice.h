#pragma once

#include <cstdint>

// What the package reader needs of the camera. The camera library's flash access (CFlashAccess),
// transport (QXUVC), flash file system (CFlashFileSystem) and device object (QXDevice) provide
// each operation; an adapter over them hands this interface to CFirmwarePackage.
class FirmwarePackageDevice {
public:
    virtual ~FirmwarePackageDevice() = default;

    // Flash access: whether its transport was opened, the firmware-version query (16-byte text
    // and ISP version word), page reads, sector erase and the write latch.
    virtual bool IsOpened() = 0;
    virtual bool ReadVersions(uint8_t* text16, uint32_t* ispVersion) = 0;
    virtual bool ReadPages(uint32_t address, uint8_t* destination, uint32_t pages) = 0;
    virtual bool EraseSector(uint32_t address) = 0;
    virtual bool SetWriteLatch(bool arm) = 0;
    virtual bool ClearWriteLatch() = 0;

    // Transport: extension-unit read, and one 256-byte command with its 256-byte reply (true
    // when the exchange went through).
    virtual bool XURead(uint8_t selector, uint8_t* data, uint32_t length) = 0;
    virtual uint32_t GetNextSequenceNumber() = 0;
    virtual bool SendCommand(const uint8_t* request256, uint8_t* reply256) = 0;

    // Flash file system mounted read-only for the call: superblock words 6 (depth-chip version)
    // and 5 (previous version) and the 4 KB of calibration region 0.
    virtual bool ReadFileSystemInfo(uint32_t* tolvarVersion, uint32_t* oldTolvarVersion,
                                    uint8_t* calibrationRegion4096) = 0;

    // The device status word (extension-unit selector 20) read through a temporary device object
    // (Left-Right only) on the same flash access and serial number. It must neither format nor
    // write the flash, and releases everything it opened before returning.
    virtual bool ReadDeviceStatus(uint32_t serialNumber, uint32_t* status) = 0;
};
