#include "CamControl.h"

#include <fcntl.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "InterfaceName.h"
#include "InterfaceNames.h"
#include "LittleEndian.h"

namespace {

constexpr const char* kVideoDevicePrefix = "/dev/video";

// UVC class requests of an extension-unit query.
constexpr uint8_t kUvcSetCur = 0x01;
constexpr uint8_t kUvcGetCur = 0x81;

constexpr int32_t kModeAuto = 1;
constexpr int32_t kModeManual = 2;
constexpr int32_t kExposureManual = 1;            // V4L2_EXPOSURE_MANUAL
constexpr int32_t kExposureAperturePriority = 3;  // V4L2_EXPOSURE_APERTURE_PRIORITY

// V4L2 control of each control type: the automatic one (mode 1) and the other one, which is
// also the control that QueryControl describes.
struct ControlPair {
    uint32_t automatic;
    uint32_t manual;
};
constexpr ControlPair kControls[CCamControl::kControlTypes] = {
    {V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE},
    {V4L2_CID_AUTOGAIN, V4L2_CID_GAIN},
    {V4L2_CID_BRIGHTNESS, V4L2_CID_BRIGHTNESS},
    {V4L2_CID_CONTRAST, V4L2_CID_CONTRAST},
    {V4L2_CID_SATURATION, V4L2_CID_SATURATION},
    {V4L2_CID_HUE, V4L2_CID_HUE},
    {V4L2_CID_GAMMA, V4L2_CID_GAMMA},
    {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_DO_WHITE_BALANCE},
    {V4L2_CID_SHARPNESS, V4L2_CID_SHARPNESS},
    {V4L2_CID_BACKLIGHT_COMPENSATION, V4L2_CID_BACKLIGHT_COMPENSATION},
    {V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CID_POWER_LINE_FREQUENCY},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_WHITE_BALANCE_TEMPERATURE},
};

struct FormatRow {
    int32_t format;
    uint32_t fourcc;
    int32_t bitsPerPixel;
};
constexpr FormatRow kFormats[] = {
    {0, v4l2_fourcc('G', 'R', 'E', 'Y'), 8},   {1, v4l2_fourcc('Y', '1', '6', ' '), 16},
    {2, v4l2_fourcc('Y', '8', 'I', ' '), 16},  {3, v4l2_fourcc('Y', '1', '6', 'I'), 32},
    {4, v4l2_fourcc('Y', '1', '2', 'I'), 24},  {10, v4l2_fourcc('Z', '1', '6', ' '), 16},
    {20, v4l2_fourcc('Y', 'U', 'Y', 'V'), 16}, {21, v4l2_fourcc('R', 'W', '1', '0'), 10},
};
constexpr int32_t kFormatYUYV = 20;

