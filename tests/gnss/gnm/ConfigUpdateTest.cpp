// Configuration changes through GNM's interface, handled on GNM's thread in the state the test
// chooses: what the records hold afterwards, what the chip and LSIM are told, which files are
// written (in the test's private mount namespace), and files that survive a kill amid stores.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "GnmTestModule.h"
#include "GnssSandbox.h"
#include "HalTypes.h"
#include "LsimCapture.h"
#include "NamespaceRequirement.h"
#include "SentFrames.h"
#include "TraceCapture.h"
#include "gnm00ConfigApi.h"
#include "gnm03HwStatus.h"
#include "gnm12NvDir.h"
#include "gnm36CfgFile.h"

namespace {

using gnmtest::Bytes;
using gnmtest::DrainSentFrames;
using gnmtest::GnmTestModule;
using gnmtest::LsimCapture;
using gnmtest::Names;
using Strings = std::vector<std::string>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// Valid as the file format defines it: size, version text, checksum word.
bool ValidImage(const Bytes& b, size_t size) {
    if (b.size() != size || memcmp(b.data(), "v.2.4.7\0", 8) != 0) return false;
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < size; ++i) sum += b[i];
    uint32_t word;
    memcpy(&word, b.data() + size - 4, 4);
    return word == ~sum;
}

template <typename T>
Bytes Image(const T& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

void KnowChip(uint32_t product, uint32_t pMajor, uint32_t subId) {
    memset(&g_HWStatus, 0, sizeof g_HWStatus);
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision.u32_ProductId = product;
    g_HWStatus.revision.u32_PMajor = pMajor;
    g_HWStatus.revision.u32_SubId = subId;
}

GnmUserCfgReq NoChange() {
    GnmUserCfgReq r;
    memset(&r, 0, sizeof r);
    return r;
}

class GnmConfigUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("configuration update tests skipped: " + why);
        RemoveFiles();
        if (system("rm -rf /var/log/gnss/nv") != 0) {
        }
        m_trace = std::make_unique<qxtest::TraceCapture>();
        LbsOsaTrace_UpdateFlwConfig(1);
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        tmBufMgt_Init();
        KnowChip(256, 2, 0);  // a Brindle
        Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
        Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
        Gnm34_01SetDefaultTaTraceCfg(&g_TaLogConfig);
    }
    void TearDown() override {
        Stop();
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
    }
    static void RemoveFiles() {
        if (system("rm -rf /etc/gnss/*.cfg /etc/gnss/*.tmp") != 0) {
        }
    }

    // LSIM first: stopped last, it takes everything GNM posted.
    void Start(const AgpsFsmStateRow* state) {
        Stop();
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        m_gnm = std::make_unique<GnmTestModule>(state);
        ASSERT_TRUE(m_gnm->spawned());
    }
    // Every message posted so far is handled, by GNM and then by LSIM.
    void Stop() {
        if (m_gnm) m_gnm->stop();
        m_gnm.reset();
        m_lsim.reset();
    }
    Strings Texts() const { return m_trace->texts(LBS_OSA_TRACE_MOD_GNM); }
    bool Traced(const std::string& text) const {
        const Strings t = Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }

    std::unique_ptr<qxtest::TraceCapture> m_trace;
    std::unique_ptr<LsimCapture> m_lsim;
    std::unique_ptr<GnmTestModule> m_gnm;
};

