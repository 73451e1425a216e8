// Downloads, settings updates, commands and chip events against the simulated chip.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Hal11_Event.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalLinkFixture.h"
#include "HalPatch.h"
#include "HalPatchState.h"
#include "HalSettings.h"
#include "PorticoSync.h"

namespace {

using namespace gnsstest;

class ChipDownloadTest : public HalLinkTest {
protected:
    void SetUp() override {
        HalLinkTest::SetUp();
        if (IsSkipped()) return;
        char tmpl[] = "/tmp/gnss-dl.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        m_dir = tmpl;
    }
    void TearDown() override {
        HalLinkTest::TearDown();
        if (!m_dir.empty()) {
            std::string cmd = "rm -rf " + m_dir;
            if (system(cmd.c_str()) != 0) {
            }
        }
    }
    std::string File(const Bytes& content, const std::string& leaf = "patch.bin") {
        const std::string path = m_dir + "/" + leaf;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
        return path;
    }
    static Bytes Content(size_t n) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + i / 251);
        return b;
    }
    // A Tessel PG2 chip is left waiting for the calibration-complete event, which the test
    // sends itself.
    GnssChipSim& Started(ChipFamily family) {
        ChipModel model = DefaultModel(family);
        model.calibEvent = family != ChipFamily::TesselPG2;
        GnssChipSim& chip = Chip(model);
        EXPECT_EQ(family == ChipFamily::TesselPG2 ? 1u : 2u,
                  Start(family == ChipFamily::TesselPG2 ? 1 : 2).size());
        return chip;
    }
    size_t CountTraces(const std::string& t) const {
        const auto v = m_trace->texts(LBS_OSA_TRACE_MOD_HAL);
        return size_t(std::count(v.begin(), v.end(), t));
    }
    void EnableDebugTraces() {
        LbsOsaTraceModuleCfg cfg{
            LBS_OSA_DEST_FILE, 0,
            LBS_OSA_SEV_ERROR | LBS_OSA_SEV_WARNING | LBS_OSA_SEV_INFO | LBS_OSA_SEV_DEBUG};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_HAL, &cfg);
    }
    std::string m_dir;
};

TEST_F(ChipDownloadTest, StopAndWaitDeliversFilesAroundTheBlockBoundary) {
    GnssChipSim& chip = Started(ChipFamily::TesselPG1);
    for (size_t n : {1, 2034, 2035, 2036, 2037, 4072, 4073, 9000}) {
        chip.clearPatches();
        const Bytes content = Content(n);
        const size_t before = chip.received().size();
        EXPECT_GT(Hal19_TesselPatchDnld(File(content).c_str(), 'P', 'p'), 0) << n;
        EXPECT_EQ(content, chip.patchFile('P', 'p')) << n;
        const auto frames = chip.received();
        const size_t blocks = (n + 2035) / 2036;
        ASSERT_EQ(before + blocks, frames.size());
        EXPECT_EQ(n % 2036 == 0 ? 2048u : n % 2036 + 12, frames.back().bytes.size()) << n;
    }
    EXPECT_EQ(0, Hal19_TesselPatchDnld((m_dir + "/missing.ptc").c_str(), 'P', 'p'));
}

TEST_F(ChipDownloadTest, StopAndWaitRefusedBlockFails) {
    GnssChipSim& chip = Started(ChipFamily::TesselPG1);
    Reply refuse;
    refuse.kind = Reply::Refuse;
    refuse.onlyBlock = 1;
    chip.script('f', refuse);
    Bytes ssf = Content(5000);
    ssf[0] = 1;
    ssf[1] = 0;
    ssf[2] = 2;
    ssf[3] = uint8_t(4500 & 0xFF);
    ssf[4] = uint8_t(4500 >> 8);
    EXPECT_EQ(-1, Hal19_TesselPatchDnld(File(ssf).c_str(), 'M', 'f'));
    EXPECT_EQ(2u, chip.patchBlocks('M', 'f'));
    EXPECT_TRUE(Traced("Patch download Response Recieved failed Status E"));
}

