#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One camera video node: which camera of its kind it belongs to, its kind and the serial number
// of its camera.
struct DeviceListEntry {
    uint16_t ordinal;
    uint16_t kind;  // 0 Depth, 1 Left-Right, 2 RGB
    int32_t serialNumber;
};

// The camera nodes of the machine in ascending /dev/video order; an entry's position is its node
// number. The three nodes of one camera share an ordinal.
class CDeviceList {
public:
    static constexpr int kMaxVideoNodes = 64;
    static constexpr int kKinds = 3;

    // Rebuilds the list from /dev/video0 up to the first missing node.
    void Scan();
    // Appends an entry for one of the nine camera interface names; any other text adds nothing.
    void AddEntry(const std::string& interfaceName);

    // Scans first while the list is empty.
    uint32_t GetCount();
    int32_t GetKind(uint32_t index) const;
    int32_t GetOrdinal(uint32_t index) const;
    int32_t GetSerialNumber(uint32_t index) const;
    void SetSerialNumber(uint32_t index, int32_t serial);
    int32_t GetSerialNumberOfCamera(uint32_t n) const;

private:
    std::vector<DeviceListEntry> m_entries;
    uint16_t m_ordinals[kKinds] = {0, 0, 0};
};
