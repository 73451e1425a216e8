// LSIM's configuration handler with arbitrary user and platform records: the text fields need
// not be terminated, every value may be out of range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lsim01main.h"
#include "lsim13config.h"
#include "lsim16cbrp.h"

namespace {

// The cell-ID database opens once, in a private directory: the platform records' arbitrary
// directories would otherwise be made wherever they name.
struct PrivateCbrpDir {
    std::string dir;
    ~PrivateCbrpDir() {
        lsim16_02CbrpDeInit();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
} g_CbrpDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/lsimcfgfuzz.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    g_CbrpDir.dir = tmpl;
    lsim16_01CbrpInit(tmpl);
    if (g_LsimCbrpInit != 1) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t which = data[0];
    ++data;
    --size;
    GnmLsimConfigInd msg{};
    if (which & 1) {
        msg.p_UserCfg = static_cast<GnmLsimUserCfg*>(calloc(1, sizeof(GnmLsimUserCfg)));
        const size_t n = size < sizeof(GnmLsimUserCfg) ? size : sizeof(GnmLsimUserCfg);
        memcpy(msg.p_UserCfg, data, n);
        data += n;
        size -= n;
    }
    if (which & 2) {
        msg.p_PltfmCfg = static_cast<GnmLsimPltfmCfg*>(calloc(1, sizeof(GnmLsimPltfmCfg)));
        const size_t n = size < sizeof(GnmLsimPltfmCfg) ? size : sizeof(GnmLsimPltfmCfg);
        memcpy(msg.p_PltfmCfg, data, n);
    }
    AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_LSIM_CONFIG_IND, &msg};
    lsim13_01SetConfig(&obj);
    return 0;
}
