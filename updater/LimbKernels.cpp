#include "LimbKernels.h"

#include <cstring>

namespace {
using u128 = unsigned __int128;
}

uint64_t LimbAdd(uint64_t* r, const uint64_t* a, const uint64_t* b, size_t n) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 s = static_cast<u128>(a[i]) + b[i] + carry;
        r[i] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
    }
    return carry;
}

uint64_t LimbSub(uint64_t* r, const uint64_t* a, const uint64_t* b, size_t n) {
    uint64_t borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t ai = a[i];
        uint64_t bi = b[i];
        uint64_t d = ai - bi - borrow;
        borrow = (ai < bi) | ((ai == bi) & borrow);
        r[i] = d;
    }
    return borrow;
}

uint64_t LimbAddLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t s = a[i] + w;
        w = s < w;
        r[i] = s;
    }
    return w;
}

uint64_t LimbSubLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t ai = a[i];
        r[i] = ai - w;
        w = ai < w;
    }
    return w;
}

uint64_t LimbMulLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 p = static_cast<u128>(a[i]) * w + carry;
        r[i] = static_cast<uint64_t>(p);
        carry = static_cast<uint64_t>(p >> 64);
    }
    return carry;
}

uint64_t LimbMulAddLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 p = static_cast<u128>(a[i]) * w + r[i] + carry;
        r[i] = static_cast<uint64_t>(p);
        carry = static_cast<uint64_t>(p >> 64);
    }
    return carry;
}

uint64_t LimbMulSubLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w) {
    uint64_t borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 p = static_cast<u128>(a[i]) * w + borrow;
        uint64_t lo = static_cast<uint64_t>(p);
        uint64_t hi = static_cast<uint64_t>(p >> 64);
        uint64_t ri = r[i];
        r[i] = ri - lo;
        borrow = hi + (ri < lo);
    }
    return borrow;
}

void LimbMul(uint64_t* r, const uint64_t* a, size_t na, const uint64_t* b, size_t nb) {
    std::memset(r, 0, (na + nb) * sizeof(uint64_t));
    for (size_t j = 0; j < nb; ++j) r[na + j] = LimbMulAddLimb(r + j, a, na, b[j]);
}

void LimbSqr(uint64_t* r, const uint64_t* a, size_t n) {
    std::memset(r, 0, 2 * n * sizeof(uint64_t));
    // Cross products once, then doubled, then the squares on the diagonal.
    for (size_t i = 0; i + 1 < n; ++i)
        r[n + i] = LimbMulAddLimb(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    uint64_t top = 0;
    for (size_t i = 0; i < 2 * n; ++i) {
        uint64_t v = r[i];
        r[i] = (v << 1) | top;
        top = v >> 63;
    }
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 sq = static_cast<u128>(a[i]) * a[i];
        u128 lo = static_cast<u128>(r[2 * i]) + static_cast<uint64_t>(sq) + carry;
        r[2 * i] = static_cast<uint64_t>(lo);
        u128 hi = static_cast<u128>(r[2 * i + 1]) + static_cast<uint64_t>(sq >> 64) +
                  static_cast<uint64_t>(lo >> 64);
        r[2 * i + 1] = static_cast<uint64_t>(hi);
        carry = static_cast<uint64_t>(hi >> 64);
    }
}

int LimbCompare(const uint64_t* a, const uint64_t* b, size_t n) {
    for (size_t i = n; i-- > 0;) {
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

size_t LimbTrim(const uint64_t* a, size_t n) {
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

uint32_t LimbBitLength(const uint64_t* a, size_t n) {
    n = LimbTrim(a, n);
    if (n == 0) return 0;
    return static_cast<uint32_t>(64 * n - __builtin_clzll(a[n - 1]));
}

void LimbDivide(uint64_t* q, uint64_t* u, size_t nu, const uint64_t* v, size_t nv, uint64_t* work) {
    const size_t nuAll = nu;
    nu = LimbTrim(u, nu);
    if (q != nullptr) std::memset(q, 0, (nuAll >= nv ? nuAll - nv + 1 : 1) * sizeof(uint64_t));
    if (nu < nv) return;

    if (nv == 1) {
        const uint64_t d = v[0];
        uint64_t rem = 0;
        for (size_t i = nu; i-- > 0;) {
            u128 cur = (static_cast<u128>(rem) << 64) | u[i];
            if (q != nullptr) q[i] = static_cast<uint64_t>(cur / d);
            rem = static_cast<uint64_t>(cur % d);
            u[i] = 0;
        }
        u[0] = rem;
        return;
    }

    // Normalise so that the divisor's top limb has its high bit set.
    const int s = __builtin_clzll(v[nv - 1]);
    uint64_t* vn = work;
    uint64_t* un = work + nv;
    for (size_t i = nv; i-- > 0;) {
        vn[i] = s == 0 ? v[i] : (v[i] << s) | (i > 0 ? v[i - 1] >> (64 - s) : 0);
    }
    un[nu] = s == 0 ? 0 : u[nu - 1] >> (64 - s);
    for (size_t i = nu; i-- > 0;) {
        un[i] = s == 0 ? u[i] : (u[i] << s) | (i > 0 ? u[i - 1] >> (64 - s) : 0);
    }

    const u128 base = static_cast<u128>(1) << 64;
    const uint64_t vTop = vn[nv - 1];
    const uint64_t vNext = vn[nv - 2];
    for (size_t j = nu - nv + 1; j-- > 0;) {
        u128 num = (static_cast<u128>(un[j + nv]) << 64) | un[j + nv - 1];
        u128 qhat = num / vTop;
        u128 rhat = num % vTop;
        while (qhat >= base || qhat * vNext > ((rhat << 64) | un[j + nv - 2])) {
            --qhat;
            rhat += vTop;
            if (rhat >= base) break;
        }
        uint64_t borrow = LimbMulSubLimb(un + j, vn, nv, static_cast<uint64_t>(qhat));
        uint64_t top = un[j + nv];
        un[j + nv] = top - borrow;
        if (top < borrow) {
            --qhat;
            un[j + nv] += LimbAdd(un + j, un + j, vn, nv);
        }
        if (q != nullptr) q[j] = static_cast<uint64_t>(qhat);
    }

    std::memset(u, 0, nuAll * sizeof(uint64_t));
    for (size_t i = 0; i < nv; ++i) {
        u[i] = s == 0 ? un[i] : (un[i] >> s) | (un[i + 1] << (64 - s));
    }
}

void OctetsToLimbs(uint64_t* r, size_t n, const uint8_t* octets, size_t length) {
    std::memset(r, 0, n * sizeof(uint64_t));
    for (size_t i = 0; i < length && i / 8 < n; ++i) {
        r[i / 8] |= static_cast<uint64_t>(octets[length - 1 - i]) << (8 * (i % 8));
    }
}

void LimbsToOctets(uint8_t* octets, size_t length, const uint64_t* a, size_t n) {
    for (size_t i = 0; i < length; ++i) {
        size_t limb = i / 8;
        octets[length - 1 - i] = limb < n ? static_cast<uint8_t>(a[limb] >> (8 * (i % 8))) : 0;
    }
}

uint64_t LimbNegInverse(uint64_t n0) {
    // Bit by bit: b is the inverse of n0 modulo 2^i after step i.
    uint64_t b = 1;
    for (int i = 2; i <= 64; ++i) {
        uint64_t bit = static_cast<uint64_t>(1) << (i - 1);
        if ((n0 * b) & bit) b += bit;
    }
    return 0 - b;
}
