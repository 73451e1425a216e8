// SUPL, the positioning-protocol client and the data connections: the client's requests reaching
// GNM and its four events coming back (product LSIM row beside a scripted GNM), the closing of
// its sessions, the data-connection calls and what LSIM does with their messages, SUPL start and
// stop, and the context operations that nothing in the daemon calls.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "LsimWithScriptedGnm.h"
#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04posn.h"
#include "lsim09dc.h"
#include "lsim09posp.h"
#include "lsim09supl.h"
#include "lsim09suplctx.h"
#include "lsim11sessions.h"
#include "lsim13config.h"
#include "lsim17siminfo.h"
#include "lsim21ppdu.h"

namespace {

constexpr uint8_t kGnm = 0x80;

// ---------------------------------------------------------------------------------------------
// What the clients and the scripted GNM saw

struct Seen {
    uint32_t id;
    std::vector<uint8_t> bytes;  // the event's `length` bytes, or the message's payload
    uint32_t word(size_t offset) const {
        uint32_t w = 0;
        if (offset + 4 <= bytes.size()) memcpy(&w, bytes.data() + offset, 4);
        return w;
    }
};

struct Inbox {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Seen> seen;
    void add(uint32_t id, const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        std::lock_guard<std::mutex> lock(mu);
        seen.push_back(Seen{id, std::vector<uint8_t>(b, b + (b != nullptr ? n : 0))});
        cv.notify_all();
    }
    // The bound only keeps a broken build from hanging.
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::minutes(2), [&] { return seen.size() >= n; });
    }
    std::vector<Seen> all() {
        std::lock_guard<std::mutex> lock(mu);
        return seen;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mu);
        seen.clear();
    }
};

Inbox g_Posp;   // positioning-protocol events
Inbox g_Dc;     // data-connection events
Inbox g_Epdn;   // emergency-PDN events
Inbox g_ToGnm;  // messages LSIM sent to GNM

void Posp(uint32_t event, uint32_t length, void* p_Data) {
    g_Posp.add(event, p_Data, length);
}
void Dc(uint32_t event, uint32_t length, void* p_Data) {
    g_Dc.add(event, p_Data, length);
}
void Epdn(uint32_t event, uint32_t length, void* p_Data) {
    g_Epdn.add(event, p_Data, length);
}
void Codec(uint32_t, uint32_t, void*) {}

template <typename T>
T* Msg() {
    return static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
}

// GNM answers every positioning request at once: an MS-based start with its confirm, a position
// that is not final and an aid request for reference time; an MS-assisted start with its
// confirm and a final measurement result; an abort with its confirm.
const AgpsFsmStateRow* ScriptedGnm(AgpsFsmObject* p_Obj) {
    const uint32_t id = p_Obj->msgId;
    g_ToGnm.add(id, p_Obj->p_MsgData, sizeof(AgpsFsmMsgHdr) + 4);
    const uint32_t slot = p_Obj->p_MsgData != nullptr
                              ? static_cast<const GnmLsimSessionMsg*>(p_Obj->p_MsgData)->v_SessionId
                              : 0u;
    GnmLsim_FreeNestedBlocks(id, p_Obj->p_MsgData);
    auto send = [](uint32_t answer, void* payload) {
        AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, answer, payload);
    };
    if (id == LSIM_GNM_POSN_START_MSB_GNSS_REQ) {
        GnmLsimStartCnf* cnf = Msg<GnmLsimStartCnf>();
        cnf->v_SessionId = slot;
        send(LSIM_GNM_POSN_START_MSB_GNSS_CNF, cnf);
        GnmLsimGnssPosInd* pos = Msg<GnmLsimGnssPosInd>();
        pos->v_SessionId = slot;
        send(GNM_LSIM_POSN_GNSS_POS_IND, pos);
        GnmLsimGnssAidReqInd* aid = Msg<GnmLsimGnssAidReqInd>();
        aid->v_SessionId = slot;
        aid->aidReq.p_Flags = static_cast<uint8_t*>(calloc(AID_REQ_NUM_FLAGS, 1));
        aid->aidReq.p_Flags[AID_REQ_FLAG_REF_TIME] = 1;
        send(GNM_LSIM_POSN_GNSS_AID_REQ_IND, aid);
    } else if (id == LSIM_GNM_POSN_START_MSA_GNSS_REQ) {
        GnmLsimStartCnf* cnf = Msg<GnmLsimStartCnf>();
        cnf->v_SessionId = slot;
        send(LSIM_GNM_POSN_START_MSA_GNSS_CNF, cnf);
        GnmLsimMsrResultInd* msr = Msg<GnmLsimMsrResultInd>();
        msr->v_SessionId = slot;
        msr->result.v_FinalReport = 1;
        send(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, msr);
    } else if (id == LSIM_GNM_POSN_ABORT_REQ) {
        GnmLsimSessionMsg* cnf = Msg<GnmLsimSessionMsg>();
        cnf->v_SessionId = slot;
        send(LSIM_GNM_POSN_ABORT_CNF, cnf);
    }
    return nullptr;
}

const AgpsFsmStateRow kScriptedGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedGnm, 0u},
};

LocInfoRequest Request(uint32_t locationType) {
    LocInfoRequest r{};
    r.v_LocationType = locationType;
    r.v_ReportAmount = 1;
    r.v_HorAcc = 20;
    r.v_HorAccConf = 68;
    r.v_VerAcc = 255;
    r.v_VerAccConf = 255;
    r.v_ResponseTime = 16000;
    r.v_ReportingType = 1;
    r.v_ShapeTypes = 31;
    r.v_Gnss = 0x01;
    return r;
}

