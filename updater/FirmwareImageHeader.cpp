#include "FirmwareImageHeader.h"

#include <cstring>

#include "BootIdentifier.h"
#include "LittleEndian.h"

void FirmwareImageHeader::Store(uint8_t* out) const {
    qx::StoreLe32(out, spiSpeed);
    std::memcpy(out + kIdentifierOffset, identifier, sizeof(identifier));
    qx::StoreLe32(out + kRevisionOffset, revisionNumber);
    qx::StoreLe32(out + 24, dataLength);
    qx::StoreLe32(out + 28, dataAddress);
    std::memcpy(out + kDataDigestOffset, dataDigest, sizeof(dataDigest));
    qx::StoreLe32(out + 64, codeLength);
    qx::StoreLe32(out + 68, codeAddress);
    std::memcpy(out + kCodeDigestOffset, codeDigest, sizeof(codeDigest));
}

FirmwareImageHeader FirmwareImageHeader::Parse(const uint8_t* bytes) {
    FirmwareImageHeader h;
    h.spiSpeed = qx::LoadLe32(bytes);
    std::memcpy(h.identifier, bytes + kIdentifierOffset, sizeof(h.identifier));
    h.revisionNumber = qx::LoadLe32(bytes + kRevisionOffset);
    h.dataLength = qx::LoadLe32(bytes + 24);
    h.dataAddress = qx::LoadLe32(bytes + 28);
    std::memcpy(h.dataDigest, bytes + kDataDigestOffset, sizeof(h.dataDigest));
    h.codeLength = qx::LoadLe32(bytes + 64);
    h.codeAddress = qx::LoadLe32(bytes + 68);
    std::memcpy(h.codeDigest, bytes + kCodeDigestOffset, sizeof(h.codeDigest));
    return h;
}

bool FirmwareImageHeader::Committed() const {
    return std::memcmp(identifier, kBootIdentifier, sizeof(identifier)) == 0;
}

bool FirmwareImageHeader::FitsPartition(uint32_t partitionSize) const {
    return uint64_t(kSize) + dataLength + codeLength <= partitionSize;
}
