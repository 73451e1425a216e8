// Version readers of the separate firmware files: application and recovery heads, .ibin head and
// ISP image, each read from a file that holds the input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "FirmwarePackage.h"

namespace {

// One memory-backed file reused for every input.
int inputFile() {
    static int fd = memfd_create("updater_version_files", 0);
    return fd;
}

bool terminated(const char* text, size_t size) {
    return strnlen(text, size) < size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = inputFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);

    CFirmwarePackage package(nullptr, 0);
    char version[32];
    for (size_t destination : {sizeof(version), size_t{5}, size_t{1}}) {
        std::memset(version, 'x', sizeof(version));
        if (package.ReadHexFileHeader(path, version, destination, false) &&
            !terminated(version, destination)) {
            __builtin_trap();
        }
        package.ReadHexFileHeader(path, version, destination, true);
        if (package.ReadTolvarFileVersion(path, version, destination) &&
            !terminated(version, destination)) {
            __builtin_trap();
        }
        if (package.ReadIspFileVersion(path, version, destination) &&
            !terminated(version, destination)) {
            __builtin_trap();
        }
    }
    IsVersionOneImage(path);
    return 0;
}
