#pragma once

#include <cstddef>
#include <cstdint>

// The depth-chip image file (.ibin), little-endian: u32 length L of the version text (at most
// 31), L bytes of text, the SHA-256 of the image, and the 0x60000 image bytes that belong at
// flash addresses 0xA0000 to 0xFFFFF. Bytes after the image are not read.
struct TolvarImageFile {
    static constexpr uint32_t kImageSize = 0x60000;
    static constexpr uint32_t kMaxVersionLength = 31;
    static constexpr uint32_t kDigestSize = 32;
    static constexpr size_t kVersionTextSize = 32;
    // The longest prefix of a file that the parser looks at.
    static constexpr size_t kMaxFileBytes = 4 + kMaxVersionLength + kDigestSize + kImageSize;
};

// Parses the layout from memory: the version text (terminated, the rest of the 32 bytes zero)
// and the image into image[0x60000]. False, with the text cleared, when the text is longer than
// 31 bytes, the data ends early or the image's SHA-256 differs from the stored one.
bool ParseTolvarImageFile(const uint8_t* data, size_t size,
                          char (&versionText)[TolvarImageFile::kVersionTextSize], uint8_t* image);
