#pragma once

#include <cstddef>
#include <cstdint>

// Montgomery arithmetic modulo an odd n of k limbs, R = 2^(64k). The context lives in memory
// supplied by the caller; MontGetSize gives its size for a modulus of the given 32-bit words.

constexpr uint32_t kMontTag = 0x4D4F4E54;

struct MontContext {
    uint32_t tag;
    int32_t room;  // limbs
    int32_t k;     // limbs of n
    uint32_t unused;
    uint64_t nInv;  // -n^-1 mod 2^64
    uint64_t* n;
    uint64_t* rModN;   // R mod n: one in the Montgomery domain
    uint64_t* r2ModN;  // R^2 mod n
    uint32_t reserved[5];
};

int32_t MontGetSize(uint32_t words, uint32_t* size);
MontContext* MontInit(uint32_t words, void* buffer);
// n is odd, not zero and fits the room; its leading zero limbs are dropped.
void MontSetModulus(MontContext* ctx, const uint64_t* n, size_t limbs);

// Limbs of scratch the operations below need.
inline size_t MontWorkLimbs(const MontContext* ctx) {
    return 2 * static_cast<size_t>(ctx->k) + 1;
}

// r = t * R^-1 mod n for t of 2k limbs (t is changed); r has k limbs.
void MontReduce(const MontContext* ctx, uint64_t* r, uint64_t* t);
// r = a * b * R^-1 mod n; r may be a or b.
void MontMul(const MontContext* ctx, uint64_t* r, const uint64_t* a, const uint64_t* b,
             uint64_t* work);
void MontSqr(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work);
// Into the domain (a < R) and back out.
void MontToDomain(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work);
void MontFromDomain(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work);
