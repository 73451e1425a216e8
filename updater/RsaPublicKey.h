#pragma once

#include <cstdint>

#include "BigNum.h"
#include "Montgomery.h"

// RSA public key record in memory supplied by the caller: the exponent and the Montgomery
// context of the modulus.

constexpr uint32_t kRsaPublicKeyTag = 0x52534130;

struct RsaPublicKey {
    uint32_t tag;
    int32_t maxModulusBits;
    int32_t maxExponentBits;
    int32_t modulusBits;   // 0 until a key is set
    int32_t exponentBits;  // 0 until a key is set
    uint32_t unused;
    uint64_t* exponent;
    MontContext* mont;
};

int32_t RsaPublicKeyGetSize(uint32_t modulusBits, uint32_t exponentBits, uint32_t* size);
// Returns the record, or null when size is smaller than RsaPublicKeyGetSize.
RsaPublicKey* RsaPublicKeyInit(uint32_t modulusBits, uint32_t exponentBits, void* buffer,
                               uint32_t size);
// -11 when n or e is longer than the key allows, -118 when n is even.
int32_t RsaPublicKeySet(const BigNum* n, const BigNum* e, RsaPublicKey* key);
int32_t RsaPublicKeyGet(BigNum* n, BigNum* e, const RsaPublicKey* key);
// Depends on the exponent: ask once the key is set.
int32_t RsaGetWorkSize(uint32_t* size, const RsaPublicKey* key);
// output = input^e mod n; -11 when output has less room than n.
int32_t RsaPublicExponentiate(const BigNum* input, BigNum* output, const RsaPublicKey* key,
                              void* work);
