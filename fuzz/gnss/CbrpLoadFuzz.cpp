// The cell-ID database's loader on arbitrary files: the first byte picks the capacity (small
// ones evict while loading), the rest is the file. After the load and the built-in countries the
// tree must hold together, and a second start on what the first one wrote must too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CbrpInvariants.h"
#include "cbrp01Api.h"

namespace {

std::string g_Dir;

struct RemoveDir {
    ~RemoveDir() {
        std::error_code ec;
        if (!g_Dir.empty()) std::filesystem::remove_all(g_Dir, ec);
    }
} g_Remove;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/cbrpload.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    g_Dir = tmpl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t max = data[0] == 0 ? 0 : 11 + data[0] % 64;
    const std::string path = g_Dir + "/GNSSCbrp.bin";
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) abort();
    if (size > 1) fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    const CbrpInitParams params{g_Dir.c_str(), max};
    for (int start = 0; start < 2; ++start) {
        if (cbrp_Init(&params) != CBRP_SUCCESS) abort();
        cbrpfuzz::CheckTree();
        cbrp_DeInit();
    }
    return 0;
}
