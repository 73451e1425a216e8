#pragma once

#include <cstddef>
#include <cstdint>

#include "Montgomery.h"

// Modular exponentiation in the Montgomery domain, variable time (for public exponents only).

// Window size for an exponent of the given bit length.
uint32_t MontWindowSize(uint32_t exponentBits);
// Limbs of table the fixed-window form needs for window w (none for w = 1).
inline size_t MontTableLimbs(const MontContext* ctx, uint32_t w) {
    return w == 1 ? 0 : (static_cast<size_t>(1) << w) * static_cast<size_t>(ctx->k);
}

// r = x^e with x and r in the Montgomery domain; e has the given limbs. work holds
// MontWorkLimbs + k limbs. r may be x.
void MontExpBinary(const MontContext* ctx, uint64_t* r, const uint64_t* x, const uint64_t* e,
                   size_t eLimbs, uint64_t* work);
// Fixed-window form; table holds MontTableLimbs(ctx, w) limbs.
void MontExpWindow(const MontContext* ctx, uint64_t* r, const uint64_t* x, const uint64_t* e,
                   size_t eLimbs, uint32_t w, uint64_t* table, uint64_t* work);