// The product's LSIM row, started by its own hook, and the scripted GNM. Every client is
// registered; network sessions are allowed.
class Supl : public ::testing::Test {
protected:
    void SetUp() override {
        for (Inbox* in : {&g_Posp, &g_Dc, &g_Epdn, &g_ToGnm}) in->clear();
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        g_LsimUserConfig.u32_Capabilities = 0x81;
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
        lsim11_21ClearAsstReqTime();
        GNS_PospInitialize(Posp);
        GNS_DcInitialize(Dc);
        GNS_EpdnInitialize(Epdn);
        ASSERT_TRUE(m_modules.start());
    }
    void TearDown() override {
        stop();
        GNS_PospInitialize(nullptr);
        GNS_DcInitialize(nullptr);
        GNS_EpdnInitialize(nullptr);
        vg_GnsPpduCallback.store(nullptr);
    }
    // Everything posted so far has been handled.
    void stop() { m_modules.stop(); }
    std::vector<Seen> toGnm(uint32_t id) {
        std::vector<Seen> out;
        for (const Seen& s : g_ToGnm.all())
            if (s.id == id) out.push_back(s);
        return out;
    }
    uint8_t severityOf(const std::string& text) const {
        for (const auto& l : traces.lines())
            if (l.module == LBS_OSA_TRACE_MOD_LSIM && l.text == text) return l.severity;
        return 0;
    }

    // Only the scripted GNM, for LSIM's operations run on this thread.
    void spawnGnmOnly() { ASSERT_TRUE(m_modules.startGnmOnly()); }

    lsimtest::LsimTraces traces;

private:
    lsimtest::LsimWithScriptedGnm m_modules{
        {kScriptedGnmRows, a_LSIMInitState, lsim0_01Init, /*lsimFirst=*/true}};
};

// ---------------------------------------------------------------------------------------------
// The positioning-protocol client

TEST_F(Supl, PospRequestsReachGnmAsItsSessionsAndEveryAnswerComesBackAsItsEvent) {
    const LocInfoRequest msb = Request(1);
    GNS_PospLocReq(7, &msb, 0);
    ASSERT_TRUE(g_Posp.waitFor(2)) << "position and aid request";
    GNS_PospAbort(7);  // by value
    ASSERT_TRUE(g_Posp.waitFor(3));
    const LocInfoRequest msa = Request(0);
    GNS_PospLocReq(8, &msa, 0);
    ASSERT_TRUE(g_Posp.waitFor(4));
    stop();

    struct Expect {
        uint32_t event, length, nativeId;
    } const expect[] = {{2, 92, 7}, {3, 56, 7}, {0, 4, 7}, {1, 165180, 8}};
    const std::vector<Seen> events = g_Posp.all();
    ASSERT_EQ(4u, events.size());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expect[i].event, events[i].id) << i;
        EXPECT_EQ(expect[i].length, events[i].bytes.size()) << i;
        EXPECT_EQ(expect[i].nativeId, events[i].word(0)) << i;
    }
    ASSERT_EQ(1u, toGnm(LSIM_GNM_POSN_START_MSB_GNSS_REQ).size());
    ASSERT_EQ(1u, toGnm(LSIM_GNM_POSN_ABORT_REQ).size());
    // A positioning-protocol slot: the abort confirm names the SUPL handle, not a CP session.
    EXPECT_TRUE(traces.lsim("lsim2_04HandleGnssAbortCnf: SuplHandle:0x7, GnmSessionId:0, isCp:0"));
    for (const LsimGnmSession& s : vs_lsimsm_GnmSession) EXPECT_EQ(LSIM_SESSION_FREE, s.v_Type);
}

TEST_F(Supl, WithoutTheCallbackEveryPospCallIsRefusedWithItsSeverity) {
    GNS_PospInitialize(nullptr);
    const LocInfoRequest msb = Request(1);
    GNS_PospLocReq(7, &msb, 0);
    GNS_PospAbort(7);
    GNS_PospClearData();
    stop();
    EXPECT_TRUE(toGnm(LSIM_GNM_POSN_START_MSB_GNSS_REQ).empty());
    EXPECT_EQ(LBS_OSA_SEV_WARNING, severityOf("GNS_PospLocReq:POSP Functionality Not Registered"));
    EXPECT_EQ(LBS_OSA_SEV_ERROR, severityOf("GNS_PospAbort:POSP Functionality Not Registered"));
    EXPECT_EQ(LBS_OSA_SEV_ERROR, severityOf("GNS_PospClearData:POSP Functionality Not Registered"));
    EXPECT_FALSE(traces.lsim("Control Plane and/or SUPL sessions are not supported"));
    EXPECT_TRUE(traces.lsim("GNS_PospInitialize:Null callback Pointer, De-registering"));
}

TEST_F(Supl, PospClearDataOnlyTraces) {
    GNS_PospClearData();
    stop();
    EXPECT_TRUE(traces.lsim("Control Plane and/or SUPL sessions are not supported"));
    EXPECT_TRUE(g_ToGnm.all().empty());
}

// The slots as GNM sees them: {native id, owner, method, emergency}.
struct Slot {
    int32_t nativeId, type, method;
    uint8_t emergency;
};

class ClosePosp : public Supl {
protected:
    void fill(std::initializer_list<Slot> slots) {
        stop();  // the closing runs on this thread, on LSIM's state
        g_Posp.clear();
        lsim11_01InitSessionMgmt();
        uint8_t i = 0;
        for (const Slot& s : slots) {
            vs_lsimsm_GnmSession[i++] =
                LsimGnmSession{s.nativeId, s.type, s.method, s.emergency, 0x01};
        }
        g_ToGnm.clear();
        spawnGnmOnly();
    }
};

