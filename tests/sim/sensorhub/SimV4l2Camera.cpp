#include "SimV4l2Camera.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr unsigned long kExposureRequest = 0x405476d5;
constexpr unsigned kMaxBuffers = 32;

}  // namespace

SimV4l2Camera::SimV4l2Camera() = default;

SimV4l2Camera::~SimV4l2Camera() {
    if (IsOpen()) Close();
}

bool SimV4l2Camera::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex);
    return eventFd >= 0;
}

int SimV4l2Camera::Open(int) {
    std::lock_guard<std::mutex> lock(mutex);
    if (eventFd >= 0) {
        errno = EBUSY;
        return -1;
    }
    eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd < 0) return -1;
    closing = false;
    producer = std::thread(&SimV4l2Camera::Producer, this);
    return eventFd;
}

int SimV4l2Camera::Close() {
    std::unique_lock<std::mutex> lock(mutex);
    if (eventFd < 0) {
        errno = EBADF;
        return -1;
    }
    closing = true;
    cv.notify_all();
    lock.unlock();
    if (producer.joinable()) producer.join();
    lock.lock();
    ::close(eventFd);
    eventFd = -1;
    streaming = false;
    slots.clear();
    queued.clear();
    done.clear();
    return 0;
}

void SimV4l2Camera::SkipFrames(const std::set<unsigned>& frames) {
    std::lock_guard<std::mutex> lock(mutex);
    skips = frames;
}

void SimV4l2Camera::SetFrameCount(unsigned count) {
    std::lock_guard<std::mutex> lock(mutex);
    frameCount = count;
    cv.notify_all();
}

void SimV4l2Camera::FailStreamOff(unsigned times) {
    std::lock_guard<std::mutex> lock(mutex);
    streamOffFailures = times;
}

void SimV4l2Camera::SetLineStride(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    lineStride = bytes;
}

uint64_t SimV4l2Camera::FrameTimeNs(unsigned sequence) const {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = frameTimes.find(sequence);
    return it == frameTimes.end() ? 0 : it->second;
}

void SimV4l2Camera::SetFrameRate(double fps) {
    std::lock_guard<std::mutex> lock(mutex);
    frameRate = fps;
    cv.notify_all();
}

unsigned SimV4l2Camera::FramesDelivered() const {
    std::lock_guard<std::mutex> lock(mutex);
    return delivered;
}

std::vector<std::string> SimV4l2Camera::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

uint32_t SimV4l2Camera::Width() const {
    std::lock_guard<std::mutex> lock(mutex);
    return width;
}

uint32_t SimV4l2Camera::Height() const {
    std::lock_guard<std::mutex> lock(mutex);
    return height;
}

uint32_t SimV4l2Camera::CaptureMode() const {
    std::lock_guard<std::mutex> lock(mutex);
    return captureMode;
}

unsigned SimV4l2Camera::QueuedBuffers() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unsigned(queued.size());
}

bool SimV4l2Camera::Streaming() const {
    std::lock_guard<std::mutex> lock(mutex);
    return streaming;
}

std::vector<uint8_t> SimV4l2Camera::LastExposureRequest() const {
    std::lock_guard<std::mutex> lock(mutex);
    return exposureRequest;
}

void SimV4l2Camera::Log(const std::string& text) {
    requests.push_back(text);
}

