// LSIM's adapter to the cell-ID database: serving cells reach LSIM through the cell-information
// client's calls and LSIM's own state table; a scripted GNM at 0x80 takes the registration for
// unsolicited positions and the reference positions the adapter sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "CbrpFixture.h"
#include "LsimWithScriptedGnm.h"
#include "lsim01main.h"
#include "lsim04asst.h"
#include "lsim11sessions.h"
#include "lsim15mobinfo.h"
#include "lsim16cbrp.h"
#include "lsim20molr.h"

namespace {

using namespace cbrptest;

constexpr uint8_t kGnm = 0x80;

struct ToGnm {
    uint32_t id;
    LsimGnmRefPosInd refPos;
    LsimGnmUnsolRegInd reg;
};
std::mutex g_Mu;
std::vector<ToGnm> g_ToGnm;

const AgpsFsmStateRow* Gnm(AgpsFsmObject* p_Obj) {
    ToGnm m{};
    m.id = p_Obj->msgId;
    if (m.id == LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND)
        memcpy(&m.refPos, p_Obj->p_MsgData, sizeof m.refPos);
    if (m.id == LSIM_GNM_UNSOL_UPDT_REG_IND) memcpy(&m.reg, p_Obj->p_MsgData, sizeof m.reg);
    std::lock_guard<std::mutex> lock(g_Mu);
    g_ToGnm.push_back(m);
    return nullptr;
}
const AgpsFsmStateRow kGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm, 0u},
};

void CiClient(uint32_t, uint32_t, void*) {}

GnsCellInfoRecord Cell(uint32_t type, uint16_t mcc, uint16_t mnc) {
    GnsCellInfoRecord c;
    memset(&c, 0, sizeof c);
    c.v_CellType = type;
    c.v_CellPresent = 1;
    c.v_Mcc = mcc;
    c.v_Mnc = mnc;
    return c;
}
GnsCellInfoRecord GsmCell(uint16_t mcc, uint16_t mnc, uint32_t lac, uint16_t cid) {
    GnsCellInfoRecord c = Cell(LSIM_CELL_TYPE_GSM, mcc, mnc);
    c.u.gsm.v_Lac = lac;
    c.u.gsm.v_CellId = cid;
    return c;
}
GnsCellInfoRecord LteCell(uint16_t mcc, uint16_t mnc, uint32_t cid, uint16_t pci, uint16_t tac) {
    GnsCellInfoRecord c = Cell(LSIM_CELL_TYPE_LTE, mcc, mnc);
    c.u.lte.v_CellId = cid;
    c.u.lte.v_PhysCellId = pci;
    c.u.lte.v_Tac = tac;
    return c;
}

GnssRefPosition Fix(uint32_t latSign, uint32_t lat, int32_t lon, uint8_t unc = 20,
                    uint8_t conf = 68) {
    GnssRefPosition p{};
    p.v_LatSign = latSign;
    p.v_Latitude = lat;
    p.v_Longitude = lon;
    p.v_UncSemiMajor = unc;
    p.v_Confidence = conf;
    return p;
}

// A position for the adapter's calls, alive until the end of the statement.
const GnssRefPosition* ptr(const GnssRefPosition& p) {
    return &p;
}

class LsimCbrp : public CbrpTest {
protected:
    void SetUp() override {
        CbrpTest::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_Mu);
            g_ToGnm.clear();
        }
        lsim15_21InitMobileInfo();
        GNS_CellInfoInitialize(CiClient);
        start();
    }
    void TearDown() override {
        stop();
        GNS_CellInfoInitialize(nullptr);
        lsim15_22DeInitMobileInfo();
        lsim16_02CbrpDeInit();
        CbrpTest::TearDown();
    }
    void start() { ASSERT_TRUE(m_modules.start()); }
    // Everything posted so far has been handled.
    void stop() { m_modules.stop(); }
    // The adapter's calls run on the test's thread between two settled runs of the modules.
    void settle() { ASSERT_TRUE(m_modules.settle()); }
    void open() { lsim16_01CbrpInit(m_dir.c_str()); }
    // The fix as GNM sends it unsolicited, through LSIM's state table.
    void unsolicited(const GnssRefPosition& p) {
        GnmLsimUnsolPosInd* msg =
            static_cast<GnmLsimUnsolPosInd*>(calloc(1, sizeof(GnmLsimUnsolPosInd)));
        msg->position = p;
        AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, GNM_LSIM_UNSOL_POS_UPDT_IND, msg);
        settle();
    }
    std::vector<ToGnm> sent(uint32_t id) {
        stop();
        std::lock_guard<std::mutex> lock(g_Mu);
        std::vector<ToGnm> out;
        for (const ToGnm& m : g_ToGnm)
            if (m.id == id) out.push_back(m);
        return out;
    }

