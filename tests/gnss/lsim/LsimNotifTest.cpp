// Notification and verification: the record the user sees, the answer the network gets (the
// user's, or the request's default at once, on time-out or on "no answer"), withdrawals, aborts,
// modem notifications and LSIM's stop. LSIM's handlers run on the test's thread; a scripted
// module in LSIM's place takes what is posted, so the answer timers start but their expiry is
// driven by the test through the timer's callback, never by the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "lsim01main.h"
#include "lsim04cp.h"
#include "lsim05notif.h"
#include "lsim11sessions.h"
#include "lsim12timers.h"
#include "lsim13config.h"

namespace {

std::vector<std::vector<uint8_t>> g_Records;
// Answers to the network: {native id, answer}.
std::vector<std::pair<uint32_t, uint32_t>> g_Answers;

void User(const uint8_t* p_Record) {
    g_Records.emplace_back(p_Record, p_Record + LSIM_NOTIF_RECORD_BYTES);
}

void Network(uint32_t event, uint32_t length, void* p_Data) {
    ASSERT_EQ(uint32_t(E_gnsCP_NOTIFY_RSP), event);
    ASSERT_EQ(8u, length);
    uint32_t w[2];
    memcpy(w, p_Data, sizeof w);
    g_Answers.push_back({w[0], w[1]});
}

std::mutex g_Mu;
std::vector<uint32_t> g_Posted;
const AgpsFsmStateRow* Scripted(AgpsFsmObject* p_Obj) {
    std::lock_guard<std::mutex> lock(g_Mu);
    uint32_t word = 0xFFFFFFFF;
    if (p_Obj->msgId == GNS_LSIM_NOTIF_USER_ANS) {
        const GnsLsimNotifUserAns* a = static_cast<const GnsLsimNotifUserAns*>(p_Obj->p_MsgData);
        word = a->v_Answer << 8 | a->v_Handle;
    }
    g_Posted.push_back(word);
    return nullptr;
}
const AgpsFsmStateRow kScriptedRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Scripted, 0u},
};

uint32_t Word(const std::vector<uint8_t>& rec, size_t offset) {
    uint32_t w;
    memcpy(&w, rec.data() + offset, 4);
    return w;
}

// A request as the modem client gives it (offsets of the 264-byte request).
struct Request {
    uint8_t b[LSIM_NOTIF_REQ_BYTES] = {};
    Request(uint32_t verification, uint32_t kind) {
        memcpy(b, &verification, 4);
        memcpy(b + 4, &kind, 4);
    }
};

class Notif : public ::testing::Test {
protected:
    void SetUp() override {
        g_Records.clear();
        g_Answers.clear();
        g_Posted.clear();
        g_LsimNotifTimeoutMs = 0;
        lsim11_01InitSessionMgmt();
        lsim12_00TimersInit();
        lsim05_01InitNotifSessions();
        GNS_CpInitialize(Network);
        GNS_NotificationInitialize(User);
        const AgpsFsmEntry table[] = {
            {0xAE, LSIM_MODULE_ID, kScriptedRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(1, AgpsSpawnFsm(table));
    }
    void TearDown() override {
        AgpsShutdownAllFsm();
        GNS_CpInitialize(nullptr);
        GNS_NotificationInitialize(nullptr);
        g_LsimNotifTimeoutMs = 0;
    }

    // The request arriving as LSIM_LOC_NOTIFY_REQ.
    static void Arrive(uint32_t nativeId, const Request& r, uint32_t timeoutMs = 0,
                       uint8_t origin = LSIM_NOTIF_ORIGIN_CP) {
        LsimLocNotifyReq m{};
        m.v_NativeId = nativeId;
        m.v_TimeoutMs = timeoutMs;
        m.v_Origin = origin;
        memcpy(m.a_Request, r.b, sizeof r.b);
        AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_LOC_NOTIFY_REQ, &m};
        lsim05_02NotfiyReq(&obj);
    }
    static void Answer(uint8_t code, uint32_t handle) {
        GnsLsimNotifUserAns m{};
        m.v_Answer = code;
        m.v_Handle = handle;
        AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_NOTIF_USER_ANS, &m};
        lsim05_04HandleUserAnswer(&obj);
    }
    static void Abort(uint32_t nativeId) {
        LsimLocNotifyAbortInd m{};
        m.v_NativeId = nativeId;
        AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_LOC_NOTIFY_ABORT_IND, &m};
        lsim05_06NotifyAbortInd(&obj);
    }
    // The answer timer of a slot: running, once.
    static int Timers(uint32_t slot) {
        int n = 0;
        for (const LsimTimer& t : vg_LSIM_TimerArray)
            if (t.v_Active != 0 && t.v_SourceId == int32_t(slot) && t.v_SourceType == 3) ++n;
        return n;
    }
    static int FreeEntries() {
        int n = 0;
        for (const LsimNotifSession& s : vs_lsimsm_NotifSession)
            if (s.v_Type == LSIM_SESSION_FREE) ++n;
        return n;
    }

    lsimtest::LsimTraces traces;
};

