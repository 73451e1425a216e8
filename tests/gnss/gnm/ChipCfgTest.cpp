// Chip configuration and debug configuration messages as the chip decodes them: the user and
// platform configuration, the debug configuration built from the trace settings, the TA levels
// the chip takes, and the chip's replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AgpsFsm.h"
#include "GnmChipMsgHandlers.h"
#include "GnmStateTables.h"
#include "SentFrames.h"
#include "TraceCapture.h"
#include "gnm03HwStatus.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm34TaTraceCfg.h"
#include "gnm35ChipCfg.h"

namespace {

using gnmtest::Bytes;
using gnmtest::DrainSentFrames;
using gnmtest::Names;
using gnmtest::SentFrame;
using Strings = std::vector<std::string>;

void KnowChip(uint32_t product, uint32_t pMajor, uint32_t subId = 0) {
    memset(&g_HWStatus, 0, sizeof g_HWStatus);
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision.u32_ProductId = product;
    g_HWStatus.revision.u32_PMajor = pMajor;
    g_HWStatus.revision.u32_SubId = subId;
}

class GnmChipCfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmBufMgt_Init();
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
        Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
        Gnm34_01SetDefaultTaTraceCfg(&g_TaLogConfig);
        KnowChip(256, 2);
    }
    void TearDown() override {
        if (m_spawned) AgpsShutdownAllFsm();
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
    }
    bool Traced(const std::string& text) const {
        const Strings t = m_trace.texts(LBS_OSA_TRACE_MOD_GNM);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // GNM's state as the configuration senders see it, without running its handlers.
    void EnterState(const AgpsFsmStateRow* state) {
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_MODULE_ID, state, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(AgpsSpawnFsm(table), 1);
        m_spawned = true;
    }

    qxtest::TraceCapture m_trace;
    bool m_spawned = false;
};

