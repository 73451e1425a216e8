// HAL state of each download and the block reply it expects; used by both download kinds.
#include "HalPatchState.h"

namespace {
const uint8_t kNone = 0;
const uint8_t kSameCpu = 1;  // the reply names the CPU the download was sent to

struct PatchStateRow {
    uint8_t letter;
    uint8_t stateP, stateM;  // kNone: no such download
    uint8_t replyCpu;        // 'P', 'M' or kSameCpu
    bool stopAndWait;        // also a letter of the stop-and-wait download
};

const PatchStateRow kRows[] = {
    {'a', 7, 7, 'P', true},       {'e', 21, 21, 'M', false}, {'f', 9, 13, kSameCpu, true},
    {'g', 4, 4, 'P', true},       {'h', 5, 5, 'P', false},   {'i', 20, 20, 'M', false},
    {'m', kNone, 11, 'M', false}, {'o', 12, 12, 'P', false}, {'p', 8, 10, kSameCpu, true},
    {'s', 6, 6, 'P', true},
};
}  // namespace

int32_t Hal_PatchHalState(uint8_t cpu, uint8_t letter, bool stopAndWait) {
    for (const PatchStateRow& r : kRows) {
        if (r.letter != letter) continue;
        if (stopAndWait && !r.stopAndWait) return -1;
        const uint8_t state = cpu == 'P' ? r.stateP : r.stateM;
        return state == kNone ? -1 : int32_t(state);
    }
    return -1;
}

bool Hal_PatchStateReply(uint32_t state, uint8_t* cpu, uint8_t* letter) {
    if (state == kNone) return false;
    for (const PatchStateRow& r : kRows) {
        if (r.stateP != state && r.stateM != state) continue;
        const uint8_t sentTo = r.stateP == state ? 'P' : 'M';
        *cpu = r.replyCpu == kSameCpu ? sentTo : r.replyCpu;
        *letter = uint8_t(r.letter - 'a' + 'A');
        return true;
    }
    return false;
}