TEST_F(GnmConfigUpdateTest, UpdatesTakeTheBitsAndGroupsTheyMark) {
    struct Case {
        const char* what;
        std::function<void(GnmUserCfgReq&)> request;
        std::function<void(const GnmUsrConfig&)> check;
    };
    const Case cases[] = {
        {"change mask picks bits, MT sessions stay",
         [](GnmUserCfgReq& q) { q.u32_ConfigChangeMask = 0xFFF; },
         [](const GnmUsrConfig& r) { EXPECT_EQ(r.u32_ConfigMask, 0x010u); }},
        {"bits outside the change mask stay",
         [](GnmUserCfgReq& q) {
             q.u32_ConfigChangeMask = 0x001;
             q.u32_ConfigMask = 0x001;
         },
         [](const GnmUsrConfig& r) { EXPECT_EQ(r.u32_ConfigMask, 0x819u); }},
        {"cold start 9 is stored as 0",
         [](GnmUserCfgReq& q) {
             q.u32_SectionMask = 0x008;
             q.u32_ColdStartMode = 9;
         },
         [](const GnmUsrConfig& r) { EXPECT_EQ(r.u16_ColdStartMode, 0); }},
        {"cold start 4",
         [](GnmUserCfgReq& q) {
             q.u32_SectionMask = 0x008;
             q.u32_ColdStartMode = 4;
         },
         [](const GnmUsrConfig& r) { EXPECT_EQ(r.u16_ColdStartMode, 4); }},
        {"sections are only added; unmarked groups stay",
         [](GnmUserCfgReq& q) {
             q.u32_SectionMask = 0x200;
             q.u16_EarliestYear = 2020;
             q.u32_SensitivityMode = 0;
             q.u32_CpMask = 0;
             q.u32_CpChangeMask = 0x3;
         },
         [](const GnmUsrConfig& r) {
             EXPECT_EQ(r.u32_SectionMask, 0x27Fu);
             EXPECT_EQ(r.u16_EarliestYear, 2020);
             EXPECT_EQ(r.u16_SensitivityMode, 2);
             EXPECT_EQ(r.u32_CpMask, 1u);
         }},
        {"control-plane bits by their change mask",
         [](GnmUserCfgReq& q) {
             q.u32_SectionMask = 0x040;
             q.u32_CpChangeMask = 0x2;
             q.u32_CpMask = 0x2;
         },
         [](const GnmUsrConfig& r) { EXPECT_EQ(r.u32_CpMask, 0x3u); }},
        {"SUPL bits, UT timers and intervals",
         [](GnmUserCfgReq& q) {
             q.u32_SectionMask = 0x020;
             q.u32_SuplChangeMask = 0x81;
             q.u32_SuplMask = 0xFF;
             q.u32_SuplSetMask = 0x40;
             q.u8_SuplUt2 = 5;
             q.u8_SuplUt3 = 6;
             q.u32_SuplMinReportInterval = 1;  // not marked
         },
         [](const GnmUsrConfig& r) {
             EXPECT_EQ(r.u32_SuplMask, 0xBFu);
             EXPECT_EQ(r.u32_SuplSetMask, 0x43u);
             EXPECT_EQ(r.u8_SuplUt2, 5);
             EXPECT_EQ(r.u8_SuplUt3, 6);
             EXPECT_EQ(r.u32_SuplMinReportInterval, 30u);
         }},
        {"position-ready values come with bit 0x400 whatever the change mask",
         [](GnmUserCfgReq& q) {
             q.u32_ConfigMask = 0x400;
             q.a_PosReady[0] = 60;
             q.a_PosReady[1] = 20;
             q.a_PosReady[2] = 30;
         },
         [](const GnmUsrConfig& r) {
             EXPECT_EQ(r.u32_ConfigMask, 0x818u);
             EXPECT_EQ(r.u16_PosReadyMaxAge, 60);
             EXPECT_EQ(r.u16_PosReadyHorAcc, 20);
             EXPECT_EQ(r.u16_PosReadyVerAcc, 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
        Start(a_GnmIdleState);
        GnmUserCfgReq q = NoChange();
        c.request(q);
        ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
        Stop();
        c.check(g_UsrConfig);
        DrainSentFrames();
    }
}

TEST_F(GnmConfigUpdateTest, SlpEntriesOfAnUpdateSetAddressOnlyWithTypeAndLength) {
    GnmSlpEntry& kept = g_UsrConfig.a_SimSlp[1];
    kept.u8_SimId = 4;
    kept.u32_AddressType = 2;
    strcpy(kept.a_Address, "kept.example");
    kept.u8_AddressLength = 12;
    strcpy(g_UsrConfig.a_SimSlp[2].a_Address, "a.much.longer.example.org");
    Start(a_GnmIdleState);
    GnmUserCfgReq q = NoChange();
    q.u32_SectionMask = 0x020;
    q.u32_SuplSetMask = 0x04 | 0x10;
    q.a_SimSlp[0] = {1, "s1.example", 1, 10, 0};
    q.a_SimSlp[1] = {9, "ignored", 0, 7, 99};  // no type: only the port
    q.a_SimSlp[2] = {2, "x.io", 3, 4, 7000};
    q.a_SimSlp[3] = {3, "no.length", 1, 0, 0};
    q.wlanSlp = {0xFF, "w.example", 2, 9, 8000};
    ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
    Stop();
    const GnmUsrConfig& r = g_UsrConfig;
    EXPECT_EQ(r.a_SimSlp[0].u8_SimId, 1);
    EXPECT_STREQ(r.a_SimSlp[0].a_Address, "s1.example");
    EXPECT_EQ(r.a_SimSlp[0].u16_Port, 7275);
    EXPECT_EQ(r.a_SimSlp[1].u8_SimId, 4);
    EXPECT_STREQ(r.a_SimSlp[1].a_Address, "kept.example");
    EXPECT_EQ(r.a_SimSlp[1].u32_AddressType, 2u);
    EXPECT_EQ(r.a_SimSlp[1].u16_Port, 99);
    // A shorter address leaves nothing of the longer one behind.
    EXPECT_EQ(std::string(r.a_SimSlp[2].a_Address, 256), "x.io" + std::string(252, '\0'));
    EXPECT_EQ(r.a_SimSlp[2].u16_Port, 7000);
    EXPECT_EQ(r.a_SimSlp[3].a_Address[0], '\0');
    EXPECT_EQ(r.a_SimSlp[3].u16_Port, 7275);
    EXPECT_STREQ(r.wlanSlp.a_Address, "w.example");
    EXPECT_EQ(r.wlanSlp.u32_AddressType, 2u);
    EXPECT_EQ(r.wlanSlp.u16_Port, 8000);
    EXPECT_EQ(r.u32_SuplSetMask, 0x17u);
}

// White lists as the reply hands them out, copied during the callback.
struct WhiteLists {
    std::mutex mutex;
    std::vector<Strings> lists;
    uint32_t suplSet = 0;
};
WhiteLists g_Lists;

void TakeWhiteLists(uint32_t, uint32_t, const void* record) {
    const GnmUserCfgReq* r = static_cast<const GnmUserCfgReq*>(record);
    std::lock_guard<std::mutex> lock(g_Lists.mutex);
    g_Lists.lists.clear();
    g_Lists.suplSet = r->u32_SuplSetMask;
    for (const GnmEslpAddrList& l : r->a_SimEslp) {
        g_Lists.lists.emplace_back();
        for (const char* a : l.ap_Addresses)
            if (a != nullptr) g_Lists.lists.back().push_back(a);
    }
}

TEST_F(GnmConfigUpdateTest, WhiteListsAreJoinedToFitAndSplitIntoTenAtMost) {
    Start(a_GnmIdleState);
    std::vector<std::string> sim[4];
    for (int i = 0; i < 10; ++i) sim[0].push_back("a" + std::to_string(i) + ".example");
    // Nine of 255 characters and one of 254: exactly the room of the text.
    for (int i = 0; i < 9; ++i) sim[1].push_back(std::string(255, char('k' + i)));
    sim[1].push_back(std::string(254, 'z'));
    // Ten of 255: the tenth does not fit and is skipped.
    for (int i = 0; i < 10; ++i) sim[2].push_back(std::string(255, char('a' + i)));
    // One that is taken as 256 characters, then a short one.
    sim[3] = {std::string(300, 'L'), "short"};
    GnmUserCfgReq q = NoChange();
    q.u32_SectionMask = 0x020;
    q.u32_SuplSetMask = 0x08 | 0x20;
    for (int s = 0; s < 4; ++s)
        for (size_t i = 0; i < sim[s].size(); ++i)
            q.a_SimEslp[s].ap_Addresses[i] = sim[s][i].c_str();
    q.a_SimEslp[3].u8_SimId = 3;
    q.wlanEslp.u8_SimId = 9;
    q.wlanEslp.ap_Addresses[0] = "wlan.example";
    ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
    for (auto& l : sim) l.assign(l.size(), "overwritten");  // the request was copied
    EXPECT_EQ(Gnm_GetUserConfig(3, TakeWhiteLists), 0u);
    Stop();

    const GnmUsrConfig& r = g_UsrConfig;
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "a" + std::to_string(i) + ".example;";
    EXPECT_STREQ(r.a_SimEslp[0].a_Addresses, ten.c_str());
    EXPECT_EQ(strlen(r.a_SimEslp[1].a_Addresses), 2559u);
    EXPECT_EQ(strlen(r.a_SimEslp[2].a_Addresses), 9u * 256u);
    EXPECT_EQ(r.a_SimEslp[3].u8_SimId, 0) << "an update leaves the SIM white lists' ids";
    EXPECT_STREQ(r.wlanEslp.a_Addresses, "wlan.example;");
    EXPECT_EQ(r.wlanEslp.u8_SimId, 0) << "the WLAN white list's SIM id is not carried";

    std::lock_guard<std::mutex> lock(g_Lists.mutex);
    ASSERT_EQ(g_Lists.lists.size(), 4u);
    ASSERT_EQ(g_Lists.lists[0].size(), 10u);
    EXPECT_EQ(g_Lists.lists[0][9], "a9.example");
    ASSERT_EQ(g_Lists.lists[1].size(), 10u);
    EXPECT_EQ(g_Lists.lists[1][9], std::string(254, 'z'));
    ASSERT_EQ(g_Lists.lists[2].size(), 9u);
    EXPECT_EQ(g_Lists.lists[2][8], std::string(255, 'i'));
    EXPECT_EQ(g_Lists.lists[3], Strings{"short"}) << "an address of 256 characters is dropped";
    EXPECT_NE(g_Lists.suplSet & 0x08, 0u);
}

TEST_F(GnmConfigUpdateTest, AnEmptyUpdateStillTellsChipAndLsimAndStoresWhenAsked) {
    Start(a_GnmIdleState);
    GnmUserCfgReq q = NoChange();
    ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
    Stop();
    EXPECT_EQ(Names(DrainSentFrames()), (Strings{"Cb", "Cs", "Cc", "Cp", "Cm"}));
    ASSERT_EQ(LsimCapture::Users().size(), 1u);
    EXPECT_EQ(LsimCapture::Malformed(), 0);
    EXPECT_TRUE(Traced("GNM-->GNM : GNM_SET_USER_CONFIG"));
    EXPECT_TRUE(Traced("Gnm31_03 : Update received"));
    EXPECT_TRUE(
        Traced("==========================User Configuration UPDATED "
               "=========================="));
    const Bytes file = ReadFile(GNM_USER_CFG_FILE);
    EXPECT_TRUE(ValidImage(file, 14292));
    EXPECT_EQ(file, Image(g_UsrConfig));

    // The GNSS switch as enable and disable post it: in memory, to chip and LSIM, no store.
    RemoveFiles();
    Start(a_GnmIdleState);
    GnmSetUserCfgMsg* msg =
        static_cast<GnmSetUserCfgMsg*>(PORTICO_CALLOC(1, sizeof(GnmSetUserCfgMsg)));
    msg->u32_ConfigChangeMask = 0x800;
    ASSERT_EQ(AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_SET_USER_CONFIG, msg), 1);
    Stop();
    EXPECT_EQ(g_UsrConfig.u32_ConfigMask, 0x018u);
    ASSERT_EQ(LsimCapture::Users().size(), 1u);
    EXPECT_EQ(LsimCapture::Users()[0].u32_Capabilities & 0x1, 0u);
    EXPECT_EQ(DrainSentFrames().size(), 5u);
    EXPECT_FALSE(Exists(GNM_USER_CFG_FILE));
}

TEST_F(GnmConfigUpdateTest, OnAFenrix30WifiSensorsAndGalileoAreClearedBeforeAnyoneIsTold) {
    KnowChip(5, 2, 1);
    Start(a_GnmIdleState);
    GnmUserCfgReq q = NoChange();
    q.u32_ConfigChangeMask = 0x1E0;
    q.u32_ConfigMask = 0x1E0;
    q.u32_SectionMask = 0x010 | 0x080;
    memset(q.a_Constellations, 1, sizeof q.a_Constellations);
    memset(q.a_SensorAiding, 1, sizeof q.a_SensorAiding);
    ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
    Stop();
    EXPECT_EQ(g_UsrConfig.u32_ConfigMask, 0x838u) << "frequency aiding stays";
    const uint8_t zero[8] = {};
    EXPECT_EQ(memcmp(g_UsrConfig.a_Constellations[4], zero, 5), 0);
    EXPECT_EQ(g_UsrConfig.a_Constellations[5][0], 1);
    EXPECT_EQ(memcmp(g_UsrConfig.a_SensorAiding, zero, 8), 0);
    ASSERT_EQ(LsimCapture::Users().size(), 1u);
    EXPECT_EQ(LsimCapture::Users()[0].u32_Capabilities & 0x30000, 0u);
    const auto frames = DrainSentFrames();
    ASSERT_EQ(Names(frames).at(2), "Cc");
    EXPECT_EQ(frames[2].head(4), (Bytes{1, 0, 0x75, 0})) << "no GALILEO bit";
}

TEST_F(GnmConfigUpdateTest, InResetAnUpdateReachesLsimButNotTheChip) {
    LsimCapture::Clear();
    LsimCapture lsim;
    ASSERT_TRUE(lsim.spawned());
    const AgpsFsmEntry table[] = {
        {0xAE, GNM_MODULE_ID, a_GnmResetState, nullptr, nullptr, 22, {nullptr, nullptr}},
        {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
    };
    ASSERT_EQ(AgpsSpawnFsm(table), 1);
    GnmUserCfgReq q = NoChange();
    q.u32_SectionMask = 0x008;
    q.u32_ColdStartMode = 2;
    ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
    AgpsShutdownAllFsm();
    EXPECT_EQ(g_UsrConfig.u16_ColdStartMode, 2);
    EXPECT_TRUE(DrainSentFrames().empty());
    EXPECT_TRUE(Traced("Gnm31_05: GNC initialization not complete"));
    EXPECT_EQ(LsimCapture::Users().size(), 1u);
}

TEST_F(GnmConfigUpdateTest, SlpAddressGoesToItsSimEntryOrAFreeOne) {
    struct Case {
        const char* what;
        uint8_t ids[4];
        GnmSlpAddrEntry request;
        int entry;  // -1: refused or unchanged; 4: the WLAN entry
        const char* trace;
    };
    const Case cases[] = {
        {"no match and no free entry",
         {0, 1, 2, 4},
         {3, "slp.example", 1, 11, 0},
         -1,
         "Gnm31_12UpdateSlpAddr: SLP Info can't be updated for Sim Id 3"},
        {"the free entry", {0, 1, 0xFF, 4}, {3, "slp.example", 1, 11, 0}, 2, nullptr},
        {"the lowest free entry", {0xFF, 1, 0xFF, 4}, {3, "slp.example", 1, 11, 0}, 0, nullptr},
        {"the matching entry before a free one",
         {0xFF, 1, 0xFF, 3},
         {3, "slp.example", 1, 11, 0},
         3,
         nullptr},
        {"WLAN", {0, 1, 2, 4}, {0xFF, "slp.example", 1, 11, 0}, 4, nullptr},
        {"unchanged but for a zero port",
         {7, 1, 2, 4},
         {7, "same.example", 2, 12, 0},
         -1,
         "Gnm31_04 : No change to SLP information. Ignoring update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFiles();
        Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
        for (int i = 0; i < 4; ++i) {
            GnmSlpEntry& e = g_UsrConfig.a_SimSlp[i];
            e.u8_SimId = c.ids[i];
            e.u32_AddressType = 2;
            strcpy(e.a_Address, "same.example.and.more");
            e.a_Address[12] = '\0';
            e.u8_AddressLength = 12;
            e.u16_Port = 7275;
        }
        const GnmUsrConfig before = g_UsrConfig;
        m_trace->clear();
        Start(a_GnmIdleState);
        ASSERT_EQ(Gnm_SetSlpAddress(&c.request), 0u);
        Stop();
        EXPECT_TRUE(Traced("GNM-->GNM : GNM_SET_SLP_ADDR"));
        EXPECT_TRUE(DrainSentFrames().empty()) << "the chip is not told";
        if (c.trace != nullptr) {
            EXPECT_TRUE(Traced(c.trace));
        }
        if (c.entry < 0) {
            EXPECT_EQ(Image(g_UsrConfig), Image(before));
            EXPECT_TRUE(LsimCapture::Users().empty());
            EXPECT_FALSE(Exists(GNM_USER_CFG_FILE));
            continue;
        }
        const GnmSlpEntry& e = c.entry == 4 ? g_UsrConfig.wlanSlp : g_UsrConfig.a_SimSlp[c.entry];
        EXPECT_EQ(e.u8_SimId, c.request.u8_SimId);
        EXPECT_EQ(std::string(e.a_Address, 256), "slp.example" + std::string(245, '\0'));
        EXPECT_EQ(e.u32_AddressType, 1u);
        EXPECT_EQ(e.u8_AddressLength, 11);
        EXPECT_EQ(e.u16_Port, 7275);
        ASSERT_EQ(LsimCapture::Users().size(), 1u);
        EXPECT_EQ(ReadFile(GNM_USER_CFG_FILE), Image(g_UsrConfig)) << "stored without a flag";
        EXPECT_TRUE(
            Traced("==========================User Configuration UPDATED "
                   "=========================="));
    }
}

TEST_F(GnmConfigUpdateTest, ChangesBeforeTheFirstRevisionReportLeaveTheStoredFileToTheLoad) {
    // A configuration stored by an earlier run, with an SLP server for each SIM and for WLAN.
    Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
    for (int i = 0; i < 4; ++i) {
        GnmSlpEntry& e = g_UsrConfig.a_SimSlp[i];
        e.u8_SimId = uint8_t(i);
        e.u32_AddressType = 1;
        snprintf(e.a_Address, sizeof e.a_Address, "slp%d.example", i);
        e.u8_AddressLength = 12;
        e.u16_Port = uint16_t(7000 + i);
    }
    g_UsrConfig.wlanSlp = {0xFF, {}, "wlan.example", 1, 12, 0, 7100, {}};
    Gnm36_11StoreUserCfg();
    const Bytes stored = ReadFile(GNM_USER_CFG_FILE);
    ASSERT_TRUE(ValidImage(stored, 14292));

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an SLP address of SIM 0",
         [] {
             GnmSlpAddrEntry e{0, "early.example", 1, 13, 7275};
             ASSERT_EQ(Gnm_SetSlpAddress(&e), 0u);
         }},
        {"an SLP address of WLAN",
         [] {
             GnmSlpAddrEntry e{0xFF, "early.example", 1, 13, 7275};
             ASSERT_EQ(Gnm_SetSlpAddress(&e), 0u);
         }},
        {"a user configuration change",
         [] {
             GnmUserCfgReq q = NoChange();
             q.u32_SectionMask = 0x020;
             q.u32_SuplSetMask = 0x04;
             q.a_SimSlp[0] = {0, "early.example", 1, 13, 0};
             ASSERT_EQ(Gnm_SetUserConfig(&q), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ReadFile(GNM_USER_CFG_FILE), stored);
        // As the daemon is before the chip is known: the record all zero, no revision.
        memset(&g_UsrConfig, 0, sizeof g_UsrConfig);
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
        Start(a_GnmInitState);
        c.change();
        // The chip link's first revision report of a Brindle.
        struct {
            uint32_t tag;
            GnmChipRevision revision;
        } report{HAL_REV_INFO_TAG, {256, 0, 2, 0, 2, 0, {}}};
        Gnm_HalStartCnf(HAL_CB_REV_BEFORE_INIT, &report);
        Stop();
        EXPECT_EQ(g_HWStatus.u8_RevisionKnown, 1u);
        EXPECT_EQ(ReadFile(GNM_USER_CFG_FILE), stored) << "the stored file is the one loaded";
        EXPECT_EQ(Image(g_UsrConfig), stored);
        EXPECT_STREQ(g_UsrConfig.a_Version, "v.2.4.7");
        EXPECT_STREQ(g_UsrConfig.a_SimSlp[0].a_Address, "slp0.example");
        EXPECT_STREQ(g_UsrConfig.wlanSlp.a_Address, "wlan.example");
    }
}

TEST_F(GnmConfigUpdateTest, PlatformUpdatesApplyTheirItemsAndRefusedTextsPostNothing) {
    struct Case {
        const char* what;
        std::function<void(GnmPltfmConfigReq&)> request;
        uint32_t result;
        Strings frames;
        size_t lsimRecords;
        const char* trace;
    };
    const Case cases[] = {
        {"cache size only",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x004;
             q.u32_PosCacheMaxSize = 4096;
         },
         0,
         {"Cg"},
         0,
         nullptr},
        {"MSA items",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x001;
             q.msa.a_Items[3] = 0x0008;  // GALILEO
         },
         0,
         {"Cg"},
         1,
         nullptr},
        {"NV directory below the trace tree",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x008;
             strcpy(q.a_NvDir, "/var/log/gnss/nv");
         },
         0,
         {"Cg"},
         1,
         "NV Path change requested : /var/log/gnss/nv"},
        {"link settings",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x040;
             q.u32_BaudRate = 9600;
             strcpy(q.a_DeviceName, "/dev/ttyS9");
         },
         0,
         {"Cg"},
         0,
         "HW configuration change requested. Baud Rate - 9600, Device Name - /dev/ttyS9"},
        {"chip settings cannot be switched on",
         [](GnmPltfmConfigReq& q) { q.u32_Mask = 0x080; },
         0,
         {"Cg"},
         0,
         nullptr},
        {"NV directory of 244 characters",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x008 | 0x004;
             memset(q.a_NvDir, 'a', sizeof q.a_NvDir);
             memcpy(q.a_NvDir, "/var/log/gnss/", 14);
             q.u32_PosCacheMaxSize = 1;
         },
         1,
         {},
         0,
         "Input Err - NV Directory path"},
        {"calibration directory outside the trees",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x010;
             strcpy(q.a_CalibDir, "/tmp/x");
         },
         1,
         {},
         0,
         "Input Err - Calib Directory path"},
        {"trace directory climbing out",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x020;
             strcpy(q.a_LogDir, "/var/log/gnss/../x");
         },
         1,
         {},
         0,
         "Input Err - Log Directory path"},
        {"device outside /dev",
         [](GnmPltfmConfigReq& q) {
             q.u32_Mask = 0x040;
             strcpy(q.a_DeviceName, "/etc/gnss/tty");
         },
         1,
         {},
         0,
         "Input Err - Invalid Device name"},
    };
    const mode_t oldMask = umask(0117);  // the daemon's
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFiles();
        Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
        g_PltfmConfig.cfg.u32_Mask = 0x100;
        const GnmPltfmConfig before = g_PltfmConfig;
        m_trace->clear();
        Start(a_GnmIdleState);
        GnmPltfmConfigReq q;
        memset(&q, 0, sizeof q);
        c.request(q);
        EXPECT_EQ(Gnm_SetPlatfromConfig(&q), c.result);
        Stop();
        EXPECT_EQ(Names(DrainSentFrames()), c.frames);
        EXPECT_EQ(LsimCapture::Platforms().size(), c.lsimRecords);
        if (c.trace != nullptr) {
            EXPECT_TRUE(Traced(c.trace)) << c.trace;
        }
        if (c.result != 0) {
            EXPECT_TRUE(Traced("-Gnm_SetPlatfromConfig Err3"));
            EXPECT_EQ(Image(g_PltfmConfig), Image(before));
            EXPECT_FALSE(Exists(GNM_PLTFM_CFG_FILE));
            continue;
        }
        EXPECT_EQ(g_PltfmConfig.cfg.u32_Mask, 0x100 | (q.u32_Mask & ~0x080u));
        EXPECT_EQ(ReadFile(GNM_PLTFM_CFG_FILE), Image(g_PltfmConfig));
        EXPECT_TRUE(
            Traced("==========================Platform Configuration UPDATED "
                   "=========================="));
    }
    umask(oldMask);
    EXPECT_STREQ(g_NVDir, "/var/log/gnss/nv");
    struct stat st;
    ASSERT_EQ(stat("/var/log/gnss/nv", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0770u);
}

