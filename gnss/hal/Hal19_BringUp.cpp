// Bring-up sequence of each chip family, run by the link's patch phase on the HAL thread.
#include "Hal19_BringUp.h"

#include "Hal02_InitSummary.h"
#include "Hal11_Event.h"
#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalPatch.h"
#include "HalSettings.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "PorticoClock.h"

// Each family's bring-up is a table of steps run by one engine. A step downloads a file,
// resets a CPU, pushes the platform's chip settings, waits for calibration or sleeps; its
// result is recorded in the init summary, and a failing step writes its init code.

namespace {

enum StepKind {
    STEP_FILE,        // download; a missing file (-3) is passed over
    STEP_FILE_FINAL,  // download; a missing file fails like any other result
    STEP_RESET,       // soft reset of cpu with reset letter
    STEP_SETTINGS,    // settings update of cpu from the platform settings
    STEP_CALIB,       // wait for the calibration-complete event
    STEP_SLEEP,       // pause of code milliseconds
};

enum StepWhen {
    WHEN_ALWAYS,
    WHEN_EMERGENCY,  // Brindle and Cobblerun whose 'M' major is not 2
    WHEN_CALIB,      // Brindle and Cobblerun B0, Vanta88 always
};

typedef struct HalBringUpStep {
    uint8_t u8_Kind;
    uint8_t u8_When;
    uint8_t u8_Cpu;
    uint8_t u8_Letter;  // patch letter or reset letter
    int32_t i32_Code;   // init code of a failure; for STEP_SLEEP the milliseconds
    const char* p_Ok;
    const char* p_Skip;  // missing file; for STEP_CALIB the failure line
} HalBringUpStep;

typedef struct HalSettingsTexts {
    const char* p_NoBlockP;
    const char* p_NoBlockM;
    const char* p_NotMatching;
} HalSettingsTexts;

typedef struct HalBringUpFamily {
    bool b_StopAndWait;  // Tessel PG1: results fail only when negative, no summary
    void (*p_Summary)(const HalInitSummary*);
    uint32_t u32_ProductIndex;
    uint8_t u8_PeFlagsAt, u8_MeFlagsAt;
    int32_t (*p_Update)(const uint8_t* block, uint8_t cpu);
    const HalSettingsTexts* p_SettingsTexts;
} HalBringUpFamily;

const char kStarLine[] = "*******************************************************************";

uint32_t s_startTicks;

void Note(int32_t result) {
    if (v_InitSummary.u8_Steps < HAL_INIT_SUMMARY_STEPS)
        v_InitSummary.a_Results[v_InitSummary.u8_Steps] = result;
    if (v_InitSummary.u8_Steps < 0xFF) ++v_InitSummary.u8_Steps;
}

void BeginSummary() {
    v_InitSummary.u8_Steps = 0;
    v_InitSummary.u8_Buffers = 0;
}

void Summary(const HalBringUpFamily* fam) {
    if (fam->p_Summary != nullptr) fam->p_Summary(&v_InitSummary);
}

bool StepRuns(const HalBringUpStep* s) {
    switch (s->u8_When) {
        case WHEN_EMERGENCY:
            return !Hal15_IsVanta88() && Hal15_13GetHWMajorRev('M') != 2;
        case WHEN_CALIB:
            return Hal15_IsVanta88() || Hal15_IsBrindleB0() || Hal15_IsCbnB0();
        default:
            return true;
    }
}

// The settings step never stops the sequence. Every case records one result, so that the
// summary keeps each later step at its own position.
void SettingsStep(const HalBringUpFamily* fam, uint8_t cpu) {
    const HalSettingsTexts* t = fam->p_SettingsTexts;
    uint32_t index = 0;
    const uint8_t* block = Hal14_GetGnssHWSettings(&index);
    if (block == nullptr) {
        HAL_INFO("%s", cpu == 'P' ? t->p_NoBlockP : t->p_NoBlockM);
        Note(HAL_ERR_NO_ACTION);
        return;
    }
    if (index != fam->u32_ProductIndex) {
        HAL_INFO("%s", t->p_NotMatching);
        Note(HAL_ERR_NO_ACTION);
        return;
    }
    const uint8_t at = cpu == 'P' ? fam->u8_PeFlagsAt : fam->u8_MeFlagsAt;
    if ((block[at] | block[at + 1]) == 0) {
        HAL_INFO("%s",
                 cpu == 'P' ? "No update requested for Infra" : "No update requested for ME ");
        Note(HAL_ERR_NO_ACTION);
        return;
    }
    const int32_t rc = fam->p_Update(block, cpu);
    Note(rc);
    if (rc < 0)
        HAL_ERR("%s", cpu == 'P' ? "\t ******* Update to settings of Infra Failed ****** \n"
                                 : "\t ******* Update to settings of ME cpu Failed ****** \n");
    else
        HAL_INFO("%s", cpu == 'P' ? "\t ******* Update to settings of Infra successful ****** \n"
                                  : "\t ******* Update to settings of ME cpu successful ****** \n");
}

int32_t Fail(const HalBringUpFamily* fam, const HalBringUpStep* s, int32_t rc, int32_t* initCode) {
    *initCode = s->i32_Code;
    if (!fam->b_StopAndWait) Summary(fam);
    return rc;
}

// Runs the steps; 0 when all passed, else the failing step's result. *lastReset receives the
// result of the last reset run.
int32_t RunSteps(const HalBringUpFamily* fam, const HalBringUpStep* steps, size_t count,
                 int32_t* initCode, int32_t* lastReset) {
    bool calibrated = false;
    for (size_t i = 0; i < count; ++i) {
        const HalBringUpStep* s = &steps[i];
        if (!StepRuns(s)) continue;
        if (s->u8_When == WHEN_CALIB && s->u8_Kind != STEP_CALIB && !calibrated) continue;
        int32_t rc = HAL_SUCCESS;
        switch (s->u8_Kind) {
            case STEP_SLEEP:
                Hal_SleepMs(uint32_t(s->i32_Code));
                continue;
            case STEP_SETTINGS:
                SettingsStep(fam, s->u8_Cpu);
                continue;
            case STEP_CALIB:
                rc = Hal11_WaitCalibComplete();
                Note(rc);
                if (rc != HAL_SUCCESS) {
                    if (s->p_Skip != nullptr) HAL_ERR("%s", s->p_Skip);
                    return rc;
                }
                calibrated = true;
                HAL_INFO("%s", s->p_Ok);
                continue;
            case STEP_RESET:
                rc = Hal17_SoftReset(s->u8_Cpu, s->u8_Letter);
                if (lastReset != nullptr) *lastReset = rc;
                if (!fam->b_StopAndWait) Note(rc);
                if (fam->b_StopAndWait ? rc < 0 : rc != HAL_SUCCESS)
                    return Fail(fam, s, rc, initCode);
                HAL_INFO("%s", s->p_Ok);
                continue;
            default:
                break;
        }
        if (fam->b_StopAndWait) {
            // A missing file returns 0 and is passed over.
            rc = Hal19_TesselPatchDnld(nullptr, s->u8_Cpu, s->u8_Letter);
            if (rc < 0) return Fail(fam, s, rc, initCode);
            HAL_INFO("%s", s->p_Ok);
            continue;
        }
        rc = Hal08_FastPatchDnld(nullptr, s->u8_Cpu, s->u8_Letter);
        Note(rc);
        if (rc == HAL_SUCCESS) {
            HAL_INFO("%s", s->p_Ok);
        } else if (rc == HAL_ERR_FILE_OPEN && s->u8_Kind == STEP_FILE) {
            HAL_ERR("%s", s->p_Skip);
        } else {
            if (rc == HAL_ERR_FILE_OPEN) HAL_ERR("%s", s->p_Skip);
            return Fail(fam, s, rc, initCode);
        }
    }
    return HAL_SUCCESS;
}

// Chip-buffers query and window; false (summary printed, result in *rc) when the query failed.
bool BuffersStep(const HalBringUpFamily* fam, const char* ok, int32_t* rc) {
    *rc = Hal19_GetChiBuffers();
    Note(*rc);
    if (*rc != HAL_SUCCESS) {
        v_InitSummary.u8_Buffers = 0;
        Summary(fam);
        return false;
    }
    v_InitSummary.u8_Buffers = g_ChipBuffersResp.u8_Buffers;
    HAL_INFO("%s", ok);
    Hal08_SetQuillet2AvaialbleBuffers(g_ChipBuffersResp.u8_Buffers);
    return true;
}

void Complete(bool tessel) {
    Hal14_SetHWState(1);
    Hal22_SetHalState(HAL_STATE_IDLE);
    if (tessel) Hal_CommsItfUpdateStatus(1);
    HAL_INFO("%s", kStarLine);
}

long Elapsed() {
    return long(uint32_t(AgpsLinuxGetClockTicks() - s_startTicks));
}

// ---- Tessel PG1 ----

const HalBringUpStep kPg1Steps[] = {
    {STEP_FILE, WHEN_ALWAYS, 'P', 'p', 103,
     "\t ******* PG 1 - Quillet PATCH DNLD SUCCESSFUL ****** \n", nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'f', 106,
     "\t ******* PG 1 - Quillet SSF DNLD SUCCESSFUL ****** \n", nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'P', ' ', 113,
     "\t ******* PG 1 - Quillet RESET with patch download SUCCESSFUL ****** \n", nullptr},
    {STEP_SLEEP, WHEN_ALWAYS, 0, 0, 50, nullptr, nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'f', 107, "\t ******* PG -1 ME SSF DNLD SUCCESSFUL ****** \n",
     nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'p', 104, "\t ******* PG - 1 ME PTC DNLD SUCCESSFUL ****** \n",
     nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'M', ' ', 114,
     "\t ******* PG - 1 ME RESET to apply patch SUCCESSFUL ****** \n", nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'g', 108,
     "\t ******* PG - 1 GNC FIRMWARE DNLD  SUCCESSFUL ****** \n", nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'P', 's', 110,
     "\t ******* PG - 1 SENSOR PATCH DNLD SUCCESSFUL ****** \n", nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'P', 'c', 112,
     "\t ******* Code download Quillot RESET SUCCESSFUL ****** \n", nullptr},
};

const HalBringUpFamily kPg1 = {true, nullptr, 0, 0, 0, nullptr, nullptr};

// ---- Tessel PG2 ----

const HalBringUpStep kPg2First[] = {
    {STEP_FILE, WHEN_ALWAYS, 'P', 'o', 118,
     "\t ******* PG - 2 Config file to Quillet2 DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2 Config file to Quillet2 DNLD failed, Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'p', 103,
     "\t ******* PG - 2 Quillet PATCH DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2 Quillet PATCH DNLD Failed, Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'f', 106,
     "\t ******* PG - 2 Quillet SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2 Quillet SSF DNLD Failed, Continuing Init ****** \n"},
    {STEP_RESET, WHEN_ALWAYS, 'P', ' ', 113,
     "\t ******* PG - 2 Quillet RESET for patch dnld SUCCESSFUL ****** \n", nullptr},
};

const HalBringUpStep kPg2Second[] = {
    {STEP_FILE, WHEN_ALWAYS, 'M', 'f', 107, "\t ******* PG - 2 ME SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2 ME SSF DNLD Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'm', 105,
     "\t ******* PG - 2  ME Emergency PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2  ME Emergency PTC DNLD Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'p', 104,
     "\t ******* PG - 2  ME Normal PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2  ME Normal PTC DNLD Failed, Contiuing Init ****** \n"},
    {STEP_RESET, WHEN_ALWAYS, 'M', ' ', 114,
     "\t ******* PG - 2 ME RESET for code apply SUCCESSFUL ****** \n", nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'h', 109,
     "\t ******* PG - 2 GNC FIRMWARE DNLD to SRAM SUCCESSFUL ****** \n",
     "\t ******* PG - 2 GNC FIRMWARE DNLD to SRAM Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'g', 108,
     "\t ******* PG - 2 GNC FIRMWARE DNLD to PRAM SUCCESSFUL ****** \n",
     "\t ******* PG - 2 GNC FIRMWARE DNLD to PRAM Failed, Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 's', 110,
     "\t ******* PG - 2 SENSOR PATCH DNLD SUCCESSFUL ****** \n",
     "\t ******* PG - 2 SENSOR PATCH DNLD Failed, Continuing Init ****** \n"},
    {STEP_RESET, WHEN_ALWAYS, 'P', 'c', 112,
     "\t ******* PG - 2  Code download Quillet RESET SUCCESSFUL ****** \n", nullptr},
};

const HalBringUpFamily kPg2 = {false, Hal02_InitSummaryTesselX, 0, 0, 0, nullptr, nullptr};

// Position of the first step of the second half in the summary: buffers, four steps of the
// first half and its settings update come before it.
const uint8_t kPg2SecondHalfAt = 6;

// ---- Brindle, Cobblerun and Vanta88 ----

const HalSettingsTexts kBrindleSettings = {
    "Not updating settings in brindle, Settings not avaialble for Infra",
    "Not updating settings in brindle, Settings not avaialble for ME",
    "Product ID in platform config not matching Brindle, Ignoring settings update",
};

const HalSettingsTexts kVantaSettings = {
    "Not updating settings in Vanta88, Settings not avaialble for Infra",
    "Not updating settings in Vanta88, Settings not avaialble for ME",
    "Product ID in platform config not matching Vanta88, Ignoring settings update",
};

const HalBringUpStep kBrindleSteps[] = {
    {STEP_FILE_FINAL, WHEN_ALWAYS, 'P', 'o', 118,
     "\t ******* Brindle Config file to Infra DNLD SUCCESSFUL  ****** \n",
     "\t ******* Brindle Config file to Infra DNLD failed****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'p', 103,
     "\t ******* Brindle Infra PATCH DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle Infra PATCH DNLD Failed, Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'f', 106,
     "\t ******* Brindle Infra SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle Infra SSF DNLD Failed, Continuing Init ****** \n"},
    {STEP_SETTINGS, WHEN_ALWAYS, 'P', 0, 0, nullptr, nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'P', ' ', 113,
     "\t ******* Brindle Infra RESET for patch dnld SUCCESSFUL ****** \n", nullptr},
    {STEP_SLEEP, WHEN_ALWAYS, 0, 0, 20, nullptr, nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'f', 107, "\t ******* Brindle ME SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle ME SSF DNLD Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_EMERGENCY, 'M', 'm', 105,
     "\t ******* Brindle  ME Emergency PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle  ME Emergency PTC DNLD Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'p', 104,
     "\t ******* Brindle  ME Normal PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle  ME Normal PTC DNLD Failed, Contiuing Init ****** \n"},
    {STEP_SETTINGS, WHEN_ALWAYS, 'M', 0, 0, nullptr, nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'M', ' ', 114,
     "\t ******* Brindle ME RESET for code apply SUCCESSFUL ****** \n", nullptr},
    {STEP_CALIB, WHEN_CALIB, 0, 0, 0, "\t ******* Calibration complete Done ****** \n", nullptr},
    {STEP_FILE, WHEN_CALIB, 'M', 'e', 104,
     "\t ******* Brindle  SlimPE PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* Brindle  SlimPEPTC DNLD Failed, Contiuing Init ****** \n"},
    {STEP_RESET, WHEN_CALIB, 'M', ' ', 114,
     "\t ******* Brindle ME RESET for code apply SlimPE SUCCESSFUL ****** \n", nullptr},
};

const HalBringUpStep kVantaSteps[] = {
    {STEP_FILE_FINAL, WHEN_ALWAYS, 'P', 'o', 118,
     "\t ******* Vanta88 Config file to Infra DNLD SUCCESSFUL  ****** \n",
     "\t ******* Vanta88 Config file to Infra DNLD failed****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'p', 103,
     "\t ******* Vanta88 Infra PATCH DNLD SUCCESSFUL ****** \n",
     "\t ******* Vanta88 Infra PATCH DNLD Failed, Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'P', 'f', 106,
     "\t ******* Vanta88 Infra SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* Vanta88 Infra SSF DNLD Failed, Continuing Init ****** \n"},
    {STEP_SETTINGS, WHEN_ALWAYS, 'P', 0, 0, nullptr, nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'P', ' ', 113,
     "\t ******* Vanta88 Infra RESET for patch dnld SUCCESSFUL ****** \n", nullptr},
    {STEP_SLEEP, WHEN_ALWAYS, 0, 0, 20, nullptr, nullptr},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'f', 107, "\t ******* Vanta88 ME SSF DNLD SUCCESSFUL ****** \n",
     "\t ******* Vanta88 ME SSF DNLD Failed,Continuing Init ****** \n"},
    {STEP_FILE, WHEN_ALWAYS, 'M', 'p', 104,
     "\t ******* Vanta88  ME common PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* Vanta88  ME common PTC DNLD Failed, Contiuing Init ****** \n"},
    {STEP_SETTINGS, WHEN_ALWAYS, 'M', 0, 0, nullptr, nullptr},
    {STEP_RESET, WHEN_ALWAYS, 'M', ' ', 114,
     "\t ******* Vanta88 ME RESET for code apply SUCCESSFUL ****** \n", nullptr},
    {STEP_CALIB, WHEN_CALIB, 0, 0, 0, "\t *******  Vanta88 Calibration complete Done ****** \n",
     "\t *******  Vanta88 Calibration complete failed ****** \n"},
    {STEP_FILE, WHEN_CALIB, 'M', 'e', 104,
     "\t ******* Vanta88  SlimPE PTC DNLD SUCCESSFUL ****** \n",
     "\t ******* Vanta88  SlimPEPTC DNLD Failed, Contiuing Init ****** \n"},
    {STEP_RESET, WHEN_CALIB, 'M', ' ', 114,
     "\t ******* Vanta88 ME RESET for code apply SlimPE SUCCESSFUL ****** \n", nullptr},
};

