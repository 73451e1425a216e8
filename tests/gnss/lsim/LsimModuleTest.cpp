// LSIM in the messaging service, with the product's LSIM row beside a scripted GNM at 0x80: its
// start, the order of calls made before it has started, its answers to the requests it does not
// serve, and the GNS_* calling model.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GnmHandlers.h"
#include "LsimTraces.h"
#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04ecall.h"
#include "lsim12timers.h"
#include "lsim13config.h"

namespace {

constexpr uint8_t kGnm = 0x80;

// What the scripted GNM received from LSIM.
struct GnmSeen {
    uint32_t id;
    uint8_t src;
    uint32_t session;
    uint32_t result;
};

struct GnmInbox {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<GnmSeen> seen;

    // Waits until n messages have arrived; the bound only keeps a broken build from hanging.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::minutes(2), [&] { return seen.size() >= n; });
    }
};
GnmInbox* g_Inbox = nullptr;

const AgpsFsmStateRow* ScriptedGnm(AgpsFsmObject* p_Obj) {
    GnmSeen s{p_Obj->msgId, 0, 0, 0};
    if (p_Obj->p_MsgData != nullptr) {
        s.src = static_cast<const AgpsFsmMsgHdr*>(p_Obj->p_MsgData)->srcModule;
        // Each answer LSIM sends here begins with the session id and the result.
        const uint32_t* words = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(p_Obj->p_MsgData) + sizeof(AgpsFsmMsgHdr));
        s.session = words[0];
        s.result = words[1];
        GnmLsim_FreeNestedBlocks(p_Obj->msgId, p_Obj->p_MsgData);
    }
    std::lock_guard<std::mutex> lock(g_Inbox->mu);
    g_Inbox->seen.push_back(s);
    g_Inbox->cv.notify_all();
    return nullptr;
}

const AgpsFsmStateRow kScriptedGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedGnm, 0u},
};

// LSIM's hook as the product has it, followed by calls a client makes before LSIM has handled
// its start message.
void InitThenEarlyCalls() {
    lsim0_01Init();
    GNS_EcallStart(1);
    GNS_EcallStop(1);
    GNS_EcallStart(2);
}

