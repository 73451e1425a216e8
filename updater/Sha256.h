#pragma once

#include <cstdint>

constexpr uint32_t kSha256Size = 32;

// SHA-256 of the data into 32 bytes: 0 when the digest was produced, 1 otherwise. Callers
// pre-fill the output with zeros, so a failed digest never matches.
int ComputeSha256(const uint8_t* data, uint32_t length, uint8_t* digest);
// The form the image classes call.
int Sha256(const uint8_t* data, uint32_t length, uint8_t* digest);
