// Mobile, WLAN and SIM information: records reach LSIM through the client calls and are handled
// by LSIM's own state table on its thread; a scripted GNM at 0x80 takes what LSIM reports.
// Stopping the modules (LSIM first) hands everything over before the test looks.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "LsimWithScriptedGnm.h"
#include "lsim01main.h"
#include "lsim13config.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"

namespace {

std::mutex g_Mu;
std::vector<uint32_t> g_ToGnm;
// Requests the clients received: {client 'C' or 'W', event, length, first word, SIM byte}.
struct Ask {
    char client;
    uint32_t event, length, word;
    uint8_t sim;
    bool operator==(const Ask& o) const {
        return client == o.client && event == o.event && length == o.length && word == o.word &&
               sim == o.sim;
    }
};
std::vector<Ask> g_Asks;
int g_SimAsks = 0;

const AgpsFsmStateRow* Gnm(AgpsFsmObject* p_Obj) {
    std::lock_guard<std::mutex> lock(g_Mu);
    g_ToGnm.push_back(p_Obj->msgId);
    return nullptr;
}
const AgpsFsmStateRow kGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm, 0u},
};

void Record(char client, uint32_t event, uint32_t length, void* p_Data) {
    uint32_t word = 0;
    memcpy(&word, p_Data, 4);
    const uint8_t sim = length >= 5 ? static_cast<uint8_t*>(p_Data)[4] : 0;
    std::lock_guard<std::mutex> lock(g_Mu);
    g_Asks.push_back({client, event, length, word, sim});
}
void CiClient(uint32_t event, uint32_t length, void* p_Data) {
    Record('C', event, length, p_Data);
}
void WlClient(uint32_t event, uint32_t length, void* p_Data) {
    Record('W', event, length, p_Data);
}
void SimClient() {
    std::lock_guard<std::mutex> lock(g_Mu);
    ++g_SimAsks;
}

GnsCellInfoRecord Cell(uint32_t type, uint16_t mcc = 244, uint16_t mnc = 5, uint32_t present = 1) {
    GnsCellInfoRecord c;
    memset(&c, 0, sizeof c);
    c.v_CellType = type;
    c.v_CellPresent = present;
    c.v_Mcc = mcc;
    c.v_Mnc = mnc;
    return c;
}

GnsWlanRecord Wlan(uint32_t type, uint32_t present) {
    GnsWlanRecord w;
    memset(&w, 0, sizeof w);
    w.v_NetworkType = type;
    w.v_Present = present;
    return w;
}

GnsSimsInfo Sims(uint8_t count, std::initializer_list<uint8_t> ids, uint8_t data, uint8_t cp) {
    GnsSimsInfo s;
    memset(&s, 0, sizeof s);
    memset(s.a_ActiveSimIds, 255, sizeof s.a_ActiveSimIds);
    s.v_NumActiveSims = count;
    size_t i = 0;
    for (uint8_t id : ids) s.a_ActiveSimIds[i++] = id;
    s.v_DataSimId = data;
    s.v_CpSimId = cp;
    return s;
}

class MobInfo : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mu);
            g_ToGnm.clear();
            g_Asks.clear();
            g_SimAsks = 0;
        }
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        lsim15_21InitMobileInfo();
        lsim17_00SimInfoInit();
        start();
    }
    void TearDown() override {
        stop();
        lsim15_22DeInitMobileInfo();
        lsim17_01SimInfoDeInit();
    }
    void start() { ASSERT_TRUE(m_modules.start()); }
    // Everything posted so far has been handled.
    void stop() { m_modules.stop(); }
    // Handles what was posted, then takes the modules up again.
    void settle() { ASSERT_TRUE(m_modules.settle()); }
    int cellChanges() {
        std::lock_guard<std::mutex> lock(g_Mu);
        int n = 0;
        for (uint32_t id : g_ToGnm) n += id == LSIM_GNM_CELL_CHANGE_IND;
        return n;
    }
    static std::vector<uint8_t> SimIds() {
        std::vector<uint8_t> ids;
        for (const GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells) ids.push_back(c.v_SimId);
        return ids;
    }
    // A mobile-information message as the interface posts it, handled on the test's thread.
    static void Handle(uint32_t kind) {
        GnsLsimMobileInfoInd m;
        memset(&m, 0, sizeof m);
        m.v_Kind = kind;
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_MOBILE_INFO_IND, &m};
        lsim15_12HandleMobileInfo(&obj);
    }

    lsimtest::LsimTraces traces;

