// Depth-chip image file (.ibin): length-prefixed version text, digest and image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "TolvarImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<uint8_t[]> image(new uint8_t[TolvarImageFile::kImageSize]);
    char text[TolvarImageFile::kVersionTextSize];
    std::memset(text, 'x', sizeof text);
    const bool ok = ParseTolvarImageFile(data, size, text, image.get());
    // The text is always terminated, and empty after a refusal.
    if (strnlen(text, sizeof text) >= sizeof text) __builtin_trap();
    if (!ok && text[0] != '\0') __builtin_trap();
    if (ok && size < TolvarImageFile::kImageSize) __builtin_trap();
    return 0;
}
