#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qxsim {

class SimCameraDevice;
class SimSpiFlash;

// What the camera's boot loader does on a reset or restart: it starts the application
// partition (0x00000) when its header is committed (boot identifier in bytes 4..19), its
// lengths fit the partition and both section digests match; otherwise the recovery partition
// (0x50000) under the same checks; otherwise nothing runs. The firmware version it reports is
// the one registered for the started image's code digest.
//
// Safe (signed) firmware sets bit 21 of the status word (selector 20) and erases the partition
// sectors itself while a page write runs, so the host sends no partition erase; pages then
// have to come in order within a sector.
class SimFirmwareBoot {
public:
    static constexpr uint32_t kApplicationPartition = 0x00000;
    static constexpr uint32_t kRecoveryPartition = 0x50000;
    static constexpr uint32_t kPartitionSize = 0x50000;
    static constexpr int kNothing = -1;
    using Digest = std::array<uint8_t, 32>;

    // Becomes the device's boot handler.
    static std::shared_ptr<SimFirmwareBoot> Install(SimCameraDevice& device,
                                                    std::shared_ptr<SimSpiFlash> flash);

    explicit SimFirmwareBoot(std::shared_ptr<SimSpiFlash> flash);

    // The version text the camera reports while it runs an image with this code digest.
    void AddKnownFirmware(const Digest& codeDigest, const std::string& versionText);

    // Picks the partition to run and reports its version; 0 application, 1 recovery, -1 none.
    int Boot(SimCameraDevice& device);
    int BootedPartition() const { return m_booted; }
    uint32_t Boots() const { return m_boots; }

    // The partition at address could be started: committed, lengths inside, digests right.
    bool Bootable(uint32_t address) const;

    void SetSafeMode(SimCameraDevice& device, bool on);

private:
    std::shared_ptr<SimSpiFlash> m_flash;
    std::map<Digest, std::string> m_known;
    int m_booted = kNothing;
    uint32_t m_boots = 0;
};

}  // namespace qxsim