private:
    lsimtest::LsimWithScriptedGnm m_modules{{kGnmRows}};
};

// ---------------------------------------------------------------------------------------------
// Cell records

TEST_F(MobInfo, CellRecordsFillSlotsBySimId) {
    struct Case {
        const char* name;
        std::vector<uint8_t> sims;  // one GSM record each, cell id = position + 1
        std::vector<uint8_t> ids;   // the slots' SIM ids afterwards
        const char* trace;
    } cases[] = {
        {"same SIM replaces its record", {1, 1}, {1, 255, 255, 255}, nullptr},
        {"slots in order of arrival", {3, 0, 2}, {3, 0, 2, 255}, nullptr},
        {"fifth SIM refused",
         {0, 1, 2, 3, 4},
         {0, 1, 2, 3},
         "lsim15_12HandleMobileInfo: Incorrect Sim Id!!"},
        {"SIM id 255 dropped",
         {255},
         {255, 255, 255, 255},
         "lsim15_12HandleMobileInfo: Invalid Sim Id provided with Mobile Information!!"},
    };
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lsim15_21InitMobileInfo();
        traces.clear();
        uint16_t cellId = 1;
        for (uint8_t sim : c.sims) {
            GnsCellInfoRecord r = Cell(LSIM_CELL_TYPE_GSM);
            r.u.gsm.v_CellId = cellId++;
            GNS_CellInfo(&r, sim);
        }
        settle();
        EXPECT_EQ(c.ids, SimIds());
        if (c.trace != nullptr) {
            EXPECT_TRUE(traces.lsim(c.trace));
        }
    }
    // The replacing record is the one kept.
    lsim15_21InitMobileInfo();
    GnsCellInfoRecord a = Cell(LSIM_CELL_TYPE_GSM), b = Cell(LSIM_CELL_TYPE_LTE);
    b.u.lte.v_CellId = 77;
    GNS_CellInfo(&a, 1);
    GNS_CellInfo(&b, 1);
    settle();
    EXPECT_EQ(0, memcmp(&vg_LsimMobInfo.a_Cells[0].v_CellType, &b.v_CellType,
                        sizeof b - offsetof(GnsCellInfoRecord, v_CellType)));
    EXPECT_EQ(1u, vg_LsimMobInfo.a_Cells[0].v_SimId);
}

