// LSIM's state table: one row per id, each to its handler, and the default row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "LsimTraces.h"
#include "lsim01main.h"

namespace {

const AgpsFsmStateRow* Find(uint32_t id) {
    for (const AgpsFsmStateRow* r = a_LSIMInitState; r->msgId != AGPS_FSM_END_ROW_ID; ++r)
        if (r->msgId == id) return r;
    return nullptr;
}

TEST(LsimStateTable, NinetySixRowsWithDistinctIdsThenEndAndDefault) {
    std::set<uint32_t> ids;
    size_t rows = 0;
    for (; a_LSIMInitState[rows].msgId != AGPS_FSM_END_ROW_ID; ++rows) {
        ids.insert(a_LSIMInitState[rows].msgId);
        EXPECT_EQ(0u, a_LSIMInitState[rows].flag);
    }
    EXPECT_EQ(94u, rows);
    EXPECT_EQ(94u, ids.size());
    EXPECT_EQ(nullptr, a_LSIMInitState[rows].handler);
    EXPECT_EQ(AGPS_FSM_DEFAULT_ROW_ID, a_LSIMInitState[rows + 1].msgId);
    EXPECT_EQ(&lsim0_00IgnoreMessage, a_LSIMInitState[rows + 1].handler);
}

struct RowCase {
    uint32_t id;
    AgpsFsmHandler handler;
    size_t position;  // in table order
};

TEST(LsimStateTable, IdsReachTheirHandlersInTableOrder) {
    const RowCase cases[] = {
        {0x832E03u, &lsim2_13HandleGnssPosInd, 0},
        {0x832403u, &lsim13_01SetConfig, 11},
        {0x838C00u, &lsim1_01InitReq, 16},
        {0x838D00u, &lsim1_02DeInitReq, 17},
        {0x83AB03u, &lsim4_66HandleBdsGridModelInd, 40},
        {0x833800u, &lsim19_24TriggerAreaIdEventCheck, 46},
        {0x83B803u, &lsim21_13HandlePpduAsstInfoList, 62},
        {0x837806u, &lsim12_05TimerExpiry, 63},
        {0x838B06u, &lsim12_05TimerExpiry, 82},
        {0x83B901u, &lsim7_20HandleFtaPulseCnf, 83},
        {0x83BF03u, &lsim18_02HandleSib16RefTimeInd, 93},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.id);
        const AgpsFsmStateRow* row = Find(c.id);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.handler, row->handler);
        EXPECT_EQ(c.position, size_t(row - a_LSIMInitState));
    }
    // Between two pool timers there is no row.
    EXPECT_EQ(nullptr, Find(0x837906u + 0x80u));
}

TEST(LsimStateTable, EveryIdGnmPostsToLsimHasARow) {
#define CHECK_GNM_ID(name, id, sender, blocks, gnmName) \
    if (std::string(#sender) == "GNM") {                \
        EXPECT_NE(nullptr, Find(id)) << #name;          \
    }
    GNM_LSIM_MSG_LIST(CHECK_GNM_ID)
#undef CHECK_GNM_ID
}

TEST(LsimDefaultRow, UnlistedIdGivesOneWarningWithIdAndSource) {
    lsimtest::LsimTraces traces;
    AgpsFsmMsgHdr hdr{};
    hdr.srcModule = 0x80;
    hdr.dstModule = 0x83;
    hdr.msgId = 0x839903u;
    AgpsFsmObject obj{0x83, 0x839903u, &hdr};
    EXPECT_EQ(nullptr, lsim0_00IgnoreMessage(&obj));
    const auto lines = traces.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LBS_OSA_TRACE_MOD_LSIM, lines[0].module);
    EXPECT_EQ(LBS_OSA_SEV_WARNING, lines[0].severity);
    EXPECT_EQ("Ignored Message 8624387 from process 128\n", lines[0].text);
}

TEST(LsimExtAidRequestRow, TracesTheMessageAndFreesItsBlocks) {
    lsimtest::LsimTraces traces;
    GnmLsimExtAidReqInd msg{};
    msg.aidReq.p_Flags = static_cast<uint8_t*>(calloc(8, 1));
    msg.aidReq.p_Gps = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
    msg.aidReq.p_Beidou = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
    AgpsFsmObject obj{0x83, GNM_LSIM_EXT_AID_REQ_IND, &msg};
    lsim02_25HandleExtAidReq(&obj);
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNM_LSIM_EXT_AID_REQ_IND --> LSIM"));
    EXPECT_EQ(nullptr, msg.aidReq.p_Flags);
    EXPECT_EQ(nullptr, msg.aidReq.p_Gps);
    EXPECT_EQ(nullptr, msg.aidReq.p_Beidou);
}

}  // namespace
