#pragma once

#include <cstdint>

constexpr uint32_t kSignatureSize = 256;

// Turns a 256-byte signature (a little-endian 2048-bit integer s) into the digest it was made
// for: the low 32 bytes of s^e mod n, most significant first, with n and e from the key block.
// False, with the digest untouched, when a length is short, when s >= n, when n is even or when
// e is zero or even: such a signature or key cannot stand for a genuine image.
bool RsaPublicDecrypt(const uint8_t* signature, uint32_t signatureLength, uint8_t* digest,
                      const uint8_t* keyBlock, uint32_t keyBlockLength);