// The withdrawal record of a handle.
std::vector<uint8_t> Withdrawal(uint32_t handle) {
    std::vector<uint8_t> rec(LSIM_NOTIF_RECORD_BYTES, 0);
    const uint32_t words[][2] = {{0, 1},           {4, handle},      {8, 5},
                                 {12, 0x7FFFFFFF}, {16, 0x7FFFFFFF}, {20, 0x7FFFFFFF},
                                 {24, 0x7FFFFFFF}, {28, 0x7FFFFFFF}, {32, 8}};
    for (const auto& w : words) memcpy(rec.data() + w[0], &w[1], 4);
    return rec;
}

TEST_F(Notif, TheRecordTheUserSeesByteForByte) {
    Request r(1, 2);
    r.b[12] = 11;  // service type
    r.b[13] = 0xA1;
    r.b[14] = 0xB2;
    for (int i = 0; i < 42; ++i) r.b[15 + i] = uint8_t(0x40 + i);
    for (int i = 0; i < 64; ++i) r.b[57 + i] = uint8_t('a' + i % 26);
    r.b[121] = 0xEE;  // not read
    r.b[122] = 5;     // client-name encoding
    r.b[123] = 200;   // client-name length
    for (int i = 0; i < 65; ++i) r.b[124 + i] = uint8_t('A' + i % 26);
    r.b[189] = 1;    // requestor-id encoding
    r.b[190] = 200;  // requestor-id length
    for (int i = 0; i < 65; ++i) r.b[191 + i] = uint8_t('0' + i % 10);
    r.b[256] = 6;   // third-text encoding
    r.b[257] = 10;  // third-text length
    Arrive(0x55, r, 70000);

    std::vector<uint8_t> expect(LSIM_NOTIF_RECORD_BYTES, 0);
    auto put = [&](size_t off, uint32_t v) { memcpy(expect.data() + off, &v, 4); };
    put(0, 1);
    put(4, 0);   // handle: slot 0
    put(8, 3);   // verification, not allowed when unanswered
    put(12, 3);  // requestor-id encoding 1
    put(20, 1);  // client-name encoding 5
    put(28, 2);  // third-text encoding 6
    put(32, 11);
    memcpy(expect.data() + 36, r.b + 124, 65);
    memcpy(expect.data() + 108, r.b + 57, 64);
    memcpy(expect.data() + 172, r.b + 191, 10);
    memcpy(expect.data() + 244, r.b + 15, 42);
    expect[308] = 65;
    expect[309] = 64;
    expect[310] = 10;
    expect[311] = 0xA1;
    expect[312] = 0xB2;
    put(316, 3);
    put(320, 70);
    ASSERT_EQ(1u, g_Records.size());
    EXPECT_EQ(expect, g_Records[0]);
    EXPECT_EQ(70000u, s_LsimNotification[0].v_TimeoutMs);
    EXPECT_EQ(1, Timers(0));
    EXPECT_EQ(1u, vg_LSIM_Notification_Count);
    EXPECT_TRUE(g_Answers.empty());
}

