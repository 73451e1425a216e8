#include "QXDeviceMgr.h"

#include <algorithm>

#include "DeviceIo.h"
#include "QXUVC.h"

std::shared_ptr<QXDeviceMgr> g_deviceMgr = std::make_shared<QXDeviceMgr>();

namespace {
constexpr int32_t kKindLeftRight = 1;
constexpr uint32_t kNoSerial = 0;
constexpr uint32_t kBlankSerial = 0xFFFFFFFFu;
}  // namespace

QXDeviceMgr::QXDeviceMgr() : m_list(new CDeviceList()), m_reader(&FlashSerialNumberReader()) {}

QXDeviceMgr::~QXDeviceMgr() = default;

void QXDeviceMgr::setSerialNumberReader(SerialNumberReader* reader) {
    m_reader = reader ? reader : &FlashSerialNumberReader();
}

int32_t QXDeviceMgr::getCameraCount() {
    return static_cast<int32_t>(m_list->GetCount() / 3);
}

bool QXDeviceMgr::readSerialNumbers(int32_t count) {
    if (count <= 0) return false;
    const uint32_t nodes = std::min<uint32_t>(static_cast<uint32_t>(count), m_list->GetCount());
    bool anyRead = false;
    bool allRead = true;
    // Every camera is read: one without a serial number must not keep the others unnamed.
    for (uint32_t i = 0; i < nodes; ++i) {
        if (m_list->GetKind(i) != kKindLeftRight) continue;
        QXUVC* transport = CreateQXUVC();
        if (!transport) return false;
        const int32_t ordinal = m_list->GetOrdinal(i);
        if (!transport->OpenNodes(static_cast<int32_t>(i), kNodeNone)) {
            DeleteQXUVC(transport);
            allRead = false;
            continue;
        }
        uint32_t serial = kNoSerial;
        if (!m_reader->ReadSerialNumber(*transport, &serial)) serial = kNoSerial;
        for (uint32_t j = 0; j < m_list->GetCount(); ++j) {
            if (m_list->GetOrdinal(j) == ordinal) {
                m_list->SetSerialNumber(j, static_cast<int32_t>(serial));
            }
        }
        DeleteQXUVC(transport);
        if (serial == kNoSerial || serial == kBlankSerial) {
            allRead = false;
        } else {
            anyRead = true;
        }
    }
    return anyRead && allRead;
}

bool QXDeviceMgr::readSerialNumbersWithRetry() {
    const uint32_t count = m_list->GetCount();
    if (count == 0) return false;
    bool done = readSerialNumbers(static_cast<int32_t>(count));
    for (int retry = 0; !done && retry < kSerialRetries; ++retry) {
        qx::CurrentDeviceIo().SleepMs(kSerialRetryDelayMs);
        done = readSerialNumbers(static_cast<int32_t>(count));
    }
    return done;
}

int32_t QXDeviceMgr::getSerialNumber(uint32_t n) {
    if (n >= m_list->GetCount()) return -1;
    if (m_list->GetSerialNumber(0) == 0) readSerialNumbersWithRetry();
    return m_list->GetSerialNumberOfCamera(n);
}

bool QXDeviceMgr::findCamera(int32_t serial, int32_t* depthNode, int32_t* lrNode,
                             int32_t* thirdNode) {
    const uint32_t count = m_list->GetCount();
    if (count != 0 && m_list->GetSerialNumber(0) == 0) readSerialNumbersWithRetry();
    int32_t found[3] = {-1, -1, -1};
    bool all = false;
    // Cameras that hold no serial number keep 0 or 0xFFFFFFFF; those values name no camera.
    const bool valid =
        static_cast<uint32_t>(serial) != kNoSerial && static_cast<uint32_t>(serial) != kBlankSerial;
    for (uint32_t i = 0; valid && i < count; ++i) {
        const int32_t kind = m_list->GetKind(i);
        if (m_list->GetSerialNumber(i) == serial && kind >= 0 && kind < 3) {
            found[kind] = static_cast<int32_t>(i);
        }
        if (found[0] >= 0 && found[1] >= 0 && found[2] >= 0) {
            all = true;
            break;
        }
    }
    if (depthNode) *depthNode = found[0];
    if (lrNode) *lrNode = found[1];
    if (thirdNode) *thirdNode = found[2];
    return all;
}

bool QXDeviceMgr::refresh() {
    m_list->Scan();
    return readSerialNumbersWithRetry();
}
