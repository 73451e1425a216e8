// The cell-ID database under arbitrary sequences of updates, lookups and restarts, with a small
// capacity so that cells are evicted: after every step record numbers stay unique, the least
// references designate the fewest-updated cells, and the node count matches the tree; a restart
// leaves the file's size as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// One step: 12 bytes.
constexpr size_t kStep = 12;

off_t FileSize() {
    struct stat st;
    return stat((g_Dir + "/GNSSCbrp.bin").c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/cbrpops.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    g_Dir = tmpl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    unlink((g_Dir + "/GNSSCbrp.bin").c_str());
    const CbrpInitParams params{g_Dir.c_str(), 11 + data[0] % 48};
    if (cbrp_Init(&params) != CBRP_SUCCESS) abort();
    cbrpfuzz::CheckTree();
    for (size_t at = 1; at + kStep <= size; at += kStep) {
        const uint8_t* s = data + at;
        const uint8_t op = s[0];
        // A few countries (two built in), networks and cells, so that steps meet again.
        CbrpCellKey key{};
        key.v_Mcc = uint16_t(s[1] % 4 == 0 ? 310 : 200 + s[1] % 4);
        key.v_Mnc = uint16_t(s[2] % 3);
        key.v_LacOrCellId = s[3] % 4;
        key.u.v_WcdmaCellId = s[4] % 8;
        const uint32_t type = uint32_t(s[5] % 5);  // 0 and 4 are unknown types
        CbrpPosition pos{};
        int32_t lat, lon;
        memcpy(&lat, s + 6, 4);
        lon = int32_t(uint32_t(s[10]) << 16 | uint32_t(s[11]) << 4);
        // Mostly positions near each other, sometimes anywhere.
        pos.v_Latitude = (op & 0x40) != 0 ? lat : 4194304 + lat % 30000;
        pos.v_Longitude = lon - 0x800000;
        pos.v_UncertaintyCode = uint8_t(s[11] % 64);
        pos.v_Confidence = uint8_t(25 + s[10] % 80);
        switch (op % 8) {
            case 0: {
                const off_t before = FileSize();
                cbrp_DeInit();
                if (cbrp_Init(&params) != CBRP_SUCCESS) abort();
                cbrpfuzz::Require(FileSize() == before);
                break;
            }
            case 1:
            case 2: {
                CbrpPosition out{};
                const uint32_t nodes = g_CbrpDb.v_NumEntries;
                cbrp_GetRefPos(type, &key, &out);
                cbrpfuzz::Require(nodes == g_CbrpDb.v_NumEntries);
                break;
            }
            default:
                cbrp_UpdateRefPos(op >> 5, type, &key, &pos);
                break;
        }
        cbrpfuzz::CheckTree();
    }
    cbrp_DeInit();
    return 0;
}
