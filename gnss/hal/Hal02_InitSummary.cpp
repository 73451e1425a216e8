// Init summary of each chip family's bring-up, printed by the bring-up when it ends.
#include "Hal02_InitSummary.h"

#include "Hal02_ErrCode.h"
#include "Hal04_PatchFile.h"
#include "Hal15_Revision.h"
#include "HalTrace.h"

HalInitSummary v_InitSummary;

namespace {
enum Step {
    kConfig,
    kCpPatch,
    kCpSsf,
    kResetCp,
    kCpSsfUpdate,
    kMeSsf,
    kMeEmergency,
    kResetMe,
    kGncSram,
    kGncPram,
    kSensor,
    kResetCode,
    kInfraPatch,
    kInfraSsf,
    kInfraSsfUpdate,
    kResetInfra,
    kMePatch,
    kMeSsfUpdate,
    kCalib,
    kSlim,
    kResetSlim,
};

struct StepText {
    const char* ok;
    const char* fail;
    bool withFile;
};

// By Step; lines with a file print its name.
const StepText kTexts[] = {
    {" Initialization Step  --  Success -- Config file --               File name : %s ",
     " Initialization Step  --  Failure -- Config file --               Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Cp Cpu patch --              File name : %s ",
     " Initialization Step  --  Failure -- Cp Cpu patch --              Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Cp Cpu SSF --                File name : %s ",
     " Initialization Step  --  Failure -- Cp Cpu SSF --                Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Soft reset Cp cpu patches",
     " Initialization Step  --  Failure -- Soft reset Cp cpu patches -- Err %s ", false},
    {" Initialization Step  --  Success -- CP CPU SSF update",
     " Initialization Step  --  Failure -- CP CPU SSF update -- Err %s ", false},
    {" Initialization Step  --  Success -- ME Cpu SSF --                File name : %s ",
     " Initialization Step  --  Failure -- ME Cpu SSF --                Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- ME Cpu Emergency patch --    File name : %s ",
     " Initialization Step  --  Failure -- ME Cpu Emergency patch --    Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Soft reset ME cpu patches",
     " Initialization Step  --  Failure -- Soft reset ME cpu patches -- Err %s ", false},
    {" Initialization Step  --  Success -- GNC SRAM patch --            File name : %s ",
     " Initialization Step  --  Failure -- GNC SRAM patch --            Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- GNC PRAM patch --            File name : %s ",
     " Initialization Step  --  Failure -- GNC PRAM patch --            Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Sensor patch --              File name : %s ",
     " Initialization Step  --  Failure -- Sensor patch --              Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Soft reset code",
     " Initialization Step  --  Failure -- Soft reset code -- Err %s ", false},
    {" Initialization Step  --  Success -- Infra  patch --              File name : %s ",
     " Initialization Step  --  Failure -- Infra  patch --              Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Infra  SSF --                File name : %s ",
     " Initialization Step  --  Failure -- Infra  SSF --                Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- Infra  SSF update",
     " Initialization Step  --  Failure -- Infra  SSF update -- Err %s ", false},
    {" Initialization Step  --  Success -- Soft reset Infra  patches",
     " Initialization Step  --  Failure -- Soft reset Infra  patches -- Err %s ", false},
    {" Initialization Step  --  Success -- ME cpu patch --                File name : %s ",
     " Initialization Step  --  Failure -- ME cpu patch --                Err %s -- File name %s",
     true},
    {" Initialization Step  --  Success -- ME  SSF update",
     " Initialization Step  --  Failure -- ME  SSF update -- Err %s ", false},
    {" Initialization Step  --  Success -- Calibaration complete",
     " Initialization Step  --  Failure -- Calibaration Failed -- Err %s ", false},
    {" Initialization Step  --  Success -- Slim GNSS patch ",
     " Initialization Step  --  Failure -- Slim GNSS patch  -- Err %s ", false},
    {" Initialization Step  --  Success -- Soft reset Slim GNSS",
     " Initialization Step  --  Failure -- Soft reset Slim GNSS -- Err %s ", false},
};

struct Position {
    Step step;
    uint8_t cpu, letter;
};

const char* const kFamilyWord[] = {"FenrixTesselX", "Brindle", "Cobblerun", "Vanta88"};

// The step texts are fixed formats from the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void PrintStep(const Position& p, int32_t result) {
    const StepText& t = kTexts[p.step];
    char name[HAL_PATCH_NAME_LEN] = "";
    if (t.withFile)
        Hal04_00GetPatchFile(name, p.cpu, p.letter, Hal15_13GetHWMajorRev(p.cpu),
                             Hal15_12GetHWMinorNum(p.cpu), Hal15_GetProductId());
    if (result == 0) {
        if (t.withFile)
            HAL_INFO(t.ok, name);
        else
            HAL_INFO("%s", t.ok);
    } else if (t.withFile) {
        HAL_INFO(t.fail, Hal02_GetErrCodeStr(result), name);
    } else {
        HAL_INFO(t.fail, Hal02_GetErrCodeStr(result));
    }
}
#pragma GCC diagnostic pop

