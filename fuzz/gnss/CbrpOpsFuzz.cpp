// The cell-ID database under arbitrary sequences of updates, lookups and restarts, with a small
// capacity so that cells are evicted: after every step record numbers stay unique, the least
// references designate the fewest-updated cells, and the node count matches the tree. A restart
// leaves the file's size as it was and gives back every cell with the count and position it had;
// a second record of a cell (as older files may hold) adds its count once, and the start after
// that changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "CbrpInvariants.h"
#include "cbrp01Api.h"
#include "cbrp03Utils.h"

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

std::string FilePath() {
    return g_Dir + "/GNSSCbrp.bin";
}

off_t FileSize() {
    struct stat st;
    return stat(FilePath().c_str(), &st) == 0 ? st.st_size : -1;
}

// A cell as the file keeps it: its key, and its count (a saturated one as 65534) and position.
using CellKey = std::tuple<uint32_t, uint16_t, uint16_t, uint32_t, uint32_t, uint16_t, uint16_t>;
struct Kept {
    uint16_t v_Count;
    int32_t v_Latitude;
    int32_t v_Longitude;
    int32_t v_RecNum;
    bool operator==(const Kept& o) const {
        return v_Count == o.v_Count && v_Latitude == o.v_Latitude && v_Longitude == o.v_Longitude;
    }
};
using Cells = std::map<CellKey, Kept>;

// The cells a restart must give back: a position the file cannot hold is skipped by the loader.
Cells Snapshot() {
    Cells out;
    for (const CbrpMccNode* mcc = g_CbrpDb.p_Mccs; mcc != nullptr; mcc = mcc->p_Next)
        for (const CbrpMncNode* mnc = mcc->p_Mncs; mnc != nullptr; mnc = mnc->p_Next)
            for (const CbrpCellNode* c = mnc->p_Cells; c != nullptr; c = c->p_Next) {
                if (c->v_Latitude > 8388607 || c->v_Latitude < -8388607 ||
                    c->v_Longitude > 8388607 || c->v_Longitude < -8388608)
                    continue;
                const uint16_t count = c->v_NumUpdates == CBRP_COUNT_SATURATED
                                           ? uint16_t(CBRP_FILE_MAX_COUNT)
                                           : c->v_NumUpdates;
                out[CellKey(c->v_CellType, c->v_Mcc, c->v_Mnc, c->v_LacOrCellId, c->v_CellId,
                            c->v_PhyCellId, c->v_Tac)] = {count, c->v_Latitude, c->v_Longitude,
                                                          c->v_RecNum};
            }
    return out;
}

void Restart(const CbrpInitParams& params) {
    cbrp_DeInit();
    if (cbrp_Init(&params) != CBRP_SUCCESS) abort();
    cbrpfuzz::CheckTree();
}

// Appends a copy of the record of the pick-th kept cell; the cells as the next start must give
// them back (that cell's count doubled); false when there is no cell.
bool AppendSecondRecord(const Cells& before, uint8_t pick, Cells* p_After) {
    if (before.empty()) return false;
    auto it = before.begin();
    std::advance(it, pick % before.size());
    uint8_t rec[CBRP_RECORD_SIZE];
    FILE* f = fopen(FilePath().c_str(), "rb+");
    if (f == nullptr) abort();
    cbrpfuzz::Require(fseek(f, long(it->second.v_RecNum - 1) * long(CBRP_RECORD_SIZE), SEEK_SET) ==
                          0 &&
                      fread(rec, 1, sizeof rec, f) == sizeof rec);
    cbrpfuzz::Require(fseek(f, 0, SEEK_END) == 0 && fwrite(rec, 1, sizeof rec, f) == sizeof rec);
    fclose(f);
    *p_After = before;
    Kept& k = (*p_After)[it->first];
    k.v_Count =
        uint16_t(k.v_Count * 2u > CBRP_FILE_MAX_COUNT ? CBRP_FILE_MAX_COUNT : k.v_Count * 2u);
    return true;
}

void RequireSameCells(const Cells& want, const Cells& got) {
    cbrpfuzz::Require(want.size() == got.size());
    for (auto w = want.begin(), g = got.begin(); w != want.end(); ++w, ++g)
        cbrpfuzz::Require(w->first == g->first && w->second == g->second);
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
    unlink(FilePath().c_str());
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
                const Cells cells = Snapshot();
                Restart(params);
                cbrpfuzz::Require(FileSize() == before);
                RequireSameCells(cells, Snapshot());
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
            case 3: {
                Cells merged;
                if (!AppendSecondRecord(Snapshot(), s[1], &merged)) break;
                Restart(params);
                RequireSameCells(merged, Snapshot());
                const off_t size = FileSize();
                Restart(params);
                RequireSameCells(merged, Snapshot());
                cbrpfuzz::Require(FileSize() == size);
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
