// The reader's handling of what a driver hands back: granted buffer counts and lengths, the
// format, dequeued indices and byte counts, frame contents with their metadata records and
// camera clock, at any frame-check offsets. Frames are read on the fuzzing thread; the node's own
// reader thread only sees select time-outs.
#include <fuzzer/FuzzedDataProvider.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CamControl.h"
#include "InterfaceNames.h"

namespace {

class FuzzedDriver final : public qx::DeviceIo {
public:
    FuzzedDriver(FuzzedDataProvider& fdp, int stream) : m_fdp(fdp), m_stream(stream) {}

    int Stat(const char* path, struct stat* st) override {
        if (std::string(path) != "/dev/video0") return fail(ENOENT);
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFCHR | 0660;
        return 0;
    }
    int Open(const char* path, int) override {
        const std::string p = path;
        if (p == "/sys/class/video4linux/video0/device/interface") {
            m_text = std::string(qx::kInterfaceNames[qx::kModelK412][m_stream]) + "\n";
            m_offset = 0;
            return 4;
        }
        return p == "/dev/video0" ? 5 : fail(ENOENT);
    }
    int Close(int) override { return 0; }
    ssize_t Read(int fd, void* data, size_t size) override {
        if (fd != 4) return fail(EBADF);
        const size_t n = std::min(size, m_text.size() - m_offset);
        std::memcpy(data, m_text.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }
    int Ioctl(int, unsigned long request, void* arg) override {
        switch (request) {
            case VIDIOC_QUERYCAP: {
                auto* cap = static_cast<v4l2_capability*>(arg);
                std::memset(cap, 0, sizeof *cap);
                cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
                return 0;
            }
            case UVCIOC_CTRL_QUERY: {
                auto* xu = static_cast<uvc_xu_control_query*>(arg);
                for (uint16_t i = 0; i < xu->size; ++i)
                    xu->data[i] = m_fdp.ConsumeIntegral<uint8_t>();
                return 0;
            }
            case VIDIOC_REQBUFS: {
                auto* req = static_cast<v4l2_requestbuffers*>(arg);
                if (req->count == 0) return 0;
                req->count = m_fdp.ConsumeIntegralInRange<uint32_t>(0, 40);
                m_lengths.assign(req->count, 0);
                return 0;
            }
            case VIDIOC_QUERYBUF: {
                auto* buf = static_cast<v4l2_buffer*>(arg);
                if (buf->index >= m_lengths.size()) return fail(EINVAL);
                const bool exact = m_fdp.ConsumeBool();
                m_lengths[buf->index] =
                    exact ? kFrame : m_fdp.ConsumeIntegralInRange<uint32_t>(0, 2 * kFrame);
                buf->length = m_lengths[buf->index];
                buf->m.offset = buf->index;
                return 0;
            }
            case VIDIOC_G_FMT: {
                auto* fmt = static_cast<v4l2_format*>(arg);
                const bool exact = m_fdp.ConsumeBool();
                fmt->fmt.pix.width = exact ? kWidth : m_fdp.ConsumeIntegral<uint32_t>();
                fmt->fmt.pix.height = exact ? kHeight : m_fdp.ConsumeIntegral<uint32_t>();
                fmt->fmt.pix.pixelformat = v4l2_fourcc('Y', '1', '6', ' ');
                return 0;
            }
            case VIDIOC_DQBUF: {
                auto* buf = static_cast<v4l2_buffer*>(arg);
                if (m_mapped.empty() || m_fdp.remaining_bytes() == 0) return fail(EAGAIN);
                auto it = m_mapped.begin();
                std::advance(it, m_fdp.ConsumeIntegralInRange<size_t>(0, m_mapped.size() - 1));
                std::vector<uint8_t>& mem = *it->second;
                const std::vector<uint8_t> bytes =
                    m_fdp.ConsumeBytes<uint8_t>(m_fdp.ConsumeIntegralInRange<size_t>(0, 256));
                const size_t at =
                    mem.empty() ? 0 : m_fdp.ConsumeIntegralInRange<size_t>(0, mem.size());
                const size_t n = std::min(bytes.size(), mem.size() - at);
                if (n > 0) std::memcpy(mem.data() + at, bytes.data(), n);
                const bool honest = m_fdp.ConsumeBool();
                buf->index = honest ? it->first : m_fdp.ConsumeIntegral<uint32_t>();
                buf->length = honest ? uint32_t(mem.size()) : m_fdp.ConsumeIntegral<uint32_t>();
                buf->bytesused = honest ? buf->length : m_fdp.ConsumeIntegral<uint32_t>();
                return 0;
            }
            default:
                return 0;
        }
    }
    void* Mmap(size_t length, int, int, int, off_t offset) override {
        auto mem = std::make_unique<std::vector<uint8_t>>(length);
        void* address = mem->data();
        m_mapped[uint32_t(offset)] = std::move(mem);
        return address;
    }
    int Munmap(void* address, size_t) override {
        for (auto it = m_mapped.begin(); it != m_mapped.end(); ++it) {
            if (it->second->data() == address) {
                m_mapped.erase(it);
                return 0;
            }
        }
        return fail(EINVAL);
    }
    int Select(int, fd_set*, fd_set*, fd_set*, timeval*) override {
        // The node's own reader never gets a frame: they are read on the fuzzing thread.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 0;
    }
    void SleepMs(int) override {}
    int ClockGettime(clockid_t clock, timespec* ts) override {
        *ts = {clock == CLOCK_REALTIME ? 1700000000 : 1000, 0};
        return 0;
    }

    static constexpr uint32_t kWidth = 64, kHeight = 9, kFrame = kWidth * kHeight * 2;

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }

    FuzzedDataProvider& m_fdp;
    int m_stream;
    std::string m_text;
    size_t m_offset = 0;
    std::vector<uint32_t> m_lengths;
    std::map<uint32_t, std::unique_ptr<std::vector<uint8_t>>> m_mapped;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const int stream = fdp.ConsumeIntegralInRange<int>(0, 2);
    FuzzedDriver driver(fdp, stream);
    CCamControl node(stream, driver);
    node.SetIoctlRetry(1, 0);
    if (!node.Open(-1)) return 0;
    node.InitFrameCheck(fdp.ConsumeIntegral<int32_t>(), fdp.ConsumeIntegral<int32_t>(),
                        fdp.ConsumeIntegralInRange<int32_t>(0, 4),
                        fdp.PickValueInArray<int32_t>({-1, 20, 21, 22}), fdp.ConsumeBool());
    if (node.StartStreaming(std::make_shared<StreamStartSignal>())) {
        for (int i = 0; i < 16 && fdp.remaining_bytes() > 0; ++i) {
            node.ReadFrame();
            uint8_t* frame = nullptr;
            int32_t number;
            double t1, t2;
            if (node.GetFrame(&frame, &number, &t1, &t2, 0) && frame) {
                volatile uint8_t first = frame[0];
                (void)first;
            }
        }
    }
    node.StopStreaming();
    return 0;
}
