// Settings-file header reader on arbitrary files: the length it gives must be there to read.
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "HalPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("ssf", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return 0;
    }
    const uint32_t length = Hal19_GetSsfFileLength(f);
    static uint8_t buf[1 << 20];
    uint32_t left = length;
    while (left > 0) {
        const size_t n = left < sizeof buf ? left : sizeof buf;
        if (fread(buf, 1, n, f) != n) abort();  // the header promised bytes the file lacks
        left -= uint32_t(n);
    }
    fclose(f);
    return 0;
}