// The product's LSIM row (with the hook given) and the scripted GNM.
class LsimModule {
public:
    explicit LsimModule(void (*p_Init)(void) = lsim0_01Init) {
        const AgpsFsmEntry table[] = {
            {0xAE, LSIM_MODULE_ID, a_LSIMInitState, p_Init, lsim0_02DeInit, 22, {nullptr, nullptr}},
            {0xAE, kGnm, kScriptedGnmRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        g_Inbox = &m_inbox;
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    ~LsimModule() {
        stop();
        g_Inbox = nullptr;
    }
    bool spawned() const { return m_spawned; }
    // Every message posted so far is handled before the modules stop.
    void stop() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
    }
    GnmInbox& inbox() { return m_inbox; }

private:
    GnmInbox m_inbox;
    bool m_spawned = false;
};

template <typename T>
T* Block(size_t count = 1) {
    return static_cast<T*>(calloc(count, sizeof(T)));
}

// Posts a payload as GNM does.
template <typename T>
void PostFromGnm(uint32_t id, T* payload) {
    ASSERT_EQ(1, AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, id, payload));
}

void PostMoStart(uint32_t session) {
    GnmLsimMoStartReq* req = static_cast<GnmLsimMoStartReq*>(PORTICO_CALLOC(1, sizeof *req));
    req->v_SessionId = session;
    req->v_Flags = GNM_LSIM_MO_ASSIST;
    req->aidReq.p_Flags = Block<uint8_t>(AID_REQ_NUM_FLAGS);
    req->aidReq.p_Gps = Block<GnssAidRequest>();
    req->aidReq.p_Beidou = Block<GnssAidRequest>();
    PostFromGnm(GNM_LSIM_MO_START_REQ, req);
}

void PostTplocReq(uint32_t session) {
    GnmLsimTplocReq* req = static_cast<GnmLsimTplocReq*>(PORTICO_CALLOC(1, sizeof *req));
    req->v_SessionId = session;
    req->p_Texts = Block<GnmLsimClientTexts>();
    PostFromGnm(GNM_LSIM_RETRIVE_TPLOC_REQ, req);
}

void PostTrigStart(uint32_t session) {
    GnmLsimTrigStartReq* req = static_cast<GnmLsimTrigStartReq*>(PORTICO_CALLOC(1, sizeof *req));
    req->v_SessionId = session;
    req->p_Periodic = Block<TriggerPeriodicParams>();
    req->p_AreaEvent = Block<TriggerAreaEventParams>();
    req->p_AreaEvent->v_NumAreas = 2;
    req->p_AreaEvent->p_Areas = Block<TriggerTargetArea>(2);
    req->p_AreaEvent->p_Areas[0].v_Shape = TRIGGER_AREA_CIRCLE;
    req->p_AreaEvent->p_Areas[1].v_Shape = TRIGGER_AREA_POLYGON;
    req->p_AreaEvent->p_Areas[1].u.polygon.v_NumPoints = 3;
    req->p_AreaEvent->p_Areas[1].u.polygon.p_Points = Block<TriggerAreaPoint>(3);
    req->v_NumThirdParties = 2;
    req->a_ThirdParties[0] = Block<GnmLsimThirdParty>();
    req->a_ThirdParties[1] = Block<GnmLsimThirdParty>();
    req->p_Texts = Block<GnmLsimClientTexts>();
    PostFromGnm(GNM_LSIM_TRIGGERED_START_REQ, req);
}

void PostTrigStop(uint32_t session) {
    GnmLsimTrigSessionMsg* req =
        static_cast<GnmLsimTrigSessionMsg*>(PORTICO_CALLOC(1, sizeof *req));
    req->v_SessionId = session;
    req->v_SessionType = 1;
    PostFromGnm(GNM_LSIM_TRIGGERED_STOP_REQ, req);
}

// The LSIM trace texts in the order they were traced, restricted to those wanted.
std::vector<std::string> InOrder(const lsimtest::LsimTraces& traces,
                                 const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const std::string& t : traces.texts(LBS_OSA_TRACE_MOD_LSIM))
        if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) out.push_back(t);
    return out;
}

TEST(LsimModule, CallsMadeBeforeTheStartMessageIsHandledRunAfterTheStartRoutineInOrder) {
    lsimtest::LsimTraces traces;
    {
        LsimModule lsim(InitThenEarlyCalls);
        ASSERT_TRUE(lsim.spawned());
    }
    const std::vector<std::string> expected = {
        "LSIM-MSC:LSIM_INIT_REQ --> LSIM",
        "+lsim1_04InitRoutine",
        "-lsim1_04InitRoutine",
        "LSIM-MSC:GNS_LSIM_ECALL_START_IND --> LSIM",
        "LSIM-MSC:GNS_LSIM_ECALL_STOP_IND --> LSIM",
        "LSIM-MSC:GNS_LSIM_ECALL_START_IND --> LSIM",
        // The stop at shutdown.
        "LSIM-MSC:LSIM_DEINIT_REQ --> LSIM",
        "+lsim1_05DeInitRoutine",
        "-lsim1_05DeInitRoutine",
    };
    EXPECT_EQ(expected, InOrder(traces, expected));
}

TEST(LsimModule, RequestsLsimDoesNotServeAreRefusedAtOnceAndTheirBlocksFreed) {
    lsimtest::LsimTraces traces;
    LsimModule lsim;
    ASSERT_TRUE(lsim.spawned());
    PostMoStart(11);
    PostTrigStop(13);  // gets no answer
    PostTplocReq(12);
    PostTrigStart(13);
    ASSERT_TRUE(lsim.inbox().WaitFor(3));
    lsim.stop();

    const struct {
        uint32_t id;
        uint32_t session;
        uint32_t result;
    } expected[] = {
        {GNM_LSIM_MO_START_CNF, 11, 1},
        {GNM_LSIM_RETRIVE_TPLOC_CNF, 12, 3},
        {GNM_LSIM_TRIGGERED_START_CNF, 13, 3},
    };
    const std::vector<GnmSeen>& seen = lsim.inbox().seen;
    ASSERT_EQ(3u, seen.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].id, seen[i].id);
        EXPECT_EQ(LSIM_MODULE_ID, seen[i].src);
        EXPECT_EQ(expected[i].session, seen[i].session);
        EXPECT_EQ(expected[i].result, seen[i].result);
    }
    for (const char* text :
         {"LSIM-MSC:GNM_LSIM_MO_START_REQ --> LSIM", "LSIM-MSC:GNM_LSIM_MO_START_CNF --> GNM",
          "LSIM-MSC:GNM_LSIM_RETRIVE_TPLOC_REQ --> LSIM",
          "LSIM-MSC:GNM_LSIM_RETRIVE_TPLOC_CNF --> GNM",
          "LSIM-MSC:GNM_LSIM_TRIGGERED_START_REQ --> LSIM",
          "LSIM-MSC:GNM_LSIM_TRIGGERED_START_CNF --> GNM",
          "LSIM-MSC:GNM_LSIM_TRIGGERED_STOP_REQ --> LSIM"})
        EXPECT_TRUE(traces.lsim(text)) << text;
}

