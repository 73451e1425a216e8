#include "SimFirmwareBoot.h"

#include <openssl/evp.h>

#include <cstring>

#include "SimCameraDevice.h"
#include "SimSpiFlash.h"

namespace qxsim {

namespace {

constexpr uint8_t kBootIdentifier[16] = {0xcd, 0x99, 0x3b, 0x84, 0x8c, 0x9a, 0x6a, 0x4d,
                                         0x9c, 0xec, 0xfc, 0x35, 0xf7, 0x7e, 0x4e, 0x75};
constexpr uint32_t kHeaderSize = 104;
constexpr uint8_t kStatusSelector = 20;
constexpr uint32_t kSafeBit = 1u << 21;
constexpr uint32_t kProtectedEnd = 0xA0000;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

SimFirmwareBoot::Digest sha256(const uint8_t* data, size_t length) {
    SimFirmwareBoot::Digest d = {};
    unsigned int produced = 0;
    EVP_Digest(data, length, d.data(), &produced, EVP_sha256(), nullptr);
    return d;
}

}  // namespace

std::shared_ptr<SimFirmwareBoot> SimFirmwareBoot::Install(SimCameraDevice& device,
                                                          std::shared_ptr<SimSpiFlash> flash) {
    auto boot = std::make_shared<SimFirmwareBoot>(std::move(flash));
    std::weak_ptr<SimFirmwareBoot> weak = boot;
    device.SetBootHandler([weak](SimCameraDevice& d) {
        if (auto b = weak.lock()) b->Boot(d);
    });
    return boot;
}

SimFirmwareBoot::SimFirmwareBoot(std::shared_ptr<SimSpiFlash> flash) : m_flash(std::move(flash)) {}

void SimFirmwareBoot::AddKnownFirmware(const Digest& codeDigest, const std::string& versionText) {
    m_known[codeDigest] = versionText;
}

bool SimFirmwareBoot::Bootable(uint32_t address) const {
    const uint8_t* p = m_flash->Image().data() + address;
    if (std::memcmp(p + 4, kBootIdentifier, sizeof kBootIdentifier) != 0) return false;
    const uint32_t dataLength = le32(p + 24), codeLength = le32(p + 64);
    if (uint64_t(kHeaderSize) + dataLength + codeLength > kPartitionSize) return false;
    return sha256(p + kHeaderSize, dataLength) == *reinterpret_cast<const Digest*>(p + 32) &&
           sha256(p + kHeaderSize + dataLength, codeLength) ==
               *reinterpret_cast<const Digest*>(p + 72);
}

int SimFirmwareBoot::Boot(SimCameraDevice& device) {
    ++m_boots;
    m_booted = kNothing;
    std::string version;
    const uint32_t partitions[2] = {kApplicationPartition, kRecoveryPartition};
    for (int i = 0; i < 2; ++i) {
        if (!Bootable(partitions[i])) continue;
        m_booted = i;
        const uint8_t* p = m_flash->Image().data() + partitions[i];
        const Digest code = *reinterpret_cast<const Digest*>(p + 72);
        auto known = m_known.find(code);
        version = known != m_known.end() ? known->second : "0.0.0." + std::to_string(le32(p + 20));
        break;
    }
    device.SetVersions(version, device.IspVersion());
    return m_booted;
}

void SimFirmwareBoot::SetSafeMode(SimCameraDevice& device, bool on) {
    auto* status = device.XU().Find(kStatusSelector);
    uint32_t word = le32(status->value.data());
    word = on ? word | kSafeBit : word & ~kSafeBit;
    for (int i = 0; i < 4; ++i) status->value[i] = uint8_t(word >> (8 * i));
    m_flash->SetSelfErasingBelow(on ? kProtectedEnd : 0);
}

}  // namespace qxsim
