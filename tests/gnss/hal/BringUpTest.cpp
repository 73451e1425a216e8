// Bring-up of every chip family against the simulated chip, from power-on through the patch,
// settings and configuration downloads to the start result, and the ways a bring-up fails.
#include <functional>
#include <map>
#include <utility>

#include "Hal14_Settings.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalLinkFixture.h"
#include "HalPatch.h"
#include "HalSettings.h"

namespace {

using namespace gnsstest;

// The host's class 'B' commands after the identification and baud change, one token each:
// message letter and CPU letter, a reset with its reset letter; consecutive blocks of one file
// make one token; a space is shown as '_'.
std::string BringUpSteps(const std::vector<gnsssim::HostFrame>& frames) {
    std::vector<std::string> tokens;
    for (const auto& f : frames) {
        if (f.mc != 'B') continue;
        std::string t{char(f.mid), char(f.midex)};
        if (f.mid == 'r' && f.bytes.size() > 8) t += char(f.bytes[8]);
        for (char& c : t)
            if (c == ' ') c = '_';
        const bool block = strchr("aefghimops", f.mid) != nullptr;
        if (block && !tokens.empty() && tokens.back() == t) continue;
        tokens.push_back(t);
    }
    std::string s;
    for (size_t i = 4; i < tokens.size(); ++i) s += (s.empty() ? "" : " ") + tokens[i];
    return s;
}

typedef std::pair<uint8_t, uint8_t> FileKey;

// The files each family loads (a Brindle chip whose 'M' major is 2 has no emergency patch, and
// only the B0 and Vanta88 chips load the slim PE patch after calibrating).
std::vector<FileKey> FamilyFiles(const ChipModel& m) {
    switch (m.family) {
        case ChipFamily::TesselPG1:
            return {{'P', 'p'}, {'P', 'f'}, {'M', 'f'}, {'M', 'p'}, {'P', 'g'}, {'P', 's'}};
        case ChipFamily::TesselPG2:
            return {{'P', 'o'}, {'P', 'p'}, {'P', 'f'}, {'M', 'f'}, {'M', 'm'},
                    {'M', 'p'}, {'P', 'h'}, {'P', 'g'}, {'P', 's'}};
        case ChipFamily::Vanta88:
            return {{'P', 'o'}, {'P', 'p'}, {'P', 'f'}, {'M', 'f'}, {'M', 'p'}, {'M', 'e'}};
        default: {
            std::vector<FileKey> v{{'P', 'o'}, {'P', 'p'}, {'P', 'f'}, {'M', 'f'}};
            if (m.mMajor != 2) v.push_back({'M', 'm'});
            v.push_back({'M', 'p'});
            if (m.pMajor == 2) v.push_back({'M', 'e'});
            return v;
        }
    }
}

std::string ExpectedSteps(ChipFamily family) {
    switch (family) {
        case ChipFamily::TesselPG1:
            return "pP fP rP_ fM pM rM_ gP sP rPc";
        case ChipFamily::TesselPG2:
            return "c_ oP pP fP rP_ fM mM pM rM_ hP gP sP rPc vP vM";
        case ChipFamily::Cobblerun:  // A0: emergency patch, no calibration
            return "c_ oP pP fP rP_ fM mM pM rM_";
        default:  // B0 and Vanta88: no emergency patch, calibration, slim PE patch
            return "c_ oP pP fP rP_ fM pM rM_ eM rM_";
    }
}

const char* SummaryEnd(ChipFamily family) {
    switch (family) {
        case ChipFamily::TesselPG2:
            return " \n*****************  Initialization Summarry for FenrixTesselX "
                   "***************\n\n";
        case ChipFamily::Cobblerun:
            return " \n*****************  Initialization Summarry for Cobblerun "
                   "***************\n\n";
        case ChipFamily::Vanta88:
            return " \n*****************  Initialization Summarry for Vanta88 ***************\n\n";
        default:
            return " \n*****************  Initialization Summarry for Brindle ***************\n\n";
    }
}

class BringUpTest : public HalLinkTest {
protected:
    // Writes every file the model's family loads; sizes around the block boundaries. The 'P'
    // settings file has a long header, the 'M' one a plain header; each covers its whole file.
    std::map<FileKey, Bytes> WriteFiles(const ChipModel& m) {
        std::map<FileKey, Bytes> files;
        size_t n = 2000;
        for (const FileKey& k : FamilyFiles(m)) {
            if (k == FileKey('P', 'f'))
                files[k] =
                    WriteChipFile(m, k.first, k.second, (n + 3) / 4 * 4, SettingsHeader::Long);
            else
                files[k] = WriteChipFile(m, k.first, k.second, n, SettingsHeader::Plain);
            n += 1111;
        }
        return files;
    }
    GnssChipSim& ChipWithFiles(const ChipModel& m) {
        GnssChipSim& chip = Chip(m, false);
        m_files = WriteFiles(m);
        return chip;
    }
    // Starts and waits for the start result (type 2).
    StartCall StartResult(uint32_t ms = kStartMs) {
        const size_t before = ToyGnm::Get().waitStarts(0, 0).size();
        Hal_StartConn(ToyGnm::StartCb);
        return WaitStartResult(before, ms);
    }
    // Waits for the first start result reported after the first `before` reports.
    StartCall WaitStartResult(size_t before, uint32_t ms = kStartMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            auto calls = ToyGnm::Get().waitStarts(0, 0);
            for (size_t i = before; i < calls.size(); ++i)
                if (calls[i].type == HAL_CB_START_RESULT) return calls[i];
            if (std::chrono::steady_clock::now() > deadline) return StartCall{99, {}, {}, false};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits, within the start's bound, until done holds.
    static bool WaitFor(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }
    // True once the chip received the class 'B' command (message and CPU letter).
    bool Sent(uint8_t mid, uint8_t cpu) const {
        for (const auto& f : m_sim->received())
            if (f.mc == 'B' && f.mid == mid && f.midex == cpu) return true;
        return false;
    }
    // True once the manager has more than n start reports.
    static bool Reported(size_t n) { return ToyGnm::Get().waitStarts(0, 0).size() > n; }
    bool TracedPrefix(const std::string& prefix) const {
        const auto v = m_trace->texts(LBS_OSA_TRACE_MOD_HAL);
        return std::any_of(v.begin(), v.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }
    size_t CountTraces(const std::string& t) const {
        const auto v = m_trace->texts(LBS_OSA_TRACE_MOD_HAL);
        return size_t(std::count(v.begin(), v.end(), t));
    }
    std::map<FileKey, Bytes> m_files;
};

class BringUpFamilyTest : public BringUpTest, public ::testing::WithParamInterface<ChipFamily> {};

TEST_P(BringUpFamilyTest, BringsTheChipUpFromPowerOnToTheStartResult) {
    const ChipModel model = DefaultModel(GetParam());
    GnssChipSim& chip = ChipWithFiles(model);
    const bool pg2 = GetParam() == ChipFamily::TesselPG2;
    const auto calls = Start(pg2 ? 3 : 2);
    ASSERT_EQ(pg2 ? 3u : 2u, calls.size());
    ASSERT_TRUE(calls[0].isRevision);
    EXPECT_EQ(0u, calls[0].type);
    EXPECT_EQ(model.productId, calls[0].rev.u32_ProductId);
    if (pg2) {
        EXPECT_EQ(1u, calls[1].type);
        EXPECT_TRUE(calls[1].isRevision);
        EXPECT_STREQ("FW1.2.3", calls[1].rev.a_MFwVersion);
    }
    if (GetParam() == ChipFamily::Vanta88 || GetParam() == ChipFamily::BrindleES2) {
        // The long layout's 'M' texts reach the manager too.
        EXPECT_STREQ("FW1.2.3", calls[0].rev.a_MFwVersion);
        EXPECT_STREQ("Jan012026", calls[0].rev.a_MDate);
    }
    EXPECT_EQ(HAL_CB_START_RESULT, calls.back().type);
    EXPECT_EQ(1u, calls.back().result.u32_Result);
    EXPECT_EQ(101, calls.back().result.i32_InitCode);

    EXPECT_EQ(ExpectedSteps(GetParam()), BringUpSteps(chip.received()));
    for (const auto& f : m_files) {
        EXPECT_EQ(f.second, chip.patchFile(f.first.first, f.first.second))
            << f.first.first << f.first.second;
    }
    EXPECT_EQ(1u, Hal14_GetHWState());
    // A Tessel PG2 start reads the revisions again after its bring-up.
    EXPECT_EQ(pg2 ? uint32_t(HAL_STATE_REV_M) : uint32_t(HAL_STATE_IDLE), Hal22_GetHalState());
    EXPECT_TRUE(TracedPrefix("***********    HAL INITIALIZE COMPLETED FOR "));
    if (GetParam() == ChipFamily::TesselPG1) {
        EXPECT_FALSE(TracedPrefix("\n\n *****************  Initialization Summarry"));
    } else {
        EXPECT_TRUE(Traced(SummaryEnd(GetParam())));
        EXPECT_TRUE(
            TracedPrefix(" Initialization Step  --  Success -- Get Chip buffer success, 9 "));
        EXPECT_TRUE(
            Traced(" Initialization Step  --  Success -- Config file --               "
                   "File name : " +
                   ChipFileName(model, 'P', 'o') + " "));
    }
}

INSTANTIATE_TEST_SUITE_P(Families, BringUpFamilyTest, ::testing::ValuesIn(kAllFamilies),
                         FamilyParamName);

// A chip that sends every reply twice: the second copy reaches the reply handler while the
// command may be reading the first. The bring-up and each command still take their own reply,
// and (in the ThreadSanitizer build) no reply record is written while its command reads it.
TEST_P(BringUpFamilyTest, RepliesSentTwiceChangeNothingTheirCommandsRead) {
    const ChipModel model = DefaultModel(GetParam());
    GnssChipSim& chip = ChipWithFiles(model);
    chip.setRepeatReplies(true);
    const StartCall r = StartResult();
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    for (const auto& f : m_files) {
        EXPECT_EQ(f.second, chip.patchFile(f.first.first, f.first.second))
            << f.first.first << f.first.second;
    }
    const bool tessel = GetParam() == ChipFamily::TesselPG1 || GetParam() == ChipFamily::TesselPG2;
    const uint8_t settings[HAL_CHIP_SETTINGS_LEN] = {};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(HAL_SUCCESS, Hal18_BaudConfig(0));
        EXPECT_EQ(HAL_SUCCESS, Hal17_SoftReset('P', 's'));
        EXPECT_EQ(HAL_SUCCESS, Hal19_GetChiBuffers());
        EXPECT_EQ(HAL_SUCCESS, tessel ? Hal20_UpdateSSFConfTesselx(nullptr, 'P')
                                      : Hal20_UpdateSSFConfBrindle(settings, 'M'));
        EXPECT_EQ(HAL_SUCCESS, Hal19_UnloadSlimPatch('M', 'e'));
        const uint8_t host[3] = {1, 0, 2};
        Hal21_SendHostStatusHandler(host);
        EXPECT_EQ(size_t(round + 1),
                  CountTraces("Hal21_SendHostStatusHandler :  Host state communicated to GNSS HW "
                              "successfully"));
    }
}

// The second copy of the 'P' revision answer read only once the 'M' request went out: the 'M'
// read still takes its own answer, so the 'M' revision names the 'M' files and every one of
// them is downloaded.
TEST_P(BringUpFamilyTest, RepeatedPRevisionAnswerIsNotTheMAnswer) {
    const ChipModel model = DefaultModel(GetParam());
    GnssChipSim& chip = ChipWithFiles(model);
    Reply hold;
    hold.kind = Reply::Silent;
    hold.onlyCpu = 'M';
    chip.script('v', hold);
    auto send = [&](uint8_t cpu) {
        Bytes reply = chip.revisionReply(cpu);
        while (reply.size() % 4 != 0) reply.push_back(0);
        chip.sendRaw(reply);
    };
    const size_t before = ToyGnm::Get().waitStarts(0, 0).size();
    Hal_StartConn(ToyGnm::StartCb);
    // The 'M' answer goes out only after the stale 'P' copy was either dropped or taken for it
    // (the baud change then follows at once).
    ASSERT_TRUE(WaitFor([&] { return Sent('v', 'M'); }));
    send('P');
    ASSERT_TRUE(WaitFor(
        [&] { return Sent('u', ' ') || TracedPrefix(" Hal15_HandleRevResp : answer for CPU P"); }));
    send('M');
    const auto calls = ToyGnm::Get().waitStarts(before + 1, kStartMs);
    ASSERT_LT(before, calls.size());
    ASSERT_TRUE(calls[before].isRevision);
    EXPECT_EQ(model.mMajor, calls[before].rev.u32_MMajor);
    EXPECT_EQ(model.mMinor, calls[before].rev.u32_MMinor);
    const StartCall r = WaitStartResult(before);
    EXPECT_EQ(HAL_CB_START_RESULT, r.type);
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    for (const auto& f : m_files) {
        EXPECT_EQ(f.second, chip.patchFile(f.first.first, f.first.second))
            << f.first.first << f.first.second;
    }
}

// Without 'M' files the 'P' reset is followed at once by the 'M' reset; the second copy of the
// 'P' reset answer read once the 'M' reset went out is not the 'M' answer: the start waits for
// the 'M' chip's own answer and succeeds with it.
TEST_F(BringUpTest, RepeatedPResetAnswerIsNotTheMResetAnswer) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Cobblerun));
    Reply hold;
    hold.kind = Reply::Silent;
    hold.onlyCpu = 'M';
    chip.script('r', hold);
    const std::vector<uint8_t> answer{' ', ' ', ' ' + ' ', 0};  // status, reset letter, sum
    const size_t before = ToyGnm::Get().waitStarts(0, 0).size();
    Hal_StartConn(ToyGnm::StartCb);
    ASSERT_TRUE(WaitFor([&] { return Sent('r', 'M'); }));
    const size_t revisionReport = ToyGnm::Get().waitStarts(0, 0).size();
    chip.sendFrame('B', 'R', 'P', answer);
    // Either the stale copy was dropped or the start went on with it and reported its result.
    ASSERT_TRUE(WaitFor([&] {
        return Reported(revisionReport) || TracedPrefix(" Hal17_HandleReset : answer for CPU P");
    }));
    EXPECT_FALSE(Reported(revisionReport)) << "the start went on without the 'M' reset answer";
    chip.sendFrame('B', 'R', 'M', answer);
    const StartCall r = WaitStartResult(before);
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    EXPECT_EQ("c_ oP rP_ rM_", BringUpSteps(chip.received()));
}

