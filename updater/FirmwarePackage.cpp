#include "FirmwarePackage.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BootIdentifier.h"
#include "LittleEndian.h"
#include "RsaPublicDecrypt.h"
#include "Sha256.h"
#include "StdioFile.h"

namespace {

constexpr uint32_t kRecoveryPartition = 0x50000;
constexpr uint32_t kSuperblockAddress = 0xA0000;
constexpr uint32_t kHexHeadReadSize = 2048;
constexpr size_t kIspVersionOffset = 4102;

using File = StdioFile;

File openForReading(const char* path) {
    return File(path ? std::fopen(path, "rb") : nullptr);
}

// Copies a text into a destination of size bytes, always terminated.
void copyText(char* destination, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(destination, text, n);
    destination[n] = '\0';
}

void formatFour(char* out, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    std::snprintf(out, kVersionTextSize, "%d.%d.%d.%d", static_cast<int>(a), static_cast<int>(b),
                  static_cast<int>(c), static_cast<int>(d));
}

}  // namespace

CFirmwarePackage::CFirmwarePackage(FirmwarePackageDevice* device, uint32_t serialNumber,
                                   const KeyBlock& builtInKey)
    : m_flash(device), m_serialNumber(serialNumber), m_builtInKey(builtInKey) {
    if (m_flash == nullptr || !m_flash->IsOpened()) return;

    uint8_t text[16];
    uint32_t isp = 0;
    if (m_flash->ReadVersions(text, &isp)) {
        std::memcpy(m_firmwareVersion, text, sizeof(text));
        m_ispVersion = isp;
    }

    uint32_t version = 0xFFFFFFFF;
    uint32_t oldVersion = 0xFFFFFFFF;
    auto region = std::make_unique<uint8_t[]>(4096);
    if (m_flash->ReadFileSystemInfo(&version, &oldVersion, region.get())) {
        if (version == 0xFFFFFFFF) version = oldVersion;
        m_tolvarVersionErased = version == 0xFFFFFFFF;
        formatFour(m_tolvarVersion, version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                   version & 0xFF);
        if (qx::LoadLe32(&region[2896]) > 9) {
            const uint32_t id = qx::LoadLe32(&region[2160]);
            m_moduleId = id == 0xFFFFFFFF ? 0 : id;
        }
    }
}

CFirmwarePackage::~CFirmwarePackage() = default;

void CFirmwarePackage::clearPackage() {
    m_packageBuffer.clear();
    m_packageBuffer.shrink_to_fit();
    m_packageLoaded = false;
    m_appImage = m_tolvarImage = m_ispImage = m_recoveryImage = ImageReference();
    m_appVersion[0] = m_tolvarFileVersion[0] = m_ispFileVersion[0] = '\0';
    m_recoveryVersion[0] = m_packageVersion[0] = '\0';
    m_signaturesPresent = false;
    std::memset(m_signature1, 0, sizeof(m_signature1));
    std::memset(m_signature2, 0, sizeof(m_signature2));
}

void CFirmwarePackage::takeHead(const HexImageHead& head) {
    m_signaturesPresent = head.signaturesPresent;
    std::memcpy(m_signature1, head.signature1, sizeof(m_signature1));
    std::memcpy(m_signature2, head.signature2, sizeof(m_signature2));
}

bool CFirmwarePackage::ReadHexFileHeader(const char* path, char* destination, size_t size,
                                         bool versionOnly) {
    if (m_packageLoaded) {
        if (destination == nullptr || size == 0) return false;
        copyText(destination, size, versionOnly ? m_recoveryVersion : m_appVersion);
        return true;
    }
    if (!versionOnly) m_signaturesPresent = false;
    if (destination == nullptr || size == 0) return false;
    File file = openForReading(path);
    if (!file) return false;
    uint8_t text[kHexHeadReadSize];
    const size_t length = std::fread(text, 1, sizeof(text), file.get());

    HexImageHead head;
    const HexHeadResult result = ParseHexImageHead(text, length, !versionOnly, &head);
    if (result == HexHeadResult::NoHead || result == HexHeadResult::TruncatedSignatures) {
        destination[0] = '\0';
        return false;
    }
    copyText(destination, size, head.version);
    if (result == HexHeadResult::Signed) takeHead(head);
    return true;
}

bool CFirmwarePackage::ReadTolvarFileVersion(const char* path, char* destination, size_t size) {
    if (destination == nullptr || size == 0) return false;
    if (m_packageLoaded) {
        copyText(destination, size, m_tolvarFileVersion);
        return true;
    }
    File file = openForReading(path);
    if (!file) return false;
    uint8_t lengthField[4];
    if (std::fread(lengthField, 1, 4, file.get()) != 4) return false;
    const uint32_t length = qx::LoadLe32(lengthField);
    if (length >= kVersionTextSize) return false;
    char text[kVersionTextSize] = {};
    if (std::fread(text, 1, length, file.get()) != length || text[0] == '\0') return false;
    copyText(destination, size, text);
    return true;
}