int SimV4l2Camera::Ioctl(unsigned long request, void* arg) {
    std::lock_guard<std::mutex> lock(mutex);
    if (eventFd < 0) {
        errno = EBADF;
        return -1;
    }
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    auto fail = [](int e) {
        errno = e;
        return -1;
    };
    switch (request) {
        case VIDIOC_S_INPUT: {
            const int in = *static_cast<int*>(arg);
            Log("S_INPUT " + std::to_string(in));
            if (in < 0 || in > 3) return fail(EINVAL);
            input = unsigned(in);
            return 0;
        }
        case VIDIOC_CROPCAP: {
            auto* c = static_cast<v4l2_cropcap*>(arg);
            Log("CROPCAP");
            if (c->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
            c->bounds = {0, 0, kMaxWidth, kMaxHeight};
            c->defrect = {0, 0, 640, 480};
            c->pixelaspect = {1, 1};
            return 0;
        }
        case VIDIOC_S_CROP: {
            const auto* c = static_cast<v4l2_crop*>(arg);
            Log("S_CROP " + std::to_string(c->c.width) + "x" + std::to_string(c->c.height));
            return c->type == V4L2_BUF_TYPE_VIDEO_CAPTURE ? 0 : fail(EINVAL);
        }
        case VIDIOC_S_FMT: {
            auto* f = static_cast<v4l2_format*>(arg);
            if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || streaming || !slots.empty())
                return fail(f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ? EINVAL : EBUSY);
            // The driver picks the nearest size it can deliver.
            width = f->fmt.pix.width == 0 || f->fmt.pix.width > kMaxWidth ? 640 : f->fmt.pix.width;
            height =
                f->fmt.pix.height == 0 || f->fmt.pix.height > kMaxHeight ? 480 : f->fmt.pix.height;
            pixelFormat = f->fmt.pix.pixelformat;
            bytesPerLine = lineStride >= width * 2 ? lineStride : width * 2;
            sizeImage = bytesPerLine * height;
            f->fmt.pix.width = width;
            f->fmt.pix.height = height;
            f->fmt.pix.bytesperline = bytesPerLine;
            f->fmt.pix.sizeimage = sizeImage;
            Log("S_FMT " + std::to_string(width) + "x" + std::to_string(height));
            return 0;
        }
        case VIDIOC_S_PARM: {
            const auto* p = static_cast<v4l2_streamparm*>(arg);
            Log("S_PARM " + std::to_string(p->parm.capture.capturemode));
            if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
            captureMode = p->parm.capture.capturemode;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* r = static_cast<v4l2_requestbuffers*>(arg);
            Log("REQBUFS " + std::to_string(r->count));
            if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_USERPTR)
                return fail(EINVAL);
            if (streaming) return fail(EBUSY);
            r->count = r->count > kMaxBuffers ? kMaxBuffers : r->count;
            slots.assign(r->count, Slot());
            queued.clear();
            done.clear();
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* b = static_cast<v4l2_buffer*>(arg);
            if (b->index >= slots.size()) return fail(EINVAL);
            b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b->memory = V4L2_MEMORY_USERPTR;
            b->length = sizeImage;
            return 0;
        }
        case VIDIOC_QBUF: {
            const auto* b = static_cast<v4l2_buffer*>(arg);
            if (b->index >= slots.size() || b->memory != V4L2_MEMORY_USERPTR || b->m.userptr == 0 ||
                b->length < sizeImage || slots[b->index].queued)
                return fail(EINVAL);
            slots[b->index] = Slot{b->m.userptr, b->length, true};
            queued.push_back(b->index);
            return 0;
        }
        case VIDIOC_DQBUF: {
            auto* b = static_cast<v4l2_buffer*>(arg);
            if (done.empty()) return fail(EAGAIN);
            *b = done.front();
            done.pop_front();
            if (done.empty()) {
                eventfd_t drained;
                eventfd_read(eventFd, &drained);
            }
            return 0;
        }
        case VIDIOC_STREAMON:
            Log("STREAMON");
            if (slots.empty()) return fail(EINVAL);
            streaming = true;
            sequence = 0;
            frameTimes.clear();
            cv.notify_all();
            return 0;
        case VIDIOC_STREAMOFF:
            Log("STREAMOFF");
            if (streamOffFailures > 0) {
                --streamOffFailures;
                return fail(EIO);
            }
            streaming = false;
            // Stream off returns every buffer to the application.
            for (auto& s : slots) s.queued = false;
            queued.clear();
            done.clear();
            return 0;
        case kExposureRequest: {
            const auto* bytes = static_cast<const uint8_t*>(arg);
            exposureRequest.assign(bytes, bytes + 84);
            Log("SET_EXPOSURE");
            return 0;
        }
        default:
            return fail(ENOTTY);
    }
}

void SimV4l2Camera::Producer() {
    std::unique_lock<std::mutex> lock(mutex);
    auto next = std::chrono::steady_clock::now();
    const auto silent = [&] { return !streaming || !(frameRate > 0) || sequence >= frameCount; };
    while (!closing) {
        if (silent()) {
            cv.wait_for(lock, std::chrono::milliseconds(20));
            next = std::chrono::steady_clock::now();
            continue;
        }
        next += std::chrono::microseconds(int64_t(1e6 / frameRate));
        cv.wait_until(lock, next, [&] { return closing || silent(); });
        if (closing || silent()) continue;
        const unsigned frame = sequence++;
        if (skips.count(frame) || queued.empty()) continue;  // lost frame
        const unsigned index = queued.front();
        queued.pop_front();
        Slot& slot = slots[index];
        slot.queued = false;
        // 10-bit samples in 16-bit little-endian words, varying per frame; padding after each
        // line's samples.
        auto* bytes = reinterpret_cast<uint8_t*>(slot.userptr);
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* line = bytes + size_t(y) * bytesPerLine;
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned sample = (frame * 4 + y * width + x) & 0x3FF;
                line[2 * x] = uint8_t(sample & 0xFF);
                line[2 * x + 1] = uint8_t(sample >> 8);
            }
            std::memset(line + 2 * width, 0xFF, bytesPerLine - 2 * width);
        }
        v4l2_buffer b{};
        b.index = index;
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_USERPTR;
        b.m.userptr = slot.userptr;
        b.length = slot.length;
        b.bytesused = sizeImage;
        b.sequence = frame;
        b.reserved = ((frame + 1) % kCounterPeriod) << 16;  // the first frame counts 1
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        b.timestamp.tv_sec = now.tv_sec;
        b.timestamp.tv_usec = now.tv_nsec / 1000;
        frameTimes[frame] =
            uint64_t(now.tv_sec) * 1000000000ULL + uint64_t(b.timestamp.tv_usec) * 1000ULL;
        done.push_back(b);
        ++delivered;
        eventfd_write(eventFd, 1);
    }
}