private:
    lsimtest::LsimWithScriptedGnm m_modules{{kGnmRows}};
};

TEST_F(LsimCbrp, ServingCellOfAnEntry) {
    GnsCellInfoRecord fdd = Cell(LSIM_CELL_TYPE_WCDMA_FDD, 262, 2);
    fdd.u.fdd.v_Lac = 300;
    fdd.u.fdd.v_CellId = 0x0ABCDEF;
    GnsCellInfoRecord tdd = Cell(LSIM_CELL_TYPE_WCDMA_TDD, 262, 2);
    tdd.u.tdd.v_Lac = 301;
    tdd.u.tdd.v_CellId = 0x0ABCDE0;
    GnsCellInfoRecord absent = GsmCell(262, 2, 1, 2);
    absent.v_CellPresent = 0;
    const struct {
        const char* what;
        GnsCellInfoRecord entry;
        bool valid;
        uint32_t type;
        CbrpCellKey key;
    } cases[] = {
        {"GSM", GsmCell(262, 2, 100, 0xBEEF), true, CBRP_CELL_GSM, Gsm(262, 2, 100, 0xBEEF)},
        {"WCDMA FDD", fdd, true, CBRP_CELL_WCDMA, Wcdma(262, 2, 300, 0x0ABCDEF)},
        {"WCDMA TDD", tdd, true, CBRP_CELL_WCDMA, Wcdma(262, 2, 301, 0x0ABCDE0)},
        {"LTE", LteCell(262, 2, 0x1234567, 503, 0x4321), true, CBRP_CELL_LTE,
         Lte(262, 2, 0x1234567, 503, 0x4321)},
        {"no serving cell", absent, false, 0, {}},
        {"type 5", Cell(5, 262, 2), false, 0, {}},
        {"MCC 1", GsmCell(1, 2, 100, 1), false, 0, {}},
        {"MNC 1", LteCell(262, 1, 5, 6, 7), false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t type = 0;
        CbrpCellKey key;
        memset(&key, 0xEE, sizeof key);
        ASSERT_EQ(c.valid, lsim16_03GetValidCellInfo(&type, &key, &c.entry));
        if (!c.valid) continue;
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(0, memcmp(&c.key, &key, sizeof key));
    }
    EXPECT_TRUE(traces.lsim("Unknown Cell type"));
    uint32_t type = 0;
    CbrpCellKey key;
    EXPECT_FALSE(lsim16_03GetValidCellInfo(&type, &key, nullptr));
    EXPECT_TRUE(traces.lsim("lsim16_03GetValidCellInfo: Invalid Input Parameters!"));
}

TEST_F(LsimCbrp, OpensOnceAndRegistersForUnsolicitedPositionsOnce) {
    open();
    open();
    EXPECT_EQ(1, g_LsimCbrpInit);
    EXPECT_TRUE(traces.lsim("lsim16_01CbrpInit(Dir:" + m_dir + ",MaxEntries:20000)"));
    EXPECT_TRUE(traces.lsim("lsim16_01CbrpInit: Cbrp Already Initialized"));
    EXPECT_EQ(kBuiltIn * kRec, readFile().size());
    const auto regs = sent(LSIM_GNM_UNSOL_UPDT_REG_IND);
    ASSERT_EQ(1u, regs.size());
    EXPECT_EQ(1, regs[0].reg.v_Register);
    EXPECT_EQ(5, regs[0].reg.v_MinIntervalS);
}

TEST_F(LsimCbrp, DatabaseWithoutItsFileStaysClosedAndRegistersNothing) {
    ASSERT_EQ(0, mkdir(file().c_str(), 0700));
    open();
    EXPECT_EQ(0, g_LsimCbrpInit);
    EXPECT_TRUE(sent(LSIM_GNM_UNSOL_UPDT_REG_IND).empty());
}

TEST_F(LsimCbrp, WithoutSimEntriesNothingIsStoredOrSent) {
    open();
    settle();
    const uint32_t nodes = g_CbrpDb.v_NumEntries;
    unsolicited(Fix(0, kLat, kLon));
    lsim16_06GetCbrpRefPos();
    EXPECT_EQ(nodes, g_CbrpDb.v_NumEntries);
    EXPECT_TRUE(sent(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND).empty());
}

TEST_F(LsimCbrp, OneFixIsStoredForTheServingCellOfEachSim) {
    open();
    const GnsCellInfoRecord sim0 = GsmCell(262, 2, 100, 7), sim1 = LteCell(262, 3, 0x55, 8, 9);
    GNS_CellInfo(&sim0, 0);
    GNS_CellInfo(&sim1, 1);
    settle();
    unsolicited(Fix(1, kLat, kLon));
    for (const auto& [type, key] :
         {std::pair<uint32_t, CbrpCellKey>{CBRP_CELL_GSM, Gsm(262, 2, 100, 7)},
          {CBRP_CELL_LTE, Lte(262, 3, 0x55, 8, 9)}}) {
        const Answer a = Get(type, key);
        ASSERT_EQ(0, a.result);
        EXPECT_EQ(-kLat, a.pos.v_Latitude);
        EXPECT_EQ(kLon, a.pos.v_Longitude);
        EXPECT_EQ(1, a.pos.v_NumUpdates);
    }
    // A fix marked as no position stores nothing.
    GnssRefPosition none = Fix(0, kLat + 100, kLon);
    none.v_Status = 1;
    unsolicited(none);
    EXPECT_EQ(1, Get(CBRP_CELL_GSM, Gsm(262, 2, 100, 7)).pos.v_NumUpdates);
    EXPECT_TRUE(traces.lsim("lsim16_05CbrpUpdateGnssRefPos: No valid Position Data"));
}

TEST_F(LsimCbrp, ClientReferencePositionWeighsTheCountAndSource0Weighs1) {
    open();
    const GnsCellInfoRecord sim0 = GsmCell(262, 2, 100, 7);
    GNS_CellInfo(&sim0, 0);
    settle();
    const CbrpCellKey key = Gsm(262, 2, 100, 7);
    lsim16_05CbrpUpdateGnssRefPos(4, ptr(Fix(0, uint32_t(kLat), kLon)));
    lsim16_05CbrpUpdateGnssRefPos(4, ptr(Fix(0, uint32_t(kLat), kLon)));
    lsim16_05CbrpUpdateGnssRefPos(3, ptr(Fix(0, uint32_t(kLat + 3000), kLon)));
    EXPECT_EQ(int32_t((3LL * kLat + kLat + 3000) / 4), Get(CBRP_CELL_GSM, key).pos.v_Latitude);
    const int32_t three = Get(CBRP_CELL_GSM, key).pos.v_Latitude;
    lsim16_05CbrpUpdateGnssRefPos(0, ptr(Fix(0, uint32_t(kLat - 3000), kLon)));
    EXPECT_EQ(int32_t((1LL * three + kLat - 3000) / 2), Get(CBRP_CELL_GSM, key).pos.v_Latitude);
    // An MO-LR position, south.
    GadPosition gad{};
    gad.v_LatSign = 1;
    gad.v_Latitude = uint32_t(kLat);
    gad.v_Longitude = kLon;
    gad.v_UncSemiMajor = 10;
    gad.v_Confidence = 90;
    lsim16_04CbrpUpdateGpsRefPos(4, &gad);
    const Answer a = Get(CBRP_CELL_GSM, key);
    EXPECT_EQ(-kLat, a.pos.v_Latitude);
    EXPECT_EQ(1, a.pos.v_NumUpdates);
}

TEST_F(LsimCbrp, ReferencePositionForGnmComesFromACellOnly) {
    open();
    // SIM 0 on an unknown cell of MCC 310 (the country answers), SIM 1 on a cell of MCC 1.
    const GnsCellInfoRecord country = GsmCell(310, 260, 5, 6), simulated = GsmCell(1, 1, 5, 6);
    GNS_CellInfo(&country, 0);
    GNS_CellInfo(&simulated, 1);
    settle();
    lsim16_06GetCbrpRefPos();
    EXPECT_TRUE(sent(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND).empty());

    // SIM 2 on a known cell in the south.
    start();
    const GnsCellInfoRecord known = LteCell(262, 3, 0x55, 8, 9);
    GNS_CellInfo(&known, 2);
    settle();
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, Lte(262, 3, 0x55, 8, 9), Pos(-kLat, kLon)));
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, Lte(262, 3, 0x55, 8, 9), Pos(-kLat, kLon)));
    lsim16_06GetCbrpRefPos();
    const auto refs = sent(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND);
    ASSERT_EQ(1u, refs.size());
    const GnssRefPosition& p = refs[0].refPos.position;
    EXPECT_EQ(0u, p.v_Status);
    EXPECT_EQ(0u, p.v_3DFix);
    EXPECT_EQ(1u, p.v_Shape);
    EXPECT_EQ(1u, p.v_LatSign);
    EXPECT_EQ(uint32_t(kLat), p.v_Latitude);
    EXPECT_EQ(kLon, p.v_Longitude);
    EXPECT_EQ(0x7FFF, p.v_Altitude);
    EXPECT_EQ(77, p.v_UncSemiMajor);
    EXPECT_EQ(77, p.v_UncSemiMinor);
    EXPECT_EQ(0, p.v_Orientation);
    EXPECT_EQ(2u, p.v_AltDirection);
    EXPECT_EQ(127, p.v_AltUnc);
    EXPECT_EQ(67, p.v_Confidence);
    EXPECT_EQ(0, p.v_IncludedAngle);
    EXPECT_EQ(0, p.v_OffsetAngle);
    EXPECT_EQ(-1, p.v_InnerRadius);
    EXPECT_EQ(3u, refs[0].refPos.v_Source);
    EXPECT_EQ(255, refs[0].refPos.v_End);
}

