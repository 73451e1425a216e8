// Sensor register file conversion on arbitrary files, with the merge of immediate writes run on
// the same text and on the routine's text form, and the frame-rate reading of the text. The
// first byte picks the routine buffer size, so that full buffers are reached as well.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameRateFromName.h"
#include "MergeImmediateWrites.h"
#include "RoutineBuilder.h"

namespace {

// A file in memory, reachable by path.
struct MemFile {
    explicit MemFile(const char* name) : fd(memfd_create(name, 0)) {
        if (fd < 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void set(const uint8_t* data, size_t size) {
        if (ftruncate(fd, 0) != 0) std::abort();
        if (size && pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    }
    int fd;
    std::string path;
};

MemFile* input;
MemFile* text;
MemFile* merged;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The converter reports on standard output; keep the fuzzer's own output readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    input = new MemFile("register-file");
    text = new MemFile("routine-text");
    merged = new MemFile("merged");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t capacity = data[0] < 0x80 ? 1024 : data[0] & 0x0F;
    input->set(data + 1, size - 1);

    std::vector<uint32_t> buffer(1024, 0);
    RoutineBuilder builder;
    builder.setBuffer(buffer.data(), capacity);
    builder.defineRoutine(0x30, "SETUP_WEB_MIPI_2_300_330_SUB");
    builder.defineRoutine(0x31, "SETUP_WEB_MIPI_4_400_450_SUB");
    builder.defineRoutine(0x32, "SETUP_WEB_MIPI_1_80_90_SUB");
    check(builder.openTextFile(text->path.c_str()));
    const bool converted = builder.convertRegisterFile(input->path.c_str(), 204);
    builder.closeTextFile();

    uint32_t* words = nullptr;
    int32_t count = 0;
    const bool complete = builder.takeRoutine(words, count);
    check(count >= 0 && (capacity <= 0 || count <= capacity - 1));
    if (converted) {
        // A routine reported good is whole: its start word and its end word are there.
        check(complete && count >= 2);
        check(words[0] >> 24 == 204);
        check(words[count - 1] == RoutineBuilder::kEndWord);
    }

    mergeImmediateWrites(input->path.c_str(), merged->path.c_str());
    mergeImmediateWrites(text->path.c_str(), merged->path.c_str());

    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    frameRateFromName(name.c_str());
    return 0;
}
