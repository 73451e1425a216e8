#include "IspImage.h"

#include <cstdio>
#include <cstring>

#include "FirmwarePackage.h"
#include "IspFlashAccess.h"
#include "StdioFile.h"

CIspImage::CIspImage(QXUVC* transport, QXDeviceCallback* callback, CFirmwarePackage* package)
    : m_transport(transport), m_callback(callback), m_image(kImageSize, 0), m_package(package) {}

bool CIspImage::LoadFromFile(const char* path) {
    if (m_package && m_package->IsPackageLoaded()) return LoadFromPackage();
    StdioFile file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return false;
    return std::fread(m_image.data(), 1, kImageSize, file.get()) == kImageSize;
}

bool CIspImage::LoadFromPackage() {
    if (!m_package) return false;
    const CFirmwarePackage::ImageReference image = m_package->GetIspImage();
    if (!image.data || image.length < kImageSize) return false;
    std::memcpy(m_image.data(), image.data, kImageSize);
    return true;
}

uint32_t CIspImage::GetVersion() const {
    return uint32_t(m_image[kVersionOffset]) << 8 | m_image[kVersionOffset + 1];
}

bool CIspImage::ReadLsc(uint8_t* table) {
    CIspFlashAccess flash(m_transport, m_callback);
    return flash.ReadBytes(kLscAddress, table, kLscSize);
}

bool CIspImage::Upload(const uint8_t* table) {
    CIspFlashAccess flash(m_transport, m_callback);
    if (table) std::memcpy(m_image.data() + kLscAddress, table, kLscSize);
    return flash.Upload(m_image.data());
}

bool CIspImage::Erase() {
    CIspFlashAccess flash(m_transport, m_callback);
    return flash.EraseAll();
}