int64_t nanosecondCount(const timespec& ts) {
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

CCamControl::CCamControl(int32_t stream, qx::DeviceIo& io)
    : m_io(io),
      m_stream(stream),
      m_ring(new CDataBuffer()),
      m_checker(new CDinghy(stream, 0, -1, false)) {
    if (stream >= 0 && stream < qx::kStreamCount) {
        m_interfaceNames[0] = qx::kInterfaceNames[qx::kModelK412][stream];
        m_interfaceNames[1] = qx::kInterfaceNames[qx::kModelK410][stream];
        m_interfaceNames[2] = qx::kInterfaceNames[qx::kModelK520][stream];
    }
}

CCamControl::~CCamControl() {
    // The reader thread uses the ring, the checker and the buffers: it is stopped and joined
    // before any of them goes, also when the node was already closed under it.
    Close();
    RequestStop();
    JoinReader();
    UnmapBuffers();
}

void CCamControl::JoinReader() {
    if (m_readerThread.joinable()) m_readerThread.join();
}

bool CCamControl::FindNode(int32_t node) {
    m_devicePath.clear();
    int32_t counter = -1;
    for (int n = 0; n < kMaxVideoNodes; ++n) {
        const std::string device = kVideoDevicePrefix + std::to_string(n);
        struct stat st;
        if (m_io.Stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;

        std::string text;
        const qx::InterfaceNameRead read = qx::ReadInterfaceName(m_io, n, &text);
        if (read == qx::InterfaceNameRead::kNoFile) continue;
        if (read == qx::InterfaceNameRead::kFailed) return false;

        bool camera = false;
        for (const char* prefix : qx::kModelPrefixes) {
            if (text.compare(0, std::strlen(prefix), prefix) == 0) camera = true;
        }
        if (!camera) continue;

        ++counter;
        bool found = false;
        if (node != kNodeByName) {
            found = counter == node;
        } else {
            // K412, K520, K410.
            for (int i : {0, 2, 1}) {
                if (!m_interfaceNames[i].empty() && m_interfaceNames[i] == text) found = true;
            }
        }
        if (found) {
            m_devicePath = device;
            return true;
        }
    }
    return false;
}

bool CCamControl::Open(int32_t node) {
    if (m_fd >= 0) return true;
    if (!FindNode(node)) return false;
    const int fd = m_io.Open(m_devicePath.c_str(), O_RDWR);
    if (fd < 0) return false;
    m_fd = fd;

    v4l2_capability cap{};
    bool usable = Ioctl(m_fd, VIDIOC_QUERYCAP, &cap) >= 0;
    if (usable) {
        // A node that reports its own capabilities is judged by those, not by the device's.
        const uint32_t caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        usable = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
    }
    if (!usable) {
        m_io.Close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool CCamControl::Close() {
    if (m_fd < 0) return false;
    if (!m_stop) StopStreaming();
    m_io.Close(m_fd);
    m_fd = -1;
    return true;
}

int CCamControl::Ioctl(int fd, unsigned long request, void* arg) {
    int result = m_io.Ioctl(fd, request, arg);
    if (result >= 0 || m_ioctlRetries <= 1) return result;
    for (int32_t attempt = 1; attempt < m_ioctlRetries; ++attempt) {
        if (m_ioctlDelayMs > 0) m_io.SleepMs(m_ioctlDelayMs);
        result = m_io.Ioctl(fd, request, arg);
        if (result >= 0) break;
    }
    return result;
}

bool CCamControl::SetIoctlRetry(int32_t count, int32_t delayMs) {
    m_ioctlRetries = count;
    m_ioctlDelayMs = delayMs;
    return true;
}

bool CCamControl::GetIoctlRetry(int32_t* count, int32_t* delayMs) const {
    if (!count || !delayMs) return false;
    *count = m_ioctlRetries;
    *delayMs = m_ioctlDelayMs;
    return true;
}

bool CCamControl::XUQuery(uint32_t selector, uint8_t query, void* data, int32_t* size) {
    if (m_fd < 0 || !size) return false;
    // The request carries the selector in one byte and the size in two: anything wider would
    // name another selector or let the driver move more bytes than the caller's buffer holds.
    if (selector > 0xFF || *size < 0 || *size > 0xFFFF || (!data && *size > 0)) return false;
    uvc_xu_control_query xu{};
    xu.unit = kExtensionUnit;
    xu.selector = static_cast<uint8_t>(selector);
    xu.query = query;
    xu.size = static_cast<uint16_t>(*size);
    xu.data = static_cast<uint8_t*>(data);
    return Ioctl(m_fd, UVCIOC_CTRL_QUERY, &xu) >= 0;
}

bool CCamControl::XUGet(uint32_t selector, void* data, int32_t* size) {
    return XUQuery(selector, kUvcGetCur, data, size);
}

bool CCamControl::XUSet(uint32_t selector, void* data, int32_t* size) {
    const bool done = XUQuery(selector, kUvcSetCur, data, size);
    if (selector == kResetSelector && m_fd >= 0) {
        // The camera drops off the bus while it resets, so the reply may be lost; the node is
        // gone either way and must be opened again.
        Close();
        return true;
    }
    return done;
}

bool CCamControl::ControlId(int32_t type, int32_t mode, uint32_t* id) const {
    if (type < 0 || type >= kControlTypes) {
        printf("Not supported control ID\n");
        return false;
    }
    *id = mode == kModeAuto ? kControls[type].automatic : kControls[type].manual;
    return true;
}

bool CCamControl::SetControl(int32_t type, int32_t mode, int32_t value) {
    uint32_t id = 0;
    if (!ControlId(type, mode, &id)) return false;
    v4l2_control control{};
    if (type == 0) {
        if (mode == kModeAuto) {
            value = kExposureAperturePriority;
        } else {
            // Manual exposure first, without a word on failure: the caller hears only about
            // the exposure value itself.
            v4l2_control autoControl{};
            autoControl.id = V4L2_CID_EXPOSURE_AUTO;
            if (Ioctl(m_fd, VIDIOC_G_CTRL, &autoControl) < 0) return false;
            if (autoControl.value != kExposureManual) {
                autoControl.value = kExposureManual;
                if (Ioctl(m_fd, VIDIOC_S_CTRL, &autoControl) < 0) return false;
            }
        }
    }
    control.id = id;
    control.value = value;
    if (Ioctl(m_fd, VIDIOC_S_CTRL, &control) < 0) {
        if (errno == EINVAL) {
            printf("CCamControl::The V4L2_CID is not supported\n");
        } else {
            printf("CCamControl::Query VIDIOC_S_CTRL failed\n");
        }
        return false;
    }
    return true;
}

bool CCamControl::GetControl(int32_t type, int32_t* mode, int32_t* value) {
    if (!mode || !value) return false;
    uint32_t id = 0;
    if (!ControlId(type, *mode, &id)) return false;
    v4l2_control control{};
    control.id = id;
    if (Ioctl(m_fd, VIDIOC_G_CTRL, &control) < 0) {
        if (errno == EINVAL) {
            printf("The V4L2_CID is not supported\n");
        } else {
            printf("Query VIDIOC_G_CTRL failed\n");
        }
        return false;
    }
    *value = control.value;
    if (*mode == kModeAuto) {
        if (type == 0) {
            *mode = control.value == kExposureManual ? kModeManual : kModeAuto;
        } else if (type == 1 || type == 7) {
            *mode = control.value != 0 ? kModeAuto : kModeManual;
        }
    }
    return true;
}

bool CCamControl::QueryControl(int32_t type, int32_t* minimum, int32_t* maximum, int32_t* step,
                               int32_t* defaultValue, int32_t* flags) {
    if (!minimum || !maximum || !step || !defaultValue || !flags) return false;
    uint32_t id = 0;
    if (!ControlId(type, kModeManual, &id)) return false;
    v4l2_queryctrl query{};
    query.id = id;
    if (Ioctl(m_fd, VIDIOC_QUERYCTRL, &query) < 0) {
        if (errno == EINVAL) {
            printf("The V4L2_CID is not supported\n");
        } else {
            printf("Query VIDIOC_QUERYCTRL failed\n");
        }
        return false;
    }
    if (query.flags & V4L2_CTRL_FLAG_DISABLED) {
        printf("The V4L2_CID is not supported\n");
        return false;
    }
    *minimum = query.minimum;
    *maximum = query.maximum;
    *step = query.step;
    *defaultValue = query.default_value;
    *flags = static_cast<int32_t>(query.flags);
    return true;
}

bool CCamControl::SetFormat(int32_t width, int32_t height, int32_t frameRate, int32_t format) {
    const uint32_t fourcc = FormatToFourcc(format);
    if (fourcc == kNoFourcc) return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<uint32_t>(width);
    fmt.fmt.pix.height = static_cast<uint32_t>(height);
    fmt.fmt.pix.pixelformat = fourcc;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (Ioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0) return false;

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(m_fd, VIDIOC_G_PARM, &parm) < 0) return false;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = static_cast<uint32_t>(frameRate);
    return Ioctl(m_fd, VIDIOC_S_PARM, &parm) >= 0;
}

uint32_t CCamControl::FormatToFourcc(int32_t format) {
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return row.fourcc;
    }
    return kNoFourcc;
}

int32_t CCamControl::BitsPerPixel(uint32_t fourcc) {
    for (const FormatRow& row : kFormats) {
        if (row.fourcc == fourcc) return row.bitsPerPixel;
    }
    return 0;
}

int32_t CCamControl::FourccToFormat(uint32_t fourcc) const {
    for (const FormatRow& row : kFormats) {
        if (row.fourcc != fourcc) continue;
        if (row.format == kFormatYUYV && m_stream != kStreamThird) return -1;
        return row.format;
    }
    return -1;
}

int32_t CCamControl::GetModes(const StreamMode** table) {
    if (m_modeCount == 0) BuildModeTable();
    if (table) *table = m_modes;
    return m_modeCount;
}

void CCamControl::BuildModeTable() {
    auto add = [this](int32_t format, int32_t width, int32_t height, int32_t rate) {
        if (m_modeCount < kMaxModes) m_modes[m_modeCount++] = {format, width, height, rate};
    };
    switch (m_stream) {
        case kStreamZ:
            for (int32_t height : {361, 469, 242}) {
                for (int32_t rate : {60, 90, 30}) add(10, 628, height, rate);
            }
            break;
        case kStreamLeftRight:
            for (int32_t format : {4, 1, 2, 0}) {
                for (int32_t height : {373, 481, 254}) {
                    for (int32_t rate : {60, 90, 30}) add(format, 640, height, rate);
                }
            }
            break;
        case kStreamThird: {
            struct Size {
                int32_t width, height;
                std::initializer_list<int32_t> rates;
            };
            const Size sizes[] = {
                {640, 480, {30, 60, 15}}, {1920, 1080, {30, 15}},   {1280, 720, {30, 15}},
                {960, 540, {30, 15}},     {848, 480, {30, 15}},     {640, 360, {30, 15}},
                {424, 240, {30, 15}},     {320, 240, {30, 60, 15}}, {320, 180, {30, 15}}};
            for (const Size& s : sizes) {
                for (int32_t rate : s.rates) add(20, s.width, s.height, rate);
            }
            add(21, 2400, 1081, 30);
            break;
        }
        default:
            break;
    }
}

bool CCamControl::StartStreaming(std::shared_ptr<StreamStartSignal> signal) {
    if (!signal) return false;
    ArmFirstFrame(signal);
    // A running stream is not set up a second time: its next frame answers this start.
    if (IsStreaming()) return true;
    if (!SetUpStream()) {
        TearDownStream();
        ArmFirstFrame(nullptr);
        return false;
    }
    return true;
}

bool CCamControl::SetUpStream() {
    // select() cannot watch a descriptor beyond its set.
    if (m_fd < 0 || m_fd >= FD_SETSIZE) return false;
    // Mappings left by a stop that failed half way (a node that vanished) are released first.
    UnmapBuffers();

    v4l2_requestbuffers req{};
    req.count = kCaptureBuffers;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) < 0) return false;
    m_buffersRequested = true;
    if (req.count < kMinCaptureBuffers || req.count > kMaxCaptureBuffers) return false;
    m_nBuffers = req.count;
    m_buffers.assign(m_nBuffers, MappedBuffer{});

    for (uint32_t i = 0; i < m_nBuffers; ++i) {
        v4l2_buffer buf{};
        buf.index = i;
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_QUERYBUF, &buf) < 0 || buf.length == 0) return false;
        void* start = m_io.Mmap(buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd,
                                static_cast<off_t>(buf.m.offset));
        if (start == MAP_FAILED || !start) return false;
        m_buffers[i] = {start, buf.length};
    }
    for (uint32_t i = 0; i < m_nBuffers; ++i) {
        v4l2_buffer buf{};
        buf.index = i;
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_QBUF, &buf) < 0) return false;
    }
    if (!AllocateRing()) return false;

    // The stream is switched on before the reader starts: a node that does not stream yet
    // reports an error to select(), which the reader would take for a failing node.
    m_hostFrameCounter = 0;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(m_fd, VIDIOC_STREAMON, &type) < 0) return false;
    m_streamOn = true;
    m_stop = false;
    try {
        m_readerThread = std::thread(&CCamControl::ThreadEntry, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CCamControl::TearDownStream() {
    RequestStop();
    JoinReader();
    if (m_streamOn) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        m_streamOn = false;
    }
    UnmapBuffers();
    if (m_buffersRequested && m_fd >= 0) {
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        Ioctl(m_fd, VIDIOC_REQBUFS, &req);
    }
    m_buffersRequested = false;
    m_buffers.clear();
    m_nBuffers = 0;
}

bool CCamControl::UnmapBuffers() {
    bool all = true;
    for (MappedBuffer& b : m_buffers) {
        if (!b.start) continue;
        if (m_io.Munmap(b.start, b.length) != 0) {
            all = false;
            continue;
        }
        b = MappedBuffer{};
    }
    return all;
}

bool CCamControl::AllocateRing() {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(m_fd, VIDIOC_G_FMT, &fmt) < 0) return false;
    const int32_t bits = BitsPerPixel(fmt.fmt.pix.pixelformat);
    if (bits == 0) return false;
    // The driver's numbers are not trusted to fit in 32 bits.
    uint64_t size = uint64_t(fmt.fmt.pix.height) * fmt.fmt.pix.width * uint32_t(bits) / 8;
    // A driver may hand out buffers longer than the format's frame; the ring must hold them.
    for (const MappedBuffer& b : m_buffers) size = std::max<uint64_t>(size, b.length);
    if (size == 0 || size > kMaxFrameBytes) return false;
    try {
        m_ring->Allocate(static_cast<uint32_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CCamControl::ThreadEntry(CCamControl* node) {
    node->ReaderLoop();
}

void CCamControl::ReaderLoop() {
    const int fd = m_fd;
    while (!m_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{kSelectTimeoutMs / 1000, (kSelectTimeoutMs % 1000) * 1000};
        const int ready = m_io.Select(fd + 1, &readable, nullptr, nullptr, &timeout);
        if (ready == 0) continue;
        if (ready < 0) {
            if (m_stop) return;
            // A signal only interrupted the wait; anything else would fail again at once.
            if (errno != EINTR) PauseAfterFailure();
            continue;
        }
        const ReadResult result = ReadOneFrame();
        if (result == ReadResult::kDelivered) {
            SignalFirstFrame();
            continue;
        }
        if (m_stop) return;
        if (result == ReadResult::kDequeueFailed) PauseAfterFailure();
    }
}

void CCamControl::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_stopCond.notify_all();
}

void CCamControl::PauseAfterFailure() {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    timespec now{};
    m_io.ClockGettime(CLOCK_MONOTONIC, &now);
    const int64_t deadline = qx::TimespecNs(now) + int64_t(kFailurePauseMs) * 1000000;
    while (!m_stop) {
        m_io.WaitUntil(m_stopCond, lock, CLOCK_MONOTONIC, qx::NsTimespec(deadline));
        m_io.ClockGettime(CLOCK_MONOTONIC, &now);
        if (qx::TimespecNs(now) >= deadline) break;
    }
}

bool CCamControl::ReadFrame() {
    return ReadOneFrame() == ReadResult::kDelivered;
}

CCamControl::ReadResult CCamControl::ReadOneFrame() {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(m_fd, VIDIOC_DQBUF, &buf) < 0) {
        Requeue(buf);
        return ReadResult::kDequeueFailed;
    }
    // An index we never mapped names no buffer of ours: nothing to read, nothing to give back.
    if (buf.index >= m_nBuffers) return ReadResult::kDequeueFailed;

    ReadResult result = ReadResult::kIncomplete;
    const MappedBuffer& mapped = m_buffers[buf.index];
    if (buf.bytesused == buf.length && buf.bytesused <= mapped.length && mapped.start) {
        const uint8_t* frame = static_cast<const uint8_t*>(mapped.start);
        const uint32_t used = buf.bytesused;
        double time1 = -1.0, time2 = -1.0;
        FrameTimes(frame, used, &time1, &time2);
        const int32_t number = m_checker->Checkup(frame, used);
        if (number != -1 && used != 0) {
            m_ring->Push(m_hostFrameCounter, number, frame, used, time1, time2);
            m_hostFrameCounter =
                static_cast<int32_t>(static_cast<uint32_t>(m_hostFrameCounter) + 1);
        }
        result = ReadResult::kDelivered;
    }
    Requeue(buf);
    return result;
}

void CCamControl::Requeue(v4l2_buffer& buf) {
    if (buf.index >= m_nBuffers) return;
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    Ioctl(m_fd, VIDIOC_QBUF, &buf);
}

void CCamControl::FrameTimes(const uint8_t* frame, uint32_t used, double* time1, double* time2) {
    if (!(m_monotonicBase > 0)) return;
    // The camera clock is read only where the frame really has it.
    const int64_t at = int64_t(m_clockOffset) + 12;
    if (at < 0 || at + 4 > int64_t(used)) return;
    const uint32_t c = qx::LoadLe32(frame + at);
    // The counter is 32 bits wide: each wrap carries 2^32 ticks.
    if (c < m_lastCamClock) m_camClockWraps += 4294967296.0;
    m_lastCamClock = c;
    const double d = (c + m_camClockWraps) / 2.7e8 - m_camClockBase;
    *time1 = m_realtimeBase + d;
    *time2 = m_monotonicBase + d;
}

void CCamControl::ArmFirstFrame(std::shared_ptr<StreamStartSignal> signal) {
    std::lock_guard<std::mutex> guard(m_startGuard);
    m_start = std::move(signal);
    m_wantFirstFrame = m_start != nullptr;
}

void CCamControl::SignalFirstFrame() {
    std::lock_guard<std::mutex> guard(m_startGuard);
    if (!m_start || !m_wantFirstFrame) return;
    std::lock_guard<std::mutex> lock(m_start->mutex);
    m_start->startedMask |= 1 << m_stream;
    m_start->cond.notify_one();
    m_wantFirstFrame = false;
}

bool CCamControl::StopStreaming() {
    RequestStop();
    JoinReader();
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(m_fd, VIDIOC_STREAMOFF, &type) < 0) return false;
    m_streamOn = false;
    if (!UnmapBuffers()) return false;
    v4l2_requestbuffers req{};
    req.count = 0;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) < 0) return false;
    m_buffersRequested = false;
    m_buffers.clear();
    m_nBuffers = 0;
    return true;
}