TEST_F(Notif, EncodingsServiceTypesAndTypesAsTheRecordCarriesThem) {
    struct Case {
        uint8_t encoding;
        uint32_t word;
    } encodings[] = {{0, 5}, {1, 3}, {2, 0}, {3, 4}, {4, 5}, {5, 1}, {6, 2}, {7, 0}, {255, 0}};
    for (const Case& c : encodings) {
        Request r(0, 1);
        r.b[189] = c.encoding;
        r.b[122] = c.encoding;
        r.b[256] = c.encoding;
        Arrive(1, r);
        EXPECT_EQ(c.word, Word(g_Records.back(), 12)) << int(c.encoding);
        EXPECT_EQ(c.word, Word(g_Records.back(), 20)) << int(c.encoding);
        EXPECT_EQ(c.word, Word(g_Records.back(), 28)) << int(c.encoding);
    }
    struct Service {
        uint8_t value;
        uint32_t word;
    } services[] = {{0, 0}, {11, 11}, {12, 0x7FFFFFFF}, {255, 0x7FFFFFFF}};
    for (const Service& c : services) {
        Request r(0, 1);
        r.b[12] = c.value;
        Arrive(1, r);
        EXPECT_EQ(c.word, Word(g_Records.back(), 32)) << int(c.value);
    }
    struct Type {
        uint32_t verification, kind, type;
        uint8_t origin;
        uint32_t originWord;
    } types[] = {{0, 2, 1, LSIM_NOTIF_ORIGIN_CP, 3},
                 {1, 1, 2, LSIM_NOTIF_ORIGIN_SUPL, 2},
                 {1, 2, 3, LSIM_NOTIF_ORIGIN_CP, 3},
                 {1, 3, 3, LSIM_NOTIF_ORIGIN_CP, 3}};
    for (const Type& c : types) {
        Arrive(2, Request(c.verification, c.kind), 0, c.origin);
        EXPECT_EQ(c.type, Word(g_Records.back(), 8));
        EXPECT_EQ(c.originWord, Word(g_Records.back(), 316));
    }
}

TEST_F(Notif, TheAnswerTimeOutComesFromTheRequestTheConfigurationOr20Seconds) {
    struct Case {
        uint32_t request, configured, ms, shown;
    } cases[] = {
        {0, 0, 20000, 20}, {0, 30000, 30000, 30}, {70000, 30000, 70000, 70}, {1500, 0, 1500, 1}};
    for (const Case& c : cases) {
        g_LsimNotifTimeoutMs = c.configured;
        Arrive(9, Request(1, 1), c.request);
        EXPECT_EQ(c.shown, Word(g_Records.back(), 320)) << c.request << "/" << c.configured;
        EXPECT_EQ(c.ms, s_LsimNotification[Word(g_Records.back(), 4)].v_TimeoutMs);
    }
}

TEST_F(Notif, TheNetworkGetsTheUsersAnswerOrTheDefault) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t code;
        uint32_t answer;
    } cases[] = {
        {"refused", 1, 0, 0},
        {"allowed", 2, 1, 1},
        {"no answer, allowed by default", 1, 2, 1},
        {"no answer, refused by default", 2, 2, 0},
        {"no answer, another default kind", 3, 2, 0},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        g_Answers.clear();
        Arrive(id, Request(1, c.kind));
        const uint32_t handle = Word(g_Records.back(), 4);
        Answer(c.code, handle);
        ASSERT_EQ(1u, g_Answers.size()) << c.what;
        EXPECT_EQ(id, g_Answers[0].first) << c.what;
        EXPECT_EQ(c.answer, g_Answers[0].second) << c.what;
        EXPECT_EQ(0, Timers(handle)) << c.what;
        EXPECT_EQ(0u, vg_LSIM_Notification_Count) << c.what;
        EXPECT_EQ(0u, s_LsimNotification[handle].v_Pending) << c.what;
        EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries()) << c.what;
        ++id;
    }
}

TEST_F(Notif, ATimeOutAnswersTheDefaultAndWithdrawsTheNotification) {
    struct Case {
        uint32_t kind;
        uint32_t answer;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {0, 0}};
    for (const Case& c : cases) {
        g_Answers.clear();
        g_Records.clear();
        Arrive(7, Request(1, c.kind));
        lsim05_07NotificationExpired(0);
        ASSERT_EQ(1u, g_Answers.size()) << c.kind;
        EXPECT_EQ(std::make_pair(7u, c.answer), g_Answers[0]) << c.kind;
        ASSERT_EQ(2u, g_Records.size());
        EXPECT_EQ(Withdrawal(0), g_Records[1]);
        EXPECT_EQ(0u, vg_LSIM_Notification_Count);
        EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries()) << c.kind;
        lsim12_02StopTimer(0, 3);  // the pool frees the slot after its callback
        // A second expiry finds nothing pending.
        lsim05_07NotificationExpired(0);
        EXPECT_EQ(1u, g_Answers.size());
    }
    EXPECT_TRUE(
        traces.lsim("lsim05_07NotificationExpired: Unexpected flow for 3 Default "
                    "Notification Type"));
}

