#include "FirmwareImageHeader.h"

#include <cstring>

#include "BootIdentifier.h"

namespace {

void put(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void FirmwareImageHeader::Store(uint8_t* out) const {
    put(out, spiSpeed);
    std::memcpy(out + kIdentifierOffset, identifier, sizeof(identifier));
    put(out + kRevisionOffset, revisionNumber);
    put(out + 24, dataLength);
    put(out + 28, dataAddress);
    std::memcpy(out + kDataDigestOffset, dataDigest, sizeof(dataDigest));
    put(out + 64, codeLength);
    put(out + 68, codeAddress);
    std::memcpy(out + kCodeDigestOffset, codeDigest, sizeof(codeDigest));
}

FirmwareImageHeader FirmwareImageHeader::Parse(const uint8_t* bytes) {
    FirmwareImageHeader h;
    h.spiSpeed = get(bytes);
    std::memcpy(h.identifier, bytes + kIdentifierOffset, sizeof(h.identifier));
    h.revisionNumber = get(bytes + kRevisionOffset);
    h.dataLength = get(bytes + 24);
    h.dataAddress = get(bytes + 28);
    std::memcpy(h.dataDigest, bytes + kDataDigestOffset, sizeof(h.dataDigest));
    h.codeLength = get(bytes + 64);
    h.codeAddress = get(bytes + 68);
    std::memcpy(h.codeDigest, bytes + kCodeDigestOffset, sizeof(h.codeDigest));
    return h;
}

bool FirmwareImageHeader::Committed() const {
    return std::memcmp(identifier, kBootIdentifier, sizeof(identifier)) == 0;
}

bool FirmwareImageHeader::FitsPartition(uint32_t partitionSize) const {
    return uint64_t(kSize) + dataLength + codeLength <= partitionSize;
}
