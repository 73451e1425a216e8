// Triggered services and the area-id event check: the refused start and the dropped trigger,
// report and stop (their blocks freed; the sanitizer build shows nothing leaks), the list and set
// rules of the check against mobile information filled here, and GNM's check request. LSIM's
// handlers run on the test's thread; a scripted GNM at 0x80 takes their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim09supl.h"
#include "lsim13config.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"
#include "lsim19areaid.h"

namespace {

constexpr uint8_t kGnm = 0x80;

struct Answer {
    uint32_t id;
    GnmLsimTrigSessionMsg msg;  // the first words of every answer here
};
std::mutex g_Mu;
std::vector<Answer> g_Answers;

const AgpsFsmStateRow* ScriptedGnm(AgpsFsmObject* p_Obj) {
    Answer a{p_Obj->msgId, {}};
    memcpy(&a.msg, p_Obj->p_MsgData, sizeof a.msg);
    std::lock_guard<std::mutex> lock(g_Mu);
    g_Answers.push_back(a);
    return nullptr;
}
const AgpsFsmStateRow kScriptedGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedGnm, 0u},
};

template <typename T>
T* Block(size_t count = 1) {
    return static_cast<T*>(calloc(count, sizeof(T)));
}

class Trig : public ::testing::Test {
protected:
    void SetUp() override {
        g_Answers.clear();
        const AgpsFsmEntry table[] = {
            {0xAE, kGnm, kScriptedGnmRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(1, AgpsSpawnFsm(table));
        m_spawned = true;
    }
    void TearDown() override { answers(); }
    // Everything sent to GNM so far.
    std::vector<Answer> answers() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
        return g_Answers;
    }
    template <typename T>
    static void Handle(const AgpsFsmStateRow* (*handler)(AgpsFsmObject*), uint32_t id, T* msg) {
        AgpsFsmObject obj{LSIM_MODULE_ID, id, msg};
        handler(&obj);
        free(msg);
    }

    lsimtest::LsimTraces traces;

private:
    bool m_spawned = false;
};

TEST_F(Trig, AStartIsRefusedWithResultThreeAndEveryBlockItCarriesFreed) {
    GnmLsimTrigStartReq* req = Block<GnmLsimTrigStartReq>();
    req->v_SessionId = 21;
    req->p_Periodic = Block<TriggerPeriodicParams>();
    req->p_AreaEvent = Block<TriggerAreaEventParams>();
    req->p_AreaEvent->v_NumAreas = 3;
    req->p_AreaEvent->p_Areas = Block<TriggerTargetArea>(3);
    req->p_AreaEvent->p_Areas[0].v_Shape = TRIGGER_AREA_POLYGON;
    req->p_AreaEvent->p_Areas[0].u.polygon.v_NumPoints = 4;
    req->p_AreaEvent->p_Areas[0].u.polygon.p_Points = Block<TriggerAreaPoint>(4);
    req->p_AreaEvent->p_Areas[1].v_Shape = TRIGGER_AREA_ELLIPSE;
    req->p_AreaEvent->p_Areas[2].v_Shape = TRIGGER_AREA_POLYGON;
    req->p_AreaEvent->p_Areas[2].u.polygon.v_NumPoints = 3;
    req->p_AreaEvent->p_Areas[2].u.polygon.p_Points = Block<TriggerAreaPoint>(3);
    req->v_NumThirdParties = 1;
    req->a_ThirdParties[0] = Block<GnmLsimThirdParty>();
    req->p_Texts = Block<GnmLsimClientTexts>();
    Handle(lsim19_21TriggeredStartReq, GNM_LSIM_TRIGGERED_START_REQ, req);

    const std::vector<Answer> a = answers();
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(GNM_LSIM_TRIGGERED_START_CNF, a[0].id);
    LsimGnmTrigStartCnf cnf;
    memcpy(&cnf, &a[0].msg, sizeof a[0].msg);
    EXPECT_EQ(21u, cnf.v_SessionId);
    EXPECT_EQ(3u, cnf.v_Result);
    EXPECT_EQ(0u, cnf.v_MoType);
    EXPECT_TRUE(traces.lsim("+lsim19_21TriggeredStartReq: SessionID 21, v_Num3rdPartyClients 1"));
    EXPECT_TRUE(traces.lsim("-lsim19_21TriggeredStartReq: SUPL v2.0 Not supported"));
}

TEST_F(Trig, TriggersReportsAndStopsGetNoAnswerAndATrace) {
    GnmLsimTriggerInd* ind = Block<GnmLsimTriggerInd>();
    ind->v_SessionId = 4;
    ind->v_SessionType = 2;
    ind->v_AsstRequired = 1;
    ind->v_ReportNum = 9;
    ind->aidReq.p_Flags = Block<uint8_t>(AID_REQ_NUM_FLAGS);
    ind->aidReq.p_Gps = Block<GnssAidRequest>();
    ind->aidReq.p_Glonass = Block<GnssAidRequest>();
    ind->aidReq.p_Qzss = Block<GnssAidRequest>();
    ind->aidReq.p_Sbas = Block<GnssAidRequest>();
    ind->aidReq.p_Beidou = Block<GnssAidRequest>();
    Handle(lsim19_22TriggerInd, GNM_LSIM_TRIGGER_IND, ind);
    Handle(lsim19_23TriggerReportInd, GNM_LSIM_TRIGGER_REPORT_IND, Block<GnmLsimTrigReportInd>());
    Handle(lsim19_25TriggeredStopReq, GNM_LSIM_TRIGGERED_STOP_REQ, Block<GnmLsimTrigSessionMsg>());
    EXPECT_TRUE(answers().empty());
    for (const char* text : {"SessionId:4, Type:2, AidRequired:1, ReportNum:9",
                             "-lsim19_22TriggerInd: SUPL v2.0 Not supported",
                             "lsim19_23TriggerReportInd: SUPL v2.0 Not supported",
                             "lsim19_25TriggeredStopReq: SUPL v2.0 Not supported"})
        EXPECT_TRUE(traces.lsim(text)) << text;
}

// ---------------------------------------------------------------------------------------------
// The area-id check

constexpr uint8_t kDataSim = 2;

LsimAreaId Gsm(uint16_t mcc, uint16_t mnc, uint16_t lac, uint16_t cell, uint16_t mask) {
    LsimAreaId a{};
    a.v_Kind = LSIM_AREA_ID_GSM;
    a.u.gsm = {mcc, mnc, lac, cell, mask};
    return a;
}
LsimAreaId Wcdma(uint16_t mcc, uint16_t mnc, uint16_t lac, uint32_t cell, uint16_t mask) {
    LsimAreaId a{};
    a.v_Kind = LSIM_AREA_ID_WCDMA;
    a.u.wcdma.v_Mcc = mcc;
    a.u.wcdma.v_Mnc = mnc;
    a.u.wcdma.v_Lac = lac;
    a.u.wcdma.v_CellId = cell;
    a.u.wcdma.v_ValidityMask = mask;
    return a;
}
LsimAreaId Lte(uint16_t mcc, uint16_t mnc, uint32_t cell, uint16_t mask) {
    LsimAreaId a{};
    a.v_Kind = LSIM_AREA_ID_LTE;
    a.u.lte.v_Mcc = mcc;
    a.u.lte.v_Mnc = mnc;
    a.u.lte.v_CellId = cell;
    a.u.lte.v_ValidityMask = mask;
    return a;
}
LsimAreaId Wlan(uint8_t last) {
    LsimAreaId a{};
    a.v_Kind = LSIM_AREA_ID_WLAN;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    memcpy(a.u.wlan.a_Mac, mac, 6);
    return a;
}

// The serving cell of the data SIM: MCC 262, MNC 2, LAC 4711, cell 0x2345 (LTE 0x123456),
// and the access point 00:1A:2B:3C:4D:5E.
void FillMobileInfo(uint32_t cellType, bool dataSim = true, uint8_t flags = 0x3) {
    memset(&vg_LsimMobInfo, 0, sizeof vg_LsimMobInfo);
    for (GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells) c.v_SimId = LSIM_SIM_ID_NONE;
    vg_LsimMobInfo.v_Flags = flags;
    GnsCellInfoRecord& c = vg_LsimMobInfo.a_Cells[1];
    c.v_SimId = kDataSim;
    c.v_CellType = cellType;
    c.v_CellPresent = 1;
    c.v_Mcc = 262;
    c.v_Mnc = 2;
    if (cellType == LSIM_CELL_TYPE_GSM) {
        c.u.gsm.v_Lac = 4711;
        c.u.gsm.v_CellId = 0x2345;
    } else if (cellType == LSIM_CELL_TYPE_WCDMA_FDD) {
        c.u.fdd.v_Lac = 4711;
        c.u.fdd.v_CellId = 0x12345;
    } else if (cellType == LSIM_CELL_TYPE_WCDMA_TDD) {
        c.u.tdd.v_Lac = 4711;
        c.u.tdd.v_CellId = 0x12345;
    } else if (cellType == LSIM_CELL_TYPE_LTE) {
        c.u.lte.v_CellId = 0x123456;
    }
    vg_LsimMobInfo.v_Wlan.v_Present = 1;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    memcpy(vg_LsimMobInfo.v_Wlan.a_ApMac, mac, 6);
    memset(&g_SimInfoDB, 0xFF, sizeof g_SimInfoDB);
    g_SimInfoDB.v_InfoReceived = 1;
    g_SimInfoDB.v_NumActiveSims = 1;
    g_SimInfoDB.a_ActiveSimIds[0] = kDataSim;
    g_SimInfoDB.v_DataSimId = dataSim ? kDataSim : LSIM_SIM_ID_NONE;
}

struct SetSpec {
    uint32_t type;
    std::vector<LsimAreaId> ids;
};

uint8_t CheckList(std::vector<SetSpec> specs) {
    std::vector<LsimAreaIdSet> sets;
    for (SetSpec& s : specs)
        sets.push_back(LsimAreaIdSet{s.type, s.ids.data(), uint8_t(s.ids.size())});
    LsimAreaIdSet none{};  // a list that is there but empty
    return lsim19_07CheckLocInAreaIdList(sets.empty() ? &none : sets.data(), uint8_t(sets.size()),
                                         &vg_LsimMobInfo);
}

TEST(AreaIdCheck, ListRulesOnAGsmCell) {
    const LsimAreaId match = Gsm(262, 2, 4711, 0x2345, 0xF);
    const LsimAreaId otherCell = Gsm(262, 2, 4711, 0x2346, 0xF);
    struct Case {
        const char* name;
        std::vector<SetSpec> sets;
        uint8_t expected;
    } const cases[] = {
        {"within, MCC and MNC with mask 3 whatever the LAC", {{1, {Gsm(262, 2, 9999, 1, 0x3)}}}, 0},
        {"a matching border set", {{0, {match}}}, 2},
        {"within sets only, all outside", {{1, {otherCell}}, {1, {Gsm(208, 2, 1, 1, 0x1)}}}, 2},
        {"within sets and a border set, all outside", {{1, {otherCell}}, {0, {otherCell}}}, 1},
        {"border sets only, all outside", {{0, {otherCell}}}, 2},
        {"a deciding within set, outside", {{3, {otherCell}}}, 1},
        {"a deciding within set matching", {{3, {otherCell, match}}}, 0},
        {"the within match wins over a border match", {{0, {match}}, {1, {match}}}, 0},
        {"a set of another type takes part in nothing", {{7, {match}}}, 1},
        {"no sets", {}, 1},
        {"MNC differs", {{3, {Gsm(262, 3, 4711, 0x2345, 0xF)}}}, 1},
        {"LAC differs", {{3, {Gsm(262, 2, 4712, 0x2345, 0x7)}}}, 1},
        {"LAC differs, not asked", {{3, {Gsm(262, 2, 4712, 0x2345, 0x3)}}}, 0},
        {"cell differs, not asked", {{3, {Gsm(262, 2, 4711, 0x1, 0x7)}}}, 0},
        {"no MCC bit: nothing to compare", {{3, {Gsm(262, 2, 4711, 0x2345, 0xE)}}}, 2},
        {"an LTE area id against a GSM cell", {{3, {Lte(262, 2, 0x123456, 0xF)}}}, 2},
        {"WLAN by MAC", {{3, {Wlan(0x5E)}}}, 0},
        {"WLAN of another access point", {{3, {Wlan(0x5F)}}}, 1},
    };
    for (const Case& c : cases) {
        FillMobileInfo(LSIM_CELL_TYPE_GSM);
        EXPECT_EQ(c.expected, CheckList(c.sets)) << c.name;
    }
}

TEST(AreaIdCheck, EachCellTypeComparesWithItsOwnKindOfAreaId) {
    struct Case {
        uint32_t cellType;
        LsimAreaId id;
        uint8_t expected;
    } const cases[] = {
        {LSIM_CELL_TYPE_WCDMA_FDD, Wcdma(262, 2, 4711, 0x12345, 0xF), 0},
        {LSIM_CELL_TYPE_WCDMA_FDD, Wcdma(262, 2, 4711, 0x12346, 0xF), 1},
        {LSIM_CELL_TYPE_WCDMA_TDD, Wcdma(262, 2, 4711, 0x12345, 0xF), 0},
        {LSIM_CELL_TYPE_WCDMA_TDD, Wcdma(262, 2, 4710, 0x12345, 0xF), 1},
        {LSIM_CELL_TYPE_WCDMA_FDD, Gsm(262, 2, 4711, 0x2345, 0xF), 2},
        // LTE with mask 9: MCC and cell id, no MNC: only the MCC is compared.
        {LSIM_CELL_TYPE_LTE, Lte(262, 7, 0x999, 0x9), 0},
        {LSIM_CELL_TYPE_LTE, Lte(263, 2, 0x123456, 0x9), 1},
        {LSIM_CELL_TYPE_LTE, Lte(262, 2, 0x123457, 0xB), 1},
        {LSIM_CELL_TYPE_LTE, Lte(262, 2, 0x123457, 0x3), 0},
        {LSIM_CELL_TYPE_LTE, Lte(262, 3, 0x123456, 0xB), 1},
    };
    for (const Case& c : cases) {
        FillMobileInfo(c.cellType);
        EXPECT_EQ(c.expected, CheckList({{3, {c.id}}})) << c.cellType << " " << c.id.v_Kind;
    }
}

TEST(AreaIdCheck, WithoutADataSimOrMobileInformationNothingIsDecided) {
    lsimtest::LsimTraces traces;
    const LsimAreaId match = Gsm(262, 2, 4711, 0x2345, 0xF);
    FillMobileInfo(LSIM_CELL_TYPE_GSM, /*dataSim=*/false);
    EXPECT_EQ(2, CheckList({{3, {match, Lte(262, 2, 1, 0x1)}}}));
    EXPECT_TRUE(traces.lsim("-lsim19_06CheckLocInAreaId: No data SIM available!"));
    // The WLAN access point still decides without a data SIM.
    EXPECT_EQ(0, CheckList({{3, {Wlan(0x5E), match}}}));
    FillMobileInfo(LSIM_CELL_TYPE_GSM, true, /*flags=*/0);
    EXPECT_EQ(2, CheckList({{3, {match}}}));
    EXPECT_TRUE(traces.lsim("lsim19_06CheckLocInAreaId: Mobile Info Mask is not set"));
    // Cell and WLAN each count only with their flag.
    FillMobileInfo(LSIM_CELL_TYPE_GSM, true, /*flags=*/LSIM_MOBINFO_FLAG_WLAN);
    EXPECT_EQ(2, CheckList({{3, {match}}}));
    FillMobileInfo(LSIM_CELL_TYPE_GSM, true, /*flags=*/LSIM_MOBINFO_FLAG_CELL);
    EXPECT_EQ(2, CheckList({{3, {Wlan(0x5E)}}}));
    EXPECT_EQ(2, lsim19_07CheckLocInAreaIdList(nullptr, 1, &vg_LsimMobInfo));
    EXPECT_TRUE(
        traces.lsim("-lsim19_07CheckLocInAreaIdList: Empty AreaID/ LocationID information"));
    EXPECT_EQ(2, lsim19_01CheckLocInGsmAreaId(nullptr, &match));
    EXPECT_TRUE(traces.lsim("lsim19_01CheckLocInGsmAreaId: Invalid Cell Info"));
    vg_LsimMobInfo.v_Wlan.v_Present = 0;
    const LsimAreaId ap = Wlan(0x5E);
    EXPECT_EQ(2, lsim19_05CheckLocInWlanAreaId(&vg_LsimMobInfo.v_Wlan, &ap));
}

// GNM's check request, answered only for an active SUPL context of that session.
class AreaEventReq : public Trig {
protected:
    void SetUp() override {
        Trig::SetUp();
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        g_LsimUserConfig.u32_Capabilities = GNM_LSIM_CAP_SUPL_V2;
        lsim05_00InitSupl();
        FillMobileInfo(LSIM_CELL_TYPE_GSM);
        m_ids = {Gsm(262, 2, 4711, 0x2346, 0xF)};  // another cell: outside
        m_set = LsimAreaIdSet{LSIM_AREA_ID_SET_WITHIN_DECIDING, m_ids.data(), 1};
        LsimSuplContext& c = s_LsimupSupl[1];
        c.v_Active = 1;
        c.v_GnmSessionId = 6;
        c.v_SessionKind = 2;
        c.p_AreaIdSets = &m_set;
        c.v_NumAreaIdSets = 1;
    }
    void TearDown() override {
        Trig::TearDown();
        lsim05_00InitSupl();
    }
    void request(uint32_t session, uint32_t type) {
        GnmLsimTrigSessionMsg* m = Block<GnmLsimTrigSessionMsg>();
        m->v_SessionId = session;
        m->v_SessionType = type;
        Handle(lsim19_24TriggerAreaIdEventCheck, GNM_LSIM_CHECK_AREA_EVENT_REQ, m);
    }

