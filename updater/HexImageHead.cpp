#include "HexImageHead.h"

#include <cstring>

uint8_t HexDigitValue(uint8_t c) {
    const uint8_t v = c & 0x7F;
    return v < 0x3A ? static_cast<uint8_t>(v - 0x30) : static_cast<uint8_t>((v & 0x5F) - 0x37);
}

HexHeadResult ParseHexImageHead(const uint8_t* text, size_t length, bool withSignatures,
                                HexImageHead* head) {
    std::memset(head, 0, sizeof(*head));
    if (length > 0 && text[0] == ':') return HexHeadResult::NoHead;

    size_t kept = 0;
    int dots = 0;
    size_t pos = 0;
    for (; pos < length; ++pos) {
        const uint8_t c = text[pos];
        if (c == ':') return HexHeadResult::Version;
        if (c == '.' && ++dots == 4) break;
        head->version[kept++] = static_cast<char>(c);
        if (kept == kVersionTextSize - 1) return HexHeadResult::Version;
    }
    if (pos == length || !withSignatures) return HexHeadResult::Version;

    // Signatures start right after the fourth '.'; the separator after the last pair may be
    // missing, but every digit must lie before the first record.
    ++pos;
    uint8_t* targets[2] = {head->signature1, head->signature2};
    for (uint8_t* target : targets) {
        for (size_t i = 0; i < 256; ++i) {
            if (pos + 1 >= length || text[pos] == ':' || text[pos + 1] == ':') {
                std::memset(head->signature1, 0, sizeof(head->signature1));
                std::memset(head->signature2, 0, sizeof(head->signature2));
                return HexHeadResult::TruncatedSignatures;
            }
            target[i] = static_cast<uint8_t>(HexDigitValue(text[pos]) << 4 |
                                             (HexDigitValue(text[pos + 1]) & 0x0F));
            pos += 3;
        }
    }
    head->signaturesPresent = true;
    return HexHeadResult::Signed;
}
