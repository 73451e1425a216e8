// Session instances: ids, the table of 120, the records of each kind, lookups and deletion; and
// when a session's next result is due.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TraceCapture.h"
#include "gnm02Instance.h"
#include "gnm04Timers.h"
#include "gnm05NextUpdate.h"

namespace {

class GnmInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x0F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        memset(&g_GnmInstances, 0, sizeof g_GnmInstances);
    }
    void TearDown() override { Gnm02_52DeInitializeInstances(); }
    GnmInstance* Naf(uint32_t handle) {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        EXPECT_NE(p, nullptr);
        if (p != nullptr) {
            EXPECT_TRUE(Gnm02_13AddNafParams(p, handle, nullptr));
        }
        return p;
    }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : m_trace.texts(LBS_OSA_TRACE_MOD_GNM)) n += t == text;
        return n;
    }
    static int SlotOf(const GnmInstance* p) {
        for (int i = 0; i < int(GNM_MAX_INSTANCES); ++i)
            if (g_GnmInstances.ap_Instances[i] == p) return i;
        return -1;
    }

    qxtest::TraceCapture m_trace;
};

TEST_F(GnmInstanceTest, IdsRiseWrapAfter16263AndSkipIdsStillInUse) {
    GnmInstance* a = Gnm02_11ReqNewInstn();
    GnmInstance* b = Gnm02_11ReqNewInstn();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->u16_InstanceId, 1);
    EXPECT_EQ(b->u16_InstanceId, 2);
    EXPECT_EQ(a->u8_TimerHandle, 255);
    EXPECT_EQ(a->u8_Emergency, 0);
    EXPECT_EQ(a->u32_Kind, uint32_t(GNM_INSTN_KIND_NONE));

    // As if ids up to 16262 had been given since.
    g_GnmInstances.u16_LastId = 16262;
    GnmInstance* c = Gnm02_11ReqNewInstn();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->u16_InstanceId, 16263);
    GnmInstance* d = Gnm02_11ReqNewInstn();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->u16_InstanceId, 3) << "1 and 2 are still in use";

    Gnm02_21DeleteInstn(a);
    g_GnmInstances.u16_LastId = 16263;
    GnmInstance* e = Gnm02_11ReqNewInstn();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->u16_InstanceId, 1);
    EXPECT_EQ(SlotOf(e), 0) << "the lowest empty slot";
    EXPECT_EQ(Count("Gnm02_11: GNMInstance[16263] created"), 1u);
    EXPECT_EQ(Count("Arvex GNSS HSW version 7.11 Session Initialized"), 5u);
}

TEST_F(GnmInstanceTest, TableHoldsOneHundredTwentyInstances) {
    std::vector<GnmInstance*> all;
    for (uint32_t i = 0; i < GNM_MAX_INSTANCES; ++i) all.push_back(Gnm02_11ReqNewInstn());
    for (GnmInstance* p : all) ASSERT_NE(p, nullptr);
    EXPECT_EQ(Gnm02_41GetInstnCount(), 120u);
    EXPECT_EQ(Gnm02_11ReqNewInstn(), nullptr);
    EXPECT_EQ(Count("Gnm02_11: No available instance in list"), 1u);
    EXPECT_EQ(Gnm02_41GetInstnCount(), 120u);

    Gnm02_21DeleteInstn(all[50]);
    GnmInstance* again = Gnm02_11ReqNewInstn();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SlotOf(again), 50);
    EXPECT_EQ(again->u16_InstanceId, 121) << "ids go on rising";

    Gnm02_52DeInitializeInstances();
    EXPECT_EQ(Gnm02_41GetInstnCount(), 0u);
    for (GnmInstance* p : g_GnmInstances.ap_Instances) EXPECT_EQ(p, nullptr);
}

