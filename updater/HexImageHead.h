#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kVersionTextSize = 32;

// The text of a hexadecimal-record image before its first ':': a version text that ends at the
// fourth '.', and in an application image two 256-byte signatures after that '.', each byte as
// two hexadecimal digits and one separator character.
struct HexImageHead {
    char version[kVersionTextSize];
    bool signaturesPresent;
    uint8_t signature1[256];
    uint8_t signature2[256];
};

enum class HexHeadResult {
    NoHead,               // the image starts with ':'
    Version,              // a version text and no signatures
    Signed,               // a version text and both signatures
    TruncatedSignatures,  // the head ends before both signatures are complete
};

// Parses at most length bytes of text; signatures are read only when asked for.
HexHeadResult ParseHexImageHead(const uint8_t* text, size_t length, bool withSignatures,
                                HexImageHead* head);

// Value of one hexadecimal digit as the image formats compute it (no validation).
uint8_t HexDigitValue(uint8_t c);
