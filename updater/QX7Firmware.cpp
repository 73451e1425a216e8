#include "QX7Firmware.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "BootIdentifier.h"
#include "CommandBlock.h"
#include "Crc32.h"
#include "FirmwarePackage.h"
#include "FlashAccess.h"
#include "KeyBlock.h"
#include "LittleEndian.h"
#include "QXDeviceCallback.h"
#include "QXUVC.h"
#include "Sha256.h"
#include "StdioFile.h"

namespace {

constexpr uint32_t kPage = CFlashAccess::kPageSize;
constexpr uint32_t kSector = CFlashAccess::kSectorSize;
constexpr uint32_t kPagesPerSector = kSector / kPage;
constexpr uint32_t kPartitionPages = CQX7Firmware::kPartitionSize / kPage;
constexpr int kKeyBlockAttempts = 12;
// A hexadecimal image of a full partition is a few megabytes; anything far beyond is no image.
constexpr size_t kMaxImageText = 64u << 20;

// Reads a whole file; false when it is too big to be an image or a read fails.
bool readText(std::FILE* file, std::vector<uint8_t>* text) {
    uint8_t chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof(chunk), file);
        if (text->size() + n > kMaxImageText) return false;
        text->insert(text->end(), chunk, chunk + n);
        if (n < sizeof(chunk)) return !std::ferror(file);
    }
}

bool allBytes(const uint8_t* table, size_t length, uint8_t value) {
    for (size_t i = 0; i < length; ++i) {
        if (table[i] != value) return false;
    }
    return true;
}

}  // namespace

CQX7Firmware::CQX7Firmware(CFlashAccess* flash, bool application, QXDeviceCallback* callback,
                           CFirmwarePackage* package)
    : m_flash(flash),
      m_codeBuffer(new uint8_t[HexRecordLoader::kCodeBufferSize]),
      m_dataBuffer(new uint8_t[HexRecordLoader::kDataBufferSize]),
      m_partitionAddress(application ? kApplicationPartition : kRecoveryPartition),
      m_manifestBuffer(new uint8_t[kSector]),
      m_callback(callback),
      m_package(package) {
    std::memset(m_codeBuffer.get(), 0xFF, HexRecordLoader::kCodeBufferSize);
    std::memset(m_dataBuffer.get(), 0xFF, HexRecordLoader::kDataBufferSize);
    uint8_t status[4] = {};
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    int32_t size = sizeof(status);
    if (transport && transport->XURead(kXUStatus, status, &size)) {
        m_safeFirmware = (qx::LoadLe32(status) & kSafeFirmwareBit) != 0;
    }
}

CQX7Firmware::~CQX7Firmware() = default;

void CQX7Firmware::Tick() {
    if (m_callback) m_callback->tick(0);
}

int CQX7Firmware::LoadHexFile(const char* path, uint32_t revisionNumber, uint32_t spiSpeed,
                              bool uncommitted, bool recoveryImage) {
    m_loaded = false;
    std::memset(m_versionText, 0, sizeof(m_versionText));
    std::memset(m_codeBuffer.get(), 0xFF, HexRecordLoader::kCodeBufferSize);
    std::memset(m_dataBuffer.get(), 0xFF, HexRecordLoader::kDataBufferSize);
    m_header = FirmwareImageHeader();

    std::vector<uint8_t> fileText;
    const uint8_t* text = nullptr;
    size_t length = 0;
    const bool fromPackage = m_package && m_package->IsPackageLoaded();
    if (fromPackage) {
        const CFirmwarePackage::ImageReference image =
            recoveryImage ? m_package->GetRecoveryImage() : m_package->GetApplicationImage();
        if (!image.data) return kLoadFileMissing;
        text = image.data;
        length = image.length;
    } else {
        StdioFile file(path ? std::fopen(path, "r") : nullptr);
        if (!file) {
            printf("Failed to open the file %s\n", path ? path : "");
            return kLoadFileMissing;
        }
        if (!readText(file.get(), &fileText)) return kLoadOverflow;
        text = fileText.data();
        length = fileText.size();
    }

    HexRecordLoader loader(m_codeBuffer.get(), m_dataBuffer.get());
    const int result =
        loader.Load(text, length, !fromPackage, kPartitionSize - FirmwareImageHeader::kSize);
    std::memcpy(m_versionText, loader.VersionText(), sizeof(m_versionText));
    if (result != HexRecordLoader::kLoaded) return result;

    m_header.spiSpeed = spiSpeed;
    if (uncommitted) {
        std::memset(m_header.identifier, 0xFF, sizeof(m_header.identifier));
    } else {
        std::memcpy(m_header.identifier, kBootIdentifier, sizeof(m_header.identifier));
    }
    m_header.revisionNumber = revisionNumber;
    m_header.dataLength = loader.DataLength();
    m_header.dataAddress = loader.DataAddress();
    m_header.codeLength = loader.CodeLength();
    m_header.codeAddress = loader.CodeAddress();
    // The digests are known as soon as the sections are, so a comparison with the board needs
    // no write first.
    Sha256(m_dataBuffer.get() + (m_header.dataAddress - HexRecordLoader::kDataBase),
           m_header.dataLength, m_header.dataDigest);
    Sha256(m_codeBuffer.get() + (m_header.codeAddress - HexRecordLoader::kCodeBase),
           m_header.codeLength, m_header.codeDigest);
    m_loaded = true;
    return kLoaded;
}