TEST_F(GnmInstanceTest, NafRecordKeepsItsOwnCopyOfTheClientTexts) {
    char texts[GNM_CLIENT_TEXTS_LEN];
    memset(texts, 'x', sizeof texts);
    GnmInstance* p = Gnm02_11ReqNewInstn();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Gnm02_13AddNafParams(p, 0x1234, texts));
    memset(texts, 'y', sizeof texts);
    ASSERT_EQ(p->u32_Kind, uint32_t(GNM_INSTN_KIND_NAF));
    const GnmNafRecord* n = static_cast<const GnmNafRecord*>(p->p_Record);
    EXPECT_EQ(n->u32_NafId, 0x1234u);
    EXPECT_EQ(n->u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
    EXPECT_EQ(n->u8_ReportFlag, 1);
    EXPECT_EQ(n->u8_PosStarted, 0);
    ASSERT_NE(n->p_ClientTexts, nullptr);
    EXPECT_EQ(std::string(n->p_ClientTexts, GNM_CLIENT_TEXTS_LEN),
              std::string(GNM_CLIENT_TEXTS_LEN, 'x'));
    EXPECT_EQ(Count("Gnm02_13 GNMInstance[1] - NafInstance[4660] created"), 1u);
}

TEST_F(GnmInstanceTest, RecordIsAttachedOnlyToAnEmptyInstanceOfTheTable) {
    GnmInstance outside{};
    EXPECT_FALSE(Gnm02_13AddNafParams(&outside, 1, nullptr));
    EXPECT_FALSE(Gnm02_14AddNarParams(&outside));
    GnmInstance* nar = Gnm02_11ReqNewInstn();
    ASSERT_TRUE(Gnm02_14AddNarParams(nar));
    EXPECT_FALSE(Gnm02_13AddNafParams(nar, 1, nullptr));
    EXPECT_FALSE(Gnm02_14AddNarParams(nar));
    GnmInstance* naf = Naf(5);
    EXPECT_FALSE(Gnm02_13AddNafParams(naf, 6, nullptr));
    // An instance whose kind was never set but that holds a record.
    GnmInstance* odd = Gnm02_11ReqNewInstn();
    odd->p_Record = calloc(1, sizeof(GnmNafRecord));
    EXPECT_FALSE(Gnm02_13AddNafParams(odd, 7, nullptr));
    EXPECT_EQ(Count("Gnm02_13 : Invalid Gnm Instance"), 1u);
    EXPECT_EQ(Count("Gnm02_14 : Invalid Gnm Instance"), 1u);
    EXPECT_EQ(Count("Gnm02_13 : Invalid Gnm Instance Type"), 2u);
    EXPECT_EQ(Count("Gnm02_14 : Invalid Gnm Instance Type"), 1u);
    EXPECT_EQ(Count("Gnm02_13 : Instn Info previously populated"), 1u);
    const GnmNarRecord* r = static_cast<const GnmNarRecord*>(nar->p_Record);
    // Its MO session id is its instance id in the range no client handle may take.
    EXPECT_EQ(r->u32_RefreshId, 0x80000000u | nar->u16_InstanceId);
    EXPECT_EQ(r->u32_Active, 1u);
}