const HalBringUpFamily kBrindle = {
    false, Hal02_InitSummaryBrindleCbn, 1, 0, 6, Hal20_UpdateSSFConfBrindle, &kBrindleSettings};
const HalBringUpFamily kVanta = {
    false, Hal02_InitSummaryVanta88, 2, 0, 32, Hal20_UpdateSSFConfVanta, &kVantaSettings};

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

// The Tessel PG2 settings update of revision 2.2 chips; its failure stops the first half.
int32_t Pg2SettingsUpdate(int32_t* initCode) {
    uint32_t index = 0;
    const uint8_t* block = Hal14_GetGnssHWSettings(&index);
    // One result is recorded for the step (the update's), so that the second half's steps keep
    // their positions in the summary.
    if (block == nullptr || index != 0) {
        HAL_INFO(" There are no updates to SSF settings, Sending empty update command");
        block = nullptr;
    } else if ((block[0] | block[1]) != 0) {
        HAL_INFO(" Updating SSF settings from host command");
    } else {
        HAL_INFO(" There are no updates to SSF settings, Sending empty update command");
        block = nullptr;
    }
    Hal_SleepMs(25);
    const int32_t rc = Hal20_UpdateSSFConfTesselx(block, 'P');
    Note(rc);
    if (rc != HAL_SUCCESS) {
        HAL_ERR("\t ******* PG - 2 Command to update SSF setting Failed ****** \n");
        *initCode = 120;
        Summary(&kPg2);
        return rc;
    }
    HAL_INFO("\t ******* PG - 2 Command to update SSF setting successful ****** \n");
    return HAL_SUCCESS;
}

