// Area-id lists against arbitrary mobile information: the input first fills the mobile
// information record (flags, each SIM's cell record head, the WLAN record) and the SIM record,
// then describes the sets (type, count, area ids of every kind with arbitrary fields). Every
// check must end in 0, 1 or 2 without reading past the sets it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"
#include "lsim19areaid.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    template <typename T>
    T take() {
        T v{};
        const size_t n = size < sizeof v ? size : sizeof v;
        memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    void fill(void* p, size_t n) {
        const size_t k = size < n ? size : n;
        memcpy(p, data, k);
        data += k;
        size -= k;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    memset(&vg_LsimMobInfo, 0, sizeof vg_LsimMobInfo);
    vg_LsimMobInfo.v_Flags = in.take<uint8_t>();
    for (GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells) in.fill(&c, 32);
    in.fill(&vg_LsimMobInfo.v_Wlan, 16);
    in.fill(&g_SimInfoDB, sizeof g_SimInfoDB);

    const uint8_t count = in.take<uint8_t>();
    std::vector<LsimAreaIdSet> sets(count);
    std::vector<std::vector<LsimAreaId>> ids(count);
    for (uint8_t i = 0; i < count; ++i) {
        sets[i].v_SetType = in.take<uint8_t>() % 5;
        ids[i].resize(in.take<uint8_t>() % 8);
        for (LsimAreaId& a : ids[i]) {
            in.fill(&a, sizeof a);
            a.v_Kind %= 6;
        }
        sets[i].p_AreaIds = ids[i].empty() ? nullptr : ids[i].data();
        sets[i].v_NumAreaIds = uint8_t(ids[i].size());
    }
    LsimAreaIdSet none{};
    const uint8_t result =
        lsim19_07CheckLocInAreaIdList(sets.empty() ? &none : sets.data(), count, &vg_LsimMobInfo);
    if (result > 2) abort();
    for (const LsimAreaIdSet& s : sets)
        if (lsim19_06CheckLocInAreaId(&s, &vg_LsimMobInfo) > 2) abort();
    return 0;
}