void CCamControl::InitFrameCheck(int32_t metadataOffset, int32_t clockOffset, int32_t frameStep,
                                 int32_t format, bool counted) {
    m_checker->Reinit(metadataOffset, frameStep, format, counted);
    m_clockOffset = clockOffset;
    m_camClockBase = 0;
    m_realtimeBase = -1.0;
    m_monotonicBase = -1.0;
    m_lastCamClock = 0;
    m_camClockWraps = 0;

    timespec r0{}, m0{}, m1{}, r1{};
    m_io.ClockGettime(CLOCK_REALTIME, &r0);
    m_io.ClockGettime(CLOCK_MONOTONIC, &m0);
    uint8_t reply[8] = {};
    int32_t size = sizeof reply;
    if (!XUGet(kClockSelector, reply, &size)) return;
    m_io.ClockGettime(CLOCK_MONOTONIC, &m1);
    m_io.ClockGettime(CLOCK_REALTIME, &r1);

    const uint32_t c = qx::LoadLe32(reply + 4);
    m_lastCamClock = c;
    m_monotonicBase = static_cast<double>((nanosecondCount(m0) + nanosecondCount(m1)) / 2) / 1e8;
    m_realtimeBase = static_cast<double>((nanosecondCount(r0) + nanosecondCount(r1)) / 2) / 1e8;
    m_camClockBase = c / 2.7e8;
}

bool CCamControl::GetFrame(uint8_t** data, int32_t* frameNumber, double* time1, double* time2,
                           uint32_t timeoutMs) {
    return m_ring->Pop(data, frameNumber, timeoutMs, time1, time2);
}
