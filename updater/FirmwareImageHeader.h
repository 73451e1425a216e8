#pragma once

#include <cstddef>
#include <cstdint>

// The 104 bytes at the start of a firmware partition (little-endian): what the camera's boot
// loader reads to find, check and start the image behind it.
struct FirmwareImageHeader {
    static constexpr size_t kSize = 104;
    static constexpr size_t kIdentifierOffset = 4;
    static constexpr size_t kRevisionOffset = 20;
    static constexpr size_t kDataDigestOffset = 32;
    static constexpr size_t kCodeDigestOffset = 72;

    uint32_t spiSpeed = 0;
    uint8_t identifier[16] = {};
    uint32_t revisionNumber = 0;
    uint32_t dataLength = 0;
    uint32_t dataAddress = 0;
    uint8_t dataDigest[32] = {};
    uint32_t codeLength = 0;
    uint32_t codeAddress = 0;
    uint8_t codeDigest[32] = {};

    void Store(uint8_t* out) const;
    static FirmwareImageHeader Parse(const uint8_t* bytes);
    // The boot identifier in bytes 4..19.
    bool Committed() const;
    // Header, data and code fit a partition of partitionSize bytes (computed without wrapping).
    bool FitsPartition(uint32_t partitionSize) const;
};