    std::vector<LsimAreaId> m_ids;
    LsimAreaIdSet m_set{};
};

TEST_F(AreaEventReq, TheActiveContextOfTheSessionIsCheckedAndAnswered) {
    request(6, 1);  // another session type
    request(5, 2);  // another session
    s_LsimupSupl[0] = s_LsimupSupl[1];
    s_LsimupSupl[0].v_Active = 0;  // the same session, inactive, is skipped
    request(6, 2);
    const std::vector<Answer> a = answers();
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(GNM_LSIM_CHECK_AREA_EVENT_CNF, a[0].id);
    EXPECT_EQ(6u, a[0].msg.v_SessionId);
    EXPECT_EQ(2u, a[0].msg.v_SessionType);
    EXPECT_EQ(1u, a[0].msg.v_Value);
    const std::vector<std::string> t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
    EXPECT_EQ(
        2, std::count(t.begin(), t.end(), "-lsim19_24TriggerAreaIdEventCheck: Handle Not Found"));
}

TEST_F(AreaEventReq, WithoutSuplVersionTwoNothingIsAnswered) {
    g_LsimUserConfig.u32_Capabilities = 0;
    request(6, 2);
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(traces.lsim("-lsim19_24TriggerAreaIdEventCheck: SUPL v2.0 Not supported"));
}

}  // namespace
