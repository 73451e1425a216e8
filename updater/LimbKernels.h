#pragma once

#include <cstddef>
#include <cstdint>

// Kernels on arrays of 64-bit limbs, least significant limb first. Carries and borrows are
// returned as a limb. Outputs may equal an input where noted; they never overlap otherwise.

// r = a + b (n limbs each); r may be a or b.
uint64_t LimbAdd(uint64_t* r, const uint64_t* a, const uint64_t* b, size_t n);
// r = a - b (n limbs each); r may be a or b.
uint64_t LimbSub(uint64_t* r, const uint64_t* a, const uint64_t* b, size_t n);
// r = a + w over n limbs; r may be a.
uint64_t LimbAddLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w);
// r = a - w over n limbs; r may be a.
uint64_t LimbSubLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w);
// r = a * w (n limbs), the top limb returned; r may be a.
uint64_t LimbMulLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w);
// r += a * w over n limbs; the limb that carries out of r is returned.
uint64_t LimbMulAddLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w);
// r -= a * w over n limbs; the limb that borrows out of r is returned.
uint64_t LimbMulSubLimb(uint64_t* r, const uint64_t* a, size_t n, uint64_t w);
// r = a * b, na + nb limbs; r overlaps neither input.
void LimbMul(uint64_t* r, const uint64_t* a, size_t na, const uint64_t* b, size_t nb);
// r = a * a, 2n limbs; r does not overlap a.
void LimbSqr(uint64_t* r, const uint64_t* a, size_t n);
// Magnitude compare of two n-limb arrays: 1 a > b, 0 equal, -1 a < b.
int LimbCompare(const uint64_t* a, const uint64_t* b, size_t n);
// Limbs in use once leading zero limbs are dropped (0 for zero).
size_t LimbTrim(const uint64_t* a, size_t n);
// Bit length of an n-limb number (0 for zero).
uint32_t LimbBitLength(const uint64_t* a, size_t n);
// Long division by a divisor whose top limb is not zero: the quotient (nu - nv + 1 limbs, or one
// when nu < nv; may be null) and the remainder, which replaces the low nv limbs of u (the rest of u
// is cleared). work holds nu + nv + 1 limbs. A dividend shorter than the divisor is its own
// remainder.
void LimbDivide(uint64_t* q, uint64_t* u, size_t nu, const uint64_t* v, size_t nv, uint64_t* work);
// Big-endian octets to n limbs (octets beyond n limbs are dropped from the top).
void OctetsToLimbs(uint64_t* r, size_t n, const uint8_t* octets, size_t length);
// n limbs to exactly length big-endian octets, right-aligned (the caller checks the fit).
void LimbsToOctets(uint8_t* octets, size_t length, const uint64_t* a, size_t n);
// -n0^-1 mod 2^64 of an odd limb.
uint64_t LimbNegInverse(uint64_t n0);