// Fails the allocations made by the function named, every one of them.
struct FailIn {
    const char* function;
    int failures = 0;
};
bool FailInFunction(void* context, const char* function) {
    FailIn* f = static_cast<FailIn*>(context);
    if (strcmp(function, f->function) != 0) return false;
    ++f->failures;
    return true;
}

TEST(LsimModule, WithoutItsStartMessageLsimRunsTheStartRoutineInItsHook) {
    lsimtest::LsimTraces traces;
    memset(vg_LSIM_TimerArray, 0, sizeof vg_LSIM_TimerArray);
    memset(g_LsimAsstReqMaskMsb, 0, sizeof g_LsimAsstReqMaskMsb);
    FailIn fail{"PostOwnRequest"};
    portico_SetCallocFailHook(FailInFunction, &fail);
    {
        LsimModule lsim;
        portico_SetCallocFailHook(nullptr, nullptr);
        ASSERT_TRUE(lsim.spawned());
        EXPECT_EQ(1, fail.failures);
        // Started: the pool's ids assigned and the default masks set.
        for (uint32_t i = 0; i < LSIM_NUM_TIMERS; ++i)
            EXPECT_EQ(LSIM_TIMER_ID(i), vg_LSIM_TimerArray[i].v_TimerId) << i;
        EXPECT_EQ(0x06u, g_LsimAsstReqMaskMsb[0]);
        EXPECT_EQ(0x0231u, g_LsimAsstReqMaskMsb[2]);
    }
    EXPECT_TRUE(traces.lsim("-lsim1_04InitRoutine"));
    EXPECT_FALSE(traces.lsim("LSIM-MSC:LSIM_INIT_REQ --> LSIM"));
}