bool CQX7Firmware::WritePagesHeaderLast(uint32_t address, const uint8_t* source, uint32_t pages) {
    if (pages > 1 && !m_flash->WritePages(address + kPage, source + kPage, pages - 1)) {
        return false;
    }
    return m_flash->WritePages(address, source, 1);
}

bool CQX7Firmware::PlaceKeyBlock() {
    const KeyBlock& key = m_package ? m_package->GetBuiltInKeyBlock() : BuiltInKeyBlock();
    std::vector<uint8_t> sector(kSector);
    std::vector<uint8_t> check(kSector);
    for (int attempt = 0; attempt < kKeyBlockAttempts; ++attempt) {
        if (!m_flash->ReadPages(kKeyBlockAddress, sector.data(), kPagesPerSector)) continue;
        std::memcpy(sector.data(), key.bytes, kKeyBlockSize);
        if (!m_flash->EraseSector(kKeyBlockAddress)) continue;
        if (!m_flash->WritePages(kKeyBlockAddress, sector.data(), kPagesPerSector)) continue;
        if (!m_flash->ReadPages(kKeyBlockAddress, check.data(), kPagesPerSector)) continue;
        if (std::memcmp(check.data(), key.bytes, kKeyBlockSize) == 0) return true;
    }
    return false;
}

bool CQX7Firmware::WriteSignatures() {
    std::vector<uint8_t> sector(kSector);
    std::vector<uint8_t> check(kSector);
    if (!m_flash->ReadPages(kSignatureAddress, sector.data(), kPagesPerSector)) return false;
    std::memcpy(sector.data(), m_package->GetSignature1(), 256);
    std::memcpy(sector.data() + 256, m_package->GetSignature2(), 256);
    return m_flash->EraseSector(kSignatureAddress) &&
           m_flash->WritePages(kSignatureAddress, sector.data(), kPagesPerSector) &&
           m_flash->ReadPages(kSignatureAddress, check.data(), kPagesPerSector) &&
           std::memcmp(check.data(), sector.data(), 512) == 0;
}