// A Tessel PG1 chip that answers twice may have its second answer to the one block of the 'P'
// patch read only once the first block of the 'P' settings file went out, whose id it carries:
// that block still takes its own answer and the bring-up goes on.
TEST_F(BringUpTest, RepeatedAnswerOfTheFileBeforeIsNotTheNextFilesAnswer) {
    const ChipModel model = DefaultModel(ChipFamily::TesselPG1);
    GnssChipSim& chip = ChipWithFiles(model);
    ASSERT_EQ(1u,
              (m_files.at(FileKey('P', 'p')).size() + HAL_SAW_BLOCK_DATA - 1) / HAL_SAW_BLOCK_DATA);
    Reply hold;
    hold.kind = Reply::Silent;
    hold.onlyCpu = 'P';
    hold.onlyBlock = 0;
    chip.script('f', hold);
    const size_t before = ToyGnm::Get().waitStarts(0, 0).size();
    Hal_StartConn(ToyGnm::StartCb);
    ASSERT_TRUE(WaitFor([&] { return Sent('f', 'P'); }));
    const size_t revisionReport = ToyGnm::Get().waitStarts(0, 0).size();
    chip.sendFrame('B', 'P', 'P', {' ', 0});  // status, block id
    // Either the stale copy was dropped or the start went on with it and reported its result.
    ASSERT_TRUE(WaitFor([&] {
        return Reported(revisionReport) ||
               TracedPrefix(" Hal19_HandlePatchResp : answer for CPU P");
    }));
    EXPECT_FALSE(Reported(revisionReport)) << "the settings block was not answered yet";
    chip.sendFrame('B', 'F', 'P', {' ', 0});
    const StartCall r = WaitStartResult(before);
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    EXPECT_EQ(ExpectedSteps(ChipFamily::TesselPG1), BringUpSteps(chip.received()));
    for (const auto& f : m_files) {
        EXPECT_EQ(f.second, chip.patchFile(f.first.first, f.first.second))
            << f.first.first << f.first.second;
    }
}