TEST(GnsCallingModel, AFailedAllocationPostsNothing) {
    lsimtest::LsimTraces traces;
    LsimModule lsim;
    ASSERT_TRUE(lsim.spawned());
    FailIn fail{"GNS_EcallStart"};
    portico_SetCallocFailHook(FailInFunction, &fail);
    GNS_EcallStart(5);
    GNS_EcallStop(5);
    portico_SetCallocFailHook(nullptr, nullptr);
    lsim.stop();
    EXPECT_EQ(1, fail.failures);
    EXPECT_FALSE(traces.lsim("LSIM-MSC:GNS_LSIM_ECALL_START_IND --> LSIM"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNS_LSIM_ECALL_STOP_IND --> LSIM"));
}

// A GNS_* call whose message carries two nested blocks, as the later entry points build theirs.
struct TwoBlockMsg {
    AgpsFsmMsgHdr hdr;
    uint8_t* p_First;
    uint32_t* p_Second;
};
uint8_t TwoBlockCall(uint32_t msgId) {
    LsimGnsCall call{};
    TwoBlockMsg* msg = LSIM_GNS_ALLOC(&call, TwoBlockMsg, 1);
    uint8_t* first = LSIM_GNS_ALLOC(&call, uint8_t, 16);
    uint32_t* second = LSIM_GNS_ALLOC(&call, uint32_t, 4);
    if (msg != nullptr) {
        msg->p_First = first;
        msg->p_Second = second;
    }
    return lsim0_11GnsPost(&call, msgId);
}

// Each case leaves nothing allocated behind (shown by the leak checker of the sanitizer build).
TEST(GnsCallingModel, EveryBlockOfAFailedCallIsFreed) {
    lsimtest::LsimTraces traces;
    // No module runs: the post itself is refused, after every allocation succeeded.
    EXPECT_EQ(0, TwoBlockCall(GNS_LSIM_ECALL_START_IND));
    // An allocation after the payload fails.
    int calls = 0;
    portico_SetCallocFailHook(
        [](void* context, const char*) { return ++*static_cast<int*>(context) == 3; }, &calls);
    EXPECT_EQ(0, TwoBlockCall(GNS_LSIM_ECALL_START_IND));
    portico_SetCallocFailHook(nullptr, nullptr);
    EXPECT_EQ(3, calls);
}

void RecordEvent(uint32_t event);
std::vector<uint32_t> g_Events;
void RecordEvent(uint32_t event) {
    g_Events.push_back(event);
}

TEST(GnsCallingModel, ANullCallbackDeRegistersAndLaterEventsAreDroppedWithTheClientsText) {
    lsimtest::LsimTraces traces;
    g_Events.clear();
    EXPECT_EQ(1, GNS_AsstOsSrcInitialize(RecordEvent));
    GNS_ExecuteOsAsstCallback(E_gnsAsst_OS_REF_LOCATION);
    EXPECT_FALSE(traces.lsim("GNS_AsstOsSrcInitialize:Null callback Pointer, De-registering"));
    EXPECT_EQ(1, GNS_AsstOsSrcInitialize(nullptr));
    GNS_ExecuteOsAsstCallback(E_gnsAsst_OS_REF_TIME);
    EXPECT_EQ(std::vector<uint32_t>{E_gnsAsst_OS_REF_LOCATION}, g_Events);
    EXPECT_TRUE(traces.lsim("GNS_AsstOsSrcInitialize:Null callback Pointer, De-registering"));
    const auto lines = traces.lines();
    const auto dropped = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.text == "GNS_ExecuteOsAsstCallback:OS Asst Functionality Not Registered";
    });
    ASSERT_NE(lines.end(), dropped);
    EXPECT_EQ(LBS_OSA_SEV_WARNING, dropped->severity);
}

TEST(GnsCallingModel, EachClientHasItsOwnNotRegisteredText) {
    const struct {
        LsimGnsClient client;
        const char* text;
    } cases[] = {
        {LSIM_GNS_CLIENT_OS_ASST, "F:OS Asst Functionality Not Registered"},
        {LSIM_GNS_CLIENT_CP, "F:CP Functionality Not Registered"},
        {LSIM_GNS_CLIENT_POSP, "F:POSP Functionality Not Registered"},
        {LSIM_GNS_CLIENT_FA, "F:FA Functionality Not Registered"},
        {LSIM_GNS_CLIENT_FTA, "F:FTA Functionality Not Registered"},
        {LSIM_GNS_CLIENT_DATA_CONN, "F:DataConn Functionality Not Registered"},
        {LSIM_GNS_CLIENT_EPDN, "F:Epdn Functionality Not Registered"},
        {LSIM_GNS_CLIENT_NOTIF, "F:Notif Functionality Not Registered"},
        {LSIM_GNS_CLIENT_CPEX, "F:CpEx Functionality Not Registered"},
        {LSIM_GNS_CLIENT_WL, "F:WL Functionality Not Registered"},
        {LSIM_GNS_CLIENT_CI, "F:CI Functionality Not Registered"},
        {LSIM_GNS_CLIENT_SIM_INFO, "F:SimInfo Functionality Not Registered"},
        {LSIM_GNS_CLIENT_SIB16, "F:SIB16 Functionality Not Registered"},
    };
    for (const auto& c : cases) {
        lsimtest::LsimTraces traces;
        lsim0_13TraceNotRegistered(c.client, "F", LBS_OSA_SEV_ERROR);
        const auto lines = traces.lines();
        ASSERT_EQ(1u, lines.size()) << c.text;
        EXPECT_EQ(c.text, lines[0].text);
        EXPECT_EQ(LBS_OSA_SEV_ERROR, lines[0].severity);
    }
}

