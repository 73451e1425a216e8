// Cell-ID reference-position adapter: opens the database with LSIM's platform configuration,
// feeds it the positions LSIM sees for the serving cell of every SIM, and answers GNM's requests
// for an outside reference position from it. LSIM's thread alone runs it.
#include "lsim16cbrp.h"

#include <cstdarg>
#include <cstdio>

#include "PorticoMem.h"
#include "cbrp01Api.h"
#include "lsim01main.h"

uint8_t g_LsimCbrpInit = 0;

namespace {

constexpr uint16_t k_UnsolMinIntervalS = 5;
// The longest text of one database log line.
constexpr size_t k_CbrpLogMax = 979;

}  // namespace

void cbrp_WriteLog(uint8_t level, const char* format, ...) {
    if (level != CBRP_LOG_ERROR && level != CBRP_LOG_WARNING && level != CBRP_LOG_INFO &&
        level != CBRP_LOG_DEBUG) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "CBRP:Unknown CBRP Trace %d", int(level));
        return;
    }
    char text[k_CbrpLogMax + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LSIM_TRACE(level, "CBRP:%s", text);
}

void lsim16_01CbrpInit(const char* p_NvDir) {
    LSIM_FN_ENTRY(__func__);
    if (g_LsimCbrpInit == 1) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Cbrp Already Initialized", __func__);
        LSIM_FN_EXIT(__func__);
        return;
    }
    const CbrpInitParams params{p_NvDir, CBRP_DEFAULT_MAX_ENTRIES};
    if (cbrp_Init(&params) == CBRP_SUCCESS) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s(Dir:%s,MaxEntries:%d)", __func__,
                   p_NvDir != nullptr ? p_NvDir : "", CBRP_DEFAULT_MAX_ENTRIES);
        g_LsimCbrpInit = 1;
        LsimGnmUnsolRegInd* p_Msg =
            static_cast<LsimGnmUnsolRegInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmUnsolRegInd)));
        if (p_Msg != nullptr) {
            p_Msg->v_Register = 1;
            p_Msg->v_MinIntervalS = k_UnsolMinIntervalS;
            lsim0_07SendToGnm(LSIM_GNM_UNSOL_UPDT_REG_IND, "LSIM_GNM_UNSOL_UPDT_REG_IND", p_Msg);
        }
    }
    LSIM_FN_EXIT(__func__);
}

void lsim16_02CbrpDeInit(void) {
    LSIM_FN_ENTRY(__func__);
    if (g_LsimCbrpInit == 1) {
        cbrp_DeInit();
        g_LsimCbrpInit = 0;
    }
    LSIM_FN_EXIT(__func__);
}

void lsim16_05CbrpUpdateGnssRefPos(uint32_t source, const GnssRefPosition* p_Pos) {
    (void)source;
    (void)p_Pos;
}

void lsim16_06GetCbrpRefPos(void) {}

LSIM_PLACEHOLDER(lsim16_07HandleCbrpPosUpdt)
