#include "RsaPublicKey.h"

#include <cstring>
#include <vector>

#include "LimbKernels.h"
#include "ModExp.h"

namespace {

uintptr_t alignUp(uintptr_t p) {
    return (p + 7) & ~static_cast<uintptr_t>(7);
}

uint32_t modulusLimbs(const RsaPublicKey* key) {
    return (key->maxModulusBits + 63) / 64;
}
uint32_t exponentLimbs(const RsaPublicKey* key) {
    return (key->maxExponentBits + 63) / 64;
}

}  // namespace

int32_t RsaPublicKeyGetSize(uint32_t modulusBits, uint32_t exponentBits, uint32_t* size) {
    uint32_t mont;
    MontGetSize((modulusBits + 31) / 32, &mont);
    *size = mont + 8 * ((exponentBits + 63) / 64 + 6) + 6;
    return 0;
}

RsaPublicKey* RsaPublicKeyInit(uint32_t modulusBits, uint32_t exponentBits, void* buffer,
                               uint32_t size) {
    uint32_t needed;
    RsaPublicKeyGetSize(modulusBits, exponentBits, &needed);
    if (size < needed) return nullptr;
    auto* key = reinterpret_cast<RsaPublicKey*>(alignUp(reinterpret_cast<uintptr_t>(buffer)));
    std::memset(key, 0, sizeof(RsaPublicKey));
    key->tag = kRsaPublicKeyTag;
    key->maxModulusBits = static_cast<int32_t>(modulusBits);
    key->maxExponentBits = static_cast<int32_t>(exponentBits);
    key->exponent = reinterpret_cast<uint64_t*>(key + 1);
    std::memset(key->exponent, 0, exponentLimbs(key) * sizeof(uint64_t));
    key->mont = MontInit((modulusBits + 31) / 32, key->exponent + exponentLimbs(key));
    return key;
}

int32_t RsaPublicKeySet(const BigNum* n, const BigNum* e, RsaPublicKey* key) {
    const uint32_t nBits = BigNumBitLength(n);
    const uint32_t eBits = BigNumBitLength(e);
    if (nBits > static_cast<uint32_t>(key->maxModulusBits) ||
        eBits > static_cast<uint32_t>(key->maxExponentBits)) {
        return kBigNumNoRoom;
    }
    // Montgomery arithmetic needs an odd modulus: an even one has no inverse modulo 2^64.
    if ((n->number[0] & 1) == 0) return kBigNumNoInverse;
    std::memset(key->exponent, 0, exponentLimbs(key) * sizeof(uint64_t));
    std::memcpy(key->exponent, e->number, ((eBits + 63) / 64) * sizeof(uint64_t));
    MontSetModulus(key->mont, n->number, (nBits + 63) / 64);
    key->modulusBits = static_cast<int32_t>(nBits);
    key->exponentBits = static_cast<int32_t>(eBits);
    return kBigNumOk;
}

int32_t RsaPublicKeyGet(BigNum* n, BigNum* e, const RsaPublicKey* key) {
    // Limbs to 32-bit words, least significant first.
    auto setFromLimbs = [](const uint64_t* limbs, size_t count, BigNum* out) {
        std::vector<uint32_t> words(2 * count);
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = static_cast<uint32_t>(limbs[i / 2] >> (32 * (i % 2)));
        }
        return BigNumSetWords(1, static_cast<uint32_t>(words.size()), words.data(), out);
    };
    const int32_t status = setFromLimbs(key->mont->n, key->mont->k, n);
    if (status != kBigNumOk) return status;
    return setFromLimbs(key->exponent, exponentLimbs(key), e);
}

int32_t RsaGetWorkSize(uint32_t* size, const RsaPublicKey* key) {
    const uint32_t k = modulusLimbs(key);
    const uint32_t w = MontWindowSize(static_cast<uint32_t>(key->exponentBits));
    const uint32_t t = w == 1 ? 0 : (1u << w);
    *size = 8 * (t * k + 7 * k + 5) + 62;
    return 0;
}

int32_t RsaPublicExponentiate(const BigNum* input, BigNum* output, const RsaPublicKey* key,
                              void* work) {
    const MontContext* ctx = key->mont;
    const size_t k = static_cast<size_t>(ctx->k);
    if (static_cast<size_t>(output->room) < k) return kBigNumNoRoom;

    // Work layout: x, result, scratch for the exponentiation, then the window table.
    auto* w = reinterpret_cast<uint64_t*>(alignUp(reinterpret_cast<uintptr_t>(work)));
    uint64_t* x = w;
    uint64_t* r = x + k;
    uint64_t* scratch = r + k;
    uint64_t* table = scratch + MontWorkLimbs(ctx) + k;

    // An input of more limbs than n is reduced first; the domain conversion needs x < R.
    const size_t inLimbs = LimbTrim(input->number, input->size);
    if (inLimbs > k) {
        std::vector<uint64_t> u(input->number, input->number + inLimbs);
        std::vector<uint64_t> divWork(inLimbs + k + 1);
        LimbDivide(nullptr, u.data(), inLimbs, ctx->n, k, divWork.data());
        std::memcpy(x, u.data(), k * sizeof(uint64_t));
    } else {
        std::memset(x, 0, k * sizeof(uint64_t));
        std::memcpy(x, input->number, inLimbs * sizeof(uint64_t));
    }

    MontToDomain(ctx, x, x, scratch);
    const uint32_t window = MontWindowSize(static_cast<uint32_t>(key->exponentBits));
    const size_t eLimbs = (static_cast<size_t>(key->exponentBits) + 63) / 64;
    if (window == 1) {
        MontExpBinary(ctx, r, x, key->exponent, eLimbs, scratch);
    } else {
        MontExpWindow(ctx, r, x, key->exponent, eLimbs, window, table, scratch);
    }
    MontFromDomain(ctx, r, r, scratch);

    std::memset(output->number, 0, (output->room + 1) * sizeof(uint64_t));
    std::memcpy(output->number, r, k * sizeof(uint64_t));
    const size_t used = LimbTrim(output->number, k);
    output->size = used == 0 ? 1 : static_cast<int32_t>(used);
    output->sign = 1;
    return kBigNumOk;
}