// Every id that LSIM sends GNM with nested blocks and that no GNM state lists: GNM's default row
// frees and clears each block.
TEST(GnmDefaultRow, FreesTheNestedBlocksOfEveryLsimIdItReceives) {
    struct Case {
        uint32_t id;
        void* payload;
        std::vector<void**> blocks;
    };
    auto* eph = Block<LsimGnmGnssEphInd>();
    eph->p_Elements = reinterpret_cast<GnssEphElement*>(calloc(2, 100));
    auto* navm = Block<LsimGnmNavModelInd>();
    navm->p_Elements = reinterpret_cast<GpsEphElement*>(calloc(2, 84));
    auto* alm = Block<LsimGnmAlmanacInd>();
    alm->p_Elements = reinterpret_cast<GpsAlmElement*>(calloc(2, 36));
    alm->p_GlobalHealth = Block<uint8_t>(GPS_GLOBAL_HEALTH_BYTES);
    auto* galm = Block<LsimGnmGnssAlmInd>();
    galm->p_Elements = reinterpret_cast<GnssAlmElement*>(calloc(2, 36));
    auto* gtime = Block<LsimGnmGnssTimeInd>();
    gtime->time.p_NetworkTime = reinterpret_cast<NetworkTime*>(calloc(1, 32));
    gtime->time.p_CellTime = reinterpret_cast<CellTime*>(calloc(1, 24));
    auto* fta = Block<LsimGnmFtaPulseInd>();
    fta->gpsTime.p_NetworkTime = reinterpret_cast<NetworkTime*>(calloc(1, 32));
    fta->gpsTime.p_CellTime = reinterpret_cast<CellTime*>(calloc(1, 24));
    fta->gnssTime.p_NetworkTime = reinterpret_cast<NetworkTime*>(calloc(1, 32));
    fta->gnssTime.p_CellTime = reinterpret_cast<CellTime*>(calloc(1, 24));
    auto* trig = Block<LsimGnmTriggeredStartInd>();
    trig->p_Periodic = Block<TriggerPeriodicParams>();
    trig->p_AreaEvent = Block<TriggerAreaEventParams>();
    trig->p_AreaEvent->v_NumAreas = 1;
    trig->p_AreaEvent->p_Areas = Block<TriggerTargetArea>();
    trig->p_AreaEvent->p_Areas[0].v_Shape = TRIGGER_AREA_POLYGON;
    trig->p_AreaEvent->p_Areas[0].u.polygon.p_Points = Block<TriggerAreaPoint>(4);

    std::vector<Case> cases = {
        {LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND, eph, {reinterpret_cast<void**>(&eph->p_Elements)}},
        {LSIM_GNM_POSN_ASSIST_NAVM_IND, navm, {reinterpret_cast<void**>(&navm->p_Elements)}},
        {LSIM_GNM_POSN_ASSIST_ALMANAC_IND,
         alm,
         {reinterpret_cast<void**>(&alm->p_Elements),
          reinterpret_cast<void**>(&alm->p_GlobalHealth)}},
        {LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND, galm, {reinterpret_cast<void**>(&galm->p_Elements)}},
        {LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND,
         gtime,
         {reinterpret_cast<void**>(&gtime->time.p_NetworkTime),
          reinterpret_cast<void**>(&gtime->time.p_CellTime)}},
        {LSIM_GNM_FTA_PULSE_IND,
         fta,
         {reinterpret_cast<void**>(&fta->gpsTime.p_NetworkTime),
          reinterpret_cast<void**>(&fta->gpsTime.p_CellTime),
          reinterpret_cast<void**>(&fta->gnssTime.p_NetworkTime),
          reinterpret_cast<void**>(&fta->gnssTime.p_CellTime)}},
        {LSIM_GNM_TRIGGER_PARAMS_IND,
         trig,
         {reinterpret_cast<void**>(&trig->p_Periodic),
          reinterpret_cast<void**>(&trig->p_AreaEvent)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        AgpsFsmObject obj{kGnm, c.id, c.payload};
        Gnm01_01DefaultMsgHandler(&obj);
        for (void** block : c.blocks) EXPECT_EQ(nullptr, *block);
        free(c.payload);
    }
}

}  // namespace