TEST_F(Notif, DefaultKindsOtherThanAllowedOrRefusedNeverExhaustTheSessionEntries) {
    for (uint32_t i = 0; i < 2 * LSIM_NUM_NOTIF_SESSIONS + 1; ++i) {
        Arrive(1000 + i, Request(1, 3));
        if (i % 2 == 0) {
            lsim05_07NotificationExpired(0);
            lsim12_02StopTimer(0, 3);
        } else {
            Answer(2, 0);
        }
    }
    ASSERT_EQ(2 * LSIM_NUM_NOTIF_SESSIONS + 1, g_Answers.size());
    for (const auto& a : g_Answers) EXPECT_EQ(0u, a.second);
    EXPECT_EQ(1000u + 2 * LSIM_NUM_NOTIF_SESSIONS, g_Answers.back().first);
}

TEST_F(Notif, ASixthVerificationIsAnsweredAtOnceWithItsDefault) {
    for (uint32_t i = 0; i < 5; ++i) Arrive(i, Request(1, 2));
    EXPECT_EQ(5u, vg_LSIM_Notification_Count);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(1, Timers(i));
    Arrive(50, Request(1, 1));
    Arrive(51, Request(1, 2));
    EXPECT_TRUE(traces.lsim("lsim05_02NotfiyReq: Notif Handle not available!"));
    EXPECT_EQ(5u, g_Records.size());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{50, 1}, {51, 0}}), g_Answers);
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS) - 5, FreeEntries());
}

TEST_F(Notif, AVerificationWithAnyNonZeroFlagIsAnsweredAtOnceWhenNoSlotIsFree) {
    for (uint32_t i = 0; i < 5; ++i) Arrive(i, Request(1, 2));
    Arrive(60, Request(2, 1));
    Arrive(61, Request(0x80000000, 2));
    Arrive(62, Request(0, 1));  // notification only: nothing to answer
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{60, 1}, {61, 0}}), g_Answers);
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS) - 5, FreeEntries());
}

void OtherOwner(uint32_t) {}

TEST_F(Notif, AVerificationWhoseAnswerTimerCannotStartExpiresAtOnce) {
    struct Case {
        const char* what;
        void (*prepare)();
    } cases[] = {
        {"all 20 pool timers in use",
         [] {
             for (int32_t i = 0; i < 20; ++i)
                 ASSERT_EQ(1, lsim12_01StartTimer(OtherOwner, 100 + i, 3600000u, 1));
         }},
        // With no module at LSIM's id the messaging service starts no timer for it.
        {"the messaging service refuses the timer", [] { AgpsShutdownAllFsm(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Answers.clear();
        g_Records.clear();
        lsim12_00TimersInit();
        c.prepare();
        Arrive(70, Request(1, 2), 60000);
        // Shown, then at once answered with its default and withdrawn.
        ASSERT_EQ(2u, g_Records.size());
        EXPECT_EQ(3u, Word(g_Records[0], 8));
        EXPECT_EQ(Withdrawal(0), g_Records[1]);
        EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{70, 0}}), g_Answers);
        EXPECT_EQ(0u, s_LsimNotification[0].v_Pending);
        EXPECT_EQ(0u, vg_LSIM_Notification_Count);
        EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries());
        EXPECT_EQ(0, Timers(0));
    }
}

TEST_F(Notif, ANotificationOnlyRequestNeedsNoAnswerAndKeepsNothing) {
    Arrive(3, Request(0, 2));
    ASSERT_EQ(1u, g_Records.size());
    EXPECT_EQ(1u, Word(g_Records[0], 8));
    EXPECT_EQ(0, Timers(0));
    EXPECT_EQ(0u, vg_LSIM_Notification_Count);
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries());
    EXPECT_TRUE(g_Answers.empty());
    // Its slot is still free for the next one.
    Arrive(4, Request(1, 1));
    EXPECT_EQ(0u, Word(g_Records[1], 4));
}

TEST_F(Notif, WithoutAUserAVerificationGetsItsDefaultAndANotificationIsDropped) {
    GNS_NotificationInitialize(nullptr);
    Arrive(5, Request(1, 1));
    Arrive(6, Request(1, 2));
    Arrive(7, Request(0, 1));
    Arrive(8, Request(2, 1));
    Arrive(9, Request(0xFFFFFFFF, 2));
    EXPECT_TRUE(traces.lsim("lsim05_02NotfiyReq: Notification Callback Not Registered"));
    // Any flag but 0 asks for a verification: the network waits for its answer.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{5, 1}, {6, 0}, {8, 1}, {9, 0}}),
              g_Answers);
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries());
    EXPECT_TRUE(g_Records.empty());
}

