// Differential check of the RSA public operation against OpenSSL's BN_mod_exp: the input gives
// the modulus, the exponent and the signature.
#include <openssl/bn.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KeyBlock.h"
#include "RsaPublicDecrypt.h"

namespace {
BIGNUM* fromLittleEndian(const uint8_t* p, size_t n) {
    return BN_lebin2bn(p, static_cast<int>(n), nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Key block (260 bytes) then signature (256 bytes); short inputs are padded with a pattern
    // so that small inputs still make full-size numbers.
    uint8_t in[kKeyBlockSize + 256];
    for (size_t i = 0; i < sizeof(in); ++i) {
        in[i] =
            i < size ? data[i] : static_cast<uint8_t>(0x9E * (i + 1) ^ (size ? data[i % size] : 0));
    }
    const uint8_t* key = in;
    const uint8_t* signature = in + kKeyBlockSize;

    uint8_t digest[32];
    std::memset(digest, 0xC3, sizeof(digest));
    const bool ours = RsaPublicDecrypt(signature, 256, digest, key, kKeyBlockSize);

    BIGNUM* n = fromLittleEndian(key, 256);
    BIGNUM* e = fromLittleEndian(key + 256, 4);
    BIGNUM* s = fromLittleEndian(signature, 256);
    const bool usable = BN_is_odd(n) && BN_is_odd(e) && BN_cmp(s, n) < 0;
    if (ours != usable) __builtin_trap();
    if (usable) {
        BN_CTX* ctx = BN_CTX_new();
        BIGNUM* r = BN_new();
        uint8_t block[256];
        if (BN_mod_exp(r, s, e, n, ctx) != 1 || BN_bn2binpad(r, block, sizeof(block)) != 256 ||
            std::memcmp(block + 224, digest, 32) != 0) {
            __builtin_trap();
        }
        BN_free(r);
        BN_CTX_free(ctx);
    } else {
        for (uint8_t b : digest) {
            if (b != 0xC3) __builtin_trap();
        }
    }
    BN_free(n);
    BN_free(e);
    BN_free(s);
    return 0;
}
