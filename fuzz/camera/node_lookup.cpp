// Node discovery on arbitrary sysfs interface texts: up to eight nodes whose /dev entries and
// interface files come from the input, searched by name and by number.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CamControl.h"

namespace {

class FuzzedNodes final : public qx::DeviceIo {
public:
    struct Node {
        bool device;
        int openError;
        int readError;
        std::string text;
    };
    std::vector<Node> nodes;

    int Stat(const char* path, struct stat* st) override {
        const Node* n = nodeOf(path, "/dev/video", "");
        if (!n || !n->device) return fail(ENOENT);
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFCHR | 0660;
        return 0;
    }
    int Open(const char* path, int) override {
        const Node* n = nodeOf(path, "/sys/class/video4linux/video", "/device/interface");
        if (!n) return fail(ENOENT);
        if (n->openError) return fail(n->openError);
        m_open = n;
        m_offset = 0;
        return 3;
    }
    int Close(int) override {
        m_open = nullptr;
        return 0;
    }
    ssize_t Read(int, void* data, size_t size) override {
        if (!m_open) return fail(EBADF);
        if (m_open->readError) return fail(m_open->readError);
        const size_t n = std::min(size, m_open->text.size() - m_offset);
        std::memcpy(data, m_open->text.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }
    int Ioctl(int, unsigned long, void*) override { return fail(ENOTTY); }
    void* Mmap(size_t, int, int, int, off_t) override { return nullptr; }
    int Munmap(void*, size_t) override { return 0; }
    int Select(int, fd_set*, fd_set*, fd_set*, timeval*) override { return 0; }
    void SleepMs(int) override {}
    int ClockGettime(clockid_t, timespec* ts) override {
        *ts = {};
        return 0;
    }

private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
    const Node* nodeOf(const std::string& path, const std::string& prefix,
                       const std::string& suffix) const {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (path == prefix + std::to_string(i) + suffix) return &nodes[i];
        }
        return nullptr;
    }

    const Node* m_open = nullptr;
    size_t m_offset = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FuzzedNodes io;
    const int32_t stream = in.ConsumeIntegralInRange<int32_t>(0, 2);
    const int32_t node = in.ConsumeIntegralInRange<int32_t>(-2, 8);
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 8);
    for (size_t i = 0; i < count; ++i) {
        FuzzedNodes::Node n;
        n.device = in.ConsumeBool();
        n.openError = in.ConsumeBool() ? 0 : in.PickValueInArray({ENOENT, EACCES});
        n.readError = in.ConsumeBool() ? 0 : EIO;
        n.text = in.ConsumeRandomLengthString(128);
        io.nodes.push_back(std::move(n));
    }
    CCamControl control(stream, io);
    if (control.FindNode(node) && control.DevicePath().rfind("/dev/video", 0) != 0)
        __builtin_trap();
    return 0;
}