TEST_F(MobInfo, CellChangeReportedOnlyForTheDataSimAndOnlyByTheIdentifyingFields) {
    struct Case {
        const char* name;
        uint32_t type;
        void (*alter)(GnsCellInfoRecord&);
        int changes;  // for the data SIM's second record
    } cases[] = {
        {"GSM same cell", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord&) {}, 0},
        {"GSM cell id", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.u.gsm.v_CellId++; }, 1},
        {"GSM MCC", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.v_Mcc++; }, 1},
        {"GSM MNC", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.v_Mnc++; }, 1},
        {"GSM LAC", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.u.gsm.v_Lac++; }, 0},
        {"GSM TA", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.u.gsm.v_TimingAdvance++; }, 0},
        {"GSM neighbours", LSIM_CELL_TYPE_GSM,
         [](GnsCellInfoRecord& r) { r.u.gsm.v_NumNeighbours = 3; }, 0},
        {"FDD cell id high half", LSIM_CELL_TYPE_WCDMA_FDD,
         [](GnsCellInfoRecord& r) { r.u.fdd.v_CellId += 0x10000; }, 1},
        {"FDD scrambling code", LSIM_CELL_TYPE_WCDMA_FDD,
         [](GnsCellInfoRecord& r) { r.u.fdd.v_ScramblingCode++; }, 0},
        {"FDD MNC", LSIM_CELL_TYPE_WCDMA_FDD, [](GnsCellInfoRecord& r) { r.v_Mnc++; }, 1},
        {"TDD cell id", LSIM_CELL_TYPE_WCDMA_TDD, [](GnsCellInfoRecord& r) { r.u.tdd.v_CellId++; },
         1},
        {"TDD cell parameter id", LSIM_CELL_TYPE_WCDMA_TDD,
         [](GnsCellInfoRecord& r) { r.u.tdd.v_CellParamId++; }, 0},
        {"LTE cell id", LSIM_CELL_TYPE_LTE, [](GnsCellInfoRecord& r) { r.u.lte.v_CellId++; }, 1},
        {"LTE physical cell id", LSIM_CELL_TYPE_LTE,
         [](GnsCellInfoRecord& r) { r.u.lte.v_PhysCellId++; }, 1},
        {"LTE TAC", LSIM_CELL_TYPE_LTE, [](GnsCellInfoRecord& r) { r.u.lte.v_Tac++; }, 0},
        {"LTE EARFCN", LSIM_CELL_TYPE_LTE, [](GnsCellInfoRecord& r) { r.u.lte.v_Earfcn++; }, 0},
        {"type GSM to LTE", LSIM_CELL_TYPE_GSM,
         [](GnsCellInfoRecord& r) { r.v_CellType = LSIM_CELL_TYPE_LTE; }, 1},
        {"type GSM to unknown", LSIM_CELL_TYPE_GSM, [](GnsCellInfoRecord& r) { r.v_CellType = 7; },
         0},
    };
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    // Without a data SIM no record is the data SIM's, not even one claiming a free slot.
    GnsCellInfoRecord before = Cell(LSIM_CELL_TYPE_GSM);
    GNS_CellInfo(&before, 2);
    settle();
    EXPECT_EQ(0, cellChanges());
    GnsSimsInfo sims = Sims(2, {1, 2}, 2, 1);
    GNS_SimsInfoInd(&sims);
    settle();
    ASSERT_EQ(2, lsim17_11GetDataSimId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lsim15_21InitMobileInfo();
        GnsCellInfoRecord first = Cell(c.type);
        first.u.gsm.v_Lac = 0x1234;  // the same bytes for every type's first words
        first.u.fdd.v_CellId = 0x00000042;
        GNS_CellInfo(&first, 1);
        GNS_CellInfo(&first, 2);
        settle();
        // A first record goes to a free slot (SIM id 255, not the data SIM): no report.
        const int base = cellChanges();
        EXPECT_EQ(0, base);
        GnsCellInfoRecord second = first;
        c.alter(second);
        GNS_CellInfo(&second, 1);  // never reported: not the data SIM
        GNS_CellInfo(&second, 2);
        settle();
        EXPECT_EQ(base + c.changes, cellChanges());
        std::lock_guard<std::mutex> lock(g_Mu);
        g_ToGnm.clear();
    }
}

TEST_F(MobInfo, CellChangeReachesGnmBeforeTheRecordIsStored) {
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    GnsSimsInfo sims = Sims(1, {0}, 0, 0);
    GNS_SimsInfoInd(&sims);
    GnsCellInfoRecord r = Cell(LSIM_CELL_TYPE_LTE);
    GNS_CellInfo(&r, 0);
    r.u.lte.v_CellId = 9;
    r.v_RegState = 1;
    GNS_CellInfo(&r, 0);
    stop();
    const auto t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
    const auto sent = std::find(t.begin(), t.end(), "LSIM-MSC:LSIM_GNM_CELL_CHANGE_IND --> GNM");
    ASSERT_NE(t.end(), sent);
    // The new record's trace follows the report.
    EXPECT_EQ(sent, std::find(t.begin(), sent, "SimId 0 CellType 4 RegState 1 CellPresent 1"));
    EXPECT_NE(t.end(), std::find(sent, t.end(), "SimId 0 CellType 4 RegState 1 CellPresent 1"));
}