TEST_F(ClosePosp, EachCategoryEndsItsSessionsWithAnEmptyResultAnAbortAndAFreeSlotAtOnce) {
    struct Case {
        uint32_t category;
        std::vector<uint32_t> events;    // to the client, in slot order
        std::vector<uint32_t> aborts;    // GNM session ids
        std::vector<int32_t> remaining;  // types of slots 0 to 3 afterwards
    } const cases[] = {
        {4,
         {2, 1},
         {0, 1},
         {LSIM_SESSION_FREE, LSIM_SESSION_FREE, LSIM_SESSION_POSP, LSIM_SESSION_CP}},
        {255,
         {2, 1, 2},
         {0, 1, 2},
         {LSIM_SESSION_FREE, LSIM_SESSION_FREE, LSIM_SESSION_FREE, LSIM_SESSION_CP}},
        {1, {}, {}, {LSIM_SESSION_POSP, LSIM_SESSION_POSP, LSIM_SESSION_POSP, LSIM_SESSION_CP}},
    };
    for (const Case& c : cases) {
        fill({{11, LSIM_SESSION_POSP, 2, 0},
              {12, LSIM_SESSION_POSP, 1, 0},
              {13, LSIM_SESSION_POSP, 2, 1},
              {14, LSIM_SESSION_CP, 2, 0}});
        lsim1_44ClosePospSessions(c.category);
        std::vector<int32_t> types;
        for (int i = 0; i < 4; ++i) types.push_back(vs_lsimsm_GnmSession[i].v_Type);
        EXPECT_EQ(c.remaining, types) << c.category;
        stop();
        std::vector<uint32_t> events, aborts;
        for (const Seen& e : g_Posp.all()) {
            events.push_back(e.id);
            EXPECT_EQ(1u, e.bytes[e.id == 2 ? offsetof(GnssPositionResult, v_FinalReport)
                                            : offsetof(GnssMeasurementResult, v_FinalReport)])
                << "final report";
        }
        for (const Seen& s : toGnm(LSIM_GNM_POSN_ABORT_REQ)) aborts.push_back(s.word(8));
        EXPECT_EQ(c.events, events) << c.category;
        EXPECT_EQ(c.aborts, aborts) << c.category;
    }
    EXPECT_TRUE(traces.lsim("-lsim1_44ClosePospSessions: Unsupported Session Category: 1"));
}

// ---------------------------------------------------------------------------------------------
// SUPL start and stop

TEST(SuplStartStop, StartSetsBothContextsTheCountAndTheServerTableToTheirStartValues) {
    memset(s_LsimupSupl, 0x5A, sizeof s_LsimupSupl);
    vg_LSIMUP_Supl_Count = 2;
    memset(vg_lsim_SlpConfig, 0x5A, sizeof vg_lsim_SlpConfig);
    strcpy(g_LsimUserConfig.a_PlatformVersion, "board 1.2");
    g_LsimUserConfig.i32_PrefPosMethod = 0;
    lsim05_00InitSupl();
    for (const LsimSuplContext& c : s_LsimupSupl) {
        EXPECT_EQ(0xFFFFFFFFu, c.v_SuplHandle);
        EXPECT_EQ(0u, c.v_ConnState);
        EXPECT_EQ('\0', c.a_ServerAddress[0]);
        EXPECT_EQ(0u, c.v_AddressType);
        EXPECT_EQ(0u, c.v_Port);
        EXPECT_EQ(0u, c.v_Active);
        EXPECT_EQ(0u, c.v_SessionKind);
        EXPECT_EQ(127u, c.v_KindDetail);
        EXPECT_EQ(0u, c.v_Triggered);
        EXPECT_EQ(nullptr, c.p_AreaIdSets);
    }
    EXPECT_EQ(0u, vg_LSIMUP_Supl_Count);
    for (const LsimSlpConfig& slp : vg_lsim_SlpConfig) {
        EXPECT_EQ(255u, slp.v_SimId);
        EXPECT_EQ('\0', slp.a_Address[0]);
        EXPECT_EQ(0, slp.v_AddressType);
        EXPECT_EQ(7275u, slp.v_Port);
    }
    EXPECT_EQ('\0', g_LsimUserConfig.a_PlatformVersion[0]);
    EXPECT_EQ(2, g_LsimUserConfig.i32_PrefPosMethod);
}

TEST_F(Supl, StopClosesEveryPospSessionAndClearsThePospAndCodecCallbacks) {
    EXPECT_EQ(1, GNS_PpduInitialize(Codec));
    stop();
    lsim11_01InitSessionMgmt();
    vs_lsimsm_GnmSession[3] = LsimGnmSession{21, LSIM_SESSION_POSP, 2, 1, 0x01};
    lsim05_99DeInitSupl();
    EXPECT_EQ(LSIM_SESSION_FREE, vs_lsimsm_GnmSession[3].v_Type) << "emergency sessions too";
    const std::vector<Seen> events = g_Posp.all();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(2u, events[0].id);
    EXPECT_EQ(nullptr, vg_GnsPospCallback.load());
    EXPECT_EQ(nullptr, vg_GnsPpduCallback.load());
    EXPECT_NE(nullptr, vg_GnsDcCallback.load()) << "the data-connection clients stay";
}

// ---------------------------------------------------------------------------------------------
// Data connections: a scripted module in LSIM's place keeps what each call posted (the payload
// and its data block) and then hands the message to the product's handler.

struct Posted {
    uint32_t id;
    std::vector<uint8_t> payload;  // after the header
    std::vector<uint8_t> data;     // the data block, when the message carries one
    uint32_t word(size_t offset) const {
        uint32_t w = 0;
        memcpy(&w, payload.data() + offset, 4);
        return w;
    }
};
std::mutex g_PostedMu;
std::vector<Posted> g_PostedToLsim;