// Settings files through the download each family speaks: stop-and-wait for a Tessel PG1 chip,
// the windowed download for the others.
class SettingsDownloadTest : public ChipDownloadTest,
                             public ::testing::WithParamInterface<ChipFamily> {
protected:
    GnssChipSim& Ready() {
        GnssChipSim& chip = Started(GetParam());
        if (GetParam() != ChipFamily::TesselPG1) {
            EXPECT_EQ(0, Hal19_GetChiBuffers());
        }
        chip.clearPatches();  // the start may have loaded files of its own
        return chip;
    }
    // The download's result in the form both protocols share: 0 on success, else its code.
    int32_t Download(const Bytes& content, uint8_t cpu) {
        const std::string path = File(content, "settings.ssf");
        if (GetParam() != ChipFamily::TesselPG1) return Hal08_FastPatchDnld(path.c_str(), cpu, 'f');
        const int32_t rc = Hal19_TesselPatchDnld(path.c_str(), cpu, 'f');
        return rc > 0 ? 0 : rc;
    }
    static Bytes Settings(size_t n, SettingsHeader form) {
        Bytes b = Content(n);
        PutSettingsHeader(b, form);
        return b;
    }
};

TEST_P(SettingsDownloadTest, FileOfItsDeclaredLengthArrivesWholeFromByteZero) {
    GnssChipSim& chip = Ready();
    struct Case {
        size_t size;
        SettingsHeader form;
        uint8_t cpu;
    };
    // A long header counts 32-bit words; sizes around one and two blocks of either download.
    const Case cases[] = {
        {128, SettingsHeader::Long, 'P'},   {2036, SettingsHeader::Long, 'M'},
        {4068, SettingsHeader::Long, 'P'},  {4072, SettingsHeader::Long, 'M'},
        {9000, SettingsHeader::Long, 'P'},  {5000, SettingsHeader::Plain, 'M'},
        {2035, SettingsHeader::Plain, 'P'},
    };
    for (const Case& c : cases) {
        chip.clearPatches();
        const Bytes content = Settings(c.size, c.form);
        EXPECT_EQ(0, Download(content, c.cpu)) << c.size;
        EXPECT_EQ(content, chip.patchFile(c.cpu, 'f')) << c.size;
    }
    // A plain header may declare less than the file holds: that much goes, from the start.
    chip.clearPatches();
    Bytes longer = Content(6000);
    PutSettingsHeader(longer, SettingsHeader::Plain);
    longer[3] = uint8_t(4500);
    longer[4] = uint8_t(4500 >> 8);
    EXPECT_EQ(0, Download(longer, 'P'));
    EXPECT_EQ(Bytes(longer.begin(), longer.begin() + 4500), chip.patchFile('P', 'f'));
}

TEST_P(SettingsDownloadTest, FileShorterThanItsDeclaredLengthIsRefusedBeforeAnythingIsSent) {
    GnssChipSim& chip = Ready();
    const int32_t refused = GetParam() == ChipFamily::TesselPG1 ? -1 : HAL_ERR_FILE_SIZE_ZERO;
    Bytes longHdr = Settings(128, SettingsHeader::Long);
    longHdr[24] = 33;  // one word more than the file
    Bytes plain = Settings(4096, SettingsHeader::Plain);
    plain[3] = uint8_t(4097);
    plain[4] = uint8_t(4097 >> 8);
    const size_t frames = chip.received().size();
    EXPECT_EQ(refused, Download(longHdr, 'P'));
    EXPECT_EQ(refused, Download(plain, 'M'));
    EXPECT_EQ(frames, chip.received().size());
}

INSTANTIATE_TEST_SUITE_P(Protocols, SettingsDownloadTest,
                         ::testing::Values(ChipFamily::TesselPG1, ChipFamily::Vanta88),
                         FamilyParamName);

// The simulated chip takes a settings file only whole, as the header describes it: a download
// that leaves out the header (sends from byte 30) is refused at its last block.
TEST_F(ChipDownloadTest, SimulatedChipRefusesASettingsDownloadThatIsNotTheWholeFile) {
    Started(ChipFamily::TesselPG1);
    auto sendBlock = [](const Bytes& data) {
        // Block id 0, the data, and the sum of both.
        Bytes pl(data.size() + 3, 0);
        uint16_t sum = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            pl[1 + i] = data[i];
            sum = uint16_t(sum + data[i]);
        }
        pl[data.size() + 1] = uint8_t(sum);
        pl[data.size() + 2] = uint8_t(sum >> 8);
        const Bytes frame = GnssChipSim::buildFrame('B', 'f', 'P', pl, false);
        Hal22_BeginCmd(uint32_t(Hal_PatchHalState('P', 'f', true)));
        EXPECT_EQ(int32_t(frame.size()), Hal22_ZxSendToChip(frame.data(), uint16_t(frame.size())));
        EXPECT_EQ(LINUX_SEM_POSTED, Hal22_WaitReply(HAL_CMD_TIMEOUT_MS));
        return g_PatchDnldResp.u8_Status;
    };
    Bytes file = Content(128);
    PutSettingsHeader(file, SettingsHeader::Long);
    EXPECT_EQ('L', sendBlock(Bytes(file.begin() + 30, file.end())));
    EXPECT_EQ(' ', sendBlock(file));
}