// Every handler of LSIM that sees a position stores it for the serving cell: reference positions
// (GNSS and GPS) with their own source, a network MS-based result, an MO-LR position and GNM's
// unsolicited fix with source 4. The cell already holds one position, so the new one is averaged
// in with weight 1 for sources 0 and 1 and with the cell's count (now 2) for the others.
TEST_F(LsimCbrp, EveryFeedingHandlerStoresForTheServingCellWithItsSourcesWeight) {
    open();
    // A few km north-west of the stored position.
    const int32_t lat = kLat + 3000, lon = kLon - 3000;
    // Reference and MO-LR positions arrive as raw GAD words: LSIM keeps the low 23 bits of the
    // latitude and sign-extends the longitude from 24 bits.
    const uint32_t rawLat = uint32_t(lat) | 0x800000u;
    const int32_t rawLon = int32_t(uint32_t(lon) & 0xFFFFFFu);
    const GnssRefPosition raw = Fix(0, rawLat, rawLon);
    GpsRefPosition gps{};
    gps.v_Latitude = rawLat;
    gps.v_Longitude = rawLon;
    gps.v_UncSemiMajor = 20;
    gps.v_Confidence = 68;
    GadPosition gad{};
    gad.v_Latitude = rawLat;
    gad.v_Longitude = rawLon;
    gad.v_UncSemiMajor = 20;
    gad.v_Confidence = 68;
    const GnssRefPosition fix = Fix(0, uint32_t(lat), lon);

    const struct {
        const char* what;
        std::function<void()> feed;
        bool weighsOne;
    } cases[] = {
        {"reference position from source 0", [&] { EXPECT_EQ(1, GNS_AsstRefPos(1, 0, &raw, 0)); },
         true},
        {"reference position from source 1", [&] { EXPECT_EQ(1, GNS_AsstRefPos(1, 1, &raw, 0)); },
         true},
        {"reference position from a local client (source 3)",
         [&] { EXPECT_EQ(1, GNS_AsstRefPos(-1, 3, &raw, 255)); }, false},
        {"GPS reference position from source 1", [&] { GNS_AsstGpsRefPos(1, 1, &gps, 0); }, true},
        {"GPS reference position from source 2", [&] { GNS_AsstGpsRefPos(1, 2, &gps, 0); }, false},
        {"network MS-based result",
         [&] {
             lsim11_01InitSessionMgmt();
             uint8_t slot = 0;
             ASSERT_EQ(1, lsim11_02GnmCreateSession(0x42, LSIM_SESSION_CP, 2, 0, 1, &slot));
             GnmLsimGnssPosInd* msg =
                 static_cast<GnmLsimGnssPosInd*>(calloc(1, sizeof(GnmLsimGnssPosInd)));
             msg->v_SessionId = slot;
             msg->result.v_FinalReport = 1;
             msg->result.position = fix;
             AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_POS_IND, msg);
         },
         false},
        {"MO-LR position",
         [&] {
             vs_Lsimsm_CpMo[0] = LsimCpMoSession{0, 0x51, 2};
             GNS_CpMoResp(0x51, &gad, 2);
         },
         false},
        {"GNM's unsolicited fix", [&] { unsolicited(fix); }, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each case on a cell of its own, SIM 0's serving cell.
        const uint16_t cid = uint16_t(10 + i);
        const GnsCellInfoRecord serving = GsmCell(262, 2, 100, cid);
        GNS_CellInfo(&serving, 0);
        settle();
        const CbrpCellKey key = Gsm(262, 2, 100, cid);
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
        cases[i].feed();
        settle();
        const Answer a = Get(CBRP_CELL_GSM, key);
        ASSERT_EQ(0, a.result);
        EXPECT_EQ(77, a.pos.v_UncertaintyCode) << "the cell's own position";
        EXPECT_EQ(2, a.pos.v_NumUpdates);
        const int32_t w = cases[i].weighsOne ? 1 : 2;
        EXPECT_EQ((w * kLat + lat) / (w + 1), a.pos.v_Latitude);
        EXPECT_EQ((w * kLon + lon) / (w + 1), a.pos.v_Longitude);
    }
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP)) << "the final result's slot";
    lsim20_07InitCpMo();
}