const AgpsFsmStateRow* ProductRow(uint32_t id) {
    for (const AgpsFsmStateRow* r = a_LSIMInitState; r->msgId != AGPS_FSM_END_ROW_ID; ++r)
        if (r->msgId == id) return r;
    return nullptr;
}

const AgpsFsmStateRow* KeepThenHandle(AgpsFsmObject* p_Obj) {
    Posted p{p_Obj->msgId, {}, {}};
    const uint8_t* b = static_cast<const uint8_t*>(p_Obj->p_MsgData) + sizeof(AgpsFsmMsgHdr);
    size_t size = 0;
    const uint8_t* data = nullptr;
    size_t dataLen = 0;
    switch (p_Obj->msgId) {
        case GNS_LSIM_SUPL_INIT_IND: {
            const auto* m = static_cast<const GnsLsimSuplInitInd*>(p_Obj->p_MsgData);
            size = sizeof *m;
            data = m->p_Data;
            dataLen = m->v_Length;
            break;
        }
        case GNS_LSIM_RECEIVE_DATA_IND: {
            const auto* m = static_cast<const GnsLsimReceiveDataInd*>(p_Obj->p_MsgData);
            size = sizeof *m;
            data = m->p_Data;
            dataLen = m->v_Length;
            break;
        }
        case GNS_LSIM_TCPIP_CONNECT_CNF:
            size = sizeof(GnsLsimTcpIpConnectCnf);
            break;
        case GNS_LSIM_TCPIP_CONNECT_ERR:
            size = sizeof(GnsLsimTcpIpConnectErr);
            break;
        case GNS_LSIM_TCPIP_DISCONNECT_IND:
            size = sizeof(GnsLsimTcpIpDisconnectInd);
            break;
        case LSIM_GNM_TRIGGERED_STOP_IND:
            size = sizeof(GnmLsimTrigSessionMsg);
            break;
        case LSIM_GNM_MO_ABORT_IND:
            size = sizeof(LsimGnmMoAbortInd);
            break;
        default:
            size = sizeof(AgpsFsmMsgHdr);
    }
    p.payload.assign(b, b + size - sizeof(AgpsFsmMsgHdr));
    if (data != nullptr) p.data.assign(data, data + dataLen);
    {
        std::lock_guard<std::mutex> lock(g_PostedMu);
        g_PostedToLsim.push_back(p);
    }
    if (const AgpsFsmStateRow* row = ProductRow(p_Obj->msgId)) row->handler(p_Obj);
    return nullptr;
}

const AgpsFsmStateRow kKeepRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, KeepThenHandle, 0u},
};

class DcCalls : public ::testing::Test {
protected:
    void SetUp() override {
        g_PostedToLsim.clear();
        g_Dc.clear();
        g_Epdn.clear();
        lsim05_00InitSupl();
        GNS_DcInitialize(Dc);
        GNS_EpdnInitialize(Epdn);
        start();
    }
    void TearDown() override {
        stop();
        GNS_DcInitialize(nullptr);
        GNS_EpdnInitialize(nullptr);
    }
    void start() { ASSERT_TRUE(m_modules.start()); }
    // Every call's message has been handled.
    std::vector<Posted> posted() {
        m_modules.stop();
        return g_PostedToLsim;
    }
    void stop() { posted(); }

    lsimtest::LsimTraces traces;

private:
    lsimtest::LsimWithScriptedGnm m_modules{{kKeepRows, kKeepRows, nullptr, /*lsimFirst=*/true}};
};

TEST_F(DcCalls, LinkResponsesPostByTypeWithTheClientsFlag) {
    struct Case {
        uint32_t type;
        uint32_t id;  // 0: refused on the caller's thread
    } const cases[] = {
        {0, GNS_LSIM_TCPIP_CONNECT_CNF},    {1, GNS_LSIM_TCPIP_CONNECT_ERR},
        {2, GNS_LSIM_TCPIP_DISCONNECT_IND}, {3, GNS_LSIM_TCPIP_DISCONNECT_IND},
        {4, GNS_LSIM_TCPIP_DISCONNECT_IND}, {5, 0},
    };
    for (const Case& c : cases) {
        GNS_DcLinkRsp(c.type, 0x1234, 9);
        GNS_EpdnLinkRsp(c.type, 0x5678, 10);
    }
    const std::vector<Posted> p = posted();
    ASSERT_EQ(10u, p.size());
    for (size_t i = 0; i < 10; ++i) {
        const Case& c = cases[i / 2];
        const bool epdn = i % 2 == 1;
        EXPECT_EQ(c.id, p[i].id) << c.type;
        EXPECT_EQ(epdn ? 0x5678u : 0x1234u, p[i].word(0)) << c.type;
        // The flag follows the handle, or the error value of a connect error.
        if (c.type == 1) {
            EXPECT_EQ(epdn ? 10u : 9u, p[i].word(4));
            EXPECT_EQ(epdn ? 1 : 0, p[i].payload[8]);
        } else {
            EXPECT_EQ(epdn ? 1 : 0, p[i].payload[4]);
        }
    }
    EXPECT_TRUE(traces.lsim("GNS_DcLinkRsp:Unsupported Response Type 5!"));
    EXPECT_TRUE(traces.lsim("GNS_EpdnLinkRsp:Unsupported Response Type 5!"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNS_LSIM_TCPIP_DISCONNECT_IND --> LSIM"));
}

TEST_F(DcCalls, SuplDataAndSuplInitArriveAsExactCopiesAndAreDroppedWithATrace) {
    uint8_t bytes[300];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = uint8_t(i * 7 + 1);
    GNS_DcSuplPdu(0x42, bytes, 300);
    GNS_EpdnSuplPdu(0x43, bytes + 1, 5);
    GNS_DcSuplInit(bytes + 2, 17, 6);
    GNS_EpdnSuplInit(bytes + 3, 1, 9);
    const std::vector<Posted> p = posted();
    ASSERT_EQ(4u, p.size());
    EXPECT_EQ(GNS_LSIM_RECEIVE_DATA_IND, p[0].id);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 300), p[0].data);
    EXPECT_EQ(0x42u, p[0].word(0));
    EXPECT_EQ(300u, p[0].word(4));
    EXPECT_EQ(0, p[0].payload[16]);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 1, bytes + 6), p[1].data);
    EXPECT_EQ(1, p[1].payload[16]);
    EXPECT_EQ(GNS_LSIM_SUPL_INIT_IND, p[2].id);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 2, bytes + 19), p[2].data);
    EXPECT_EQ(17u, p[2].word(0));
    EXPECT_EQ(0, p[2].payload[16]);
    EXPECT_EQ(6, p[2].payload[17]);
    EXPECT_EQ(1, p[3].payload[16]);
    EXPECT_EQ(9, p[3].payload[17]);
    // No context is connected: the data has nowhere to go.
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNS_LSIM_RECEIVE_DATA_IND --> LSIM :: NORMAL"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNS_LSIM_RECEIVE_DATA_IND --> LSIM :: EPDN"));
    EXPECT_TRUE(traces.lsim("lsim1_31ReceiveDataInd: Handle not found"));
    EXPECT_TRUE(traces.lsim("lsim1_07HandleSuplInit: SUPL sessions are not supported"));
}

