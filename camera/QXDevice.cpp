#include "QXDevice.h"

#include <climits>
#include <cstring>
#include <sstream>
#include <string>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "FrameGrabber.h"
#include "QXDeviceMgr.h"
#include "QXUVC.h"

namespace {
// The camera appends one line to every Z and Left-Right frame; the Left-Right images are 12
// pixels wider and higher than the Z image.
constexpr int32_t kLRMargin = 12;
constexpr int32_t kFormatYUYV = 20;
constexpr int32_t kFormatPacked22 = 22;

// Mode tables count the appended line; the lists do not.
int32_t WithoutExtraLine(int32_t height) {
    return height == INT32_MIN ? height : height - 1;
}
}  // namespace

QXDevice::QXDevice(QXUVC* transport, bool noSync, bool lrOnly)
    : m_uvc(transport), m_ownsUvc(transport == nullptr), m_noSync(noSync), m_ownsFlash(true) {
    if (!m_uvc) m_uvc = CreateQXUVC();
    m_frameGrabber = new FrameGrabber(m_uvc);
    m_isOpen = m_uvc->Open(0, lrOnly);
    if (!m_isOpen) return;
    setUpFlash();
}

QXDevice::QXDevice(int32_t serialNumber, bool noSync, bool withFlash, bool lrOnly)
    : m_ownsUvc(true), m_noSync(noSync), m_ownsFlash(true), m_serialNumber(serialNumber) {
    lookUpVideoNodes();
    m_uvc = CreateQXUVC();
    m_frameGrabber = new FrameGrabber(m_uvc);
    m_isOpen = m_lrNode == -1 ? m_uvc->Open(0, lrOnly) : m_uvc->OpenNodes(m_lrNode, m_thirdNode);
    if (m_isOpen && withFlash) setUpFlash();
}

QXDevice::QXDevice(CFlashAccess* flashAccess, CFlashFileSystem* fileSystem, int32_t serialNumber,
                   bool lrOnly)
    : m_noSync(true), m_serialNumber(serialNumber) {
    if (!flashAccess) return;
    lookUpVideoNodes();
    m_uvc = flashAccess->Transport();
    // A flash access always carries a transport; without one there is nothing to open.
    if (!m_uvc) return;
    m_frameGrabber = new FrameGrabber(m_uvc);
    m_isOpen = m_lrNode == -1 ? m_uvc->Open(0, lrOnly) : m_uvc->OpenNodes(m_lrNode, m_thirdNode);
    m_flashAccess = flashAccess;
    if (!m_isOpen) return;
    std::memset(m_firmwareVersion, 0, sizeof m_firmwareVersion);
    m_ispVersion = 0;
    parseFirmwareVersion();
    m_fileSystem = fileSystem;
    if (m_fileSystem) m_fileSystem->Open(true, true);
}

QXDevice::~QXDevice() {
    if (m_ownsFlash) {
        if (m_fileSystem) {
            m_fileSystem->Close();
            delete m_fileSystem;
            m_fileSystem = nullptr;
        }
        if (m_flashAccess) {
            delete m_flashAccess;
            m_flashAccess = nullptr;
        }
        if (m_ownsUvc) {
            DeleteQXUVC(m_uvc);
            m_uvc = nullptr;
        }
    }
    delete m_frameGrabber;
}

void QXDevice::setUpFlash() {
    m_flashAccess = new CFlashAccess(m_uvc, 0, nullptr);
    std::memset(m_firmwareVersion, 0, sizeof m_firmwareVersion);
    m_ispVersion = 0;
    parseFirmwareVersion();
    m_fileSystem = new CFlashFileSystem(m_flashAccess);
    m_fileSystem->Open(true, true);
}

void QXDevice::lookUpVideoNodes() {
    m_depthNode = -1;
    m_lrNode = -1;
    m_thirdNode = -1;
    if (m_serialNumber == -1 || !g_deviceMgr) return;
    g_deviceMgr->findCamera(m_serialNumber, &m_depthNode, &m_lrNode, &m_thirdNode);
}