TEST_F(GnmConfigUpdateTest, TraceSettingsApplyInEveryStateAndReachTheChipInIdle) {
    GnmTraceCfgReq q;
    memset(&q, 0, sizeof q);
    q.u8_FlowTraces = 1;
    q.u8_PrivateInfo = 1;
    q.u8_SingleFile = 1;
    q.u16_SingleFileSize = 500;
    for (int m = 0; m < 22; ++m) q.a_Modules[m] = {uint8_t(m), LBS_OSA_DEST_FILE, 0x0F, 64};
    q.a_Modules[LBS_OSA_TRACE_MOD_GNM].u8_Severity = 0x1F;
    const LbsOsaTraceSingleFileCfg single{1, 300};

    // Init: applied and printed only.
    LbsOsaTrace_UpdateSingleFileConfig(&single);
    Start(a_GnmInitState);
    ASSERT_EQ(Gnm_SetSysLogConfig(&q), 0u);
    Stop();
    LbsOsaTraceModuleCfg got{};
    LbsOsaTrace_GetModuleConfig(&got, 0);
    EXPECT_EQ(got.fileSize, 64);
    EXPECT_EQ(got.severity, 0x0F);
    EXPECT_TRUE(DrainSentFrames().empty());
    EXPECT_FALSE(Exists(GNM_TRACE_CFG_FILE));

    // Idle: also the chip's debug configuration and the file; single-file tracing goes off.
    LbsOsaTrace_UpdateSingleFileConfig(&single);
    q.a_Modules[0].u8_Severity = 0x03;
    Start(a_GnmIdleState);
    ASSERT_EQ(Gnm_SetSysLogConfig(&q), 0u);
    Stop();
    LbsOsaTraceSingleFileCfg now{};
    LbsOsaTrace_GetSingleFileConfig(&now);
    EXPECT_EQ(now.enable, 0);
    EXPECT_EQ(now.fileSize, 0);
    EXPECT_EQ(Names(DrainSentFrames()), (Strings{"Dt", "Da"}));
    const Bytes file = ReadFile(GNM_TRACE_CFG_FILE);
    ASSERT_TRUE(ValidImage(file, 156));
    EXPECT_EQ(file[12], 1);  // flow
    EXPECT_EQ(file[14], 0);  // single file
    EXPECT_EQ(file[16], 0);
    EXPECT_EQ(file[17], 0);
    EXPECT_EQ(file[22], 0x03);  // module 0 severity

    // One module: GNM itself switched off, and the file says so.
    m_trace->clear();
    Start(a_GnmIdleState);
    const GnmTraceModuleCfg silence{LBS_OSA_TRACE_MOD_GNM, LBS_OSA_DEST_NONE, 0x1F, 64};
    ASSERT_EQ(Gnm_SetLogConfig(&silence), 0u);
    GnmUserCfgReq nothing = NoChange();
    ASSERT_EQ(Gnm_SetUserConfig(&nothing), 0u);
    Stop();
    EXPECT_FALSE(Traced("Gnm31_03 : Update received"));
    EXPECT_EQ(ReadFile(GNM_TRACE_CFG_FILE)[18 + 6 * 13], LBS_OSA_DEST_NONE);
}