TEST_F(GnmInstanceTest, LookupsWalkPastEmptySlotsAndFindTheFirstMatch) {
    GnmInstance* gone = Naf(100);
    GnmInstance* first = Naf(200);
    GnmInstance* second = Naf(200);
    GnmInstance* nar = Gnm02_11ReqNewInstn();
    ASSERT_TRUE(Gnm02_14AddNarParams(nar));
    Gnm02_21DeleteInstn(gone);

    EXPECT_EQ(Gnm02_32GetInstnFromNafId(200), first);
    EXPECT_EQ(Gnm02_32GetInstnFromNafId(100), nullptr);
    EXPECT_EQ(Gnm02_31GetInstnFromInstnId(second->u16_InstanceId), second);
    EXPECT_EQ(Gnm02_31GetInstnFromInstnId(9999), nullptr);
    // A NAF record starts with its handle, a refresh record with its MO session id.
    EXPECT_EQ(Gnm02_34GetInstnFromMoSessId(200), first);
    EXPECT_EQ(Gnm02_34GetInstnFromMoSessId(0x80000000u | nar->u16_InstanceId), nar);
    EXPECT_EQ(Gnm02_34GetInstnFromMoSessId(nar->u16_InstanceId), nullptr);
    EXPECT_EQ(Gnm02_34GetInstnFromMoSessId(100), nullptr);
    EXPECT_EQ(Gnm02_36GetNarInstn(), nar);
    EXPECT_EQ(Gnm5_35GetPosCacheInstn(), nullptr);
    EXPECT_EQ(Gnm02_36GetInstnAssistReq(), nullptr);
    static_cast<GnmNafRecord*>(second->p_Record)->u8_AssistNeeded = 1;
    EXPECT_EQ(Gnm02_36GetInstnAssistReq(), second);
    EXPECT_EQ(Gnm02_37GetInstnFromTriggerTimerId(255), nullptr);
    second->u8_TimerHandle = 4;
    EXPECT_EQ(Gnm02_37GetInstnFromTriggerTimerId(4), second);

    EXPECT_EQ(Count("Gnm02_32: GNMInstance[2] - NafInstance[200] found"), 1u);
    EXPECT_EQ(Count("Gnm02_32: Instance Not Found for the NAFID:100"), 1u);
    EXPECT_EQ(Count("Gnm02_31: Instance Not Found for the InstnID:9999"), 1u);
    EXPECT_EQ(Count("Gnm02_34: GNMInstance[2] - MoNafInstance[200] found"), 1u);
    EXPECT_EQ(Count("Gnm02_34: Instance Not Found for the MoSessId:100"), 1u);
    EXPECT_EQ(Count("Gnm02_35: PosC Instance Not Found"), 1u);
    EXPECT_EQ(Count("Gnm02_36: Instance Not Found"), 1u);
    EXPECT_EQ(Count("GNMInstance[3] - NafInstn[200] found requiring assistance"), 1u);
    EXPECT_EQ(Count("TRGS GNMInstance[3] - TriggerTimer[4] found "), 1u);
    second->u8_TimerHandle = GNM_TIMER_NONE;
}

TEST_F(GnmInstanceTest, DeletionEmptiesTheSlotAndOnlyTouchesInstancesOfTheTable) {
    GnmInstance* a = Naf(1);
    GnmInstance* bare = Gnm02_11ReqNewInstn();
    EXPECT_EQ(Gnm02_41GetInstnCount(), 2u);
    GnmInstance outside{};
    outside.u16_InstanceId = 77;
    Gnm02_21DeleteInstn(&outside);
    EXPECT_EQ(Gnm02_41GetInstnCount(), 2u);
    Gnm02_21DeleteInstn(bare);
    Gnm02_21DeleteInstn(a);
    EXPECT_EQ(Gnm02_41GetInstnCount(), 0u);
    EXPECT_EQ(Count("GNMInstance[77] to be deleted"), 1u);
    EXPECT_EQ(Count("Gnm02_21 : GNM Instance not found to delete"), 1u);
    EXPECT_EQ(Count("Gnm02_21 : Instn Info not populated"), 1u);
    EXPECT_EQ(Count("GNMInstance[1] to be deleted"), 1u);
}

TEST_F(GnmInstanceTest, NetworkSessionOfTheSameIdAndTypeIsModified) {
    uint8_t modify = 9;
    GnmInstance* a = Gnm02_12ReqAssistInstn(3, "MSB", 0, &modify);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(modify, 0);
    EXPECT_EQ(Gnm02_12ReqAssistInstn(3, "MSB", 0, &modify), a);
    EXPECT_EQ(modify, 1);
    GnmInstance* triggered = Gnm02_12ReqAssistInstn(3, "TRG", 1, &modify);
    ASSERT_NE(triggered, nullptr);
    EXPECT_NE(triggered, a);
    EXPECT_EQ(modify, 0);
    EXPECT_EQ(Gnm02_33GetInstnFromAssistId(3, 1), triggered);
    EXPECT_EQ(Gnm02_33GetInstnFromAssistId(4, 0), nullptr);
    // Sessions with a request type and not triggered count as positioning sessions.
    EXPECT_EQ(Gnm02_42GetAssistPosSessionCount(), 0u);
    static_cast<GnmAssistRecord*>(a->p_Record)->u8_RequestType = 0x14;
    static_cast<GnmAssistRecord*>(triggered->p_Record)->u8_RequestType = 0x14;
    EXPECT_EQ(Gnm02_42GetAssistPosSessionCount(), 1u);
    EXPECT_FALSE(Gnm02_54IsEmerSessionOngoing());
    triggered->u8_Emergency = 1;
    EXPECT_TRUE(Gnm02_54IsEmerSessionOngoing());
    EXPECT_EQ(Count("Gnm02_12: SETUP session request received - MSB"), 1u);
    EXPECT_EQ(Count("Gnm02_12: MODIFY session request received - MSB"), 1u);
    EXPECT_EQ(Count("Gnm02_03 GNMInstance[2] - AssistInstance[3] created"), 1u);
    EXPECT_EQ(Count("Gnm02_33: Instance Not Found for the AssistID:4"), 1u);
}