TEST_F(DcCalls, EmptyDataAndMissingCallbacksAreRefusedOnTheCallersThread) {
    const uint8_t byte = 1;
    GNS_DcSuplPdu(1, nullptr, 4);
    GNS_DcSuplInit(&byte, 0, 0);
    GNS_EpdnSuplPdu(1, &byte, 0);
    GNS_EpdnSuplInit(nullptr, 3, 0);
    GNS_DcInitialize(nullptr);
    GNS_EpdnInitialize(nullptr);
    EXPECT_FALSE(GNS_IsEpdnRegistered());
    GNS_DcSuplPdu(1, &byte, 1);
    GNS_EpdnSuplInit(&byte, 1, 0);
    GNS_DcLinkRsp(0, 1, 0);
    GNS_EpdnLinkRsp(0, 1, 0);
    EXPECT_TRUE(posted().empty());
    const std::vector<std::string> t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
    // The normal client's empty PDUs are traced, the emergency-PDN client's are not.
    EXPECT_EQ(1, std::count(t.begin(), t.end(), "GNS_DcSuplPdu:Invalid Pdu/Length!"));
    EXPECT_EQ(1, std::count(t.begin(), t.end(), "GNS_DcSuplInit:Invalid Pdu/Length!"));
    EXPECT_FALSE(traces.lsim("GNS_EpdnSuplPdu:Invalid Pdu/Length!"));
    EXPECT_FALSE(traces.lsim("GNS_EpdnSuplInit:Invalid Pdu/Length!"));
    EXPECT_TRUE(traces.lsim("GNS_DcSuplPdu:DataConn Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("GNS_DcLinkRsp:DataConn Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("GNS_EpdnSuplInit:Epdn Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("GNS_EpdnLinkRsp:Epdn Functionality Not Registered"));
}

// The connection timers and the assistance status only trace their names; the status's blocks
// are freed (the sanitizer build shows nothing leaks).
TEST(SuplHandlers, ConnectionTimersAndTheAssistanceStatusHaveNoEffectButTheirTrace) {
    lsimtest::LsimTraces traces;
    struct Row {
        uint32_t id;
        const char* text;
    } const rows[] = {
        {LSIMUP_CONNECT_TIMER_EXPIRY, "LSIM-MSC:LSIMUP_CONNECT_TIMER_EXPIRY --> LSIM"},
        {LSIMUP_DISCONNECT_TIMER_EXPIRY, "LSIM-MSC:LSIMUP_DISCONNECT_TIMER_EXPIRY --> LSIM"},
        {LSIMUP_EPDN_CONNECT_EXPIRY, "LSIM-MSC:LSIMUP_EPDN_CONNECT_EXPIRY --> LSIM"},
        {LSIMUP_EPDN_DISCONNECT_EXPIRY, "LSIM-MSC:LSIMUP_EPDN_DISCONNECT_EXPIRY --> LSIM"},
    };
    lsim05_00InitSupl();
    for (const Row& r : rows) {
        AgpsFsmMsgHdr hdr{};
        AgpsFsmObject obj{LSIM_MODULE_ID, r.id, &hdr};
        ProductRow(r.id)->handler(&obj);
        EXPECT_TRUE(traces.lsim(r.text)) << r.text;
    }
    LsimGnmAidStatusCnf cnf{};
    cnf.aidReq.p_Flags = static_cast<uint8_t*>(calloc(AID_REQ_NUM_FLAGS, 1));
    cnf.aidReq.p_Gps = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
    AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_AID_STATUS_CNF, &cnf};
    ProductRow(LSIM_GNM_AID_STATUS_CNF)->handler(&obj);
    EXPECT_EQ(nullptr, cnf.aidReq.p_Flags);
    EXPECT_EQ(nullptr, cnf.aidReq.p_Gps);
    EXPECT_TRUE(traces.lsim("LSIM-MSC:LSIM_GNM_AID_STATUS_CNF --> LSIM"));
    for (const LsimSuplContext& c : s_LsimupSupl) EXPECT_EQ(0u, c.v_ConnState);
}

// ---------------------------------------------------------------------------------------------
// The SUPL server information on a data-SIM change

// SIM information: received, `active` SIMs with ids 1 and 2, data SIM `dataSim`.
void SimInfo(bool received, uint8_t active, uint8_t dataSim) {
    memset(&g_SimInfoDB, 0xFF, sizeof g_SimInfoDB);
    g_SimInfoDB.v_Unused = 0;
    g_SimInfoDB.v_InfoReceived = received ? 1 : 0;
    g_SimInfoDB.v_NumActiveSims = active;
    for (uint8_t i = 0; i < active; ++i) g_SimInfoDB.a_ActiveSimIds[i] = uint8_t(i + 1);
    g_SimInfoDB.v_DataSimId = dataSim;
}

void SimSlp(uint32_t entry, uint8_t sim, const char* address, int32_t type, uint16_t port) {
    LsimSlpConfig& slp = vg_lsim_SlpConfig[entry];
    slp.v_SimId = sim;
    strcpy(slp.a_Address, address);
    slp.v_AddressLen = uint8_t(strlen(address));
    slp.v_AddressType = type;
    slp.v_Port = port;
}

void WifiSlp(const char* address, int32_t type, uint16_t port) {
    GnmLsimServerEntry& e = g_LsimUserConfig.wlanServer;
    memset(&e, 0, sizeof e);
    strncpy(e.a_Address, address, sizeof e.a_Address);
    e.i32_AddressType = type;
    e.u16_Port = port;
}

class SlpInfo : public DcCalls {
protected:
    void SetUp() override {
        DcCalls::SetUp();
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        lsim05_00InitSupl();
        SimSlp(0, 1, "slp.one.example", 1, 7275);
        SimSlp(1, 2, "slp.two.example", 1, 0);
        SimSlp(2, 3, "slp.three.example", 0, 7275);
        WifiSlp("wifi.example.org", 2, 7276);
    }
    // The one server information raised, or none.
    std::vector<GnsDcSlpInfo> sent() {
        std::vector<GnsDcSlpInfo> out;
        for (const Seen& e : g_Dc.all()) {
            EXPECT_EQ(uint32_t(E_gnsDC_SLP_INFO), e.id);
            EXPECT_EQ(268u, e.bytes.size());
            GnsDcSlpInfo info;
            memcpy(&info, e.bytes.data(), sizeof info);
            out.push_back(info);
        }
        g_Dc.clear();
        return out;
    }
};

TEST_F(SlpInfo, TheDataSimsServerOrWithNoActiveSimTheWifiServerIsSent) {
    struct Case {
        const char* name;
        bool received;
        uint8_t active, dataSim;
        bool sent;
        uint8_t simId;
        const char* address;
        uint32_t type;
        uint16_t port;
    } const cases[] = {
        {"the data SIM's entry", true, 2, 1, true, 1, "slp.one.example", 1, 7275},
        {"port 0 with type 1 is still sent", true, 2, 2, true, 2, "slp.two.example", 1, 0},
        {"an entry of type 0", true, 2, 3, false, 0, "", 0, 0},
        {"no entry for the data SIM", true, 2, 4, false, 0, "", 0, 0},
        {"no active SIM: the WIFI server", true, 0, 255, true, 255, "wifi.example.org", 2, 7276},
        {"no SIM information yet", false, 2, 1, false, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SimInfo(c.received, c.active, c.dataSim);
        lsim09_04SendClientSlpInfo();
        const std::vector<GnsDcSlpInfo> s = sent();
        ASSERT_EQ(c.sent ? 1u : 0u, s.size()) << c.name;
        if (!c.sent) continue;
        EXPECT_EQ(c.simId, s[0].v_SimId) << c.name;
        EXPECT_STREQ(c.address, s[0].a_Address) << c.name;
        EXPECT_EQ(strlen(c.address), s[0].v_AddressLen) << c.name;
        EXPECT_EQ(c.type, s[0].v_AddressType) << c.name;
        EXPECT_EQ(c.port, s[0].v_Port) << c.name;
    }
    EXPECT_TRUE(traces.lsim("lsim09_04SendClientSlpInfo: Addr:slp.two.example, Port:0"));
    EXPECT_TRUE(
        traces.lsim("lsim09_04SendClientSlpInfo: Sim Info not available to decide SLP Info"));
}

TEST_F(SlpInfo, AnEmptyOrUntypedWifiServerSendsNothing) {
    SimInfo(true, 0, 255);
    WifiSlp("", 2, 7276);
    lsim09_04SendClientSlpInfo();
    WifiSlp("wifi.example.org", 0, 7276);
    lsim09_04SendClientSlpInfo();
    EXPECT_TRUE(sent().empty());
}

// A WIFI server address that fills its whole field: the length byte cannot say 256, so the
// information carries the first 255 characters and says 255, and the trace stays in the field.
TEST_F(SlpInfo, AWifiAddressFillingItsFieldIsSentAsItsFirst255Characters) {
    SimInfo(true, 0, 255);
    WifiSlp("", 3, 7275);
    memset(g_LsimUserConfig.wlanServer.a_Address, 'a', 256);
    lsim09_04SendClientSlpInfo();
    const std::vector<GnsDcSlpInfo> s = sent();
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(255u, s[0].v_AddressLen);
    EXPECT_EQ(std::string(255, 'a'), std::string(s[0].a_Address));
    EXPECT_TRUE(
        traces.lsim("lsim09_04SendClientSlpInfo: Addr:" + std::string(255, 'a') + ", Port:7275"));
}

TEST_F(SlpInfo, ADataSimChangeClosesSuplSessionsAndSendsTheNewDataSimsServer) {
    SimInfo(true, 2, 1);
    GnsLsimSimInfoUpdateInd m{};
    m.v_NumActiveSims = 2;
    m.a_ActiveSimIds[0] = 1;
    m.a_ActiveSimIds[1] = 2;
    m.a_ActiveSimIds[2] = m.a_ActiveSimIds[3] = 255;
    m.v_DataSimId = 2;
    m.v_CpSimId = 1;
    AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_SIMINFO_UPDATE_IND, &m};
    lsim17_05SimInfoUpdateInd(&obj);
    lsim17_05SimInfoUpdateInd(&obj);  // no change: nothing more
    const std::vector<GnsDcSlpInfo> s = sent();
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(2u, s[0].v_SimId);
    EXPECT_STREQ("slp.two.example", s[0].a_Address);
    EXPECT_TRUE(traces.lsim("+lsim1_41CloseSuplSessions: Category: 4"));
    GNS_DcInitialize(nullptr);
    lsim09_04SendClientSlpInfo();
    EXPECT_TRUE(traces.lsim("lsim09_04SendClientSlpInfo:DataConn Functionality Not Registered"));
}

// ---------------------------------------------------------------------------------------------
// Context operations (no caller in the daemon)

class SuplContexts : public DcCalls {
protected:
    void SetUp() override {
        DcCalls::SetUp();
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        lsim05_00InitSupl();
    }
    static LsimSuplContext& Active(uint8_t index, uint32_t handle, uint8_t epdn) {
        LsimSuplContext& c = s_LsimupSupl[index];
        c.v_Active = 1;
        c.v_SuplHandle = handle;
        c.v_Epdn = epdn;
        c.v_LinkOption = 3;
        strcpy(c.a_ServerAddress, "supl.example.com");
        c.v_AddressType = 1;
        c.v_Port = 7275;
        return c;
    }
    static bool Running(uint32_t timer) { return AgpsFsmStopTimer(timer) == 1; }
};

TEST_F(SuplContexts, OpeningRaisesTheLinkRequestToTheContextsClientAndStartsItsConnectTimer) {
    g_LsimUserConfig.u32_Capabilities = GNM_LSIM_CAP_TLS;
    Active(0, 0x10, 0);
    Active(1, 0x11, 1);
    lsim9_29EstablishTcpIpSession(0);
    lsim9_29EstablishTcpIpSession(1);
    EXPECT_TRUE(Running(LSIMUP_CONNECT_TIMER_EXPIRY));
    EXPECT_TRUE(Running(LSIMUP_EPDN_CONNECT_EXPIRY));
    EXPECT_EQ(uint32_t(LSIM_SUPL_WAIT_CONNECT_RSP), s_LsimupSupl[0].v_ConnState);
    const std::vector<Seen> dc = g_Dc.all(), epdn = g_Epdn.all();
    ASSERT_EQ(1u, dc.size());
    ASSERT_EQ(1u, epdn.size());
    std::vector<uint8_t> expect(280, 0);
    auto put = [&](size_t off, const void* v, size_t n) { memcpy(expect.data() + off, v, n); };
    const uint32_t handle = 0x10, secure = 1, type = 1;
    const uint16_t port = 7275;
    put(4, &handle, 4);
    put(8, &secure, 4);
    expect[12] = 3;
    put(13, "supl.example.com", 16);
    put(272, &type, 4);
    expect[276] = 16;
    put(278, &port, 2);
    EXPECT_EQ(uint32_t(E_gnsDC_LINK_REQ), dc[0].id);
    EXPECT_EQ(expect, dc[0].bytes);
    EXPECT_EQ(0x11u, epdn[0].word(4));
    EXPECT_TRUE(
        traces.lsim("lsim9_29EstablishTcpIpSession: Handle:0x10, Index:0, Secure 1, "
                    "AddrType:1, Port:7275, Addr:supl.example.com"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:E_gnsDC_LINK_REQ (OPEN) --> GNS :: EPDN"));
}

TEST_F(SuplContexts, ClosingAnActiveContextRaisesTheCloseAndStartsItsDisconnectTimer) {
    lsim9_30DisconnectTcpIpSession(0);
    lsim9_30DisconnectTcpIpSession(2);
    EXPECT_TRUE(g_Dc.all().empty());
    EXPECT_TRUE(traces.lsim("lsim9_30DisconnectTcpIpSession: Invalid SessionIndex 0"));
    EXPECT_TRUE(traces.lsim("lsim9_30DisconnectTcpIpSession: Invalid SessionIndex 2"));
    Active(1, 0xAB, 0).v_ConnState = LSIM_SUPL_CONNECTED;
    lsim9_30DisconnectTcpIpSession(1);
    EXPECT_TRUE(Running(LSIMUP_DISCONNECT_TIMER_EXPIRY));
    EXPECT_FALSE(Running(LSIMUP_EPDN_DISCONNECT_EXPIRY));
    EXPECT_EQ(uint32_t(LSIM_SUPL_WAIT_DISCONNECT_RSP), s_LsimupSupl[1].v_ConnState);
    const std::vector<Seen> dc = g_Dc.all();
    ASSERT_EQ(1u, dc.size());
    std::vector<uint8_t> expect(280, 0);
    expect[0] = 1;
    expect[4] = 0xAB;
    EXPECT_EQ(expect, dc[0].bytes);
    EXPECT_TRUE(traces.lsim("lsim9_30DisconnectTcpIpSession: SUPL Handle=0xab"));
}

TEST_F(SuplContexts, SendingDeletingAndStoppingTheGnmSession) {
    const uint8_t data[3] = {1, 2, 3};
    lsim3_03SendDataReq(0x21, data, 3, 1);
    const std::vector<Seen> epdn = g_Epdn.all();
    ASSERT_EQ(1u, epdn.size());
    EXPECT_EQ(uint32_t(E_gnsDC_SEND_DATA_REQ), epdn[0].id);
    ASSERT_EQ(24u, epdn[0].bytes.size());
    EXPECT_EQ(0x21u, epdn[0].word(0));
    const uint8_t* p;
    memcpy(&p, epdn[0].bytes.data() + 8, sizeof p);
    EXPECT_EQ(data, p);
    EXPECT_EQ(3u, epdn[0].word(16));

    LsimSuplContext& trig = Active(0, 0x30, 0);
    trig.v_GnmSessionId = 41;
    trig.v_SessionKind = 2;
    trig.v_Triggered = 1;
    LsimSuplContext& mo = Active(1, 0x31, 0);
    mo.v_GnmSessionId = 42;
    mo.v_SessionKind = LSIM_SUPL_KIND_MO;
    lsim05_14StopActiveGnmSession(0);
    lsim05_14StopActiveGnmSession(1);
    vg_LSIMUP_Supl_Count = 1;
    lsim1_51DeleteSuplContext(0);
    lsim1_51DeleteSuplContext(1);
    lsim05_14StopActiveGnmSession(1);
    EXPECT_EQ(0u, vg_LSIMUP_Supl_Count);
    for (const LsimSuplContext& c : s_LsimupSupl) {
        EXPECT_EQ(0u, c.v_Active);
        EXPECT_EQ(0xFFFFFFFFu, c.v_SuplHandle);
        EXPECT_EQ('\0', c.a_ServerAddress[0]);
        EXPECT_EQ(7275u, c.v_Port);
        EXPECT_EQ(0u, c.v_SessionKind);
        EXPECT_EQ(127u, c.v_KindDetail);
    }
    EXPECT_TRUE(traces.lsim("lsim1_51DeleteSuplContext: Supl Count already 0!"));
    EXPECT_TRUE(traces.lsim("lsim05_14StopActiveGnmSession: Supl Session [1] Not Active"));
    std::vector<Posted> toGnm;
    for (const Posted& m : posted())
        if (m.id == LSIM_GNM_TRIGGERED_STOP_IND || m.id == LSIM_GNM_MO_ABORT_IND)
            toGnm.push_back(m);
    ASSERT_EQ(2u, toGnm.size());
    EXPECT_EQ(LSIM_GNM_TRIGGERED_STOP_IND, toGnm[0].id);
    EXPECT_EQ(41u, toGnm[0].word(0));
    EXPECT_EQ(2u, toGnm[0].word(4));
    EXPECT_EQ(4u, toGnm[0].word(8));
    EXPECT_EQ(LSIM_GNM_MO_ABORT_IND, toGnm[1].id);
    EXPECT_EQ(42u, toGnm[1].word(0));
    EXPECT_EQ(1u, toGnm[1].word(4));
}

TEST_F(SuplContexts, LookupsFindTheFirstContextOfTheirKindAndState) {
    struct Ctx {
        uint8_t epdn;
        uint32_t state;
        uint8_t active;
        uint32_t handle;
    };
    struct Case {
        Ctx c0, c1;
        LsimSuplLookup lookup;
        int8_t expected;
    } const cases[] = {
        {{0, 1, 0, 5}, {0, 1, 1, 6}, LSIM_SUPL_FIND_CONNECT_PENDING, 0},
        {{1, 1, 0, 5}, {0, 1, 0, 6}, LSIM_SUPL_FIND_CONNECT_PENDING, 1},
        {{0, 2, 0, 5}, {0, 2, 1, 6}, LSIM_SUPL_FIND_WAIT_CONNECT, 1},
        {{0, 2, 0, 5}, {1, 2, 1, 6}, LSIM_SUPL_FIND_WAIT_CONNECT, -1},
        {{0, 4, 0, 5}, {0, 4, 0, 6}, LSIM_SUPL_FIND_DISCONNECT_PENDING, 0},
        {{0, 1, 0, 5}, {1, 1, 0, 6}, LSIM_SUPL_FIND_EPDN_CONNECT_PENDING, 1},
        {{1, 2, 1, 5}, {1, 2, 1, 6}, LSIM_SUPL_FIND_EPDN_WAIT_CONNECT, 0},
        {{1, 5, 0, 5}, {0, 5, 0, 6}, LSIM_SUPL_FIND_EPDN_WAIT_DISCONNECT, 0},
        {{0, 5, 0, 5}, {0, 5, 0, 6}, LSIM_SUPL_FIND_EPDN_WAIT_DISCONNECT, -1},
    };
    for (const Case& c : cases) {
        const Ctx* ctx[2] = {&c.c0, &c.c1};
        for (int i = 0; i < 2; ++i) {
            s_LsimupSupl[i].v_Epdn = ctx[i]->epdn;
            s_LsimupSupl[i].v_ConnState = ctx[i]->state;
            s_LsimupSupl[i].v_Active = ctx[i]->active;
            s_LsimupSupl[i].v_SuplHandle = ctx[i]->handle;
        }
        EXPECT_EQ(c.expected, lsim9_48FindSuplContext(c.lookup)) << int(c.lookup);
        EXPECT_EQ(1, lsim9_47GetSuplInstIndex(6));
        EXPECT_EQ(-1, lsim9_47GetSuplInstIndex(7));
    }
}

}  // namespace
