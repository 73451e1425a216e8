#pragma once

#include "FirmwarePackageDevice.h"

class CFlashAccess;

// The package reader's view of the camera, over the run's flash access and its transport. It
// owns nothing: the flash access and the transport belong to the run.
class FlashPackageDevice : public FirmwarePackageDevice {
public:
    explicit FlashPackageDevice(CFlashAccess* flash) : m_flash(flash) {}

    bool IsOpened() override;
    bool ReadVersions(uint8_t* text16, uint32_t* ispVersion) override;
    bool ReadPages(uint32_t address, uint8_t* destination, uint32_t pages) override;
    bool EraseSector(uint32_t address) override;
    bool SetWriteLatch(bool arm) override;
    bool ClearWriteLatch() override;
    bool XURead(uint8_t selector, uint8_t* data, uint32_t length) override;
    uint32_t GetNextSequenceNumber() override;
    bool SendCommand(const uint8_t* request256, uint8_t* reply256) override;
    bool ReadFileSystemInfo(uint32_t* tolvarVersion, uint32_t* oldTolvarVersion,
                            uint8_t* calibrationRegion4096) override;
    bool ReadDeviceStatus(uint32_t serialNumber, uint32_t* status) override;

private:
    CFlashAccess* m_flash;
};