struct StepFault {
    ChipFamily family;
    uint8_t mid, cpu;
    int32_t arg;  // reset letter
    int32_t code;
    const char* lastStep;
};

// The family, the refused command (message and CPU letter, a reset's letter unless a space) and
// the init code, e.g. "Vanta88_rM_114".
std::string StepFaultName(const StepFault& f) {
    std::string name = FamilyName(f.family) + "_" + char(f.mid) + char(f.cpu);
    if (f.arg >= 0 && f.arg != ' ') name += char(f.arg);
    return name + "_" + std::to_string(f.code);
}

void PrintTo(const StepFault& f, std::ostream* os) {
    *os << StepFaultName(f);
}

class BringUpStepFaultTest : public BringUpTest, public ::testing::WithParamInterface<StepFault> {};

// A refused step stops the sequence with its code; nothing follows it.
TEST_P(BringUpStepFaultTest, RefusedStepFailsTheStartWithItsCode) {
    const StepFault& p = GetParam();
    GnssChipSim& chip = ChipWithFiles(DefaultModel(p.family));
    Reply refuse;
    refuse.kind = Reply::Refuse;
    refuse.once = false;
    refuse.onlyCpu = p.cpu;
    refuse.onlyArg = p.arg;
    chip.script(p.mid, refuse);
    const StartCall r = StartResult();
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(p.code, r.result.i32_InitCode);
    std::string steps = BringUpSteps(chip.received());
    if (p.family == ChipFamily::TesselPG2 && p.code != 113 && p.code != 118 && p.code != 103 &&
        p.code != 106) {
        // The second half's failure is followed by the revision read after the bring-up.
        ASSERT_GE(steps.size(), 6u);
        EXPECT_EQ(" vP vM", steps.substr(steps.size() - 6));
        steps.resize(steps.size() - 6);
    }
    EXPECT_EQ(p.lastStep, steps.substr(steps.rfind(' ') + 1));
    if (p.family != ChipFamily::TesselPG1) {
        EXPECT_TRUE(TracedPrefix(" \n*****************  Initialization Summarry for "));
    }
    // The link stays usable: a second start after the fault brings the chip up.
    chip.script(p.mid, Reply{});
    const StartCall again = StartResult();
    EXPECT_EQ(1u, again.result.u32_Result);
    EXPECT_EQ(101, again.result.i32_InitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BringUpStepFaultTest,
    ::testing::Values(StepFault{ChipFamily::Vanta88, 'r', 'P', ' ', 113, "rP_"},
                      StepFault{ChipFamily::Vanta88, 'r', 'M', ' ', 114, "rM_"},
                      StepFault{ChipFamily::Vanta88, 'e', 'M', -1, 104, "eM"},
                      StepFault{ChipFamily::Brindle, 'o', 'P', -1, 118, "oP"},
                      StepFault{ChipFamily::Brindle, 'p', 'P', -1, 103, "pP"},
                      StepFault{ChipFamily::Brindle, 'f', 'P', -1, 106, "fP"},
                      StepFault{ChipFamily::Brindle, 'f', 'M', -1, 107, "fM"},
                      StepFault{ChipFamily::Brindle, 'p', 'M', -1, 104, "pM"},
                      StepFault{ChipFamily::Cobblerun, 'm', 'M', -1, 105, "mM"},
                      StepFault{ChipFamily::TesselPG2, 'r', 'P', ' ', 113, "rP_"},
                      StepFault{ChipFamily::TesselPG2, 'h', 'P', -1, 109, "hP"},
                      StepFault{ChipFamily::TesselPG2, 'g', 'P', -1, 108, "gP"},
                      StepFault{ChipFamily::TesselPG2, 's', 'P', -1, 110, "sP"},
                      StepFault{ChipFamily::TesselPG2, 'r', 'P', 'c', 112, "rPc"},
                      StepFault{ChipFamily::TesselPG1, 'p', 'P', -1, 103, "pP"},
                      StepFault{ChipFamily::TesselPG1, 'g', 'P', -1, 108, "gP"},
                      StepFault{ChipFamily::TesselPG1, 'r', 'M', ' ', 114, "rM_"},
                      StepFault{ChipFamily::TesselPG1, 'r', 'P', 'c', 112, "rPc"}),
    [](const ::testing::TestParamInfo<StepFault>& info) { return StepFaultName(info.param); });

TEST_F(BringUpTest, MissingConfigFileFailsBrindleAndVantaWith118ThenASecondStartWorks) {
    for (ChipFamily family : {ChipFamily::Brindle, ChipFamily::Vanta88}) {
        ClearChipFiles();
        const ChipModel model = DefaultModel(family);
        GnssChipSim& chip = Chip(model, false);
        StartCall r = StartResult();
        EXPECT_EQ(0u, r.result.u32_Result);
        EXPECT_EQ(118, r.result.i32_InitCode);
        EXPECT_EQ("c_", BringUpSteps(chip.received()));
        EXPECT_TRUE(Traced(family == ChipFamily::Brindle
                               ? "\t ******* Brindle Config file to Infra DNLD failed****** \n"
                               : "\t ******* Vanta88 Config file to Infra DNLD failed****** \n"));
        EXPECT_TRUE(
            Traced(" Initialization Step  --  Failure -- Config file --               Err "
                   "File Open failed -- File name " +
                   ChipFileName(model, 'P', 'o')));
        WriteFiles(model);
        r = StartResult();
        EXPECT_EQ(1u, r.result.u32_Result);
        EXPECT_EQ(101, r.result.i32_InitCode);
        Stop();
    }
}

TEST_F(BringUpTest, TesselPG2WithoutFilesPassesEveryDownloadStep) {
    ChipModel model = DefaultModel(ChipFamily::TesselPG2);
    GnssChipSim& chip = Chip(model, false);
    const StartCall r = StartResult();
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    EXPECT_EQ("c_ rP_ rM_ rPc vP vM", BringUpSteps(chip.received()));
    for (const char* t :
         {"\t ******* PG - 2 Config file to Quillet2 DNLD failed, Continuing Init ****** \n",
          "\t ******* PG - 2 Quillet PATCH DNLD Failed, Continuing Init ****** \n",
          "\t ******* PG - 2  ME Normal PTC DNLD Failed, Contiuing Init ****** \n",
          "\t ******* PG - 2 SENSOR PATCH DNLD Failed, Continuing Init ****** \n"})
        EXPECT_TRUE(Traced(t)) << t;
    // The summary at the end covers both halves; revision 2.1 sent no settings update.
    EXPECT_TRUE(Traced(" Initialization Step  --  Failure -- CP CPU SSF update -- Err NO Action "));
    EXPECT_TRUE(Traced(" Initialization Step  --  Success -- Soft reset code"));
}

TEST_F(BringUpTest, TesselPG2Revision22SendsTheSettingsUpdateAndFailsWith120WhenRefused) {
    ChipModel model = DefaultModel(ChipFamily::TesselPG2);
    model.pMinor = 2;
    GnssChipSim& chip = Chip(model, false);
    StartCall r = StartResult();
    EXPECT_EQ(1u, r.result.u32_Result);
    // Without settings the empty update goes out.
    std::vector<Bytes> updates;
    for (const auto& f : chip.received())
        if (f.mid == 'n') updates.push_back(f.bytes);
    ASSERT_EQ(1u, updates.size());
    EXPECT_EQ((Bytes{'z', 'x', 'B', 'n', 'P', 4, 0, 4, 0, 0, 0, 0, '\n'}), updates[0]);
    EXPECT_TRUE(Traced(" There are no updates to SSF settings, Sending empty update command"));
    // Both halves in one summary, each step at its own position.
    EXPECT_TRUE(Traced(" Initialization Step  --  Success -- CP CPU SSF update"));
    EXPECT_TRUE(Traced(" Initialization Step  --  Success -- Soft reset ME cpu patches"));
    EXPECT_TRUE(Traced(" Initialization Step  --  Success -- Soft reset code"));

    Reply refuse;
    refuse.kind = Reply::Refuse;
    chip.script('n', refuse);
    r = StartResult();
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(120, r.result.i32_InitCode);
    EXPECT_TRUE(Traced("\t ******* PG - 2 Command to update SSF setting Failed ****** \n"));
}

TEST_F(BringUpTest, SettingsStepsSendMatchingSettingsAndNeverStopTheSequence) {
    HalPltHWSettings s{};
    s.u8_SettingsPresent = 1;
    s.u32_ProductIndex = 1;
    s.a_Settings[0] = 1;  // PE flags: bit 0
    s.a_Settings[6] = 1;  // ME flags: bit 0
    Hal_SetConfigurations(&s);
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    Reply refuse;
    refuse.kind = Reply::Refuse;
    refuse.onlyCpu = 'M';
    chip.script('j', refuse);
    StartCall r = StartResult();
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ("c_ oP jP rP_ jM rM_ rM_", BringUpSteps(chip.received()));
    EXPECT_TRUE(Traced("\t ******* Update to settings of Infra successful ****** \n"));
    EXPECT_TRUE(Traced("\t ******* Update to settings of ME cpu Failed ****** \n"));

    // A Vanta88 chip ignores settings of the Brindle view.
    Stop();
    GnssChipSim& vanta = Chip(DefaultModel(ChipFamily::Vanta88));
    r = StartResult();
    EXPECT_EQ(1u, r.result.u32_Result);
    EXPECT_EQ("c_ oP rP_ rM_ rM_", BringUpSteps(vanta.received()));
    EXPECT_EQ(2u,
              CountTraces(
                  "Product ID in platform config not matching Vanta88, Ignoring settings update"));
}

TEST_F(BringUpTest, MissingCalibrationEventFailsVantaWithoutACode) {
    ChipModel model = DefaultModel(ChipFamily::Vanta88);
    model.calibEvent = false;
    GnssChipSim& chip = Chip(model);
    const StartCall r = StartResult(8000);
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    EXPECT_TRUE(Traced("Hal11_WaitCalibComplete : Calib event not received"));
    EXPECT_TRUE(Traced("\t *******  Vanta88 Calibration complete failed ****** \n"));
    EXPECT_EQ("c_ oP rP_ rM_", BringUpSteps(chip.received()));
}

TEST_F(BringUpTest, TesselPG2WithoutCalibrationEventFailsAfterTheWaitAndIgnoresALateEvent) {
    ChipModel model = DefaultModel(ChipFamily::TesselPG2);
    model.calibEvent = false;
    GnssChipSim& chip = Chip(model);
    const auto begun = std::chrono::steady_clock::now();
    const StartCall r = StartResult(HAL_CALIB_WAIT_MS + 4000);
    EXPECT_GE(std::chrono::steady_clock::now() - begun,
              std::chrono::milliseconds(HAL_CALIB_WAIT_MS));
    EXPECT_EQ(2u, r.type);
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    const size_t frames = chip.received().size();
    chip.sendFrame('B', 'T', ' ', {'A', 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(2u, ToyGnm::Get().waitStarts(0, 0).size());
    EXPECT_EQ(frames, chip.received().size());
    EXPECT_TRUE(Traced("Hal01_01HandleResumeInit : No start waiting for the calibration, ignored"));
}

TEST_F(BringUpTest, CalibrationEventAfterACompletedStartResumesNothing) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::TesselPG2));
    ASSERT_EQ(1u, StartResult().result.u32_Result);
    const size_t reports = ToyGnm::Get().waitStarts(0, 0).size();
    const size_t frames = chip.received().size();
    chip.sendFrame('B', 'T', ' ', {'A', 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(reports, ToyGnm::Get().waitStarts(0, 0).size());
    EXPECT_EQ(frames, chip.received().size());
}

TEST_F(BringUpTest, ChipFallingSilentAtAResetFailsWithTheResetCode) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Cobblerun));
    Reply silent;
    silent.kind = Reply::Silent;
    silent.onlyCpu = 'M';
    chip.script('r', silent);
    const StartCall r = StartResult(8000);
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(114, r.result.i32_InitCode);
    EXPECT_TRUE(Traced("Hal17_SoftReset : M Reset Response time out"));
    EXPECT_TRUE(
        Traced(" Initialization Step  --  Failure -- Soft reset ME cpu patches -- Err Sem "
               "timeout failed with no response "));
}

TEST_F(BringUpTest, FailedChipBuffersQueryPrintsTheSummaryAndFailsWithoutACode) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    Reply refuse;
    refuse.kind = Reply::Refuse;
    chip.script('c', refuse);
    const StartCall r = StartResult();
    EXPECT_EQ(0u, r.result.u32_Result);
    EXPECT_EQ(101, r.result.i32_InitCode);
    EXPECT_EQ("c_", BringUpSteps(chip.received()));
    EXPECT_TRUE(
        Traced(" Initialization Step  --  Failure -- Get Chip buffer failed, Incorrect response "
               "received"));
}

}  // namespace
