// What GNM knows of the chip (revision, init failure, reset in progress, hardware status report)
// and the start of the chip link; used by GNM's handlers on its thread.
#include "gnm03HwStatus.h"

#include <cstring>

#include "GnmStateTables.h"
#include "HalModule.h"
#include "gnm32PltfmCfg.h"

GnmHwStatus g_HWStatus;
GnmResetInfo g_ResetInfo;

namespace {

const char* const k_HwStatusTexts[] = {
    "No Error",
    "ME Low Power",
    "Watch Dog Timer ME Reset",
    "Watch Dog Timer QUILLET Reset",
    "HW Failure",
    "General Error",
    "Firmware Exception",
    "Patch/Code checksum err",
    "Unknown HW err",
    "Transport Error",
};

bool Known() {
    return g_HWStatus.u8_RevisionKnown != 0;
}
uint32_t Product() {
    return g_HWStatus.revision.u32_ProductId;
}

}  // namespace

void Gnm03_01StartLink(void) {
    HalPltHWSettings settings;
    memset(&settings, 0, sizeof settings);
    Gnm32_21GetHwConfig(&settings);
    Hal_SetConfigurations(&settings);
    Gnm03_00ExpectStartReport();
    Hal_StartConn(Gnm_HalStartCnf);
}

uint32_t Gnm03_02GetInitFailure(void) {
    return g_HWStatus.u32_InitFailure;
}

const char* Gnm03_03HwStatusText(uint8_t status) {
    return status < sizeof k_HwStatusTexts / sizeof k_HwStatusTexts[0] ? k_HwStatusTexts[status]
                                                                       : "Unknown HW err";
}

void Gnm03_04BuildHwStatusReport(const AgpsFsmStateRow* state, GnmHwStatusReport* out) {
    memset(out, 0, sizeof *out);
    out->u32_InitFailure = g_HWStatus.u32_InitFailure;
    if (state != a_GnmIdleState && state != a_GnmActiveState) return;
    const GnmChipRevision& rev = g_HWStatus.revision;
    out->u32_Ready = 1;
    out->u16_ProductId = uint16_t(rev.u32_ProductId);
    out->u8_PMajor = uint8_t(rev.u32_PMajor);
    out->u8_PMinor = uint8_t(rev.u32_PMinor);
    out->u8_MMajor = uint8_t(rev.u32_MMajor);
    out->u8_MMinor = uint8_t(rev.u32_MMinor);
    memcpy(out->a_Texts, rev.a_Texts, sizeof out->a_Texts);
    out->u8_SwMajor = 7;
    out->u8_SwMinor = 11;
}

bool Gnm03_22IsHWVerInitialized(void) {
    return Known();
}

bool Gnm03_23IsFenrix3xPG2(void) {
    return Known() && Product() == 5 && g_HWStatus.revision.u32_PMajor > 1;
}

bool Gnm03_24IsFenrix30(void) {
    return Known() && Product() == 5 && g_HWStatus.revision.u32_SubId == 1;
}

bool Gnm03_25IsFenrix31(void) {
    return Known() && Product() == 5 && g_HWStatus.revision.u32_SubId == 0;
}

bool Gnm03_26IsBrindleCbnVanta88(void) {
    return Known() && (Product() == 256 || Product() == 512 || Product() == 3431);
}

bool Gnm03_27IsBrindleCbnA0A1(void) {
    return Known() && (Product() == 256 || Product() == 512) && g_HWStatus.revision.u32_PMajor == 1;
}

bool Gnm03_28IsBrindleCbnB0(void) {
    return Known() && (Product() == 256 || Product() == 512) && g_HWStatus.revision.u32_PMajor == 2;
}
