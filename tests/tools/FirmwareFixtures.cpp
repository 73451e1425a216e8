#include "FirmwareFixtures.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <stdexcept>

namespace fixtures {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("libcrypto: ") + what);
}

void appendLe32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void appendRecord(std::string& out, uint8_t type, uint16_t address, const uint8_t* data,
                  size_t count) {
    char buf[16];
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    std::snprintf(buf, sizeof(buf), ":%02X%04X%02X", static_cast<unsigned>(count), address, type);
    out += buf;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof(buf), "%02X", data[i]);
        out += buf;
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(buf, sizeof(buf), "%02X\n", static_cast<uint8_t>(0x100 - sum));
    out += buf;
}

void appendSection(std::string& out, uint32_t linear, const Bytes& bytes) {
    uint32_t extended = 0xFFFFFFFF;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint32_t address = linear + static_cast<uint32_t>(i);
        if ((address & 0xFFFF0000) != extended) {
            extended = address & 0xFFFF0000;
            const uint8_t ext[2] = {static_cast<uint8_t>(extended >> 24),
                                    static_cast<uint8_t>(extended >> 16)};
            appendRecord(out, 4, 0, ext, 2);
        }
        // Records never cross a 64 KB boundary.
        size_t count = std::min<size_t>(16, bytes.size() - i);
        count = std::min<size_t>(count, 0x10000 - (address & 0xFFFF));
        appendRecord(out, 0, static_cast<uint16_t>(address & 0xFFFF), bytes.data() + i, count);
        i += count;
    }
}

std::string hexPairs(const Signature& s) {
    std::string out;
    char buf[4];
    for (uint8_t b : s) {
        std::snprintf(buf, sizeof(buf), "%02x ", b);
        out += buf;
    }
    return out;
}

}  // namespace

TestKey TestKey::Generate(uint32_t exponent, int bits) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr), EVP_PKEY_CTX_free);
    check(ctx != nullptr, "context");
    check(EVP_PKEY_keygen_init(ctx.get()) > 0, "keygen init");
    check(EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) > 0, "bits");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> e(BN_new(), BN_free);
    check(e && BN_set_word(e.get(), exponent), "exponent");
    check(EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) > 0, "set exponent");
    EVP_PKEY* key = nullptr;
    check(EVP_PKEY_keygen(ctx.get(), &key) > 0, "keygen");
    TestKey result;
    result.m_key.reset(key, EVP_PKEY_free);
    return result;
}

KeyBlock TestKey::keyBlock() const {
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    check(EVP_PKEY_get_bn_param(m_key.get(), OSSL_PKEY_PARAM_RSA_N, &n) > 0, "n");
    check(EVP_PKEY_get_bn_param(m_key.get(), OSSL_PKEY_PARAM_RSA_E, &e) > 0, "e");
    KeyBlock block = {};
    check(BN_bn2lebinpad(n, block.bytes, 256) == 256, "n export");
    check(BN_bn2lebinpad(e, block.bytes + 256, 4) == 4, "e export");
    BN_free(n);
    BN_free(e);
    return block;
}

Signature TestKey::sign(const Digest& digest) const {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(m_key.get(), nullptr), EVP_PKEY_CTX_free);
    check(ctx && EVP_PKEY_sign_init(ctx.get()) > 0, "sign init");
    check(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) > 0, "padding");
    Signature big = {};
    size_t length = big.size();
    check(EVP_PKEY_sign(ctx.get(), big.data(), &length, digest.data(), digest.size()) > 0 &&
              length == big.size(),
          "sign");
    std::reverse(big.begin(), big.end());
    return big;
}

bool TestKey::publicRaw(const Signature& signature, std::array<uint8_t, 256>* out) const {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(m_key.get(), nullptr), EVP_PKEY_CTX_free);
    check(ctx && EVP_PKEY_verify_recover_init(ctx.get()) > 0, "recover init");
    check(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) > 0, "padding");
    Signature big = signature;
    std::reverse(big.begin(), big.end());
    size_t length = out->size();
    if (EVP_PKEY_verify_recover(ctx.get(), out->data(), &length, big.data(), big.size()) <= 0) {
        return false;
    }
    // Right-align a short result.
    std::copy_backward(out->begin(), out->begin() + length, out->end());
    std::fill(out->begin(), out->end() - length, 0);
    return true;
}

std::string TestKey::privatePem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    check(bio && PEM_write_bio_PrivateKey(bio.get(), m_key.get(), nullptr, nullptr, 0, nullptr,
                                          nullptr) > 0,
          "pem");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

