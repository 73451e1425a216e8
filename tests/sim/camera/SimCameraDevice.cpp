#include "SimCameraDevice.h"

#include <algorithm>
#include <cstring>

namespace qxsim {

SimCameraDevice::SimCameraDevice(qx::CameraModel model, bool extendedExposure)
    : m_model(model), m_xu(extendedExposure) {
    SetVersions("5.8.14.0", 0x00010203);
}

void SimCameraDevice::SetVersions(const std::string& text, uint32_t isp) {
    std::memset(m_versionText, 0, sizeof m_versionText);
    std::memcpy(m_versionText, text.data(), std::min(text.size(), sizeof m_versionText));
    m_ispVersion = isp;
}

void SimCameraDevice::Reset() {
    ++m_generation;
    m_channel.Reset();
    Boot();
}

}  // namespace qxsim
