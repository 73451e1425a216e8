#include "v4l2-buffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace v4l2 {

Buffer::Buffer() : mutex(std::make_unique<std::mutex>()) {}

Buffer::~Buffer() {
    if (data) {
        if (buf.memory == V4L2_MEMORY_MMAP)
            munmap(data, size);
        else
            std::free(data);
    }
    data = nullptr;
    buf = v4l2_buffer();
}

bool Buffer::allocate(unsigned index, uint32_t width, uint32_t height, uint32_t bytesPerLine,
                      uint32_t /*pixelFormat*/, int fd) {
    if (data) return true;
    const size_t bytes = size_t(bytesPerLine) * height;
    if (bytes == 0) return false;
    buf.index = index;
    frame.width = width;
    frame.height = height;
    frame.bytesPerLine = bytesPerLine;
    if (buf.memory == V4L2_MEMORY_MMAP) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                       off_t(index) * off_t(bytes));
        if (p == MAP_FAILED) return false;
        data = static_cast<uint8_t*>(p);
    } else {
        buf.memory = V4L2_MEMORY_USERPTR;
        const size_t rounded = (bytes + 4095) / 4096 * 4096;
        data = static_cast<uint8_t*>(std::aligned_alloc(4096, rounded));
        if (!data) return false;
        buf.m.userptr = reinterpret_cast<unsigned long>(data);
        buf.length = uint32_t(bytes);
    }
    size = bytes;
    frame.data = data;
    return true;
}

int Buffer::reference() {
    std::lock_guard<std::mutex> lock(*mutex);
    return ++refCount;
}

int Buffer::dereference() {
    std::lock_guard<std::mutex> lock(*mutex);
    if (refCount > 0) --refCount;
    return refCount;
}

}  // namespace v4l2
