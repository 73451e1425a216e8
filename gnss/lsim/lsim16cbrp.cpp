// Cell-ID reference-position adapter, set up with LSIM's configuration and fed by its position
// and assistance handlers.
#include "lsim16cbrp.h"

#include "lsim01main.h"

// Only the open state is kept until the database itself is built.
uint8_t g_LsimCbrpInit = 0;

void lsim16_01CbrpInit(const char* p_NvDir) {
    (void)p_NvDir;
    if (g_LsimCbrpInit == 1) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Cbrp Already Initialized", __func__);
        return;
    }
    g_LsimCbrpInit = 1;
}

void lsim16_02CbrpDeInit(void) {
    g_LsimCbrpInit = 0;
}

void lsim16_05CbrpUpdateGnssRefPos(uint32_t source, const GnssRefPosition* p_Pos) {
    (void)source;
    (void)p_Pos;
}

void lsim16_06GetCbrpRefPos(void) {}

LSIM_PLACEHOLDER(lsim16_07HandleCbrpPosUpdt)
