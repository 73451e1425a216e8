#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FirmwareFixtures.h"
#include "KeyBlock.h"
#include "RsaPublicDecrypt.h"
#include "Sha256.h"

using namespace fixtures;

namespace {

std::string hex(const uint8_t* p, size_t n) {
    std::string out;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof(buf), "%02x", p[i]);
        out += buf;
    }
    return out;
}

TEST(Sha256, KnownAnswers) {
    const std::pair<std::string, std::string> rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& row : rows) {
        uint8_t digest[32] = {};
        EXPECT_EQ(0, ComputeSha256(reinterpret_cast<const uint8_t*>(row.first.data()),
                                   static_cast<uint32_t>(row.first.size()), digest));
        EXPECT_EQ(row.second, hex(digest, 32)) << '"' << row.first << '"';
        uint8_t again[32] = {};
        EXPECT_EQ(0, Sha256(reinterpret_cast<const uint8_t*>(row.first.data()),
                            static_cast<uint32_t>(row.first.size()), again));
        EXPECT_EQ(0, memcmp(digest, again, 32));
    }
    // Image-sized buffers agree with OpenSSL's one-shot digest.
    for (uint32_t size : {0x50000u, 0x60000u}) {
        const Bytes data = SampleBytes(size, size);
        uint8_t digest[32] = {};
        ASSERT_EQ(0, Sha256(data.data(), size, digest));
        const Digest want = Sha256Of(data.data(), data.size());
        EXPECT_EQ(0, memcmp(want.data(), digest, 32)) << size;
    }
}

TEST(KeyBlock, BuiltInKeyIsTheConfiguredFile) {
    std::FILE* f = std::fopen(QX_CONFIGURED_KEY_BLOCK, "rb");
    ASSERT_NE(nullptr, f) << QX_CONFIGURED_KEY_BLOCK;
    uint8_t bytes[kKeyBlockSize + 1];
    const size_t n = std::fread(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    ASSERT_EQ(kKeyBlockSize, n);
    EXPECT_EQ(0, memcmp(bytes, BuiltInKeyBlock().bytes, kKeyBlockSize));
    EXPECT_FALSE(IsBlankKeyBlock(BuiltInKeyBlock().bytes));
    uint8_t blank[kKeyBlockSize];
    memset(blank, 0xFF, sizeof(blank));
    EXPECT_TRUE(IsBlankKeyBlock(blank));
    blank[259] = 0xFE;
    EXPECT_FALSE(IsBlankKeyBlock(blank));
}

class RsaPublicDecryptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys = new std::vector<TestKey>;
        for (uint32_t e : {3u, 65537u, 0xFFFFFFFFu}) keys->push_back(TestKey::Generate(e));
    }
    static void TearDownTestSuite() {
        delete keys;
        keys = nullptr;
    }
    static std::vector<TestKey>* keys;
};
std::vector<TestKey>* RsaPublicDecryptTest::keys = nullptr;

TEST_F(RsaPublicDecryptTest, EqualsTheLowBytesOfOpenSslsRawPublicOperation) {
    for (const TestKey& key : *keys) {
        const KeyBlock block = key.keyBlock();
        uint32_t e;
        memcpy(&e, block.bytes + 256, 4);
        for (int i = 0; i < 8; ++i) {
            // Random values below n: clear the top byte.
            Signature s;
            RAND_bytes(s.data(), static_cast<int>(s.size()));
            s[255] = 0;
            std::array<uint8_t, 256> raw;
            ASSERT_TRUE(key.publicRaw(s, &raw));
            uint8_t digest[32] = {};
            ASSERT_TRUE(RsaPublicDecrypt(s.data(), 256, digest, block.bytes, kKeyBlockSize));
            EXPECT_EQ(hex(raw.data() + 224, 32), hex(digest, 32)) << "e=" << e;
        }
        // A genuine signature gives back the digest it was made for.
        const Digest d = Sha256Of(reinterpret_cast<const uint8_t*>("image"), 5);
        const Signature s = key.sign(d);
        uint8_t digest[32] = {};
        ASSERT_TRUE(RsaPublicDecrypt(s.data(), 256, digest, block.bytes, kKeyBlockSize));
        EXPECT_EQ(hex(d.data(), 32), hex(digest, 32)) << "e=" << e;
    }
}

TEST_F(RsaPublicDecryptTest, ShortResultsComeFromAFixedWidthExport) {
    const KeyBlock block = (*keys)[1].keyBlock();
    Signature s = {};
    uint8_t digest[32];
    memset(digest, 0xAA, sizeof(digest));
    s[0] = 1;  // 1^e = 1: one octet
    ASSERT_TRUE(RsaPublicDecrypt(s.data(), 256, digest, block.bytes, kKeyBlockSize));
    uint8_t one[32] = {};
    one[31] = 1;
    EXPECT_EQ(hex(one, 32), hex(digest, 32));
    s[0] = 0;  // 0^e = 0
    ASSERT_TRUE(RsaPublicDecrypt(s.data(), 256, digest, block.bytes, kKeyBlockSize));
    EXPECT_EQ(std::string(64, '0'), hex(digest, 32));
}

TEST_F(RsaPublicDecryptTest, RefusesSignaturesAndKeysThatCannotBeGenuine) {
    const KeyBlock good = (*keys)[1].keyBlock();
    const Signature genuine = (*keys)[1].sign(Digest{});
    struct Row {
        const char* what;
        void (*spoil)(KeyBlock& key, Signature& s);
        uint32_t signatureLength;
        uint32_t keyLength;
    };
    const Row rows[] = {
        {"s = n", [](KeyBlock& k, Signature& s) { memcpy(s.data(), k.bytes, 256); }, 256, 260},
        {"s above n", [](KeyBlock&, Signature& s) { s.fill(0xFF); }, 256, 260},
        {"exponent 0", [](KeyBlock& k, Signature&) { memset(k.bytes + 256, 0, 4); }, 256, 260},
        {"exponent even", [](KeyBlock& k, Signature&) { k.bytes[256] = 0x00; }, 256, 260},
        {"modulus even", [](KeyBlock& k, Signature&) { k.bytes[0] &= 0xFE; }, 256, 260},
        {"short signature", [](KeyBlock&, Signature&) {}, 255, 260},
        {"short key block", [](KeyBlock&, Signature&) {}, 256, 259},
    };
    for (const Row& row : rows) {
        KeyBlock key = good;
        Signature s = genuine;
        row.spoil(key, s);
        uint8_t digest[32];
        memset(digest, 0x5A, sizeof(digest));
        EXPECT_FALSE(
            RsaPublicDecrypt(s.data(), row.signatureLength, digest, key.bytes, row.keyLength))
            << row.what;
        for (uint8_t b : digest) EXPECT_EQ(0x5A, b) << row.what << ": output untouched";
    }
}

}  // namespace
