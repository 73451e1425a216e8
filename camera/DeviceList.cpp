#include "DeviceList.h"

#include <sys/stat.h>

#include <cstring>

#include "DeviceIo.h"
#include "InterfaceName.h"
#include "InterfaceNames.h"

namespace {
constexpr const char* kVideoDevicePrefix = "/dev/video";
}  // namespace

void CDeviceList::Scan() {
    m_entries.clear();
    for (uint16_t& counter : m_ordinals) counter = 0;
    qx::DeviceIo& io = qx::CurrentDeviceIo();
    for (int n = 0; n < kMaxVideoNodes; ++n) {
        const std::string device = kVideoDevicePrefix + std::to_string(n);
        struct stat st;
        // Nodes are numbered without gaps: the first missing one ends the list.
        if (io.Stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) break;
        std::string name;
        if (qx::ReadInterfaceName(io, n, &name) != qx::InterfaceNameRead::kRead) continue;
        for (const char* prefix : qx::kModelPrefixes) {
            if (name.compare(0, std::strlen(prefix), prefix) == 0) {
                AddEntry(name);
                break;
            }
        }
    }
}

void CDeviceList::AddEntry(const std::string& interfaceName) {
    // Depth names first, then Left-Right, then RGB; within a kind K412, K520, K410.
    for (int kind = 0; kind < kKinds; ++kind) {
        for (qx::CameraModel model : {qx::kModelK412, qx::kModelK520, qx::kModelK410}) {
            if (interfaceName != qx::kInterfaceNames[model][kind]) continue;
            m_entries.push_back({m_ordinals[kind]++, static_cast<uint16_t>(kind), 0});
            return;
        }
    }
}

uint32_t CDeviceList::GetCount() {
    if (m_entries.empty()) Scan();
    return static_cast<uint32_t>(m_entries.size());
}

int32_t CDeviceList::GetKind(uint32_t index) const {
    return index < m_entries.size() ? m_entries[index].kind : -1;
}

int32_t CDeviceList::GetOrdinal(uint32_t index) const {
    return index < m_entries.size() ? m_entries[index].ordinal : -1;
}

int32_t CDeviceList::GetSerialNumber(uint32_t index) const {
    return index < m_entries.size() ? m_entries[index].serialNumber : -1;
}

void CDeviceList::SetSerialNumber(uint32_t index, int32_t serial) {
    if (index < m_entries.size()) m_entries[index].serialNumber = serial;
}

int32_t CDeviceList::GetSerialNumberOfCamera(uint32_t n) const {
    if (m_entries.empty() || n >= m_entries.size()) return -1;
    for (const DeviceListEntry& e : m_entries) {
        if (e.ordinal == n) return e.serialNumber;
    }
    return -1;
}
