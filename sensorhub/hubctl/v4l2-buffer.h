#pragma once

#include <linux/videodev2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace v4l2 {

struct FrameDescriptor {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t frameNumber = 0;
    uint64_t timestampNs = 0;
    uint8_t* data = nullptr;
};

// One capture buffer: its pixel memory, the driver's record of it and a reference count.
class Buffer {
public:
    Buffer();
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Gets bytesPerLine x height bytes of pixel memory (user memory aligned to 4096, or a mapping
    // of the node for memory-mapped buffers). True when the buffer has memory.
    bool allocate(unsigned index, uint32_t width, uint32_t height, uint32_t bytesPerLine,
                  uint32_t pixelFormat, int fd);
    int reference();
    int dereference();

    FrameDescriptor frame;
    uint8_t* data = nullptr;
    v4l2_buffer buf{};
    size_t size = 0;

private:
    std::unique_ptr<std::mutex> mutex;
    int refCount = 0;
};

}  // namespace v4l2