TEST_F(MobInfo, FlagsFollowTheLastStoredRecordsAndKindThreeEmptiesEverything) {
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_WlInitialize(WlClient));
    struct Step {
        const char* name;
        int what;  // 0 cell, 1 WLAN
        uint32_t type, present;
        uint8_t flags;
        const char* trace;
    } steps[] = {
        {"serving cell", 0, LSIM_CELL_TYPE_GSM, 1, 0x01, nullptr},
        {"WLAN access point", 1, LSIM_WLAN_TYPE_WLAN, 1, 0x03,
         "WLAN AP SSID abc OperatingClass 0 PhyType 0"},
        {"no serving cell", 0, LSIM_CELL_TYPE_LTE, 0, 0x02, nullptr},
        {"WiMAX clears the WLAN bit", 1, LSIM_WLAN_TYPE_WIMAX, 1, 0x00, "WIMAX not yet supported"},
        {"WLAN present again", 1, LSIM_WLAN_TYPE_WLAN, 1, 0x02, nullptr},
        {"WLAN not present", 1, LSIM_WLAN_TYPE_WLAN, 0, 0x00, nullptr},
        {"cell of unknown type still stored", 0, 9, 1, 0x01,
         "lsim15_12HandleMobileInfo: Cell Type Not Set"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        traces.clear();
        if (s.what == 0) {
            GnsCellInfoRecord r = Cell(s.type, 1, 1, s.present);
            GNS_CellInfo(&r, 0);
        } else {
            GnsWlanRecord w = Wlan(s.type, s.present);
            memcpy(w.a_ApSsid, "abc", 3);
            GNS_WlNwInfo(&w);
        }
        settle();
        EXPECT_EQ(s.flags, vg_LsimMobInfo.v_Flags);
        if (s.trace != nullptr) {
            EXPECT_TRUE(traces.lsim(s.trace)) << s.trace;
        }
    }
    EXPECT_EQ(9u, vg_LsimMobInfo.a_Cells[0].v_CellType);
    EXPECT_EQ(0u, vg_LsimMobInfo.v_Wlan.v_Present);

    stop();
    traces.clear();
    Handle(3);
    const LsimMobInfo zero{};
    EXPECT_EQ(0, memcmp(&zero, &vg_LsimMobInfo, sizeof zero));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), SimIds());
    EXPECT_TRUE(traces.lsim("Unknown Mobile Information received"));
}

TEST_F(MobInfo, SimulatedNetworkIsMccOneMncOneOfAHeldServingCell) {
    struct Case {
        const char* name;
        uint32_t type, present;
        uint16_t mcc, mnc;
        bool simulated;
    } cases[] = {
        {"LTE 1/1", LSIM_CELL_TYPE_LTE, 1, 1, 1, true},
        {"GSM 1/1", LSIM_CELL_TYPE_GSM, 1, 1, 1, true},
        {"MNC 2", LSIM_CELL_TYPE_LTE, 1, 1, 2, false},
        {"MCC 2", LSIM_CELL_TYPE_LTE, 1, 2, 1, false},
        {"no serving cell", LSIM_CELL_TYPE_LTE, 0, 1, 1, false},
        {"unknown type", 5, 1, 1, 1, false},
    };
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lsim15_21InitMobileInfo();
        GnsCellInfoRecord r = Cell(c.type, c.mcc, c.mnc, c.present);
        GNS_CellInfo(&r, 3);
        settle();
        EXPECT_EQ(c.simulated, lsim15_04IsSimulatedNetwork());
    }
    EXPECT_FALSE((lsim15_21InitMobileInfo(), lsim15_04IsSimulatedNetwork()));
}

// Counts that reach past the record are traced only as far as the record holds entries.
TEST_F(MobInfo, NeighbourListsAreReadOnlyAsFarAsTheRecordHoldsThem) {
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    auto count = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& t : traces.texts(LBS_OSA_TRACE_MOD_LSIM))
            n += t.compare(0, prefix.size(), prefix) == 0;
        return n;
    };
    GnsCellInfoRecord fdd = Cell(LSIM_CELL_TYPE_WCDMA_FDD);
    fdd.u.fdd.v_NumFreqs = 255;
    for (GnsFddFreqMeas& f : fdd.u.fdd.a_Freqs) f.v_NumCells = 255;
    GNS_CellInfo(&fdd, 0);
    settle();
    EXPECT_EQ(15, count("FDD Freq["));
    EXPECT_EQ(15 * 32, count("FDD Cell["));

    traces.clear();
    GnsCellInfoRecord tdd = Cell(LSIM_CELL_TYPE_WCDMA_TDD);
    tdd.u.tdd.v_NumFreqs = 255;
    for (GnsTddFreqMeas& f : tdd.u.tdd.a_Freqs) {
        f.v_NumCells = 255;
        for (GnsTddCellMeas& c : f.a_Cells) c.v_NumListBytes = 255;
    }
    GNS_CellInfo(&tdd, 0);
    settle();
    EXPECT_EQ(8, count("TDD Freq["));
    EXPECT_EQ(8 * 32, count("TDD Cell["));
    EXPECT_EQ(8 * 32 * 15, count("TDD List["));

    traces.clear();
    GnsCellInfoRecord gsm = Cell(LSIM_CELL_TYPE_GSM);
    gsm.u.gsm.v_NumNeighbours = 255;
    GnsCellInfoRecord lte = Cell(LSIM_CELL_TYPE_LTE);
    lte.u.lte.v_NumNeighbours = 255;
    GNS_CellInfo(&gsm, 0);
    GNS_CellInfo(&lte, 1);
    settle();
    EXPECT_EQ(255, count("GSM NB["));
    EXPECT_EQ(255, count("LTE NB["));
}