int CQX7Firmware::WriteImage(const uint8_t* expectedDataDigest, const uint8_t* expectedCodeDigest,
                             int digestMode, bool withSignatures, bool recoveryImage) {
    if (!m_flash || !m_loaded) return kWriteFailed;

    // The partition image: header, data, code; zero up to the last written page.
    std::vector<uint8_t> image(kPartitionSize, 0);
    const uint32_t dataLength = m_header.dataLength;
    const uint32_t codeLength = m_header.codeLength;
    std::memcpy(image.data() + FirmwareImageHeader::kSize,
                m_dataBuffer.get() + (m_header.dataAddress - HexRecordLoader::kDataBase),
                dataLength);
    std::memcpy(image.data() + FirmwareImageHeader::kSize + dataLength,
                m_codeBuffer.get() + (m_header.codeAddress - HexRecordLoader::kCodeBase),
                codeLength);
    std::memset(m_header.dataDigest, 0, sizeof(m_header.dataDigest));
    std::memset(m_header.codeDigest, 0, sizeof(m_header.codeDigest));
    Sha256(image.data() + FirmwareImageHeader::kSize, dataLength, m_header.dataDigest);
    Sha256(image.data() + FirmwareImageHeader::kSize + dataLength, codeLength, m_header.codeDigest);
    m_header.Store(image.data());

    // Refusals come before anything on the flash is touched. A digest the signature check
    // produced is always compared, whatever its bytes.
    if (digestMode < 0) return kDigestMismatch;
    if (digestMode == 0) {
        if (!expectedDataDigest || !expectedCodeDigest ||
            std::memcmp(expectedDataDigest, m_header.dataDigest, 32) != 0 ||
            std::memcmp(expectedCodeDigest, m_header.codeDigest, 32) != 0) {
            return kDigestMismatch;
        }
    }

    if (!withSignatures && !ErasePartitionStart()) return kWriteFailed;

    const uint32_t size = FirmwareImageHeader::kSize + dataLength + codeLength;
    const uint32_t sectors = (size + kSector - 1) / kSector;
    const uint32_t pages = (size + kPage - 1) / kPage;
    m_flash->SetWriteLatch(true);
    m_manifest = nullptr;
    // Every page of the write shows as progress, whatever the caller had chosen.
    const bool progress = m_flash->Progress();
    m_flash->SetProgress(true);
    const auto finish = [&](int result) {
        m_flash->ClearWriteLatch();
        m_flash->SetProgress(progress);
        return result;
    };

    if (PlacesKeyBlock(withSignatures, recoveryImage) && !PlaceKeyBlock()) {
        return finish(kWriteFailed);
    }

    // Safe firmware erases the partition itself as the pages arrive.
    if (!m_safeFirmware) {
        for (uint32_t i = 0; i < sectors; ++i) {
            Tick();
            if (!m_flash->EraseSector(m_partitionAddress + i * kSector)) {
                return finish(kEraseFailed);
            }
        }
    }

    printf(recoveryImage ? "\nRecovery firmware size: %d bytes\n" : "\nFirmware size: %d bytes\n",
           static_cast<int>(pages * kPage));
    // The camera erases by itself only on safe firmware, where the pages must come in order.
    // Elsewhere the header page goes last, so that a write cut short never leaves a header
    // that describes sections that are not there.
    const bool written = m_safeFirmware
                             ? m_flash->WritePages(m_partitionAddress, image.data(), pages)
                             : WritePagesHeaderLast(m_partitionAddress, image.data(), pages);
    Tick();

    bool signaturesWritten = true;
    if (written && withSignatures && m_package && m_package->SignaturesPresent()) {
        signaturesWritten = WriteSignatures();
    }
    return finish(written && signaturesWritten ? kWritten : kWriteFailed);
}

bool CQX7Firmware::VerifyImage() {
    if (!m_flash) return false;
    const bool progress = m_flash->Progress();
    m_flash->SetProgress(true);
    std::vector<uint8_t> partition(kPartitionSize);
    bool ok = m_flash->ReadPages(m_partitionAddress, partition.data(), kPartitionPages);
    if (ok) {
        const FirmwareImageHeader header = FirmwareImageHeader::Parse(partition.data());
        // Lengths come from the device: an erased or foreign header cannot name bytes outside
        // the partition.
        if (!header.FitsPartition(kPartitionSize)) {
            ok = false;
        } else {
            uint8_t data[32] = {};
            uint8_t code[32] = {};
            const uint8_t* sections = partition.data() + FirmwareImageHeader::kSize;
            Sha256(sections, header.dataLength, data);
            Sha256(sections + header.dataLength, header.codeLength, code);
            for (int word = 0; word < 8; ++word) {
                Tick();
                ok = ok && std::memcmp(data + 4 * word, header.dataDigest + 4 * word, 4) == 0;
            }
            for (int word = 0; word < 8; ++word) {
                Tick();
                ok = ok && std::memcmp(code + 4 * word, header.codeDigest + 4 * word, 4) == 0;
            }
        }
    }
    m_flash->SetProgress(progress);
    return ok;
}

bool CQX7Firmware::ReadBootManifest() {
    if (m_manifest) return true;
    if (!m_flash ||
        !m_flash->ReadPages(m_partitionAddress, m_manifestBuffer.get(), kPagesPerSector)) {
        return false;
    }
    m_manifest = m_manifestBuffer.get();
    return true;
}

bool CQX7Firmware::CommitBootManifest() {
    if (!ReadBootManifest()) {
        throw std::runtime_error("Faiiled to load the boot manifest from the board");
    }
    std::memcpy(m_manifest + FirmwareImageHeader::kIdentifierOffset, kBootIdentifier,
                sizeof(kBootIdentifier));
    m_flash->SetWriteLatch(true);
    bool done = m_flash->EraseSector(m_partitionAddress);
    if (done) done = WritePagesHeaderLast(m_partitionAddress, m_manifest, kPagesPerSector);
    m_flash->ClearWriteLatch();
    // After a failure the flash no longer holds what the cache says.
    if (!done) m_manifest = nullptr;
    return done;
}

