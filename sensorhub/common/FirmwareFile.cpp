#include "FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "ReadFully.h"

FirmwareFile::Status FirmwareFile::Open(const std::string& path) {
    // Non-blocking so that a FIFO named by mistake cannot hang the open.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0) {
        error = errno;
        return CannotOpen;
    }
    fd.reset(handle);
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        error = errno;
        return CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) return NotRegular;
    size = st.st_size;
    return Loaded;
}

FirmwareFile::Status FirmwareFile::Read(std::vector<unsigned char>& image) {
    if (size <= 0 || size > kMaxSize) return BadSize;
    image.resize(size_t(size));
    const ssize_t got = ReadFully(fd.get(), image.data(), image.size());
    if (got != ssize_t(image.size())) {
        error = got < 0 ? errno : 0;
        return ReadFailed;
    }
    return Loaded;
}
