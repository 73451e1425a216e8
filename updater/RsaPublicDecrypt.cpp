#include "RsaPublicDecrypt.h"

#include <cstring>
#include <memory>

#include "BigNum.h"
#include "KeyBlock.h"
#include "LittleEndian.h"
#include "RsaPublicKey.h"
#include "Sha256.h"

namespace {

constexpr uint32_t kModulusWords = 64;
constexpr uint32_t kModulusBits = 2048;
constexpr uint32_t kExponentBits = 32;

uint32_t wordAt(const uint8_t* p, size_t i) {
    return qx::LoadLe32(p + 4 * i);
}

// A big number with room for the given words in a buffer of its own.
struct OwnedBigNum {
    explicit OwnedBigNum(uint32_t words) {
        uint32_t size;
        BigNumGetSize(words, &size);
        buffer = std::make_unique<uint8_t[]>(size);
        number = BigNumInit(words, buffer.get());
    }
    std::unique_ptr<uint8_t[]> buffer;
    BigNum* number;
};

void setFromWords(const uint8_t* bytes, uint32_t words, BigNum* n) {
    uint32_t w[kModulusWords];
    for (uint32_t i = 0; i < words; ++i) w[i] = wordAt(bytes, i);
    BigNumSetWords(1, words, w, n);
}

}  // namespace

bool RsaPublicDecrypt(const uint8_t* signature, uint32_t signatureLength, uint8_t* digest,
                      const uint8_t* keyBlock, uint32_t keyBlockLength) {
    if (signatureLength < kSignatureSize || keyBlockLength < kKeyBlockSize) return false;

    OwnedBigNum n(kModulusWords), e(1), s(kModulusWords), r(kModulusWords);
    setFromWords(keyBlock, kModulusWords, n.number);
    setFromWords(keyBlock + 4 * kModulusWords, 1, e.number);
    setFromWords(signature, kModulusWords, s.number);

    const uint32_t exponent = wordAt(keyBlock, kModulusWords);
    if (exponent == 0 || (exponent & 1) == 0 || (n.number->number[0] & 1) == 0) return false;
    int32_t order;
    BigNumCompare(s.number, n.number, &order);
    if (order != 2) return false;

    uint32_t keySize;
    RsaPublicKeyGetSize(kModulusBits, kExponentBits, &keySize);
    auto keyBuffer = std::make_unique<uint8_t[]>(keySize);
    RsaPublicKey* key = RsaPublicKeyInit(kModulusBits, kExponentBits, keyBuffer.get(), keySize);
    if (key == nullptr || RsaPublicKeySet(n.number, e.number, key) != kBigNumOk) return false;
    uint32_t workSize;
    RsaGetWorkSize(&workSize, key);
    auto work = std::make_unique<uint8_t[]>(workSize);
    if (RsaPublicExponentiate(s.number, r.number, key, work.get()) != kBigNumOk) return false;

    // A fixed-width export: a short result is padded with leading zeros, never read around.
    uint8_t block[kSignatureSize];
    if (BigNumToOctets(block, sizeof(block), r.number) != kBigNumOk) return false;
    std::memcpy(digest, block + sizeof(block) - kSha256Size, kSha256Size);
    return true;
}