int32_t BrindleFamily(const HalBringUpFamily* fam, const HalBringUpStep* steps, size_t count,
                      const char* buffersOk, int32_t* initCode) {
    s_startTicks = AgpsLinuxGetClockTicks();
    BeginSummary();
    int32_t rc = HAL_SUCCESS;
    if (!BuffersStep(fam, buffersOk, &rc)) return rc;
    rc = RunSteps(fam, steps, count, initCode, nullptr);
    if (rc != HAL_SUCCESS) return rc;
    Complete(false);
    if (fam == &kVanta)
        HAL_INFO("***********    HAL INITIALIZE COMPLETED FOR Vanta88 !!!  Time %ld *", Elapsed());
    else
        HAL_INFO("***********    HAL INITIALIZE COMPLETED FOR %s !!!  Time %ld ******",
                 Hal15_IsCbn() ? "Cobblerun" : "Brindle", Elapsed());
    HAL_INFO("%s", kStarLine);
    Summary(fam);
    return HAL_SUCCESS;
}
}  // namespace

int32_t Hal19_PatchDnldPG1(int32_t* initCode) {
    int32_t lastReset = HAL_SUCCESS;
    const int32_t rc = RunSteps(&kPg1, kPg1Steps, COUNT_OF(kPg1Steps), initCode, &lastReset);
    if (rc != HAL_SUCCESS) return rc;
    Complete(true);
    HAL_INFO("***********    HAL INITIALIZE COMPLETED FOR GNSS HW PG - 1!!!  ***********");
    HAL_INFO("%s", kStarLine);
    return lastReset;
}