TEST_F(Notif, AnswersForHandlesThatAreNotPendingAreIgnored) {
    Arrive(9, Request(1, 1));
    for (uint32_t handle : {7u, 1u, 5u}) {
        traces.clear();
        Answer(1, handle);
        EXPECT_TRUE(traces.lsim("lsim05_04HandleUserAnswer: No pending notification")) << handle;
    }
    EXPECT_TRUE(g_Answers.empty());
    EXPECT_EQ(1u, vg_LSIM_Notification_Count);
}

TEST_F(Notif, AnAbortEndsTheSlotSilentlyAndANewVerificationRunsItsFullTime) {
    Abort(1);
    EXPECT_TRUE(traces.lsim("lsim05_06NotifyAbortInd: No active Notification sessions"));
    Arrive(21, Request(1, 1), 5000);
    Arrive(22, Request(1, 1), 5000);
    Abort(99);
    EXPECT_TRUE(traces.lsim("lsim05_06NotifyAbortInd: Notification Session Not Found!"));
    Abort(21);
    EXPECT_EQ(0, Timers(0));
    EXPECT_EQ(1, Timers(1));
    EXPECT_EQ(1u, vg_LSIM_Notification_Count);
    EXPECT_TRUE(g_Answers.empty());
    EXPECT_EQ(2u, g_Records.size());  // no withdrawal
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS) - 1, FreeEntries());

    Arrive(23, Request(1, 2), 60000);
    EXPECT_EQ(0u, Word(g_Records.back(), 4));
    EXPECT_EQ(60u, Word(g_Records.back(), 320));
    EXPECT_EQ(60000u, s_LsimNotification[0].v_TimeoutMs);
    EXPECT_EQ(1, Timers(0));
}

TEST_F(Notif, LsimsStopRefusesAndWithdrawsEveryPendingNotification) {
    Arrive(31, Request(1, 1));
    Arrive(32, Request(0, 1));
    Arrive(33, Request(1, 1));
    g_Records.clear();
    lsim05_10DeInitNotifSessions();
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{31, 0}, {33, 0}}), g_Answers);
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{Withdrawal(0), Withdrawal(1)}), g_Records);
    EXPECT_EQ(0, Timers(0) + Timers(1));
    EXPECT_EQ(0u, vg_LSIM_Notification_Count);
    EXPECT_EQ(int(LSIM_NUM_NOTIF_SESSIONS), FreeEntries());
}

TEST_F(Notif, AModemNotificationReachesTheUserAsAKindTwoRecord) {
    GnsLsimModemNotifInd m{};
    m.v_Type = 4;
    m.v_PosMethod = 9;
    AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_MODEM_NOTIF_IND, &m};
    lsim05_13ModemNotifInd(&obj);
    std::vector<uint8_t> expect(LSIM_NOTIF_RECORD_BYTES, 0);
    expect[0] = 2;
    expect[4] = 4;
    expect[8] = 9;
    ASSERT_EQ(1u, g_Records.size());
    EXPECT_EQ(expect, g_Records[0]);
    GNS_NotificationInitialize(nullptr);
    lsim05_13ModemNotifInd(&obj);
    EXPECT_TRUE(traces.lsim("lsim05_13ModemNotifInd: Notification Callback Not Registered"));
    EXPECT_EQ(1u, g_Records.size());
}

TEST_F(Notif, TheUsersAnswerIsPostedAsACodeOnlyWhileAUserIsRegistered) {
    GNS_NotificationUserAnswer(0, 3);
    GNS_NotificationUserAnswer(1, 4);
    GNS_NotificationUserAnswer(7, 2);
    GNS_NotificationInitialize(nullptr);
    GNS_NotificationUserAnswer(1, 1);
    EXPECT_TRUE(traces.lsim("GNS_NotificationUserAnswer:Notif Functionality Not Registered"));
    AgpsShutdownAllFsm();
    EXPECT_EQ((std::vector<uint32_t>{0x003, 0x104, 0x202}), g_Posted);
    const AgpsFsmEntry table[] = {
        {0xAE, LSIM_MODULE_ID, kScriptedRows, nullptr, nullptr, 22, {nullptr, nullptr}},
        {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
    };
    ASSERT_EQ(1, AgpsSpawnFsm(table));  // for TearDown
}

}  // namespace
