#include "FlashPackageDevice.h"

#include <climits>
#include <cstring>

#include "CommandBlock.h"
#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "LittleEndian.h"
#include "QXUVC.h"

bool FlashPackageDevice::IsOpened() {
    return m_flash && m_flash->Opened() && m_flash->Transport();
}

bool FlashPackageDevice::ReadVersions(uint8_t* text16, uint32_t* ispVersion) {
    if (!m_flash || !text16) return false;
    CFlashAccess::VersionText text = {};
    if (!m_flash->ReadVersions(text, ispVersion)) return false;
    std::memcpy(text16, text, CFlashAccess::kVersionTextSize);
    return true;
}

bool FlashPackageDevice::ReadPages(uint32_t address, uint8_t* destination, uint32_t pages) {
    return m_flash && m_flash->ReadPages(address, destination, pages);
}

bool FlashPackageDevice::EraseSector(uint32_t address) {
    return m_flash && m_flash->EraseSector(address);
}

bool FlashPackageDevice::SetWriteLatch(bool arm) {
    return m_flash && m_flash->SetWriteLatch(arm);
}

bool FlashPackageDevice::ClearWriteLatch() {
    return m_flash && m_flash->ClearWriteLatch();
}

bool FlashPackageDevice::XURead(uint8_t selector, uint8_t* data, uint32_t length) {
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    if (!transport || !data || length > INT32_MAX) return false;
    int32_t size = static_cast<int32_t>(length);
    return transport->XURead(selector, data, &size) && size == static_cast<int32_t>(length);
}

uint32_t FlashPackageDevice::GetNextSequenceNumber() {
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    return transport ? transport->GetNextSequenceNumber() : 0;
}

bool FlashPackageDevice::SendCommand(const uint8_t* request256, uint8_t* reply256) {
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    if (!transport || !request256 || !reply256) return false;
    uint8_t request[CommandBlock::kSize];
    std::memcpy(request, request256, sizeof(request));
    return transport->SendCommand(request, reply256);
}

bool FlashPackageDevice::ReadFileSystemInfo(uint32_t* tolvarVersion, uint32_t* oldTolvarVersion,
                                            uint8_t* calibrationRegion4096) {
    if (!m_flash) return false;
    // Read-only: a blank superblock is reported as it is, never formatted.
    CFlashFileSystem fileSystem(m_flash);
    if (!fileSystem.Open(true, false)) return false;
    bool ok = fileSystem.ReadTolvarVersion(tolvarVersion) &&
              fileSystem.ReadOldTolvarVersion(oldTolvarVersion);
    if (ok && !fileSystem.ReadCalibrationA(calibrationRegion4096)) {
        std::memset(calibrationRegion4096, 0xFF, 4096);
    }
    fileSystem.Close();
    return ok;
}

bool FlashPackageDevice::ReadDeviceStatus(uint32_t /*serialNumber*/, uint32_t* status) {
    // The status word is one extension-unit read on the transport the run already opened; a
    // device object would mount the file system for writing, which formats a blank one.
    uint8_t bytes[4] = {};
    if (!status || !XURead(kXUStatus, bytes, sizeof(bytes))) return false;
    *status = qx::LoadLe32(bytes);
    return true;
}