int32_t Hal19_PatchDnldPG2(int32_t* initCode, bool resumed) {
    s_startTicks = AgpsLinuxGetClockTicks();
    int32_t rc = HAL_SUCCESS;
    if (!resumed) {
        BeginSummary();
        if (!BuffersStep(&kPg2, "\t ******* PG - 2 Get Buffers Call successful ****** \n", &rc))
            return rc;
        rc = RunSteps(&kPg2, kPg2First, COUNT_OF(kPg2First), initCode, nullptr);
        if (rc != HAL_SUCCESS) return rc;
        if (Hal15_IsTesselRev2_2()) {
            rc = Pg2SettingsUpdate(initCode);
            if (rc != HAL_SUCCESS) return rc;
        }
        HAL_INFO("Quillet patches downloaded successfully, Waiting for Calib complete event");
        return HAL_SUCCESS;
    }
    // The second half goes on with the first half's list, so that the summary at its end covers
    // the whole bring-up with every step at its own position.
    while (v_InitSummary.u8_Steps < kPg2SecondHalfAt) Note(HAL_ERR_NO_ACTION);
    rc = RunSteps(&kPg2, kPg2Second, COUNT_OF(kPg2Second), initCode, nullptr);
    if (rc != HAL_SUCCESS) return rc;
    Complete(true);
    HAL_INFO("***********    HAL INITIALIZE COMPLETED FOR Tessel !!!  Time %ld ***********",
             Elapsed());
    HAL_INFO("%s", kStarLine);
    Summary(&kPg2);
    return HAL_SUCCESS;
}

int32_t Hal19_PatchDnldBrindel(int32_t* initCode) {
    return BrindleFamily(&kBrindle, kBrindleSteps, COUNT_OF(kBrindleSteps),
                         "\t ******* Brindle Get Buffers Call successful ****** \n", initCode);
}

int32_t Hal19_PatchDnldVanta(int32_t* initCode) {
    return BrindleFamily(&kVanta, kVantaSteps, COUNT_OF(kVantaSteps),
                         "\t ******* Vanta88 Get Buffers Call successful ****** \n", initCode);
}