TEST_F(GnmInstanceTest, NavigationSessionsArePeriodicPositioningWithoutTriggeredService) {
    GnmInstance* a = Naf(1);
    GnmInstance* b = Naf(2);
    GnmInstance* c = Naf(3);
    GnmNafRecord* na = static_cast<GnmNafRecord*>(a->p_Record);
    GnmNafRecord* nb = static_cast<GnmNafRecord*>(b->p_Record);
    GnmNafRecord* nc = static_cast<GnmNafRecord*>(c->p_Record);
    na->u8_PosType = GNM_POS_TYPE_PERIODIC;
    nb->u8_PosType = GNM_POS_TYPE_PERIODIC;
    nb->u32_TrigState = 3;
    nc->u8_PosType = GNM_POS_TYPE_SINGLE;
    EXPECT_EQ(Gnm02_43GetNavSessionCount(), 1u);
    EXPECT_TRUE(Gnm02_53IsValidNavSession(na));
    EXPECT_FALSE(Gnm02_53IsValidNavSession(nb));
    EXPECT_FALSE(Gnm02_53IsValidNavSession(nc));
}

struct NextUpdateCase {
    const char* what;
    uint8_t kind;
    uint32_t interval, startDelay, prevTick, timeout, startTick;
    uint32_t expect;
    const char* warning;
};

TEST(GnmNextUpdateTest, DelayFollowsTheSessionKind) {
    const NextUpdateCase cases[] = {
        {"one result: the time-out", 0x01, 1000, 0, 5000, 30000, 5000, 30000, nullptr},
        {"periodic, first result after the start delay", 0x02, 1000, 7000, 5000, 0, 5000, 7000,
         nullptr},
        {"periodic without delay: the interval", 0x02, 1000, 0, 5000, 0, 5000, 1000, nullptr},
        {"periodic after an update: the interval", 0x02, 1000, 7000, 6000, 0, 5000, 1000, nullptr},
        {"area event like periodic", 0x08, 2500, 0, 5000, 0, 5000, 2500, nullptr},
        {"until time-out, past the middle of the interval", 0x04, 2000, 0, 1000, 60000, 1000, 3000,
         nullptr},
        {"until time-out, before the middle of the interval", 0x04, 2000, 0, 900, 60000, 0, 1100,
         nullptr},
        {"until time-out, interval beyond it", 0x04, 20000, 0, 50000, 60000, 0, 10000, nullptr},
        {"until time-out, across the clock's wrap", 0x04, 1000, 0, 0x100, 1000, 0xFFFFFF00u, 744,
         nullptr},
        {"until time-out, already expired", 0x04, 2000, 0, 61000, 60000, 1000, 0,
         "Gnm05_07: Timeout already expired"},
        {"unknown kind", 0x10, 2000, 0, 0, 0, 0, 0, "Gnm05_08: Invalid Fix type 16"},
    };
    for (const NextUpdateCase& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::TraceCapture trace;
        EXPECT_EQ(Gnm05_08DetermineNextUpdateEvent(c.kind, c.interval, c.startDelay, c.prevTick,
                                                   c.timeout, c.startTick),
                  c.expect);
        size_t warnings = 0;
        for (const auto& l : trace.lines()) {
            if (l.severity != LBS_OSA_SEV_WARNING) continue;
            ++warnings;
            EXPECT_EQ(l.text, c.warning);
        }
        EXPECT_EQ(warnings, c.warning != nullptr ? 1u : 0u);
    }
}

}  // namespace
