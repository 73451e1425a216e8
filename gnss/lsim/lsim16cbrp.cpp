#include "lsim16cbrp.h"

#include "lsim01main.h"

namespace {
// Only the open state is kept until the database itself is built; LSIM's thread alone uses it.
bool s_CbrpOpen = false;
}  // namespace

void lsim16_01CbrpInit(const char* p_NvDir) {
    (void)p_NvDir;
    if (s_CbrpOpen) return;
    s_CbrpOpen = true;
}

void lsim16_02CbrpDeInit(void) {
    s_CbrpOpen = false;
}

bool lsim16_03CbrpIsOpen(void) {
    return s_CbrpOpen;
}

LSIM_PLACEHOLDER(lsim16_07HandleCbrpPosUpdt)