bool QXDevice::readVersions() {
    if (!m_flashAccess) return false;
    CFlashAccess::VersionText text = {};
    uint32_t isp = 0;
    if (!m_flashAccess->ReadVersions(text, &isp)) return false;
    // The text holds at most 16 bytes and its terminator; everything after stays zero.
    std::memset(m_firmwareVersion, 0, sizeof m_firmwareVersion);
    std::memcpy(m_firmwareVersion, text, CFlashAccess::kVersionTextSize);
    m_ispVersion = isp;
    return true;
}

void QXDevice::parseFirmwareVersion() {
    if (!m_flashAccess) return;
    readVersions();

    std::string text(m_firmwareVersion, strnlen(m_firmwareVersion, sizeof m_firmwareVersion));
    for (char& c : text) {
        if (c == '.') c = ' ';
    }
    std::istringstream in(text);
    int first = 0, second = 0, third = 0, fourth = 0;
    in >> first >> second >> third >> fourth;
    if (in.fail() || third != 0) {
        // Unknown or development firmware is taken to have every feature.
        m_fwPackedRaw10 = true;
        m_fwDiscovery = true;
        m_fwPowerLine = true;
        return;
    }
    if (fourth > 60) m_fwPackedRaw10 = true;
    if (fourth > 61) m_fwDiscovery = true;
    m_fwPowerLine = false;
}

void QXDevice::buildLRZModeList() {
    if (!m_uvc) return;
    const StreamMode* zModes = nullptr;
    const StreamMode* lrModes = nullptr;
    const int32_t zCount = m_uvc->GetModes(kStreamZ, &zModes, m_depthNode);
    if (zCount <= 0 || !zModes) return;
    const int32_t lrCount = m_uvc->GetModes(kStreamLeftRight, &lrModes, m_lrNode);
    if (lrCount <= 0 || !lrModes) return;

    m_lrzModeCount = 0;
    for (int32_t l = 0; l < lrCount; ++l) {
        const StreamMode& lr = lrModes[l];
        for (int32_t z = 0; z < zCount; ++z) {
            const StreamMode& zm = zModes[z];
            // Widened to 64 bits: the tables come from the camera.
            if (int64_t(lr.height) != int64_t(zm.height) + kLRMargin ||
                int64_t(lr.width) != int64_t(zm.width) + kLRMargin ||
                lr.frameRate != zm.frameRate) {
                continue;
            }
            const LRZModeEntry entry{zm.width,    WithoutExtraLine(zm.height), zm.format,
                                     lr.width,    WithoutExtraLine(lr.height), lr.format,
                                     lr.frameRate};
            if (m_lrzModeCount > 0 &&
                std::memcmp(&m_lrzModes[m_lrzModeCount - 1], &entry, sizeof entry) == 0) {
                continue;
            }
            // The list is full: further pairs are not offered.
            if (m_lrzModeCount == kMaxModes) return;
            m_lrzModes[m_lrzModeCount++] = entry;
        }
    }
}

void QXDevice::buildThirdModeList() {
    if (!m_uvc) return;
    const StreamMode* modes = nullptr;
    const int32_t count = m_uvc->GetModes(kStreamThird, &modes, m_thirdNode);
    if (count <= 0 || !modes) return;

    m_thirdModeCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const StreamMode& m = modes[i];
        const bool noExtraLine = m.format == kFormatYUYV || m.format == kFormatPacked22;
        const ThirdModeEntry entry{m.width, noExtraLine ? m.height : WithoutExtraLine(m.height),
                                   m.frameRate, m.format};
        if (m_thirdModeCount > 0 &&
            std::memcmp(&m_thirdModes[m_thirdModeCount - 1], &entry, sizeof entry) == 0) {
            continue;
        }
        if (m_thirdModeCount == kMaxModes) return;
        m_thirdModes[m_thirdModeCount++] = entry;
    }
}

uint32_t QXDevice::getLRZModeCount() {
    if (m_lrzModeCount == 0) buildLRZModeList();
    return m_lrzModeCount;
}

uint32_t QXDevice::getThirdModeCount() {
    if (m_thirdModeCount == 0) buildThirdModeList();
    return m_thirdModeCount;
}