bool CFirmwarePackage::ReadIspFileVersion(const char* path, char* destination, size_t size) {
    if (destination == nullptr || size == 0) return false;
    if (m_packageLoaded) {
        copyText(destination, size, m_ispFileVersion);
        return true;
    }
    File file = openForReading(path);
    if (!file) return false;
    uint8_t bytes[2];
    if (std::fseek(file.get(), kIspVersionOffset, SEEK_SET) != 0 ||
        std::fread(bytes, 1, 2, file.get()) != 2) {
        return false;
    }
    char text[kVersionTextSize];
    formatFour(text, 0, 0, bytes[0], bytes[1]);
    copyText(destination, size, text);
    return true;
}

bool CFirmwarePackage::LoadPackage(const char* path) {
    File file = openForReading(path);
    if (!file) return false;
    // Only a regular file has a size to trust (a directory or a pipe has none).
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        clearPackage();
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    if (size <= 15) {
        clearPackage();
        return false;
    }
    std::vector<uint8_t> data(size);
    if (std::fread(data.data(), 1, data.size(), file.get()) != data.size()) {
        clearPackage();
        return false;
    }
    return LoadPackageData(data.data(), data.size());
}

bool CFirmwarePackage::LoadPackageData(const uint8_t* data, size_t size) {
    clearPackage();
    if (size <= 15) return false;
    m_packageBuffer.assign(data, data + size);
    const uint8_t* buffer = m_packageBuffer.data();
    formatFour(m_packageVersion, qx::LoadLe32(buffer), qx::LoadLe32(buffer + 4),
               qx::LoadLe32(buffer + 8), qx::LoadLe32(buffer + 12));

    // Every entry and every image must lie inside the file; a bad one refuses the package.
    bool sound = true;
    for (size_t at = 16;; at += kEntrySize) {
        if (size - at < kEntrySize) {
            sound = false;
            break;
        }
        const uint8_t* entry = buffer + at;
        const uint32_t type = qx::LoadLe32(entry);
        const uint32_t v1 = qx::LoadLe32(entry + 4), v2 = qx::LoadLe32(entry + 8),
                       v3 = qx::LoadLe32(entry + 12), v4 = qx::LoadLe32(entry + 16);
        const uint32_t more = qx::LoadLe32(entry + 20);
        const uint32_t offset = qx::LoadLe32(entry + 28);
        const uint32_t length = qx::LoadLe32(entry + 32);
        if (offset > size || length > size - offset) {
            sound = false;
            break;
        }
        const ImageReference image{buffer + offset, length};
        if (type == kApplicationImage) {
            HexImageHead head;
            const HexHeadResult result = ParseHexImageHead(image.data, length, true, &head);
            if (result == HexHeadResult::TruncatedSignatures) {
                sound = false;
                break;
            }
            copyText(m_appVersion, sizeof(m_appVersion), head.version);
            takeHead(head);
            m_appImage = image;
        } else if (type == kTolvarImage) {
            if (length < 4 || qx::LoadLe32(image.data) >= kVersionTextSize ||
                qx::LoadLe32(image.data) > length - 4) {
                sound = false;
                break;
            }
            formatFour(m_tolvarFileVersion, v1, v2, v3, v4);
            m_tolvarImage = image;
        } else if (type == kIspImage) {
            // The ISP loader uses the image in place as a whole 128 KB image.
            if (length < kIspImageSize) {
                sound = false;
                break;
            }
            formatFour(m_ispFileVersion, v1, v2, image.data[kIspVersionOffset],
                       image.data[kIspVersionOffset + 1]);
            m_ispImage = image;
        } else if (type == kRecoveryImage) {
            formatFour(m_recoveryVersion, v1, v2, v3, v4);
            m_recoveryImage = image;
        } else {
            break;
        }
        if (more == 0) break;
    }

    m_packageLoaded =
        sound && m_appImage.data && m_tolvarImage.data && m_ispImage.data && m_recoveryImage.data;
    if (!m_packageLoaded) clearPackage();
    return m_packageLoaded;
}

int CFirmwarePackage::CheckSignatures(uint8_t* expectedDataDigest, uint8_t* expectedCodeDigest,
                                      bool keyBlockRewritten) {
    // Both signatures are verified whenever they are present, whatever their first bytes hold.
    if (!m_signaturesPresent) return 2;
    if (!keyBlockRewritten && !KeyBlockRegionUsable()) return -2;
    uint8_t data[kSha256Size];
    uint8_t code[kSha256Size];
    if (!SignedDigests(m_signature1, m_signature2, data, code)) return -2;
    std::memcpy(expectedDataDigest, data, sizeof(data));
    std::memcpy(expectedCodeDigest, code, sizeof(code));
    return 0;
}