// ---------------------------------------------------------------------------------------------
// Registration asks and the calls' checks

TEST_F(MobInfo, RegistrationAsksTheClientsForTheirInformation) {
    struct Case {
        const char* name;
        bool cell, wlan;
        uint32_t kind;
        uint32_t caps;
        std::vector<Ask> asks;
    } cases[] = {
        {"cell client", true, false, 1, 0, {{'C', 0, 8, 4095, 255}}},
        {"WLAN client with SUPL version 2",
         false,
         true,
         2,
         GNM_LSIM_CAP_SUPL_V2,
         {{'W', 0, 4, 3, 0}}},
        // Both values 0: the ask goes to every registered client.
        {"WLAN client without SUPL version 2",
         true,
         true,
         2,
         0,
         {{'C', 0, 8, 0, 255}, {'W', 0, 4, 0, 0}}},
        {"another kind",
         true,
         true,
         3,
         GNM_LSIM_CAP_SUPL_V2,
         {{'C', 0, 8, 0, 255}, {'W', 0, 4, 0, 0}}},
        {"cell kind while only WLAN is registered", false, true, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LsimUserConfig.u32_Capabilities = c.caps;
        vg_GnsCellInfoCallback.store(c.cell ? CiClient : nullptr);
        vg_GnsWirelessInfoCallback.store(c.wlan ? WlClient : nullptr);
        {
            std::lock_guard<std::mutex> lock(g_Mu);
            g_Asks.clear();
        }
        GnsLsimRegMobInfoInd m{};
        m.v_Kind = c.kind;
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_REG_MOBINFO_IND, &m};
        lsim15_11HandleRegMobileInfo(&obj);
        std::lock_guard<std::mutex> lock(g_Mu);
        EXPECT_EQ(c.asks, g_Asks);
    }
    // The user-plane ask covers every cell and the WLAN value of the configuration.
    g_LsimUserConfig.u32_Capabilities = GNM_LSIM_CAP_SUPL_V2;
    vg_GnsCellInfoCallback.store(CiClient);
    vg_GnsWirelessInfoCallback.store(WlClient);
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_Asks.clear();
    }
    lsim15_03LsimupMobileInfoReq();
    std::lock_guard<std::mutex> lock(g_Mu);
    EXPECT_EQ((std::vector<Ask>{{'C', 0, 8, 4095, 255}, {'W', 0, 4, 3, 0}}), g_Asks);
}

TEST_F(MobInfo, RegistrationThroughTheInterfaceAsksOnLsimsThread) {
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    stop();
    std::lock_guard<std::mutex> lock(g_Mu);
    EXPECT_EQ((std::vector<Ask>{{'C', 0, 8, 4095, 255}}), g_Asks);
    EXPECT_EQ(1, g_SimAsks);
}

