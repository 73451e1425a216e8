#include "ModExp.h"

#include <cstring>

#include "LimbKernels.h"

namespace {

bool bitAt(const uint64_t* e, uint32_t i) {
    return (e[i / 64] >> (i % 64)) & 1;
}

// Handles e = 0 (one) and x = 0 (zero); true when the result is already in r.
bool specialCase(const MontContext* ctx, uint64_t* r, const uint64_t* x, uint32_t bits) {
    const size_t k = static_cast<size_t>(ctx->k);
    if (bits == 0) {
        std::memcpy(r, ctx->rModN, k * sizeof(uint64_t));
        return true;
    }
    if (LimbTrim(x, k) == 0) {
        std::memset(r, 0, k * sizeof(uint64_t));
        return true;
    }
    return false;
}

}  // namespace

uint32_t MontWindowSize(uint32_t bits) {
    if (bits > 4096) return 6;
    if (bits > 2666) return 5;
    if (bits > 717) return 4;
    if (bits > 178) return 3;
    if (bits < 42) return 1;
    return 2;
}

void MontExpBinary(const MontContext* ctx, uint64_t* r, const uint64_t* x, const uint64_t* e,
                   size_t eLimbs, uint64_t* work) {
    const size_t k = static_cast<size_t>(ctx->k);
    const uint32_t bits = LimbBitLength(e, eLimbs);
    if (specialCase(ctx, r, x, bits)) return;
    uint64_t* base = work + MontWorkLimbs(ctx);
    std::memcpy(base, x, k * sizeof(uint64_t));
    std::memcpy(r, base, k * sizeof(uint64_t));
    for (uint32_t i = bits - 1; i-- > 0;) {
        MontSqr(ctx, r, r, work);
        if (bitAt(e, i)) MontMul(ctx, r, r, base, work);
    }
}

void MontExpWindow(const MontContext* ctx, uint64_t* r, const uint64_t* x, const uint64_t* e,
                   size_t eLimbs, uint32_t w, uint64_t* table, uint64_t* work) {
    const size_t k = static_cast<size_t>(ctx->k);
    const uint32_t bits = LimbBitLength(e, eLimbs);
    if (specialCase(ctx, r, x, bits)) return;
    const size_t entries = static_cast<size_t>(1) << w;
    std::memcpy(table, ctx->rModN, k * sizeof(uint64_t));
    std::memcpy(table + k, x, k * sizeof(uint64_t));
    for (size_t j = 2; j < entries; ++j) MontMul(ctx, table + j * k, table + (j - 1) * k, x, work);

    // Digits of w bits from the top, the first one aligned so that all digits are whole.
    const uint32_t digits = (bits + w - 1) / w;
    auto digitAt = [&](uint32_t d) {
        uint32_t v = 0;
        for (uint32_t b = w; b-- > 0;) {
            const uint32_t i = d * w + b;
            v = (v << 1) | (i < bits && bitAt(e, i) ? 1 : 0);
        }
        return v;
    };
    std::memcpy(r, table + digitAt(digits - 1) * k, k * sizeof(uint64_t));
    for (uint32_t d = digits - 1; d-- > 0;) {
        for (uint32_t s = 0; s < w; ++s) MontSqr(ctx, r, r, work);
        const uint32_t v = digitAt(d);
        if (v != 0) MontMul(ctx, r, r, table + v * k, work);
    }
}
