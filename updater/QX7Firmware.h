#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FirmwareImageHeader.h"
#include "HexRecordLoader.h"

class CFlashAccess;
class CFirmwarePackage;
class QXDeviceCallback;

// The writer of one firmware partition of the camera's SPI flash: loads a hexadecimal-record
// image into the partition format (header, data section, code section, with SHA-256 digests of
// both sections), writes it, reads it back to verify it and commits it by writing the boot
// identifier into its header. It also keeps the signature key block, the image signatures and
// the lens-shading backup sector, and restarts or resets the camera.
class CQX7Firmware {
public:
    static constexpr uint32_t kApplicationPartition = 0x00000;
    static constexpr uint32_t kRecoveryPartition = 0x50000;
    static constexpr uint32_t kPartitionSize = 0x50000;
    static constexpr uint32_t kSignatureAddress = 0xA7000;
    static constexpr uint32_t kLscBackupAddress = 0xAB000;
    static constexpr uint32_t kLscSize = 4096;
    static constexpr uint32_t kSafeFirmwareBit = 1u << 21;

    // LoadHexFile results.
    enum { kLoadOverflow = 0, kLoadChecksumError = 1, kLoadFileMissing = 2, kLoaded = 3 };
    // WriteImage results.
    enum { kEraseFailed = 0, kWritten = 3, kWriteFailed = 8, kDigestMismatch = 9 };

    // application selects the partition at 0x00000, otherwise the one at 0x50000. Reads the
    // device status; the camera runs safe (signed) firmware when its bit 21 is set. Neither the
    // flash access, the callback nor the package is owned.
    CQX7Firmware(CFlashAccess* flash, bool application, QXDeviceCallback* callback,
                 CFirmwarePackage* package);
    ~CQX7Firmware();
    CQX7Firmware(const CQX7Firmware&) = delete;
    CQX7Firmware& operator=(const CQX7Firmware&) = delete;

    // 3 loaded, 2 file not found (or no such image in the loaded package), 1 checksum error or
    // a record cut short, 0 an image that does not fit its buffers or the partition.
    int LoadHexFile(const char* path, uint32_t revisionNumber, uint32_t spiSpeed, bool uncommitted,
                    bool recoveryImage);

    // digestMode is the signature check's result: 0 compares both section digests with the
    // expected ones, above 0 compares nothing, below 0 refuses. 3 written, 9 refused (before
    // anything is erased or written), 8 a write that failed, 0 a partition erase that failed.
    int WriteImage(const uint8_t* expectedDataDigest, const uint8_t* expectedCodeDigest,
                   int digestMode, bool withSignatures, bool recoveryImage);
    // The partition reads back and both section digests match its header.
    bool VerifyImage();

    // Boot manifest: the first sector of the partition, read once and cached.
    bool ReadBootManifest();
    // Throw std::runtime_error when the manifest cannot be read.
    bool CommitBootManifest();
    bool SetRevisionNumber(uint32_t revision);
    bool GetRevisionNumber(uint32_t* revision);
    // 0 when the digests of the loaded image equal those in the partition header, else 1.
    int CompareWithBoard();
    bool ErasePartitionStart();

    // Null when the loaded image had no version text.
    const char* GetVersionText() const;
    bool SendRestartCommand();
    bool Reset();

    static bool IsLscUncalibrated(const uint8_t* table);
    static bool IsLscBlank(const uint8_t* table);
    static bool IsLscValid(const uint8_t* table);
    bool ReadLscBackup(uint8_t* table);
    bool EraseLscBackup();
    bool WriteLscBackup(const uint8_t* table);

    bool SafeFirmware() const { return m_safeFirmware; }
    // Whether WriteImage with these arguments places the built-in key block in region 9 before
    // it writes the partition.
    bool PlacesKeyBlock(bool withSignatures, bool recoveryImage) const {
        return recoveryImage || (withSignatures && !m_safeFirmware);
    }
    uint32_t PartitionAddress() const { return m_partitionAddress; }
    const FirmwareImageHeader& Header() const { return m_header; }

private:
    bool PlaceKeyBlock();
    bool WriteSignatures();
    // Pages of a sector image or partition image with the first page (the header) last.
    bool WritePagesHeaderLast(uint32_t address, const uint8_t* source, uint32_t pages);
    void Tick();

    CFlashAccess* m_flash;
    char m_versionText[HexRecordLoader::kVersionTextSize] = {};
    FirmwareImageHeader m_header;
    std::unique_ptr<uint8_t[]> m_codeBuffer;
    std::unique_ptr<uint8_t[]> m_dataBuffer;
    uint32_t m_partitionAddress;
    uint8_t* m_manifest = nullptr;
    std::unique_ptr<uint8_t[]> m_manifestBuffer;
    QXDeviceCallback* m_callback;
    bool m_safeFirmware = false;
    CFirmwarePackage* m_package;
    bool m_loaded = false;
};