TEST_F(MobInfo, CallsWithoutAClientOrDataAreRefusedWithTheirTraces) {
    GnsCellInfoRecord r = Cell(LSIM_CELL_TYPE_GSM);
    GnsWlanRecord w = Wlan(0, 1);
    GnsSimsInfo s = Sims(1, {0}, 0, 0);
    GNS_CellInfo(&r, 0);
    GNS_WlNwInfo(&w);
    GNS_SimsInfoInd(&s);
    EXPECT_TRUE(traces.lsim("GNS_CellInfo:CI Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("GNS_WlNwInfo:WL Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("GNS_SimsInfoInd:SimInfo Functionality Not Registered"));
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_WlInitialize(WlClient));
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    GNS_CellInfo(nullptr, 0);
    GNS_WlNwInfo(nullptr);
    GNS_SimsInfoInd(nullptr);
    EXPECT_TRUE(traces.lsim("GNS_CellInfo:Invalid data for Cell Info"));
    EXPECT_TRUE(traces.lsim("GNS_WlNwInfo:Invalid data for WLInfo"));
    EXPECT_TRUE(traces.lsim("GNS_SimsInfoInd:Invalid SimInfo Data"));
    EXPECT_EQ(1, GNS_CellInfoInitialize(nullptr));
    EXPECT_TRUE(traces.lsim("GNS_CellInfoInitialize:Null callback Pointer, De-registering"));
    GNS_ExecuteCiCb(0, 0, nullptr);
    EXPECT_TRUE(traces.lsim("GNS_ExecuteCiCb:CI Functionality Not Registered"));
    stop();
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 255}), SimIds());
    EXPECT_FALSE(lsim17_16IsSimInfoAvailable());
}

// ---------------------------------------------------------------------------------------------
// SIM information and the readers

TEST_F(MobInfo, SimUpdatesAndTheirReaders) {
    EXPECT_FALSE(lsim17_16IsSimInfoAvailable());
    EXPECT_EQ(255, lsim17_11GetDataSimId());
    EXPECT_EQ(255, lsim17_13GetFirstValidSimId());
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    GnsSimsInfo s = Sims(2, {255, 3, 1}, 3, 1);
    GNS_SimsInfoInd(&s);
    stop();
    EXPECT_TRUE(traces.lsim("lsim17_05SimInfoUpdateInd: NumActiveSim: 2, DataSim: 3, CpSim: 1"));
    EXPECT_TRUE(lsim17_16IsSimInfoAvailable());
    EXPECT_EQ(2, lsim17_17GetNumActiveSims());
    EXPECT_EQ(3, lsim17_11GetDataSimId());
    EXPECT_EQ(1, lsim17_12GetPrefCpSimId());
    EXPECT_EQ(3, lsim17_13GetFirstValidSimId());
    struct {
        uint8_t id;
        bool valid;
    } ids[] = {{3, true}, {1, true}, {255, true}, {0, false}, {2, false}};
    for (const auto& c : ids) EXPECT_EQ(c.valid, lsim17_14IsValidActiveSim(c.id)) << int(c.id);
    uint8_t buf[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(lsim17_15GetActiveSimIds(buf, 3));
    EXPECT_EQ(9, buf[0]);
    EXPECT_TRUE(lsim17_15GetActiveSimIds(buf, 5));
    EXPECT_EQ((std::vector<uint8_t>{255, 3, 1, 255, 9}), std::vector<uint8_t>(buf, buf + 5));
}

TEST_F(MobInfo, DataSimCellularInfoNeedsADataSimAndItsRecord) {
    GnsCellInfoRecord out;
    EXPECT_FALSE(lsim15_05GetDataSimCellularInfo(&out));
    EXPECT_TRUE(traces.lsim("lsim15_05GetDataSimCellularInfo: Data SIM Not Selected"));
    ASSERT_EQ(1, GNS_CellInfoInitialize(CiClient));
    ASSERT_EQ(1, GNS_SimsInfoInitialize(SimClient));
    GnsSimsInfo s = Sims(2, {0, 1}, 1, 0);
    GNS_SimsInfoInd(&s);
    GnsCellInfoRecord other = Cell(LSIM_CELL_TYPE_GSM);
    GNS_CellInfo(&other, 0);
    settle();
    EXPECT_FALSE(lsim15_05GetDataSimCellularInfo(&out));
    EXPECT_TRUE(traces.lsim("lsim15_05GetDataSimCellularInfo: Error while Getting SIM Info"));
    GnsCellInfoRecord mine = Cell(LSIM_CELL_TYPE_LTE);
    mine.u.lte.v_NumNeighbours = 2;
    mine.u.lte.a_Neighbours[1].v_Earfcn = 0xABCDEF;
    GNS_CellInfo(&mine, 1);
    stop();
    ASSERT_TRUE(lsim15_05GetDataSimCellularInfo(&out));
    mine.v_SimId = 1;
    EXPECT_EQ(0, memcmp(&mine, &out, sizeof out));
}

}  // namespace
