#include "v4l2-camera.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FormatConverter.h"
#include "HubDeviceIo.h"

namespace v4l2 {

std::vector<std::pair<float, unsigned short>> GainValues;
bool GainValuesValid = false;

namespace {

int request(int fd, unsigned long code, void* arg) {
    const int r = HubDeviceIo::Instance().Ioctl(fd, code, arg);
    return r < 0 ? (errno > 0 ? -errno : -1) : r;
}

}  // namespace

float Bin2Gain(short code) {
    float gain = 1.0f + float(code & 15) / 15.0f;
    for (int bit = 4; bit <= 7; ++bit)
        if (code & (1 << bit)) gain *= 2.0f;
    return gain;
}

void CalcGain(float gain, unsigned char* code) {
    if (!code) return;
    if (gain < 2.0f)
        *code = 15;
    else if (gain >= 32.0f)
        *code = 255;
    else
        *code = static_cast<unsigned char>(int(gain * 8));
}

void CalcExposureReg(float exposure, unsigned char* hi, unsigned char* mid, unsigned char* lo) {
    if (!hi || !mid || !lo) return;
    // One exposure line lasts 19.333334 us.
    const double lines = double(exposure) * 1000.0 / 19.333334;
    const unsigned value = lines <= 0 ? 0 : lines >= 65535 ? 65535 : unsigned(lines);
    *hi = static_cast<unsigned char>((value >> 12) & 0x0F);
    *mid = static_cast<unsigned char>((value >> 4) & 0xFF);
    *lo = static_cast<unsigned char>((value & 0x0F) << 4);
}

void CalcGainOld(float gain, unsigned char* code) {
    if (!code) return;
    if (!GainValuesValid) {
        GainValues.clear();
        for (unsigned c = 0; c < 256; ++c)
            GainValues.emplace_back(Bin2Gain(short(c)), static_cast<unsigned short>(c));
        std::sort(GainValues.begin(), GainValues.end());
        GainValuesValid = true;
    }
    for (const auto& v : GainValues) {
        if (!(v.first < gain)) {
            *code = static_cast<unsigned char>(v.second);
            return;
        }
    }
}

Camera::Camera(const std::string& path, unsigned in)
    : eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      devicePath(path),
      input(in),
      wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Camera::~Camera() {
    // The thread must never outlive the camera, whatever the owner did before.
    streamDisable();
    {
        std::lock_guard<std::mutex> lock(mutex);
        isStopped = true;
    }
    if (captureThread.joinable()) {
        eventfd_write(wakeFd, 1);
        captureThread.join();
    }
    disconnect(1);
    if (fd >= 0) {
        // Buffers still handed out: release them anyway, the camera is going away.
        std::lock_guard<std::mutex> lock(mutex);
        bufferMap.clear();
        releaseBuffersLocked();
    }
    if (eventFd >= 0) close(eventFd);
    if (wakeFd >= 0) close(wakeFd);
}

bool Camera::connect() {
    HubDeviceIo& io = HubDeviceIo::Instance();
    fd = io.Open(devicePath.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return false;
    int in = int(input);
    if (request(fd, VIDIOC_S_INPUT, &in) < 0) {
        io.Close(fd);
        fd = -1;
        return false;
    }
    v4l2_cropcap cropcap{};
    cropcap.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (request(fd, VIDIOC_CROPCAP, &cropcap) < 0) return true;  // no cropping
    v4l2_crop crop{};
    crop.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    crop.c = cropcap.defrect;
    if (request(fd, VIDIOC_S_CROP, &crop) < 0) {
        io.Close(fd);
        fd = -1;
        return false;
    }
    return true;
}

int Camera::streamCreate(unsigned count) {
    if (fd < 0) return -ENODEV;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_INTERLACED;
    int r = request(fd, VIDIOC_S_FMT, &format);
    if (r < 0) return r;
    width = format.fmt.pix.width;
    height = format.fmt.pix.height;
    bytesPerLine = format.fmt.pix.bytesperline;
    pixelFormat = format.fmt.pix.pixelformat;

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.capturemode = captureMode;
    r = request(fd, VIDIOC_S_PARM, &parm);
    if (r < 0) {
        HubDeviceIo::Instance().Close(fd);
        fd = -1;
        return r;
    }
    v4l2_requestbuffers req{};
    req.count = count;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_USERPTR;
    r = request(fd, VIDIOC_REQBUFS, &req);
    if (r < 0) return r;

    std::lock_guard<std::mutex> lock(mutex);
    buffers.clear();
    for (unsigned i = 0; i < req.count && i < 64; ++i)
        buffers.push_back(std::make_unique<Buffer>());
    for (unsigned i = 0; i < buffers.size(); ++i) {
        Buffer& b = *buffers[i];
        b.buf.index = i;
        b.buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.buf.memory = V4L2_MEMORY_USERPTR;
        r = request(fd, VIDIOC_QUERYBUF, &b.buf);
        if (r < 0) return r;
        if (!b.allocate(i, width, height, bytesPerLine, pixelFormat, fd)) return -ENOMEM;
        r = request(fd, VIDIOC_QBUF, &b.buf);
        if (r < 0) return r;
    }
    return 0;
}

int Camera::streamEnable() {
    frameLast = 0;
    frameOffset = 0;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const int r = request(fd, VIDIOC_STREAMON, &type);
    if (r < 0) return r;
    {
        std::lock_guard<std::mutex> lock(mutex);
        isStopped = false;
    }
    eventfd_t drained;
    eventfd_read(wakeFd, &drained);
    captureThread = std::thread(&Camera::streamThread, this);
    return 0;
}

int Camera::streamDisable() {
    int r = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (isStopped) return 0;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        r = request(fd, VIDIOC_STREAMOFF, &type);
        if (r < 0) r = request(fd, VIDIOC_STREAMOFF, &type);
        // The thread is ours: it stops and is joined even when the driver refused to stop.
        isStopped = true;
    }
    eventfd_write(wakeFd, 1);
    if (captureThread.joinable()) captureThread.join();
    return r < 0 ? r : 0;
}

void Camera::releaseBuffersLocked() {
    // The driver gives up the user buffers only when they are released or the node is closed
    // (a refused stream-off leaves it filling them), so the memory is freed after that.
    readyQueue.clear();
    v4l2_requestbuffers req{};
    req.count = 0;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_USERPTR;
    request(fd, VIDIOC_REQBUFS, &req);
    HubDeviceIo::Instance().Close(fd);
    fd = -1;
    buffers.clear();
}

int Camera::disconnect(int force) {
    if (fd < 0) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (force) bufferMap.clear();
    if (!isStopped) return -EBUSY;
    if (!bufferMap.empty()) return -EBUSY;
    releaseBuffersLocked();
    return 0;
}

Buffer* Camera::readFrame() {
    std::lock_guard<std::mutex> lock(mutex);
    if (readyQueue.empty()) return nullptr;
    const unsigned index = readyQueue.front();
    readyQueue.pop_front();
    return index < buffers.size() ? buffers[index].get() : nullptr;
}

size_t Camera::readyFrames() {
    std::lock_guard<std::mutex> lock(mutex);
    return readyQueue.size();
}

int Camera::bufferReturn(uint8_t* data) {
    if (fd < 0) return -ENODEV;
    std::lock_guard<std::mutex> lock(mutex);
    if (!data) return -EINVAL;
    auto it = bufferMap.find(data);
    if (it == bufferMap.end()) return -EINVAL;
    Buffer* b = it->second;
    if (b->dereference() < 1) {
        bufferMap.erase(it);
        const int r = request(fd, VIDIOC_QBUF, &b->buf);
        if (r < 0) return r;
    }
    return 0;
}

int Camera::calcFrameNumber(int counter) {
    if (counter < 0 || counter == frameLast || frameLast < counter - 2 * frameWindow) {
        counter = uint16_t(frameLast + 1);
    } else if (frameLast <= counter) {
        // in sequence
    } else if (frameLast + frameWindow >= framePeriod && counter - frameWindow <= frameMin) {
        frameOffset += framePeriod;  // the hardware counter wrapped
    } else {
        counter = uint16_t(frameLast + 1);
    }
    frameLast = counter;
    return frameOffset + counter;
}

bool Camera::canDisconnect() {
    std::lock_guard<std::mutex> lock(mutex);
    return bufferMap.empty();
}

bool Camera::stopped() {
    std::lock_guard<std::mutex> lock(mutex);
    return isStopped;
}

bool Camera::setExposure(float newExposure, float newGain) {
    unsigned char arg[84] = {};
    CalcExposureReg(newExposure, &arg[0], &arg[1], &arg[2]);
    unsigned char code = 0;
    CalcGain(newGain, &code);
    const uint32_t gainCode = code;
    std::memcpy(arg + 64, &gainCode, sizeof(gainCode));
    if (request(fd, kSetExposureRequest, arg) < 0) return false;
    exposure = newExposure;
    gain = newGain;
    return true;
}

std::string Camera::findDevicePath(const std::string& name, int index) {
    int seen = 0;
    for (int n = 0; n < 20; ++n) {
        std::string line;
        if (!HubDeviceIo::Instance().ReadFirstLine(
                "/sys/class/video4linux/video" + std::to_string(n) + "/name", line))
            continue;
        if (line != name) continue;
        if (seen++ == index) return "/dev/video" + std::to_string(n);
    }
    return "";
}

int Camera::findInput(const std::string& name, int bus) {
    const std::string wanted = name + " " + std::to_string(bus) + "-0060";
    for (int n = 0; n < 20; ++n) {
        std::string line;
        if (HubDeviceIo::Instance().ReadFirstLine(
                "/sys/class/video4linux/v4l-subdev" + std::to_string(n) + "/name", line) &&
            line == wanted)
            return n;
    }
    return -1;
}

void Camera::streamThread() {
    prctl(PR_SET_NAME, "v4l2-stream", 0, 0, 0);
    while (!stopped()) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        FD_SET(wakeFd, &fds);
        struct timeval tv {
            2, 0
        };
        const int ready = select(std::max(fd, wakeFd) + 1, &fds, nullptr, nullptr, &tv);
        if (ready <= 0 || !FD_ISSET(fd, &fds)) continue;
        v4l2_buffer dq{};
        dq.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        dq.memory = V4L2_MEMORY_USERPTR;
        if (request(fd, VIDIOC_DQBUF, &dq) < 0) {
            usleep(5000);
            continue;
        }
        Buffer* b = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (dq.index >= buffers.size()) continue;
            b = buffers[dq.index].get();
            b->frame.frameNumber = uint32_t(calcFrameNumber(int16_t(dq.reserved >> 16)));
            b->frame.timestampNs =
                uint64_t(double(dq.timestamp.tv_sec) * 1e9 + double(dq.timestamp.tv_usec) * 1e3);
            bufferMap[b->data] = b;
            b->reference();
            readyQueue.push_back(dq.index);
            // Nobody may ever read the queue; indices older than one round of buffers are stale.
            while (readyQueue.size() > buffers.size()) readyQueue.pop_front();
        }
        // Only this thread holds the buffer now. The frame becomes 8-bit Bayer in place, one
        // line after the other, packed at one byte per pixel: its lines are then width bytes
        // apart, whatever stride the driver delivered them with. A frame shorter than the
        // negotiated one is left as it came.
        const size_t width = b->frame.width, height = b->frame.height, stride = bytesPerLine;
        const size_t span = height > 0 ? (height - 1) * stride + 2 * width : 0;
        if (width > 0 && stride >= 2 * width && span <= b->size && dq.bytesused >= span) {
            for (size_t y = 0; y < height; ++y)
                FormatConverter::Bayer10bitsToBayer8bits(b->data + y * stride, b->data + y * width,
                                                         width);
            b->frame.bytesPerLine = uint32_t(width);
        }
        eventfd_write(eventFd, 1);
        bufferReturn(b->data);
    }
}

}  // namespace v4l2