TEST_F(GnmChipCfgTest, UserConfigurationReachesTheChipAsItsFiveMessages) {
    g_UsrConfig.u32_ConfigMask |= 0x200 | 0x400;  // hot start ready, position ready
    g_UsrConfig.u16_PosReadyMaxAge = 120;
    g_UsrConfig.u16_PosReadyHorAcc = 50;
    g_UsrConfig.u16_PosReadyVerAcc = 70;
    g_UsrConfig.u16_SensitivityMode = 1;
    g_UsrConfig.u16_SensitivityTtff = 2;
    g_UsrConfig.u16_PowerPref = 2;
    g_UsrConfig.u16_ColdStartMode = 3;
    Gnm31_05SendUserCfgGnc(0);
    const std::vector<SentFrame> f = DrainSentFrames();
    ASSERT_EQ(Names(f), (Strings{"Cb", "Cs", "Cc", "Cp", "Cm"}));
    for (const SentFrame& s : f) {
        EXPECT_TRUE(s.decoded) << s.name();
        EXPECT_GE(s.ext, 128) << "class C frames take unacknowledged sequence numbers";
    }
    EXPECT_EQ(f[0].head(12), (Bytes{3, 1, 1, 0, 120, 0, 50, 0, 70, 0, 0, 0}));
    EXPECT_EQ(f[1].head(4), (Bytes{1, 1, 2, 0}));
    // Default rows: every constellation has a network-based switch set.
    EXPECT_EQ(f[2].head(4), (Bytes{1, 0, 0x77, 0}));
    EXPECT_EQ(f[3].head(8), (Bytes{3, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f[4].head(4), (Bytes{1, 3, 0, 0}));

    // Without position ready its values are not sent.
    g_UsrConfig.u32_ConfigMask &= ~0x600u;
    Gnm31_05SendUserCfgGnc(0);
    EXPECT_EQ(DrainSentFrames()[0].head(12), (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GnmChipCfgTest, ColdStartModesBecomeTheChipsStartModes) {
    struct Case {
        uint16_t stored;
        const char* last;  // the frame that ends the user configuration
        Bytes record;
    };
    const Case cases[] = {
        {0, "Cm", {1, 0, 0, 0}}, {1, "Ar", {'C', 0, 0, 0}}, {2, "Cm", {1, 2, 0, 0}},
        {3, "Cm", {1, 3, 0, 0}}, {4, "Cm", {1, 5, 0, 0}},   {5, "Cm", {1, 1, 0, 0}},
        {6, "Cm", {1, 4, 0, 0}}, {7, "Cm", {1, 6, 0, 0}},   {8, "Cm", {1, 5, 0, 0}},
        {9, "Cm", {1, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g_UsrConfig.u16_ColdStartMode = c.stored;
        Gnm31_05SendUserCfgGnc(0);
        const std::vector<SentFrame> f = DrainSentFrames();
        ASSERT_EQ(f.size(), 5u);
        EXPECT_EQ(f[4].name(), c.last);
        EXPECT_TRUE(f[4].decoded);
        EXPECT_EQ(f[4].head(4), c.record);
        const Strings names = Names(f);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Cm"), c.stored == 1 ? 0 : 1);
    }
}

TEST_F(GnmChipCfgTest, AConstellationCountsWhenANetworkSwitchIsSet) {
    struct Case {
        const char* what;
        size_t row;
        Bytes switches;
        uint16_t mask;
    };
    const Case cases[] = {
        {"GALILEO MS-based", 4, {0, 1, 0, 0, 0}, 0x02},
        {"GALILEO autonomous only", 4, {1, 0, 0, 0, 0}, 0x00},
        {"GALILEO ephemeris only", 4, {0, 0, 0, 1, 1}, 0x00},
        {"GPS MS-assisted", 0, {0, 0, 1, 0, 0}, 0x01},
        {"GLONASS", 1, {0, 1, 1, 0, 0}, 0x20},
        {"SBAS", 2, {0, 0, 5, 0, 0}, 0x04},
        {"QZSS", 3, {0, 1, 0, 0, 0}, 0x10},
        {"BEIDOU", 5, {0, 1, 0, 0, 0}, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(g_UsrConfig.a_Constellations, 0, sizeof g_UsrConfig.a_Constellations);
        memcpy(g_UsrConfig.a_Constellations[c.row], c.switches.data(), 5);
        Gnm31_05SendUserCfgGnc(0);
        const std::vector<SentFrame> f = DrainSentFrames();
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f[2].head(4), (Bytes{1, 0, uint8_t(c.mask), 0}));
    }
}

TEST_F(GnmChipCfgTest, InInitAndResetOnlyAForcedSendReachesTheChip) {
    for (const AgpsFsmStateRow* state : {a_GnmInitState, a_GnmResetState}) {
        EnterState(state);
        m_trace.clear();
        Gnm31_05SendUserCfgGnc(0);
        g_PltfmConfig.u32_Product = 0;
        Gnm32_10SendPltCfgGnc(0);
        EXPECT_TRUE(DrainSentFrames().empty());
        EXPECT_TRUE(Traced("Gnm31_05: GNC initialization not complete"));
        EXPECT_TRUE(Traced("Gnm32_10: GNC initialization not complete"));
        Gnm31_05SendUserCfgGnc(1);
        Gnm32_10SendPltCfgGnc(1);
        EXPECT_EQ(Names(DrainSentFrames()), (Strings{"Cb", "Cs", "Cc", "Cp", "Cm", "Cg"}));
        AgpsShutdownAllFsm();
        m_spawned = false;
    }
    // Products with HW parameters send their navigation parameters in every state.
    EnterState(a_GnmInitState);
    g_PltfmConfig.u32_Product = 1;
    Gnm32_10SendPltCfgGnc(0);
    EXPECT_EQ(Names(DrainSentFrames()), Strings{"Cg"});
}

TEST_F(GnmChipCfgTest, PlatformConfigurationSendsHwAndNavigationParameters) {
    struct Case {
        const char* what;
        uint32_t product;
        size_t flagsAt, param1At, param2At;  // in the record
        uint16_t flags;
        uint8_t param1, param2;
        Strings frames;
        Bytes hw;
    };
    const Case cases[] = {
        {"Brindle, parameter 2", 1, 1038, 1042, 1056, 0x0004, 9, 5, {"Ch", "Cg"}, {0xFF, 5, 0, 0}},
        {"Brindle, parameter 1", 1, 1038, 1042, 1056, 0x0002, 9, 5, {"Ch", "Cg"}, {9, 0xFF, 0, 0}},
        {"Vanta88, both", 2, 1132, 1136, 1150, 0x0006, 7, 8, {"Ch", "Cg"}, {7, 8, 0, 0}},
        {"Vanta88, neither", 2, 1132, 1136, 1150, 0x0001, 7, 8, {"Cg"}, {}},
        {"Fenrix3x", 0, 1038, 1042, 1056, 0x0006, 7, 8, {"Cg"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
        uint8_t* rec = reinterpret_cast<uint8_t*>(&g_PltfmConfig);
        g_PltfmConfig.u32_Product = c.product;
        memcpy(rec + c.flagsAt, &c.flags, 2);
        rec[c.param1At] = c.param1;
        rec[c.param2At] = c.param2;
        Gnm32_10SendPltCfgGnc(0);
        const std::vector<SentFrame> f = DrainSentFrames();
        ASSERT_EQ(Names(f), c.frames);
        if (!c.hw.empty()) {
            EXPECT_EQ(f[0].head(4), c.hw);
        }
        // No sleep time-out set: 0xFFFFFFFF; the default mask has it, with 0 seconds.
        EXPECT_EQ(f.back().head(12), (Bytes{1, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    }
    g_PltfmConfig.cfg.u32_Mask = 0x3F;
    Gnm32_10SendPltCfgGnc(0);
    EXPECT_EQ(DrainSentFrames().back().head(12),
              (Bytes{1, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    g_PltfmConfig.u32_Product = 3;
    Gnm32_10SendPltCfgGnc(1);
    EXPECT_TRUE(DrainSentFrames().empty());
    EXPECT_TRUE(Traced("Gnm32_10: Invalid Product 3"));
}

// 'D' 'a' bytes 4 to 8 and 13 to 16 are 1; the groups sit at 1-3 and 9-12.
Bytes TaLevels(const Bytes& groups) {
    Bytes b(18, 1);
    b[0] = 'S';
    b[17] = 0;  // not on the wire
    const size_t at[7] = {1, 2, 3, 9, 10, 11, 12};
    for (size_t g = 0; g < 7; ++g) b[at[g]] = groups[g];
    return b;
}

TEST_F(GnmChipCfgTest, TaLevelsReachTheChipWithinWhatItTakes) {
    struct Case {
        const char* what;
        Bytes stored;
        uint16_t mask;
        Bytes levels;
    };
    const Case cases[] = {
        {"defaults", {2, 2, 2, 2, 2, 2, 2}, 0xFE, {2, 2, 2, 2, 2, 2, 2}},
        {"all off", {0, 0, 0, 0, 0, 0, 0}, 0x0001, {1, 1, 1, 1, 1, 1, 1}},
        {"off, in range and above", {0, 3, 6, 255, 1, 4, 5}, 0xFC, {1, 3, 4, 4, 1, 4, 4}},
        {"only MECpuDspi", {0, 0, 0, 4, 0, 0, 0}, 0x10, {1, 1, 1, 4, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(g_TaLogConfig.a_Severity, c.stored.data(), 7);
        Gnm35_13SendDbgTaCfg();
        const std::vector<SentFrame> f = DrainSentFrames();
        ASSERT_EQ(Names(f), (Strings{"Dt", "Da"}));
        EXPECT_TRUE(f[0].decoded);
        EXPECT_TRUE(f[1].decoded) << "the chip refuses levels outside 1 to 4";
        EXPECT_EQ(f[0].ext, 0);
        EXPECT_EQ(f[0].head(4), (Bytes{'S', 0, uint8_t(c.mask), uint8_t(c.mask >> 8)}));
        EXPECT_EQ(f[1].head(18), TaLevels(c.levels));
        // The record keeps what was stored.
        EXPECT_EQ(Bytes(g_TaLogConfig.a_Severity, g_TaLogConfig.a_Severity + 7), c.stored);
    }
}

TEST_F(GnmChipCfgTest, FenrixDebugConfigurationFollowsTheChipTraceModules) {
    const uint8_t chipModules[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // 'D' 'i' byte of each module above.
    const size_t byteOf[] = {3, 1, 2, 7, 4, 10, 11, 12, 6, 5};
    auto setAll = [&](uint8_t dest, uint8_t severity) {
        for (uint8_t m : chipModules) {
            const LbsOsaTraceModuleCfg cfg{dest, 0, severity};
            LbsOsaTrace_UpdateModuleConfig(m, &cfg);
        }
    };
    struct Case {
        const char* what;
        uint8_t dest, severity;
        uint8_t meDest, meSeverity;  // module 4 (ME)
        uint16_t mask;
        uint8_t level, meLevel;
    };
    const Case cases[] = {
        {"all NONE", LBS_OSA_DEST_NONE, 0x0F, LBS_OSA_DEST_NONE, 0x0F, 0x0001, 4, 4},
        {"ME to a file at warning and info", LBS_OSA_DEST_NONE, 0x07, LBS_OSA_DEST_FILE, 0x06,
         0x0080, 3, 3},
        {"all severities 0", LBS_OSA_DEST_FILE, 0, LBS_OSA_DEST_APPL, 0x02, 0x0080, 1, 2},
        {"all on at error", LBS_OSA_DEST_FILE, 0x01, LBS_OSA_DEST_FILE, 0x10, 0x1CFE, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAll(c.dest, c.severity);
        const LbsOsaTraceModuleCfg me{c.meDest, 0, c.meSeverity};
        LbsOsaTrace_UpdateModuleConfig(4, &me);
        Gnm35_10SendDbgCfgTesselx();
        const std::vector<SentFrame> f = DrainSentFrames();
        ASSERT_EQ(Names(f), (Strings{"Dd", "Di"}));
        EXPECT_TRUE(f[0].decoded);
        EXPECT_TRUE(f[1].decoded);
        EXPECT_EQ(f[0].head(4), (Bytes{'S', 0, uint8_t(c.mask), uint8_t(c.mask >> 8)}));
        Bytes levels(16, 0);
        levels[0] = 'S';
        for (size_t i = 0; i < 10; ++i)
            levels[byteOf[i]] = chipModules[i] == 4 ? c.meLevel : c.level;
        EXPECT_EQ(f[1].head(16), levels);
    }
}

TEST_F(GnmChipCfgTest, DebugConfigurationAtStartDependsOnTheChip) {
    struct Case {
        const char* what;
        uint32_t product, pMajor;
        bool known;
        Strings frames;
    };
    const Case cases[] = {
        {"Fenrix3x PG2", 5, 2, true, {"Dd", "Di"}}, {"Fenrix3x PG1", 5, 1, true, {}},
        {"Brindle", 256, 1, true, {"Dt", "Da"}},    {"Cobblerun", 512, 2, true, {"Dt", "Da"}},
        {"Vanta88", 3431, 1, true, {"Dt", "Da"}},   {"unknown chip", 256, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KnowChip(c.product, c.pMajor);
        g_HWStatus.u8_RevisionKnown = c.known ? 1 : 0;
        Gnm35_12SendDbgCfg();
        EXPECT_EQ(Names(DrainSentFrames()), c.frames);
    }
}

TEST_F(GnmChipCfgTest, OtherSendersFillTheirRecords) {
    GnmMeTraceCfg me;
    me.u8_First = 'p';
    for (uint8_t i = 0; i < 32; ++i) me.a_Block[i] = uint8_t(0xA0 + i);
    me.u8_Last = 0x5A;
    Gnm07_71SendMeDbgCfg(&me);
    const uint8_t status[3] = {1, 2, 3};
    Gnm07_30SendCHostStatus(status);
    Gnm07_41SendCGnssEnableCfg(1);
    const std::vector<SentFrame> f = DrainSentFrames();
    ASSERT_EQ(Names(f), (Strings{"Dl", "Cp", "Ce"}));
    for (const SentFrame& s : f) EXPECT_TRUE(s.decoded) << s.name();
    // 'D' 'l' is for the measurement engine: the letter, then the last byte and the block.
    EXPECT_EQ(f[0].ext, 'M');
    Bytes dl = {'p', 33, 0, 0, 0, 0x5A};
    for (uint8_t i = 0; i < 32; ++i) dl.push_back(uint8_t(0xA0 + i));
    EXPECT_EQ(f[0].head(38), dl);
    EXPECT_EQ(f[1].head(8), (Bytes{4, 0, 0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(f[2].head(4), (Bytes{1, 0, 0, 0}));
}

TEST_F(GnmChipCfgTest, RepliesOfClassesCAndDAreTakenOrTracedAsUnsupported) {
    struct Case {
        bool classD;
        uint8_t letter;
        bool supported;
    };
    const Case cases[] = {
        {false, 'P', true}, {false, 'C', true}, {false, 'G', true},  {false, 'N', true},
        {false, 'O', true}, {false, 'S', true}, {false, 'Z', false}, {false, 'p', false},
        {true, 'A', true},  {true, 'D', true},  {true, 'I', true},   {true, 'L', true},
        {true, 'T', true},  {true, 'G', false}, {true, 'd', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.letter)));
        m_trace.clear();
        const uint8_t hdr[3] = {uint8_t(c.classD ? 'D' : 'C'), c.letter, 0};
        uint8_t record[8] = {};
        if (c.classD)
            Gnm35_01HandleDMessages(record, hdr);
        else
            Gnm35_00HandleCMessages(record, hdr);
        const std::string text = c.classD ? "Gnm35_01 : Unsupported message received"
                                          : "Gnm35_00 : Unsupported message received";
        EXPECT_EQ(Traced(text), !c.supported);
        EXPECT_TRUE(DrainSentFrames().empty()) << "nothing is resent for a reply";
    }
}

}  // namespace
