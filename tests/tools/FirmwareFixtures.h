#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KeyBlock.h"
#include "QXCalibRectParameters.h"

// Test firmware made on the spot with libcrypto: RSA key pairs and their key blocks, signed and
// unsigned hexadecimal-record images, depth-chip .ibin images, ISP images and complete packages.
namespace fixtures {

using Bytes = std::vector<uint8_t>;
using Digest = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 256>;

class TestKey {
public:
    // A fresh RSA key pair of the given modulus size and public exponent.
    static TestKey Generate(uint32_t exponent = 65537, int bits = 2048);

    KeyBlock keyBlock() const;
    // The signature of a digest as the updater reads it (little-endian integer): the digest
    // in the low 32 bytes of a PKCS #1 type 1 block, raised to the private exponent.
    Signature sign(const Digest& digest) const;
    // OpenSSL's raw public operation (no padding) on a little-endian signature: s^e mod n as
    // 256 big-endian bytes; false when OpenSSL refuses it (s >= n).
    bool publicRaw(const Signature& signature, std::array<uint8_t, 256>* out) const;
    std::string privatePem() const;
    EVP_PKEY* pkey() const { return m_key.get(); }

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

// The two sections of a hexadecimal-record image: data at 0x3FFF0000 + dataOffset and code at
// 0x40000000 + codeOffset (linear addresses).
struct HexImage {
    Bytes data;
    Bytes code;
    uint16_t dataOffset = 0;
    uint32_t codeOffset = 0;
};

// Deterministic filler bytes.
Bytes SampleBytes(size_t length, uint32_t seed);
HexImage SampleHexImage(size_t dataLength, size_t codeLength, uint32_t seed);

// The records of an image (extended-address, data and end records).
std::string HexRecords(const HexImage& image);
// SHA-256 of the sections as the partition holds them (code padded with 0xFF to 4 bytes).
Digest DataDigest(const HexImage& image);
Digest CodeDigest(const HexImage& image);
Digest Sha256Of(const uint8_t* data, size_t length);

// A head of the version text and a line end, then the records.
std::string UnsignedHexImage(const std::string& version, const HexImage& image);
// The version text, a '.', both signatures as hexadecimal pairs each followed by a space, a
// line end, then the records.
std::string SignedHead(const std::string& version, const Signature& s1, const Signature& s2);
std::string SignedHexImage(const std::string& version, const HexImage& image, const TestKey& key);

// .ibin: u32 L, L bytes of version text, SHA-256 of the image, the image.
Bytes TolvarImageFile(const std::string& version, const Bytes& image);
// A 128 KB ISP image whose version bytes (4102, 4103) are v1 and v2.
Bytes IspImage(uint8_t v1, uint8_t v2, uint32_t seed);

struct PackageEntry {
    uint32_t type;
    std::array<uint32_t, 4> version;
    Bytes image;
};
// Package head (four version numbers), the entry list and the images after it.
Bytes Package(const std::array<uint32_t, 4>& version, const std::vector<PackageEntry>& entries);

// A committed firmware partition as the camera's flash holds it: the 104-byte header with the
// boot identifier, revision, lengths, load addresses and digests, then data and code, the rest of
// the 0x50000-byte partition erased.
Bytes CommittedPartition(const HexImage& image, uint32_t revision);

// A calibration with one rectified mode inside 1280 x 800 raw images.
QXCalibRectParameters SampleCalibration();
// Calibration region 0 as a formatted camera holds it: the sample calibration, the serial number
// at byte 2048 and the erase counter (0) in the last word.
Bytes CalibrationRegion(uint32_t serial);

Bytes ToBytes(const std::string& text);
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace fixtures