TEST_F(ChipDownloadTest, FastDownloadDeliversFilesAndWaitsOncePerWindow) {
    GnssChipSim& chip = Started(ChipFamily::Vanta88);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    ASSERT_EQ(4, g_FastPatchContext.u8_WindowSize);
    EnableDebugTraces();
    for (size_t n : {1, 2034, 2035, 2036, 2037, 4 * 2034 + 1, 30000}) {
        chip.clearPatches();
        m_trace->clear();
        const Bytes content = Content(n);
        EXPECT_EQ(0, Hal08_FastPatchDnld(File(content).c_str(), 'M', 'p')) << n;
        EXPECT_EQ(content, chip.patchFile('M', 'p')) << n;
        const size_t blocks = (n + 2033) / 2034;
        EXPECT_EQ(blocks, chip.patchBlocks('M', 'p'));
        const size_t windows = (blocks - 1 + 3) / 4;
        EXPECT_EQ(windows,
                  CountTraces("Hal08_SingleAckPatchDnld : AcKs received for patches in the block"))
            << n;
        EXPECT_EQ(1u, CountTraces("Hal08_SingleAckPatchDnld : Received first patch block response, "
                                  "proceed with remaining packets"));
    }
    EXPECT_EQ(nullptr, g_FastPatchContext.p_BlockStates);
}

TEST_F(ChipDownloadTest, FastDownloadRetriesARefusedBlockThreeTimes) {
    GnssChipSim& chip = Started(ChipFamily::Brindle);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    Reply refuse;
    refuse.kind = Reply::Refuse;
    refuse.once = false;
    refuse.onlyBlock = 2;
    chip.script('o', refuse);
    chip.clearPatches();  // the start has loaded the configuration file already
    EXPECT_EQ(HAL_ERR_PATCH_DOWNLOAD,
              Hal08_FastPatchDnld(File(Content(3 * 2034)).c_str(), 'P', 'o'));
    EXPECT_EQ(9u, chip.patchBlocks('P', 'o'));
}

TEST_F(ChipDownloadTest, FastDownloadOfMissingFileOrWithoutBuffersSendsNothing) {
    GnssChipSim& chip = Started(ChipFamily::Cobblerun);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    EXPECT_EQ(HAL_ERR_FILE_OPEN, Hal08_FastPatchDnld((m_dir + "/none.ptc").c_str(), 'P', 'p'));
    chip.setBuffers(1);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    EXPECT_EQ(HAL_ERR_PATCH_DOWNLOAD, Hal08_FastPatchDnld(File(Content(10)).c_str(), 'P', 'p'));
    EXPECT_EQ(0u, chip.patchBlocks('P', 'p'));
}