// GNM's request for an outside reference position, through LSIM's handler: the serving cell's
// position, learnt from GNM's fixes, goes back as the database's reference position. A request
// for reference time alone sends none.
TEST_F(LsimCbrp, GnmsRequestForAReferencePositionGetsTheServingCellsPosition) {
    open();
    const GnsCellInfoRecord serving = LteCell(262, 3, 0x55, 8, 9);
    GNS_CellInfo(&serving, 0);
    settle();
    unsolicited(Fix(1, uint32_t(kLat), kLon));
    unsolicited(Fix(1, uint32_t(kLat), kLon));
    for (const uint8_t position : {0, 1}) {
        GnmLsimExtAidReqInd* req =
            static_cast<GnmLsimExtAidReqInd*>(calloc(1, sizeof(GnmLsimExtAidReqInd)));
        req->aidReq.p_Flags = static_cast<uint8_t*>(calloc(AID_REQ_NUM_FLAGS, 1));
        req->aidReq.p_Flags[AID_REQ_FLAG_REF_TIME] = 1;
        req->aidReq.p_Flags[AID_REQ_FLAG_REF_POS] = position;
        AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, GNM_LSIM_EXT_AID_REQ_IND, req);
        settle();
        EXPECT_EQ(position, sent(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND).size());
        start();
    }
    const auto refs = sent(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND);
    ASSERT_EQ(1u, refs.size());
    const GnssRefPosition& p = refs[0].refPos.position;
    EXPECT_EQ(0u, p.v_Status);
    EXPECT_EQ(1u, p.v_Shape);
    EXPECT_EQ(1u, p.v_LatSign);
    EXPECT_EQ(uint32_t(kLat), p.v_Latitude);
    EXPECT_EQ(kLon, p.v_Longitude);
    EXPECT_EQ(0x7FFF, p.v_Altitude);
    EXPECT_EQ(77, p.v_UncSemiMajor);
    EXPECT_EQ(77, p.v_UncSemiMinor);
    EXPECT_EQ(2u, p.v_AltDirection);
    EXPECT_EQ(127, p.v_AltUnc);
    EXPECT_EQ(67, p.v_Confidence);
    EXPECT_EQ(3u, refs[0].refPos.v_Source);
    EXPECT_EQ(255, refs[0].refPos.v_End);
}

}  // namespace