Bytes SampleBytes(size_t length, uint32_t seed) {
    Bytes out(length);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

HexImage SampleHexImage(size_t dataLength, size_t codeLength, uint32_t seed) {
    HexImage image;
    image.data = SampleBytes(dataLength, seed);
    image.code = SampleBytes(codeLength, seed + 1);
    return image;
}

std::string HexRecords(const HexImage& image) {
    std::string out;
    appendSection(out, 0x3FFF0000u + image.dataOffset, image.data);
    appendSection(out, 0x40000000u + image.codeOffset, image.code);
    out += ":00000001FF\n";
    return out;
}

Digest Sha256Of(const uint8_t* data, size_t length) {
    Digest d = {};
    unsigned int produced = 0;
    check(EVP_Digest(data, length, d.data(), &produced, EVP_sha256(), nullptr) > 0, "digest");
    return d;
}

Digest DataDigest(const HexImage& image) {
    return Sha256Of(image.data.data(), image.data.size());
}

Digest CodeDigest(const HexImage& image) {
    Bytes code = image.code;
    while (code.size() % 4 != 0) code.push_back(0xFF);
    return Sha256Of(code.data(), code.size());
}

std::string UnsignedHexImage(const std::string& version, const HexImage& image) {
    return version + "\n" + HexRecords(image);
}

std::string SignedHead(const std::string& version, const Signature& s1, const Signature& s2) {
    return version + "." + hexPairs(s1) + hexPairs(s2) + "\n";
}

std::string SignedHexImage(const std::string& version, const HexImage& image, const TestKey& key) {
    return SignedHead(version, key.sign(DataDigest(image)), key.sign(CodeDigest(image))) +
           HexRecords(image);
}

Bytes TolvarImageFile(const std::string& version, const Bytes& image) {
    Bytes out;
    appendLe32(out, static_cast<uint32_t>(version.size()));
    out.insert(out.end(), version.begin(), version.end());
    const Digest d = Sha256Of(image.data(), image.size());
    out.insert(out.end(), d.begin(), d.end());
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes IspImage(uint8_t v1, uint8_t v2, uint32_t seed) {
    Bytes out = SampleBytes(0x20000, seed);
    out[4102] = v1;
    out[4103] = v2;
    return out;
}

Bytes Package(const std::array<uint32_t, 4>& version, const std::vector<PackageEntry>& entries) {
    Bytes out;
    for (uint32_t v : version) appendLe32(out, v);
    uint32_t offset = static_cast<uint32_t>(16 + 36 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& e = entries[i];
        appendLe32(out, e.type);
        for (uint32_t v : e.version) appendLe32(out, v);
        appendLe32(out, i + 1 < entries.size() ? 1 : 0);
        appendLe32(out, 0);
        appendLe32(out, offset);
        appendLe32(out, static_cast<uint32_t>(e.image.size()));
        offset += static_cast<uint32_t>(e.image.size());
    }
    for (const PackageEntry& e : entries) out.insert(out.end(), e.image.begin(), e.image.end());
    return out;
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    if (std::fclose(f) != 0 || written != bytes.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes CommittedPartition(const HexImage& image, uint32_t revision) {
    Bytes bytes(104, 0);
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    Bytes code = image.code;
    while (code.size() % 4) code.push_back(0xFF);
    put(0, 4);
    const uint8_t id[16] = {0xcd, 0x99, 0x3b, 0x84, 0x8c, 0x9a, 0x6a, 0x4d,
                            0x9c, 0xec, 0xfc, 0x35, 0xf7, 0x7e, 0x4e, 0x75};
    std::memcpy(&bytes[4], id, 16);
    put(20, revision);
    put(24, uint32_t(image.data.size()));
    put(28, 0x3FFF0000u + image.dataOffset);
    const Digest dd = DataDigest(image);
    std::memcpy(&bytes[32], dd.data(), 32);
    put(64, uint32_t(code.size()));
    put(68, 0x40000000u + image.codeOffset);
    const Digest cd = CodeDigest(image);
    std::memcpy(&bytes[72], cd.data(), 32);
    bytes.insert(bytes.end(), image.data.begin(), image.data.end());
    bytes.insert(bytes.end(), code.begin(), code.end());
    if (bytes.size() > 0x50000) throw std::runtime_error("image larger than a partition");
    bytes.resize(0x50000, 0xFF);
    return bytes;
}

QXCalibRectParameters SampleCalibration() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 1;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {600, 600, 320, 240, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int s = 0; s < 2; ++s) {
        std::memcpy(c.Rleft[s], identity, sizeof identity);
        std::memcpy(c.Rright[s], identity, sizeof identity);
    }
    c.B[0] = -58.8f;
    return c;
}

Bytes CalibrationRegion(uint32_t serial) {
    Bytes region(4096, 0xFF);
    for (int i = 0; i < 4; ++i) region[2048 + i] = uint8_t(serial >> (8 * i));
    for (int i = 0; i < 4; ++i) region[4092 + i] = 0;
    if (!serializeCalibRectParametersToRegion(SampleCalibration(), region.data(), region.size())) {
        throw std::runtime_error("cannot serialise the sample calibration");
    }
    return region;
}

}  // namespace fixtures