bool CQX7Firmware::SetRevisionNumber(uint32_t revision) {
    if (!ReadBootManifest()) {
        throw std::runtime_error("Faiiled to load the boot manifest from the board");
    }
    for (int i = 0; i < 4; ++i) {
        m_manifest[FirmwareImageHeader::kRevisionOffset + i] = uint8_t(revision >> (8 * i));
    }
    m_flash->SetWriteLatch(true);
    bool done = m_flash->EraseSector(m_partitionAddress);
    if (done) done = WritePagesHeaderLast(m_partitionAddress, m_manifest, kPagesPerSector);
    m_flash->ClearWriteLatch();
    if (!done) m_manifest = nullptr;
    return done;
}

bool CQX7Firmware::GetRevisionNumber(uint32_t* revision) {
    if (!revision || !ReadBootManifest()) return false;
    *revision = qx::LoadLe32(m_manifest + FirmwareImageHeader::kRevisionOffset);
    return true;
}

int CQX7Firmware::CompareWithBoard() {
    if (!m_loaded || !ReadBootManifest()) return 1;
    const bool same = std::memcmp(m_manifest + FirmwareImageHeader::kDataDigestOffset,
                                  m_header.dataDigest, 32) == 0 &&
                      std::memcmp(m_manifest + FirmwareImageHeader::kCodeDigestOffset,
                                  m_header.codeDigest, 32) == 0;
    return same ? 0 : 1;
}

bool CQX7Firmware::ErasePartitionStart() {
    if (!m_flash) return false;
    m_manifest = nullptr;
    m_flash->SetWriteLatch(true);
    const bool done = m_flash->EraseSector(m_partitionAddress);
    m_flash->ClearWriteLatch();
    return done;
}

const char* CQX7Firmware::GetVersionText() const {
    return allBytes(reinterpret_cast<const uint8_t*>(m_versionText), sizeof(m_versionText), 0)
               ? nullptr
               : m_versionText;
}

bool CQX7Firmware::SendRestartCommand() {
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    if (!transport) return false;
    CommandBlock request = CommandBlock::Restart();
    CommandReply reply;
    return transport->SendCommand(request.data(), reply.data());
}

bool CQX7Firmware::Reset() {
    QXUVC* transport = m_flash ? m_flash->Transport() : nullptr;
    if (!transport) return false;
    uint8_t value = 1;
    int32_t size = 1;
    return transport->XUWrite(kXUReset, &value, &size);
}

bool CQX7Firmware::IsLscUncalibrated(const uint8_t* table) {
    return allBytes(table, kLscSize, 0x00);
}

bool CQX7Firmware::IsLscBlank(const uint8_t* table) {
    return allBytes(table, kLscSize, 0xFF);
}

bool CQX7Firmware::IsLscValid(const uint8_t* table) {
    return Crc32(table, 156) == qx::LoadLe32(table + 156);
}

bool CQX7Firmware::ReadLscBackup(uint8_t* table) {
    return m_flash && m_flash->ReadPages(kLscBackupAddress, table, kPagesPerSector);
}

bool CQX7Firmware::EraseLscBackup() {
    if (!m_flash) return false;
    m_flash->SetWriteLatch(true);
    bool done = m_flash->EraseSector(kLscBackupAddress);
    if (done) done = m_flash->EraseSector(kLscBackupAddress);
    if (done) {
        std::vector<uint8_t> check(kSector);
        done = m_flash->ReadPages(kLscBackupAddress, check.data(), kPagesPerSector) &&
               allBytes(check.data(), kSector, 0xFF);
    }
    m_flash->ClearWriteLatch();
    return done;
}

bool CQX7Firmware::WriteLscBackup(const uint8_t* table) {
    if (!m_flash || !table) return false;
    m_flash->SetWriteLatch(true);
    bool done = EraseLscBackup();
    if (done) done = m_flash->WritePages(kLscBackupAddress, table, kPagesPerSector);
    if (done) {
        std::vector<uint8_t> check(kSector);
        done = m_flash->ReadPages(kLscBackupAddress, check.data(), kPagesPerSector) &&
               std::memcmp(check.data(), table, kSector) == 0;
    }
    m_flash->ClearWriteLatch();
    return done;
}
