#pragma once

#include <cstddef>
#include <cstdint>

// Signed multi-precision integers kept in memory supplied by the caller. A number of n 32-bit
// words needs BigNumGetSize(n) bytes; its record starts at the first 8-byte-aligned address of
// the buffer and is followed by its limbs and a scratch array of the same length.

constexpr int32_t kBigNumOk = 0;
// The result does not fit into the room of the output number.
constexpr int32_t kBigNumNoRoom = -11;
// No modular inverse exists.
constexpr int32_t kBigNumNoInverse = -118;
// The octet buffer is too short for the number.
constexpr int32_t kBigNumOctetsTooShort = -119;
// Division by zero.
constexpr int32_t kBigNumDivideByZero = -120;

constexpr uint32_t kBigNumTag = 0x4249474E;

struct BigNum {
    uint32_t tag;
    int32_t sign;       // 1 non-negative, 0 negative; zero is always non-negative
    int32_t size;       // limbs in use, at least 1
    int32_t room;       // capacity in limbs
    uint64_t* number;   // room + 1 limbs
    uint64_t* scratch;  // room + 1 limbs
};

// The record inside a caller's buffer (its first 8-byte-aligned address).
BigNum* BigNumAt(void* buffer);
const BigNum* BigNumAt(const void* buffer);

int32_t BigNumGetSize(uint32_t words, uint32_t* size);
// Lays out a zero with room for the given number of 32-bit words; returns the record.
BigNum* BigNumInit(uint32_t words, void* buffer);

int32_t BigNumSetWords(int32_t sign, uint32_t count, const uint32_t* words, BigNum* n);
// Writes 2 x size words; count is the number of significant ones (at least one).
int32_t BigNumGetWords(int32_t* sign, uint32_t* count, uint32_t* words, const BigNum* n);
// Each output is optional; the bit length of zero is given as 1.
int32_t BigNumGetInfo(int32_t* sign, uint32_t* bits, const uint64_t** limbs, const BigNum* n);
int32_t BigNumGetRoom(uint32_t* words, const BigNum* n);

// 0 zero, 1 positive, 2 negative.
int32_t BigNumTestSign(const BigNum* n, int32_t* result);
// 0 equal, 1 a > b, 2 a < b (signed).
int32_t BigNumCompare(const BigNum* a, const BigNum* b, int32_t* result);

int32_t BigNumAdd(const BigNum* a, const BigNum* b, BigNum* r);
int32_t BigNumSub(const BigNum* a, const BigNum* b, BigNum* r);
// r may be a or b.
int32_t BigNumMul(const BigNum* a, const BigNum* b, BigNum* r);
// Quotient (positive when the signs agree) and remainder (with a's sign); either may be null.
int32_t BigNumDiv(const BigNum* a, const BigNum* b, BigNum* quotient, BigNum* remainder);
// The remainder made non-negative.
int32_t BigNumMod(const BigNum* a, const BigNum* m, BigNum* r);

// Big-endian octets, leading zero octets skipped; the result is non-negative.
int32_t BigNumFromOctets(const uint8_t* octets, size_t length, BigNum* n);
// Right-aligned big-endian octets with leading zeros.
int32_t BigNumToOctets(uint8_t* octets, size_t length, const BigNum* n);

// Bit length of the magnitude (0 for zero).
uint32_t BigNumBitLength(const BigNum* n);

extern const BigNum* const kBigNumOne;
extern const BigNum* const kBigNumTwo;
extern const BigNum* const kBigNumThree;
