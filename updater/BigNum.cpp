#include "BigNum.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "LimbKernels.h"

namespace {

uint64_t g_constantLimbs[3][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
const BigNum g_constants[3] = {
    {kBigNumTag, 1, 1, 1, g_constantLimbs[0], g_constantLimbs[0] + 2},
    {kBigNumTag, 1, 1, 1, g_constantLimbs[1], g_constantLimbs[1] + 2},
    {kBigNumTag, 1, 1, 1, g_constantLimbs[2], g_constantLimbs[2] + 2},
};

uintptr_t alignUp(uintptr_t p) {
    return (p + 7) & ~static_cast<uintptr_t>(7);
}

bool isZero(const BigNum* n) {
    return n->size == 1 && n->number[0] == 0;
}

// Stores a magnitude of count limbs with a sign; -11 when it needs more than the room.
int32_t store(BigNum* r, const uint64_t* limbs, size_t count, int32_t sign) {
    count = LimbTrim(limbs, count);
    if (count > static_cast<size_t>(r->room)) return kBigNumNoRoom;
    if (count == 0) {
        std::memset(r->number, 0, (r->room + 1) * sizeof(uint64_t));
        r->size = 1;
        r->sign = 1;
        return kBigNumOk;
    }
    std::memmove(r->number, limbs, count * sizeof(uint64_t));
    std::memset(r->number + count, 0, (r->room + 1 - count) * sizeof(uint64_t));
    r->size = static_cast<int32_t>(count);
    r->sign = sign;
    return kBigNumOk;
}

// Signed addition of b (its sign flipped when negateB) to a.
int32_t addSigned(const BigNum* a, const BigNum* b, bool negateB, BigNum* r) {
    const int32_t signA = a->sign;
    const int32_t signB = negateB ? (isZero(b) ? 1 : 1 - b->sign) : b->sign;
    const size_t n = std::max(a->size, b->size) + 1;
    std::vector<uint64_t> x(n, 0), y(n, 0), out(n, 0);
    std::copy(a->number, a->number + a->size, x.begin());
    std::copy(b->number, b->number + b->size, y.begin());
    int32_t sign = signA;
    if (signA == signB) {
        LimbAdd(out.data(), x.data(), y.data(), n);
    } else if (LimbCompare(x.data(), y.data(), n) >= 0) {
        LimbSub(out.data(), x.data(), y.data(), n);
    } else {
        LimbSub(out.data(), y.data(), x.data(), n);
        sign = signB;
    }
    return store(r, out.data(), n, sign);
}

}  // namespace

const BigNum* const kBigNumOne = &g_constants[0];
const BigNum* const kBigNumTwo = &g_constants[1];
const BigNum* const kBigNumThree = &g_constants[2];

BigNum* BigNumAt(void* buffer) {
    return reinterpret_cast<BigNum*>(alignUp(reinterpret_cast<uintptr_t>(buffer)));
}

const BigNum* BigNumAt(const void* buffer) {
    return reinterpret_cast<const BigNum*>(alignUp(reinterpret_cast<uintptr_t>(buffer)));
}

int32_t BigNumGetSize(uint32_t words, uint32_t* size) {
    *size = 16 * ((words + 1) / 2 + 3) + 7;
    return kBigNumOk;
}

BigNum* BigNumInit(uint32_t words, void* buffer) {
    BigNum* n = BigNumAt(buffer);
    const int32_t room = static_cast<int32_t>((words + 1) / 2);
    uint64_t* limbs = reinterpret_cast<uint64_t*>(n + 1);
    n->tag = kBigNumTag;
    n->sign = 1;
    n->size = 1;
    n->room = room;
    n->number = limbs;
    n->scratch = limbs + room + 1;
    std::memset(limbs, 0, 2 * (room + 1) * sizeof(uint64_t));
    return n;
}

int32_t BigNumSetWords(int32_t sign, uint32_t count, const uint32_t* words, BigNum* n) {
    while (count > 0 && words[count - 1] == 0) --count;
    const size_t limbs = (count + 1) / 2;
    if (limbs > static_cast<size_t>(n->room)) return kBigNumNoRoom;
    std::memset(n->number, 0, (n->room + 1) * sizeof(uint64_t));
    for (uint32_t i = 0; i < count; ++i) {
        n->number[i / 2] |= static_cast<uint64_t>(words[i]) << (32 * (i % 2));
    }
    n->size = limbs == 0 ? 1 : static_cast<int32_t>(limbs);
    n->sign = (limbs == 0 || sign != 0) ? 1 : 0;
    return kBigNumOk;
}

int32_t BigNumGetWords(int32_t* sign, uint32_t* count, uint32_t* words, const BigNum* n) {
    uint32_t c = 2 * static_cast<uint32_t>(n->size);
    for (uint32_t i = 0; i < c; ++i) {
        words[i] = static_cast<uint32_t>(n->number[i / 2] >> (32 * (i % 2)));
    }
    while (c > 1 && words[c - 1] == 0) --c;
    *count = c;
    *sign = n->sign;
    return kBigNumOk;
}

int32_t BigNumGetInfo(int32_t* sign, uint32_t* bits, const uint64_t** limbs, const BigNum* n) {
    if (sign != nullptr) *sign = n->sign;
    if (bits != nullptr) *bits = std::max<uint32_t>(1, LimbBitLength(n->number, n->size));
    if (limbs != nullptr) *limbs = n->number;
    return kBigNumOk;
}

int32_t BigNumGetRoom(uint32_t* words, const BigNum* n) {
    *words = 2 * static_cast<uint32_t>(n->room);
    return kBigNumOk;
}

int32_t BigNumTestSign(const BigNum* n, int32_t* result) {
    *result = isZero(n) ? 0 : (n->sign ? 1 : 2);
    return kBigNumOk;
}

int32_t BigNumCompare(const BigNum* a, const BigNum* b, int32_t* result) {
    int32_t sa, sb;
    BigNumTestSign(a, &sa);
    BigNumTestSign(b, &sb);
    // Order of the signs: negative < zero < positive.
    auto rank = [](int32_t s) { return s == 2 ? -1 : s; };
    int cmp;
    if (rank(sa) != rank(sb)) {
        cmp = rank(sa) > rank(sb) ? 1 : -1;
    } else {
        const size_t n = std::max(a->size, b->size);
        std::vector<uint64_t> x(n, 0), y(n, 0);
        std::copy(a->number, a->number + a->size, x.begin());
        std::copy(b->number, b->number + b->size, y.begin());
        cmp = LimbCompare(x.data(), y.data(), n);
        if (sa == 2) cmp = -cmp;
    }
    *result = cmp == 0 ? 0 : (cmp > 0 ? 1 : 2);
    return kBigNumOk;
}

int32_t BigNumAdd(const BigNum* a, const BigNum* b, BigNum* r) {
    return addSigned(a, b, false, r);
}

int32_t BigNumSub(const BigNum* a, const BigNum* b, BigNum* r) {
    return addSigned(a, b, true, r);
}

int32_t BigNumMul(const BigNum* a, const BigNum* b, BigNum* r) {
    if (isZero(a) || isZero(b)) return store(r, nullptr, 0, 1);
    const uint32_t bits = LimbBitLength(a->number, a->size) + LimbBitLength(b->number, b->size);
    // The product has at least bits - 1 bits.
    if ((bits - 1 + 63) / 64 > static_cast<uint32_t>(r->room)) return kBigNumNoRoom;
    std::vector<uint64_t> out(a->size + b->size);
    LimbMul(out.data(), a->number, a->size, b->number, b->size);
    return store(r, out.data(), out.size(), a->sign == b->sign ? 1 : 0);
}

int32_t BigNumDiv(const BigNum* a, const BigNum* b, BigNum* quotient, BigNum* remainder) {
    if (isZero(b)) return kBigNumDivideByZero;
    const size_t na = a->size;
    const size_t nb = LimbTrim(b->number, b->size);
    std::vector<uint64_t> u(a->number, a->number + na);
    std::vector<uint64_t> q(na + 1, 0);
    std::vector<uint64_t> work(na + nb + 1);
    LimbDivide(q.data(), u.data(), na, b->number, nb, work.data());
    int32_t status = kBigNumOk;
    if (quotient != nullptr) {
        status = store(quotient, q.data(), q.size(), a->sign == b->sign ? 1 : 0);
        if (status != kBigNumOk) return status;
    }
    if (remainder != nullptr) status = store(remainder, u.data(), u.size(), a->sign);
    return status;
}

int32_t BigNumMod(const BigNum* a, const BigNum* m, BigNum* r) {
    if (isZero(m)) return kBigNumDivideByZero;
    const size_t na = a->size;
    const size_t nm = LimbTrim(m->number, m->size);
    std::vector<uint64_t> u(std::max(na, nm), 0);
    std::copy(a->number, a->number + na, u.begin());
    std::vector<uint64_t> work(u.size() + nm + 1);
    LimbDivide(nullptr, u.data(), na, m->number, nm, work.data());
    if (a->sign == 0 && LimbTrim(u.data(), nm) != 0) {
        LimbSub(u.data(), m->number, u.data(), nm);
    }
    return store(r, u.data(), nm, 1);
}

int32_t BigNumFromOctets(const uint8_t* octets, size_t length, BigNum* n) {
    while (length > 0 && octets[0] == 0) {
        ++octets;
        --length;
    }
    const size_t limbs = (length + 7) / 8;
    if (limbs > static_cast<size_t>(n->room)) return kBigNumNoRoom;
    OctetsToLimbs(n->number, n->room + 1, octets, length);
    n->size = limbs == 0 ? 1 : static_cast<int32_t>(limbs);
    n->sign = 1;
    return kBigNumOk;
}

int32_t BigNumToOctets(uint8_t* octets, size_t length, const BigNum* n) {
    const uint32_t bits = LimbBitLength(n->number, n->size);
    if ((bits + 7) / 8 > length) return kBigNumOctetsTooShort;
    LimbsToOctets(octets, length, n->number, n->size);
    return kBigNumOk;
}

uint32_t BigNumBitLength(const BigNum* n) {
    return LimbBitLength(n->number, n->size);
}
