#include "Montgomery.h"

#include <cstring>
#include <vector>

#include "LimbKernels.h"

namespace {
uintptr_t alignUp(uintptr_t p) {
    return (p + 7) & ~static_cast<uintptr_t>(7);
}
}  // namespace

int32_t MontGetSize(uint32_t words, uint32_t* size) {
    *size = 32 * ((words + 1) / 2 + 3) - 1;
    return 0;
}

MontContext* MontInit(uint32_t words, void* buffer) {
    auto* ctx = reinterpret_cast<MontContext*>(alignUp(reinterpret_cast<uintptr_t>(buffer)));
    const int32_t room = static_cast<int32_t>((words + 1) / 2);
    std::memset(ctx, 0, sizeof(MontContext));
    uint64_t* arrays = reinterpret_cast<uint64_t*>(alignUp(reinterpret_cast<uintptr_t>(ctx + 1)));
    std::memset(arrays, 0, 3 * room * sizeof(uint64_t));
    ctx->tag = kMontTag;
    ctx->room = room;
    ctx->n = arrays;
    ctx->rModN = arrays + room;
    ctx->r2ModN = arrays + 2 * room;
    return ctx;
}

void MontSetModulus(MontContext* ctx, const uint64_t* n, size_t limbs) {
    const size_t k = LimbTrim(n, limbs);
    const size_t room = static_cast<size_t>(ctx->room);
    std::memset(ctx->n, 0, room * sizeof(uint64_t));
    std::memcpy(ctx->n, n, k * sizeof(uint64_t));
    ctx->k = static_cast<int32_t>(k);
    ctx->nInv = LimbNegInverse(n[0]);

    // R mod n from 1 followed by k zero limbs; R^2 mod n from R mod n shifted up by k limbs.
    std::vector<uint64_t> u(2 * k + 1, 0);
    std::vector<uint64_t> work(2 * k + 1 + k + 1);
    u[k] = 1;
    LimbDivide(nullptr, u.data(), k + 1, ctx->n, k, work.data());
    std::memset(ctx->rModN, 0, room * sizeof(uint64_t));
    std::memcpy(ctx->rModN, u.data(), k * sizeof(uint64_t));
    std::fill(u.begin(), u.end(), 0);
    std::memcpy(u.data() + k, ctx->rModN, k * sizeof(uint64_t));
    LimbDivide(nullptr, u.data(), 2 * k, ctx->n, k, work.data());
    std::memset(ctx->r2ModN, 0, room * sizeof(uint64_t));
    std::memcpy(ctx->r2ModN, u.data(), k * sizeof(uint64_t));
}

void MontReduce(const MontContext* ctx, uint64_t* r, uint64_t* t) {
    const size_t k = static_cast<size_t>(ctx->k);
    const uint64_t* n = ctx->n;
    uint64_t c = 0;
    for (size_t i = 0; i < k; ++i) {
        const uint64_t m = t[i] * ctx->nInv;
        const uint64_t hi = LimbMulAddLimb(t + i, n, k, m);
        unsigned __int128 s = static_cast<unsigned __int128>(t[i + k]) + hi + c;
        t[i + k] = static_cast<uint64_t>(s);
        c = static_cast<uint64_t>(s >> 64);
    }
    // Upper half u < 2n: take u - n when it did not borrow or u carried out, chosen by mask.
    uint64_t* u = t + k;
    uint64_t borrow = LimbSub(t, u, n, k);
    const uint64_t mask = 0 - (c | (borrow ^ 1));
    for (size_t i = 0; i < k; ++i) r[i] = (t[i] & mask) | (u[i] & ~mask);
}

void MontMul(const MontContext* ctx, uint64_t* r, const uint64_t* a, const uint64_t* b,
             uint64_t* work) {
    const size_t k = static_cast<size_t>(ctx->k);
    LimbMul(work, a, k, b, k);
    MontReduce(ctx, r, work);
}

void MontSqr(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work) {
    LimbSqr(work, a, static_cast<size_t>(ctx->k));
    MontReduce(ctx, r, work);
}

void MontToDomain(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work) {
    MontMul(ctx, r, a, ctx->r2ModN, work);
}

void MontFromDomain(const MontContext* ctx, uint64_t* r, const uint64_t* a, uint64_t* work) {
    const size_t k = static_cast<size_t>(ctx->k);
    std::memcpy(work, a, k * sizeof(uint64_t));
    std::memset(work + k, 0, k * sizeof(uint64_t));
    MontReduce(ctx, r, work);
}