bool CFirmwarePackage::KeyBlockRegionUsable() {
    if (m_flash == nullptr) return false;
    uint8_t region[512];
    if (!m_flash->ReadPages(kKeyBlockAddress, region, 2)) return false;
    // Region 9 can be written without the latch, so its key is only accepted when it is ours.
    return IsBlankKeyBlock(region) || std::memcmp(region, m_builtInKey.bytes, kKeyBlockSize) == 0;
}

bool CFirmwarePackage::SignedDigests(const uint8_t* signature1, const uint8_t* signature2,
                                     uint8_t* dataDigest, uint8_t* codeDigest) const {
    return RsaPublicDecrypt(signature1, kSignatureSize, dataDigest, m_builtInKey.bytes,
                            kKeyBlockSize) &&
           RsaPublicDecrypt(signature2, kSignatureSize, codeDigest, m_builtInKey.bytes,
                            kKeyBlockSize);
}

uint8_t CFirmwarePackage::GetModuleType() {
    uint8_t type = 0;
    if (m_flash == nullptr || !m_flash->XURead(24, &type, 1)) return 0;
    return type;
}

bool CFirmwarePackage::ReadIspRegister(uint32_t* value) {
    *value = 0xFFFFFFFF;
    if (m_flash == nullptr) return false;
    uint8_t request[256] = {};
    uint8_t reply[256] = {};
    qx::StoreLe32(request, 0x27);
    qx::StoreLe32(request + 4, 0);
    qx::StoreLe32(request + 8, m_flash->GetNextSequenceNumber());
    qx::StoreLe32(request + 12, 0x000C);
    if (!m_flash->SendCommand(request, reply)) return false;
    *value = qx::LoadLe32(reply + 16);
    return true;
}

bool CFirmwarePackage::IsModuleIdAllowed(const uint32_t* ids, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
        if (ids[i] == m_moduleId) return true;
    }
    return false;
}

bool CFirmwarePackage::IsCameraBusy() {
    if (m_flash == nullptr) return false;
    try {
        // Opening the device on an uninitialised file system would format the flash: a camera
        // without one is left alone and counts as not streaming.
        uint8_t superblock[256];
        if (!m_flash->ReadPages(kSuperblockAddress, superblock, 1)) return false;
        for (int word = 0; word < 3; ++word) {
            if (qx::LoadLe32(superblock + 4 * word) == 0xFFFFFFFF) return false;
        }
        uint32_t status = 0;
        if (!m_flash->ReadDeviceStatus(m_serialNumber, &status)) return false;
        return (status & 0x7) != 0;
    } catch (...) {
        // A device that cannot be opened cannot report running streams.
        return false;
    }
}

void CFirmwarePackage::PrintBootPartitions() {
    std::printf("Boot Partition information:\n");
    const uint32_t addresses[2] = {0, kRecoveryPartition};
    for (int i = 0; i < 2; ++i) {
        uint8_t page[256];
        if (m_flash != nullptr && m_flash->ReadPages(addresses[i], page, 1) &&
            IsPartitionCommitted(page)) {
            std::printf(
                "  Partition %d: Revision Number %d, SPI Speed %d, Total Code Length = %d\n", i,
                static_cast<int>(qx::LoadLe32(page + 20)), static_cast<int>(qx::LoadLe32(page)),
                static_cast<int>(qx::LoadLe32(page + 24) + qx::LoadLe32(page + 64)));
        } else {
            std::printf("  Partition %d: Empty\n", i);
        }
    }
}

bool CFirmwarePackage::EraseRecoveryPartitionStart() {
    if (m_flash == nullptr) return false;
    m_flash->SetWriteLatch(true);
    const bool erased = m_flash->EraseSector(kRecoveryPartition);
    if (erased) std::printf("partition 1 erased.\n");
    m_flash->ClearWriteLatch();
    return erased;
}

bool GetFirmwareDirectory(char* destination) {
    const char* root = std::getenv("QXRoot");
    if (root == nullptr) root = std::getenv("QXROOT");
    if (root == nullptr || root[0] == '\0') return false;
    static const char kSuffix[] = "\\Data\\QXFirmware\\";
    size_t length = std::strlen(root);
    if (root[length - 1] == '/' || root[length - 1] == '\\') --length;
    if (length + sizeof(kSuffix) > 4096) return false;
    std::memcpy(destination, root, length);
    std::memcpy(destination + length, kSuffix, sizeof(kSuffix));
    return true;
}

bool IsVersionOneImage(const char* path) {
    File file = openForReading(path);
    if (!file) return false;
    uint8_t text[1024];
    const size_t length = std::fread(text, 1, sizeof(text), file.get());
    // The version text: at most 31 characters before the first ':'.
    return length > 0 && text[0] == '1';
}
