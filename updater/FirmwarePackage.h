#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FirmwarePackageDevice.h"
#include "HexImageHead.h"
#include "KeyBlock.h"

// The updater's view of what is on the camera and in the firmware files: the device's versions
// and module ID, the version heads of the separate firmware files, or one complete package that
// holds all four images, and the two image signatures of the application image.
class CFirmwarePackage {
public:
    // Package entry types.
    static constexpr uint32_t kApplicationImage = 16;
    static constexpr uint32_t kTolvarImage = 17;
    static constexpr uint32_t kIspImage = 18;
    static constexpr uint32_t kRecoveryImage = 19;
    static constexpr uint32_t kIspImageSize = 0x20000;
    static constexpr uint32_t kEntrySize = 36;

    struct ImageReference {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
    };

    // device may be null (no camera); it is not owned. builtInKey is the key the signature
    // check falls back to and the only one it accepts.
    CFirmwarePackage(FirmwarePackageDevice* device, uint32_t serialNumber,
                     const KeyBlock& builtInKey = BuiltInKeyBlock());
    ~CFirmwarePackage();
    CFirmwarePackage(const CFirmwarePackage&) = delete;
    CFirmwarePackage& operator=(const CFirmwarePackage&) = delete;

    const char* GetFirmwareVersion() const { return m_firmwareVersion; }
    const char* GetTolvarVersion() const { return m_tolvarVersion; }
    // Both version words of the superblock erased: the depth-chip image is missing, or its
    // update was cut short. The version then reads 255.255.255.255.
    bool TolvarVersionErased() const { return m_tolvarVersionErased; }
    uint32_t GetIspVersion() const { return m_ispVersion; }
    uint32_t GetModuleId() const { return m_moduleId; }

    // Application image (versionOnly false, also reads the signatures) or recovery image.
    bool ReadHexFileHeader(const char* path, char* destination, size_t size, bool versionOnly);
    bool ReadTolvarFileVersion(const char* path, char* destination, size_t size);
    bool ReadIspFileVersion(const char* path, char* destination, size_t size);

    // Loads a complete package file; true when it holds all four images.
    bool LoadPackage(const char* path);
    // The same for a package already in memory (copied).
    bool LoadPackageData(const uint8_t* data, size_t size);
    bool IsPackageLoaded() const { return m_packageLoaded; }
    const char* GetPackageVersion() const { return m_packageVersion; }
    ImageReference GetApplicationImage() const { return m_appImage; }
    ImageReference GetTolvarImage() const { return m_tolvarImage; }
    ImageReference GetIspImage() const { return m_ispImage; }
    ImageReference GetRecoveryImage() const { return m_recoveryImage; }

    bool SignaturesPresent() const { return m_signaturesPresent; }
    const uint8_t* GetSignature1() const { return m_signature1; }
    const uint8_t* GetSignature2() const { return m_signature2; }
    const KeyBlock& GetBuiltInKeyBlock() const { return m_builtInKey; }

    // 0: both expected digests computed; 2: no signatures; -2: no usable key, or a signature or
    // key that cannot be genuine. Outputs are written only on 0. keyBlockRewritten: the run
    // places the built-in key block in region 9 before it writes the partition checked here, so
    // what region 9 holds now (perhaps a key-block write cut short) does not matter.
    int CheckSignatures(uint8_t* expectedDataDigest, uint8_t* expectedCodeDigest,
                        bool keyBlockRewritten = false);
    // Region 9 holds no key or the built-in one; false also when it cannot be read.
    bool KeyBlockRegionUsable();
    // The digests two signatures carry under the built-in key; false when either cannot be
    // genuine. Each output is 32 bytes.
    bool SignedDigests(const uint8_t* signature1, const uint8_t* signature2, uint8_t* dataDigest,
                       uint8_t* codeDigest) const;

    uint8_t GetModuleType();
    static bool HasIsp(uint8_t moduleType) { return moduleType == 1 || moduleType == 4; }
    bool ReadIspRegister(uint32_t* value);
    bool IsModuleIdAllowed(const uint32_t* ids, size_t count) const;
    bool IsCameraBusy();
    void PrintBootPartitions();
    bool EraseRecoveryPartitionStart();

private:
    void clearPackage();
    void takeHead(const HexImageHead& head);

    FirmwarePackageDevice* m_flash;
    char m_firmwareVersion[kVersionTextSize] = {};
    uint32_t m_ispVersion = 0;
    char m_tolvarVersion[kVersionTextSize] = {};
    bool m_tolvarVersionErased = false;
    char m_appVersion[kVersionTextSize] = {};
    char m_tolvarFileVersion[kVersionTextSize] = {};
    char m_ispFileVersion[kVersionTextSize] = {};
    char m_recoveryVersion[kVersionTextSize] = {};
    char m_packageVersion[kVersionTextSize] = {};
    uint32_t m_moduleId = 0;
    uint32_t m_serialNumber;
    bool m_signaturesPresent = false;
    uint8_t m_signature1[256] = {};
    uint8_t m_signature2[256] = {};
    ImageReference m_appImage;
    ImageReference m_tolvarImage;
    ImageReference m_ispImage;
    ImageReference m_recoveryImage;
    std::vector<uint8_t> m_packageBuffer;
    bool m_packageLoaded = false;
    KeyBlock m_builtInKey;
};

// "QXRoot" (else "QXROOT") with one trailing separator dropped and "\Data\QXFirmware\" appended,
// into a destination of at least 4096 bytes; false when unset, empty or too long.
bool GetFirmwareDirectory(char* destination);

// True when the text before the first ':' of the file starts with '1'.
bool IsVersionOneImage(const char* path);