TEST_F(ChipDownloadTest, FilesAreFoundByNameAndPlaceholderNamesAreNeverOpened) {
    GnssChipSim& chip = Started(ChipFamily::Vanta88);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    ClearChipFiles();
    const Bytes content = Content(5000);
    {
        std::ofstream("/etc/gnss/firmware/CPCPU_SOCFW_0xD67_GNSS_1.0.ptc", std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    }
    EXPECT_EQ(0, Hal08_FastPatchDnld(nullptr, 'P', 'p'));
    EXPECT_EQ(content, chip.patchFile('P', 'p'));
    // Vanta88 has no emergency patch: its name is the placeholder, which must not be opened.
    File(Content(100), "InputError");
    ASSERT_EQ(0, chdir(m_dir.c_str()));
    EXPECT_EQ(HAL_ERR_FILE_OPEN, Hal08_FastPatchDnld(nullptr, 'M', 'm'));
    EXPECT_EQ(0u, chip.patchBlocks('M', 'm'));
}

TEST_F(ChipDownloadTest, SettingsUpdateSendsThePayloadAndReportsRefusals) {
    GnssChipSim& chip = Started(ChipFamily::Vanta88);
    uint8_t block[HAL_CHIP_SETTINGS_LEN] = {};
    block[32] = 0x01;
    block[34] = 1;
    EXPECT_EQ(0, Hal20_UpdateSSFConfVanta(block, 'M'));
    const auto frames = chip.received();
    ASSERT_FALSE(frames.empty());
    const auto& f = frames.back();
    EXPECT_EQ('j', f.mid);
    EXPECT_EQ('M', f.midex);
    EXPECT_EQ((Bytes{0x01, 0x00, 1, 0, 0, 0, 0x02, 0x00}),
              Bytes(f.bytes.begin() + 8, f.bytes.end() - 1));
    EXPECT_TRUE(Traced("Hal20_UpdateSSFConfVanta : Successfully update SSF settings for CPU ME"));
    Reply refuse;
    refuse.kind = Reply::Refuse;
    chip.script('j', refuse);
    EXPECT_EQ(-1, Hal20_UpdateSSFConfVanta(block, 'P'));
    EXPECT_EQ(-1, Hal20_UpdateSSFConfVanta(block, 'X'));
    EXPECT_EQ(0, Hal20_UpdateSSFConfTesselx(nullptr, 'P'));  // empty payload, answered 'N'
    EXPECT_EQ(0, Hal19_UnloadSlimPatch('M', 'e'));
}

TEST_F(ChipDownloadTest, ResetAndHostStateFramesAreByteExact) {
    GnssChipSim& chip = Started(ChipFamily::Brindle);
    EXPECT_EQ(0, Hal17_SoftReset('P', 's'));
    const uint8_t hcs = uint8_t('B' + 'r' + 'P' + 3);
    const uint16_t sum = 's';
    EXPECT_EQ(
        (Bytes{'z', 'x', 'B', 'r', 'P', 3, 0, hcs, 's', uint8_t(sum), uint8_t(sum >> 8), '\n'}),
        chip.received().back().bytes);
    const size_t before = chip.received().size();
    const uint8_t host[3] = {1, 2, 255};
    Hal_SendHostStatus(host);
    ASSERT_TRUE(chip.waitFrames(before + 1, 2000));
    const uint16_t hsum = 1 + 2 + 255;
    EXPECT_EQ((Bytes{'z', 'x', 'B', 'b', ' ', 0x0A, 0, 0xCE, 1, 2, 255, 0, 0, 0, 0, 0,
                     uint8_t(hsum), uint8_t(hsum >> 8), '\n'}),
              chip.received()[before].bytes);
}

TEST_F(ChipDownloadTest, StatusEventsSetTheHardwareStateAndCalibrationReleasesTheWait) {
    GnssChipSim& chip = Started(ChipFamily::Vanta88);
    Hal_RegHwStatusCb(ToyGnm::HwCb);
    const char statuses[] = {' ', 'G', 'H', 'M', 'T', 'W', 'w', 'Z'};
    for (char c : statuses) chip.sendFrame('B', 'T', ' ', {uint8_t(c), 0});
    EXPECT_EQ((std::vector<uint32_t>{1, 4, 5, 8, 9, 2, 3, 3}), ToyGnm::Get().waitHw(8, 2000));
    chip.sendFrame('B', 'T', ' ', {'A', 0});
    EXPECT_EQ(0, Hal11_WaitCalibComplete());
    // 'E' is an event of the Tessel chip only: from this chip it goes to the reply dispatch.
    chip.sendFrame('B', 'E', ' ', {' ', 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto v = m_trace->texts(LBS_OSA_TRACE_MOD_HAL);
    EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const std::string& t) {
        return t.rfind("Hal02_HandleResp : Invalid HAL state 0,", 0) == 0;
    }));
}

TEST_F(ChipDownloadTest, TesselPG2StartCompletesAfterCalibrationComplete) {
    GnssChipSim& chip = Started(ChipFamily::TesselPG2);
    chip.sendFrame('B', 'T', ' ', {'A', 0});
    const auto calls = ToyGnm::Get().waitStarts(3, 3000);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(1u, calls[1].type);
    EXPECT_TRUE(calls[1].isRevision);
    EXPECT_EQ(2u, calls[2].type);
    EXPECT_EQ(1u, calls[2].result.u32_Result);
    EXPECT_EQ(101, calls[2].result.i32_InitCode);
}

}  // namespace

namespace {

using namespace gnsstest;

TEST_F(ChipDownloadTest, LateBlockRepliesAfterAFailedAttemptFindNoList) {
    GnssChipSim& chip = Started(ChipFamily::Vanta88);
    ASSERT_EQ(0, Hal19_GetChiBuffers());
    Reply late;
    late.kind = Reply::Late;
    late.delayMs = 650;
    late.once = false;
    chip.script('s', late);
    // The first attempt times out; a later one may take the late replies of the one before (block
    // ids start again at 0), so only the list's life is checked here.
    Hal08_FastPatchDnld(File(Content(3000)).c_str(), 'P', 's');
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the last late reply lands
    EXPECT_EQ(nullptr, g_FastPatchContext.p_BlockStates);
    EXPECT_GE(chip.patchBlocks('P', 's'), 3u);
}

}  // namespace