TEST_F(GnmConfigUpdateTest, MeTraceConfigurationReachesTheChipOutsideInit) {
    GnmMeTraceCfg me;
    memset(&me, 0, sizeof me);
    me.u8_First = 's';
    me.u8_Last = 9;
    for (const AgpsFsmStateRow* state : {a_GnmIdleState, a_GnmResetState, a_GnmInitState}) {
        m_trace->clear();
        Start(state);
        ASSERT_EQ(Gnm_SetMeLogConfig(&me), 0u);
        Stop();
        const auto frames = DrainSentFrames();
        if (state == a_GnmInitState) {
            EXPECT_TRUE(frames.empty());
            EXPECT_TRUE(
                Traced("-->GNM : Unexpected message received. MID : 800903 Srce : 128, "
                       "Dest : 128"));
        } else {
            ASSERT_EQ(Names(frames), Strings{"Dl"});
            EXPECT_EQ(frames[0].head(6), (Bytes{'s', 33, 0, 0, 0, 9}));
        }
    }
}

TEST_F(GnmConfigUpdateTest, TaChangesAreStoredExceptWholeRecordsInInitAndReset) {
    // One group in Idle: stored and sent.
    Start(a_GnmIdleState);
    const GnmTaTraceSetting off{3, 0};
    ASSERT_EQ(Gnm_SetTaLogConfigEl(&off), 0u);
    Stop();
    const Bytes expect1 = {2, 2, 2, 0, 2, 2, 2};
    EXPECT_EQ(Bytes(g_TaLogConfig.a_Severity, g_TaLogConfig.a_Severity + 7), expect1);
    EXPECT_EQ(Names(DrainSentFrames()), (Strings{"Dt", "Da"}));
    EXPECT_EQ(ReadFile(GNM_TA_CFG_FILE), Image(g_TaLogConfig));

    // Group 9 changes nothing.
    Start(a_GnmIdleState);
    const GnmTaTraceSetting nine{9, 4};
    ASSERT_EQ(Gnm_SetTaLogConfigEl(&nine), 0u);
    Stop();
    EXPECT_EQ(Bytes(g_TaLogConfig.a_Severity, g_TaLogConfig.a_Severity + 7), expect1);
    EXPECT_TRUE(Traced("Gnm34_02 : Input error"));
    DrainSentFrames();

    // A whole record in Reset is printed, not stored, not sent ...
    RemoveFiles();
    m_trace->clear();
    GnmTaTraceCfgReq all;
    for (uint32_t g = 0; g < 7; ++g) all.a_Groups[g] = {77, 0x100 + g};  // low bytes count
    Start(a_GnmResetState);
    ASSERT_EQ(Gnm_SetTaLogConfig(&all), 0u);
    Stop();
    const Bytes expect2 = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Bytes(g_TaLogConfig.a_Severity, g_TaLogConfig.a_Severity + 7), expect2);
    EXPECT_TRUE(Traced("+Gnm_SetSysTaLogConfig"));
    EXPECT_TRUE(Traced("TA TRACECFG : MECpuDspi   : Severity 3"));
    EXPECT_FALSE(Exists(GNM_TA_CFG_FILE));
    EXPECT_TRUE(DrainSentFrames().empty());
    // ... until a later change in Idle stores it together with that change.
    Start(a_GnmIdleState);
    const GnmTaTraceSetting g6{6, 1};
    ASSERT_EQ(Gnm_SetTaLogConfigEl(&g6), 0u);
    Stop();
    const Bytes file = ReadFile(GNM_TA_CFG_FILE);
    ASSERT_TRUE(ValidImage(file, 24));
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 19), (Bytes{0, 1, 2, 3, 4, 5, 1}));
}

