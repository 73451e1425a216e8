#include "TolvarImageFile.h"

#include <cstring>

#include "LittleEndian.h"
#include "Sha256.h"

bool ParseTolvarImageFile(const uint8_t* data, size_t size,
                          char (&versionText)[TolvarImageFile::kVersionTextSize], uint8_t* image) {
    std::memset(versionText, 0, sizeof versionText);
    if (!data || !image || size < 4) return false;
    const uint32_t length = qx::LoadLe32(data);
    // A longer text would not fit its field with the terminator.
    if (length > TolvarImageFile::kMaxVersionLength) return false;
    const size_t digestAt = 4 + size_t(length);
    const size_t imageAt = digestAt + TolvarImageFile::kDigestSize;
    if (size < imageAt || size - imageAt < TolvarImageFile::kImageSize) return false;

    uint8_t digest[kSha256Size] = {};
    if (Sha256(data + imageAt, TolvarImageFile::kImageSize, digest) != 0) return false;
    if (std::memcmp(digest, data + digestAt, kSha256Size) != 0) return false;

    std::memcpy(versionText, data + 4, length);
    std::memcpy(image, data + imageAt, TolvarImageFile::kImageSize);
    return true;
}