void Print(const HalInitSummary* s, const Position* positions, uint8_t count, uint8_t family) {
    HAL_INFO("  Revision Number --  %d.%d \tProduct ID  -- %d", Hal15_13GetHWMajorRev('P'),
             Hal15_12GetHWMinorNum('P'), Hal15_GetProductId());
    const uint8_t steps =
        s->u8_Steps > HAL_INIT_SUMMARY_STEPS ? HAL_INIT_SUMMARY_STEPS : s->u8_Steps;
    for (uint8_t pos = 0; !Hal02_CheckIfInitStepFinished(pos, steps, family); ++pos) {
        if (pos == 0) {
            if (s->a_Results[0] == 0)
                HAL_INFO(
                    " Initialization Step  --  Success -- Get Chip buffer success, %d avaialble "
                    "buffer ",
                    s->u8_Buffers);
            else
                HAL_INFO(" Initialization Step  --  Failure -- Get Chip buffer failed, %s",
                         Hal02_GetErrCodeStr(s->a_Results[0]));
        } else if (pos <= count) {
            PrintStep(positions[pos - 1], s->a_Results[pos]);
        }
    }
}
}  // namespace

bool Hal02_CheckIfInitStepFinished(uint8_t position, uint8_t steps, uint8_t familyIndex) {
    if (position < steps) return false;
    HAL_INFO(" \n*****************  Initialization Summarry for %s ***************\n\n",
             kFamilyWord[familyIndex < 4 ? familyIndex : 0]);
    return true;
}

void Hal02_InitSummaryTesselX(const HalInitSummary* s) {
    static const Position kPos[] = {
        {kConfig, 'P', 'o'},  {kCpPatch, 'P', 'p'}, {kCpSsf, 'P', 'f'},       {kResetCp, 0, 0},
        {kCpSsfUpdate, 0, 0}, {kMeSsf, 'M', 'f'},   {kMeEmergency, 'M', 'm'}, {kCpSsf, 'M', 'p'},
        {kResetMe, 0, 0},     {kGncSram, 'P', 'h'}, {kGncPram, 'P', 'g'},     {kSensor, 'P', 's'},
        {kResetCode, 0, 0},
    };
    if (s == nullptr) return;
    HAL_INFO("\n\n *****************  Initialization Summarry for FenrixTesselX ***************\n");
    Print(s, kPos, sizeof kPos / sizeof kPos[0], 0);
}

void Hal02_InitSummaryBrindleCbn(const HalInitSummary* s) {
    static const Position kWithEmer[] = {
        {kConfig, 'P', 'o'},      {kInfraPatch, 'P', 'p'}, {kInfraSsf, 'P', 'f'},
        {kInfraSsfUpdate, 0, 0},  {kResetInfra, 0, 0},     {kMeSsf, 'M', 'f'},
        {kMeEmergency, 'M', 'm'}, {kMePatch, 'M', 'p'},    {kMeSsfUpdate, 0, 0},
        {kResetMe, 0, 0},         {kCalib, 0, 0},          {kSlim, 0, 0},
        {kResetSlim, 0, 0},
    };
    static const Position kWithoutEmer[] = {
        {kConfig, 'P', 'o'},     {kInfraPatch, 'P', 'p'}, {kInfraSsf, 'P', 'f'},
        {kInfraSsfUpdate, 0, 0}, {kResetInfra, 0, 0},     {kMeSsf, 'M', 'f'},
        {kMePatch, 'M', 'p'},    {kMeSsfUpdate, 0, 0},    {kResetMe, 0, 0},
        {kCalib, 0, 0},          {kSlim, 0, 0},           {kResetSlim, 0, 0},
    };
    if (s == nullptr) return;
    const char* word = Hal15_IsVanta88() ? "Vanta88" : (Hal15_IsCbn() ? "Cobblerun" : "Brindle");
    HAL_INFO("\n\n *****************  Initialization Summarry for %s ***************\n", word);
    const uint8_t family = Hal15_IsVanta88() ? 3 : (Hal15_IsCbn() ? 2 : 1);
    if (Hal15_13GetHWMajorRev('M') != 2)
        Print(s, kWithEmer, sizeof kWithEmer / sizeof kWithEmer[0], family);
    else
        Print(s, kWithoutEmer, sizeof kWithoutEmer / sizeof kWithoutEmer[0], family);
}

void Hal02_InitSummaryVanta88(const HalInitSummary* s) {
    static const Position kPos[] = {
        {kConfig, 'P', 'o'},     {kInfraPatch, 'P', 'p'}, {kInfraSsf, 'P', 'f'},
        {kInfraSsfUpdate, 0, 0}, {kResetInfra, 0, 0},     {kMeSsf, 'M', 'f'},
        {kMePatch, 'M', 'p'},    {kMeSsfUpdate, 0, 0},    {kResetMe, 0, 0},
        {kCalib, 0, 0},          {kSlim, 0, 0},           {kResetSlim, 0, 0},
    };
    if (s == nullptr) return;
    HAL_INFO("\n\n *****************  Initialization Summarry for Vanta88 ***************\n");
    Print(s, kPos, sizeof kPos / sizeof kPos[0], 3);
}