// Stores run in a child that is killed at a random moment, again and again: each file is
// always one of the two images it alternates between, with a valid checksum.
TEST_F(GnmConfigUpdateTest, AKillAmidStoresLeavesEachFileOldOrNew) {
    LbsOsaTraceModuleCfg quiet{LBS_OSA_DEST_NONE, 0, 0};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &quiet);
    GnmUsrConfig users[2];
    GnmPltfmConfig platforms[2];
    GnmTaLogConfig tas[2];
    for (int i = 0; i < 2; ++i) {
        Gnm31_01SetDefaultUserCfg(&users[i]);
        users[i].u16_EarliestYear = uint16_t(2000 + i);
        Gnm32_01SetDefaultPltfmCfg(&platforms[i]);
        platforms[i].cfg.u32_SleepTimeout = uint32_t(i);
        Gnm34_01SetDefaultTaTraceCfg(&tas[i]);
        tas[i].a_Severity[0] = uint8_t(i);
    }
    // The images as stored: with their checksums.
    auto sealed = [](const auto& record) {
        Bytes b = Image(record);
        uint32_t sum = 0;
        for (size_t i = 0; i + 4 < b.size(); ++i) sum += b[i];
        sum = ~sum;
        memcpy(b.data() + b.size() - 4, &sum, 4);
        return b;
    };
    const Bytes user[2] = {sealed(users[0]), sealed(users[1])};
    const Bytes platform[2] = {sealed(platforms[0]), sealed(platforms[1])};
    const Bytes ta[2] = {sealed(tas[0]), sealed(tas[1])};

    std::mt19937 rng(34);
    for (int round = 0; round < 25; ++round) {
        // The child says when its first round of stores is done, so that the kill lands amid
        // stores however slowly a loaded machine starts it.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            for (unsigned n = 0;; ++n) {
                g_UsrConfig = users[n % 2];
                Gnm36_11StoreUserCfg();
                g_PltfmConfig = platforms[n % 2];
                Gnm36_13StorePltfmCfg();
                g_TaLogConfig = tas[n % 2];
                Gnm36_17StoreTaTraceCfg();
                Gnm36_15StoreTraceCfg();
                if (n == 0) {
                    const char done = 1;
                    if (write(started[1], &done, 1) != 1) _exit(1);
                    close(started[1]);
                }
            }
        }
        close(started[1]);
        char done = 0;
        const ssize_t got = read(started[0], &done, 1);
        close(started[0]);
        if (got != 1) kill(child, SIGKILL);
        ASSERT_EQ(got, 1) << "the storing child ended before its first round";
        usleep(useconds_t(rng() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        SCOPED_TRACE(round);
        const Bytes u = ReadFile(GNM_USER_CFG_FILE);
        const Bytes p = ReadFile(GNM_PLTFM_CFG_FILE);
        const Bytes t = ReadFile(GNM_TA_CFG_FILE);
        const Bytes l = ReadFile(GNM_TRACE_CFG_FILE);
        EXPECT_TRUE(u == user[0] || u == user[1]);
        EXPECT_TRUE(p == platform[0] || p == platform[1]);
        EXPECT_TRUE(t == ta[0] || t == ta[1]);
        EXPECT_TRUE(ValidImage(l, 156));
    }
}

}  // namespace
