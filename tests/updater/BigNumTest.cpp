#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>
#include <vector>

#include "BigNum.h"
#include "LimbKernels.h"
#include "ModExp.h"
#include "RsaPublicKey.h"

namespace {

constexpr uint64_t kMax = ~0ull;

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
BnPtr newBn() {
    return BnPtr(BN_new(), BN_free);
}

// A big number with its own buffer.
struct Num {
    explicit Num(uint32_t words) {
        uint32_t size;
        BigNumGetSize(words, &size);
        buffer.resize(size);
        n = BigNumInit(words, buffer.data());
    }
    std::vector<uint8_t> buffer;
    BigNum* n;
};

void toBigNum(const BIGNUM* from, Num& to) {
    std::vector<uint8_t> octets(BN_num_bytes(from));
    BN_bn2bin(from, octets.data());
    ASSERT_EQ(kBigNumOk, BigNumFromOctets(octets.data(), octets.size(), to.n));
    if (BN_is_negative(from)) to.n->sign = 0;
}

BnPtr fromBigNum(const BigNum* from) {
    std::vector<uint8_t> octets(8 * from->size);
    EXPECT_EQ(kBigNumOk, BigNumToOctets(octets.data(), octets.size(), from));
    BnPtr bn = newBn();
    BN_bin2bn(octets.data(), static_cast<int>(octets.size()), bn.get());
    BN_set_negative(bn.get(), from->sign == 0);
    return bn;
}

void expectEqual(const BIGNUM* want, const BigNum* got, const char* what) {
    BnPtr g = fromBigNum(got);
    EXPECT_EQ(0, BN_cmp(want, g.get()))
        << what << ": want " << BN_bn2hex(want) << " got " << BN_bn2hex(g.get());
}

BnPtr randomBn(int bits, bool odd = false) {
    BnPtr bn = newBn();
    BN_rand(bn.get(), bits, BN_RAND_TOP_ONE, odd ? BN_RAND_BOTTOM_ODD : BN_RAND_BOTTOM_ANY);
    return bn;
}

TEST(LimbKernels, AddAndSubtractCarryThroughEveryLimb) {
    struct Row {
        std::vector<uint64_t> a, b, sum;
        uint64_t carry;
    };
    const Row rows[] = {
        {{1, 2}, {3, 4}, {4, 6}, 0},
        {{kMax, 0}, {1, 0}, {0, 1}, 0},
        {{kMax, kMax}, {1, 0}, {0, 0}, 1},
        {{kMax, kMax}, {kMax, kMax}, {kMax - 1, kMax}, 1},
        {{0x8000000000000000ull}, {0x8000000000000000ull}, {0}, 1},
    };
    for (const Row& row : rows) {
        const size_t n = row.a.size();
        std::vector<uint64_t> r(n);
        EXPECT_EQ(row.carry, LimbAdd(r.data(), row.a.data(), row.b.data(), n));
        EXPECT_EQ(row.sum, r);
        // Subtraction undoes it, with the carry coming back as the borrow.
        EXPECT_EQ(row.carry, LimbSub(r.data(), r.data(), row.b.data(), n));
        EXPECT_EQ(row.a, r);
    }
    std::vector<uint64_t> v = {kMax, kMax, 5};
    EXPECT_EQ(0u, LimbAddLimb(v.data(), v.data(), 3, 1));
    EXPECT_EQ((std::vector<uint64_t>{0, 0, 6}), v);
    EXPECT_EQ(0u, LimbSubLimb(v.data(), v.data(), 3, 1));
    EXPECT_EQ((std::vector<uint64_t>{kMax, kMax, 5}), v);
    std::vector<uint64_t> zero = {0, 0};
    EXPECT_EQ(1u, LimbSubLimb(zero.data(), zero.data(), 2, 1));
    EXPECT_EQ((std::vector<uint64_t>{kMax, kMax}), zero);
}

TEST(LimbKernels, MultiplyByLimbKernels) {
    std::vector<uint64_t> a = {kMax, kMax};
    std::vector<uint64_t> r(2);
    // (2^128 - 1) * (2^64 - 1) = 2^192 - 2^128 - 2^64 + 1
    EXPECT_EQ(kMax - 1, LimbMulLimb(r.data(), a.data(), 2, kMax));
    EXPECT_EQ((std::vector<uint64_t>{1, kMax}), r);
    std::vector<uint64_t> acc = {kMax, kMax};
    EXPECT_EQ(kMax, LimbMulAddLimb(acc.data(), a.data(), 2, kMax));
    EXPECT_EQ((std::vector<uint64_t>{0, kMax}), acc);
    std::vector<uint64_t> sub = {0, 0};
    EXPECT_EQ(kMax, LimbMulSubLimb(sub.data(), a.data(), 2, kMax));
    EXPECT_EQ((std::vector<uint64_t>{kMax, 0}), sub);
}

TEST(LimbKernels, SquareEqualsProductAndDivisionInverts) {
    for (int bits : {64, 65, 1000, 2048, 4096}) {
        BnPtr x = randomBn(bits);
        std::vector<uint64_t> a((bits + 63) / 64);
        std::vector<uint8_t> octets(8 * a.size());
        BN_bn2binpad(x.get(), octets.data(), static_cast<int>(octets.size()));
        OctetsToLimbs(a.data(), a.size(), octets.data(), octets.size());
        std::vector<uint64_t> sq(2 * a.size()), mul(2 * a.size());
        LimbSqr(sq.data(), a.data(), a.size());
        LimbMul(mul.data(), a.data(), a.size(), a.data(), a.size());
        EXPECT_EQ(mul, sq) << bits;
        // (a * a) / a = a, remainder 0.
        std::vector<uint64_t> q(a.size() + 1), work(3 * a.size() + 1);
        LimbDivide(q.data(), sq.data(), sq.size(), a.data(), a.size(), work.data());
        EXPECT_EQ(0u, LimbTrim(sq.data(), sq.size())) << bits;
        q.resize(a.size());
        EXPECT_EQ(a, q) << bits;
    }
}

TEST(LimbKernels, DivisionCorrectsTheQuotientEstimate) {
    // Divisors whose top limbs make the first quotient estimate too large.
    struct Row {
        std::vector<uint64_t> u, v, q, r;
    };
    const Row rows[] = {
        {{0, 0, 0x8000000000000000ull},
         {1, 0x8000000000000000ull},
         {kMax, 0},
         {1, 0x7FFFFFFFFFFFFFFFull}},
        {{0, kMax - 1, kMax}, {kMax, kMax}, {kMax, 0}, {kMax, kMax - 1}},
        {{7, 0}, {2}, {3, 0}, {1}},
        {{5}, {7, 1}, {0}, {5, 0}},
    };
    for (const Row& row : rows) {
        std::vector<uint64_t> u = row.u;
        std::vector<uint64_t> q(u.size() + 1, 0xAA), work(u.size() + row.v.size() + 1);
        LimbDivide(q.data(), u.data(), u.size(), row.v.data(), row.v.size(), work.data());
        q.resize(row.q.size());
        EXPECT_EQ(row.q, q);
        u.resize(row.r.size());
        EXPECT_EQ(row.r, u);
    }
}

TEST(LimbKernels, OctetsAndInverse) {
    const uint8_t octets[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    std::vector<uint64_t> limbs(2);
    OctetsToLimbs(limbs.data(), 2, octets, sizeof(octets));
    EXPECT_EQ((std::vector<uint64_t>{0x0203040506070809ull, 0x01}), limbs);
    uint8_t back[12];
    LimbsToOctets(back, sizeof(back), limbs.data(), 2);
    const uint8_t want[12] = {0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    EXPECT_EQ(0, memcmp(want, back, sizeof(want)));
    for (uint64_t n0 : {1ull, 3ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEF1ull}) {
        EXPECT_EQ(kMax, n0 * LimbNegInverse(n0)) << n0;
    }
}

TEST(BigNum, EdgeRows) {
    Num a(64);
    const uint32_t zero = 0;
    ASSERT_EQ(kBigNumOk, BigNumSetWords(0, 1, &zero, a.n));
    EXPECT_EQ(1, a.n->sign);
    EXPECT_EQ(1, a.n->size);
    int32_t sign;
    BigNumTestSign(a.n, &sign);
    EXPECT_EQ(0, sign);

    // A 2040-bit number fits 255 octets, not 254.
    std::vector<uint32_t> words(64, 0xFFFFFFFF);
    words[63] = 0x00FFFFFF;
    ASSERT_EQ(kBigNumOk, BigNumSetWords(1, 64, words.data(), a.n));
    uint32_t bits;
    BigNumGetInfo(nullptr, &bits, nullptr, a.n);
    EXPECT_EQ(2040u, bits);
    uint8_t octets[255];
    EXPECT_EQ(kBigNumOk, BigNumToOctets(octets, 255, a.n));
    EXPECT_EQ(kBigNumOctetsTooShort, BigNumToOctets(octets, 254, a.n));

    // A sum one limb longer than the room.
    Num full(4), r(4);
    const uint32_t ones[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    BigNumSetWords(1, 4, ones, full.n);
    EXPECT_EQ(kBigNumNoRoom, BigNumAdd(full.n, kBigNumOne, r.n));
    EXPECT_EQ(kBigNumNoRoom, BigNumMul(full.n, full.n, r.n));
    EXPECT_EQ(kBigNumDivideByZero, BigNumDiv(full.n, r.n, nullptr, nullptr));
    EXPECT_EQ(kBigNumNoRoom, BigNumFromOctets(octets, 255, r.n));

    // Words round trip with leading zero words dropped.
    const uint32_t in[4] = {5, 6, 0, 0};
    BigNumSetWords(0, 4, in, r.n);
    uint32_t out[8];
    uint32_t count;
    BigNumGetWords(&sign, &count, out, r.n);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0, sign);
    EXPECT_EQ(5u, out[0]);
    EXPECT_EQ(6u, out[1]);
    uint32_t room;
    BigNumGetRoom(&room, r.n);
    EXPECT_EQ(4u, room);
}

TEST(BigNum, SignedArithmeticMatchesOpenSsl) {
    BnPtr want = newBn();
    BnPtr rem = newBn();
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    const int sizes[] = {1, 31, 64, 65, 127, 128, 200, 1024, 2047, 2048, 3000};
    for (int i = 0; i < 200; ++i) {
        BnPtr a = randomBn(sizes[i % 11]);
        BnPtr b = randomBn(sizes[(i * 7 + 3) % 11]);
        BN_set_negative(a.get(), i % 3 == 0);
        BN_set_negative(b.get(), i % 5 == 0);
        Num x(200), y(200), r(200), q(200);
        toBigNum(a.get(), x);
        toBigNum(b.get(), y);

        BN_add(want.get(), a.get(), b.get());
        ASSERT_EQ(kBigNumOk, BigNumAdd(x.n, y.n, r.n));
        expectEqual(want.get(), r.n, "add");
        BN_sub(want.get(), a.get(), b.get());
        ASSERT_EQ(kBigNumOk, BigNumSub(x.n, y.n, r.n));
        expectEqual(want.get(), r.n, "sub");
        BN_mul(want.get(), a.get(), b.get(), ctx.get());
        ASSERT_EQ(kBigNumOk, BigNumMul(x.n, y.n, r.n));
        expectEqual(want.get(), r.n, "mul");
        // BN_div truncates like BigNumDiv: remainder with the dividend's sign.
        BN_div(want.get(), rem.get(), a.get(), b.get(), ctx.get());
        ASSERT_EQ(kBigNumOk, BigNumDiv(x.n, y.n, q.n, r.n));
        expectEqual(want.get(), q.n, "quotient");
        expectEqual(rem.get(), r.n, "remainder");
        BN_nnmod(want.get(), a.get(), b.get(), ctx.get());
        ASSERT_EQ(kBigNumOk, BigNumMod(x.n, y.n, r.n));
        expectEqual(want.get(), r.n, "mod");

        int32_t order;
        BigNumCompare(x.n, y.n, &order);
        const int cmp = BN_cmp(a.get(), b.get());
        EXPECT_EQ(cmp == 0 ? 0 : (cmp > 0 ? 1 : 2), order);
    }
    // The product may be written over an operand.
    BnPtr a = randomBn(900);
    Num x(100);
    toBigNum(a.get(), x);
    ASSERT_EQ(kBigNumOk, BigNumMul(x.n, x.n, x.n));
    BN_sqr(want.get(), a.get(), ctx.get());
    expectEqual(want.get(), x.n, "square in place");
}

TEST(ModExp, WindowSizeByExponentLength) {
    const std::pair<uint32_t, uint32_t> rows[] = {
        {1, 1},   {17, 1},  {32, 1},   {41, 1},   {42, 2},   {178, 2}, {179, 3},
        {717, 3}, {718, 4}, {2666, 4}, {2667, 5}, {4096, 5}, {4097, 6}};
    for (const auto& row : rows) EXPECT_EQ(row.second, MontWindowSize(row.first)) << row.first;
}

// x^e mod n through the RSA public key record.
void exponentiate(const BIGNUM* base, const BIGNUM* e, const BIGNUM* mod, Num& out) {
    const uint32_t modBits = BN_num_bits(mod);
    const uint32_t expBits = std::max(1, BN_num_bits(e));
    uint32_t keySize;
    RsaPublicKeyGetSize(modBits, expBits, &keySize);
    std::vector<uint8_t> keyBuffer(keySize);
    RsaPublicKey* key = RsaPublicKeyInit(modBits, expBits, keyBuffer.data(), keySize);
    ASSERT_NE(nullptr, key);
    Num n((modBits + 31) / 32), x(std::max(1, BN_num_bits(base) + 31) / 32 + 1),
        ex((expBits + 31) / 32);
    toBigNum(mod, n);
    toBigNum(base, x);
    toBigNum(e, ex);
    ASSERT_EQ(kBigNumOk, RsaPublicKeySet(n.n, ex.n, key));
    uint32_t workSize;
    RsaGetWorkSize(&workSize, key);
    std::vector<uint8_t> work(workSize);
    ASSERT_EQ(kBigNumOk, RsaPublicExponentiate(x.n, out.n, key, work.data()));
    EXPECT_EQ(1, out.n->sign);
}

TEST(ModExp, PublicExponentiationMatchesOpenSslForEveryWindow) {
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    BnPtr want = newBn();
    const std::pair<int, int> rows[] = {
        {64, 3},    {65, 17},    {512, 32},   {1024, 100},  {2048, 2},  {2048, 17},
        {2048, 32}, {2048, 200}, {2048, 800}, {2048, 2048}, {3072, 33}, {4096, 4096},
    };
    for (const auto& row : rows) {
        BnPtr n = randomBn(row.first, true);
        BnPtr e = randomBn(row.second);
        BnPtr x = newBn();
        BN_rand_range(x.get(), n.get());
        Num out(row.first / 32 + 2);
        exponentiate(x.get(), e.get(), n.get(), out);
        BN_mod_exp(want.get(), x.get(), e.get(), n.get(), ctx.get());
        expectEqual(want.get(), out.n, "x^e mod n");
    }
}

TEST(ModExp, EdgeRows) {
    BnPtr n = randomBn(2048, true);
    BnPtr zero = newBn();
    BN_zero(zero.get());
    BnPtr seven = newBn();
    BN_set_word(seven.get(), 7);
    Num out(66);
    exponentiate(seven.get(), zero.get(), n.get(), out);
    EXPECT_EQ(1, out.n->size);
    EXPECT_EQ(1u, out.n->number[0]) << "x^0 = 1";
    exponentiate(zero.get(), seven.get(), n.get(), out);
    EXPECT_EQ(1, out.n->size);
    EXPECT_EQ(0u, out.n->number[0]) << "0^e = 0";

    // An input above n is reduced first.
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    BnPtr big = randomBn(2100);
    BnPtr want = newBn();
    BN_mod_exp(want.get(), big.get(), seven.get(), n.get(), ctx.get());
    exponentiate(big.get(), seven.get(), n.get(), out);
    expectEqual(want.get(), out.n, "input above n");
}

TEST(RsaPublicKey, RecordChecksAndSizes) {
    uint32_t size;
    RsaPublicKeyGetSize(2048, 32, &size);
    uint32_t mont;
    MontGetSize(64, &mont);
    EXPECT_EQ(mont + 8 * (1 + 6) + 6, size);
    EXPECT_EQ(32u * (32 + 3) - 1, mont);
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(nullptr, RsaPublicKeyInit(2048, 32, buffer.data(), size - 1));
    RsaPublicKey* key = RsaPublicKeyInit(2048, 32, buffer.data(), size);
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(kRsaPublicKeyTag, key->tag);
    EXPECT_EQ(0, key->modulusBits);

    Num n(64), e(2), big(68);
    BnPtr modulus = randomBn(2048, true);
    toBigNum(modulus.get(), n);
    const uint32_t e65537 = 65537;
    BigNumSetWords(1, 1, &e65537, e.n);
    BnPtr tooBig = randomBn(2049, true);
    toBigNum(tooBig.get(), big);
    EXPECT_EQ(kBigNumNoRoom, RsaPublicKeySet(big.n, e.n, key));
    BnPtr even = randomBn(2048);
    BN_clear_bit(even.get(), 0);
    toBigNum(even.get(), big);
    EXPECT_EQ(kBigNumNoInverse, RsaPublicKeySet(big.n, e.n, key));

    ASSERT_EQ(kBigNumOk, RsaPublicKeySet(n.n, e.n, key));
    EXPECT_EQ(2048, key->modulusBits);
    EXPECT_EQ(17, key->exponentBits);
    uint32_t work;
    RsaGetWorkSize(&work, key);
    EXPECT_EQ(8u * (7 * 32 + 5) + 62, work) << "binary window: no table";
    Num gotN(64), gotE(2);
    ASSERT_EQ(kBigNumOk, RsaPublicKeyGet(gotN.n, gotE.n, key));
    expectEqual(modulus.get(), gotN.n, "modulus back");
    EXPECT_EQ(65537u, gotE.n->number[0]);
}

}  // namespace
