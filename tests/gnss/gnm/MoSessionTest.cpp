// Mobile-originated location requests of client sessions: the start built from the chip's
// assistance status, LSIM's confirm, completion and abort, the fall-back to the chip and the
// retrieval of another party's location, with GNM in Active, a scripted LSIM module and the test
// in place of the chip on ring 1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GnmClientNavRecord.h"
#include "GnmLsimInterface.h"
#include "GnmSessionFixture.h"
#include "LsimCapture.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm05TimeUtils.h"
#include "gnm12AidStatus.h"
#include "gnm19MoLoc.h"

namespace gnmtest {
namespace {

enum { GPS = 0 };

struct Call {
    uint32_t status, handle, dataKind, navStatus;
    bool hasData;
    GnmClientNavRecord record;  // when the data is a navigation record
};

std::mutex g_CallsMutex;
std::vector<Call> g_Calls;

void FixCb(uint32_t status, uint32_t handle, GnmFixData data) {
    Call c{status, handle, data.u32_DataKind, data.u32_NavStatus, data.p_Data != nullptr, {}};
    if (data.p_Data != nullptr && data.u32_DataKind == 1 && data.u16_Length == sizeof c.record)
        memcpy(&c.record, data.p_Data, sizeof c.record);
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    g_Calls.push_back(c);
}
std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    return g_Calls;
}

std::atomic<uint32_t> g_Now{100000};
uint32_t FrozenClock() {
    return g_Now.load();
}

// A message record as GNM posted it: the payload the module kept, after an empty header.
template <typename T>
T Body(const LsimCapture::Message& m) {
    T t{};
    const size_t room = sizeof t - sizeof(AgpsFsmMsgHdr);
    memcpy(reinterpret_cast<uint8_t*>(&t) + sizeof(AgpsFsmMsgHdr), m.payload.data(),
           m.payload.size() < room ? m.payload.size() : room);
    return t;
}

// A status in which GPS needs nothing, or only its UTC model.
GnmAsstStatus Status(bool needUtc) {
    GnmAsstStatus s{};
    GnmAsstGnss& e = s.a_Gnss[s.v_NumGnss++];
    e.v_GnssId = 'G';
    e.v_AlmModel = e.v_NavModel = e.v_ClockModel = 1;
    e.a_Needed[GNM_ASST_NEED_UTC] = needUtc ? 1 : 0;
    return s;
}

// 45 degrees north, 90 degrees east, circle of code 10.
GadPosition Position() {
    GadPosition g{};
    g.v_Shape = GAD_SHAPE_CIRCLE;
    g.v_Latitude = 4194304;
    g.v_Longitude = 4194304;
    g.v_UncSemiMajor = 10;
    return g;
}
DateTime Date() {
    DateTime d{};
    d.v_Year = 2024;
    d.v_Month = 3;
    d.v_Day = 1;
    return d;
}

class GnmMoTest : public GnmSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_CallsMutex);
            g_Calls.clear();
        }
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        g_Now.store(100000);
        g_GnmClockTicks.store(FrozenClock);
        Spawn(a_GnmActiveState);
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }

    // A registered client session of these kind bits, as a request would leave it.
    static GnmInstance* NewSession(uint32_t handle, uint8_t kind) {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        EXPECT_TRUE(p != nullptr && Gnm02_13AddNafParams(p, handle, nullptr));
        GnmNafRecord& n = *NafOf(p);
        n.u8_PosType = kind;
        n.u32_State = GNM_NAF_STATE_POSITIONING;
        n.u32_RequestTick = g_Now.load();
        n.u32_FixInterval = 1000;
        n.u32_Timeout = 60000;
        n.u8_OutputBits = 0x15;
        n.callback.p_Fix = FixCb;
        n.u32_CallbackKind = GNM_CB_KIND_FIX;
        n.u8_MoAllowed = 1;
        return p;
    }
    // The session of the handle, copied on GNM's thread (zero when there is none).
    static GnmNafRecord Naf(uint32_t handle) {
        GnmNafRecord copy{};
        RunOnGnm([&] {
            for (GnmInstance* p : g_GnmInstances.ap_Instances) {
                const GnmNafRecord* n = NafOf(p);
                if (n != nullptr && n->u32_NafId == handle) copy = *n;
            }
        });
        return copy;
    }
    // A session in MO state 1, as its MO start left it.
    static void Requested(uint32_t handle, uint8_t kind) {
        RunOnGnm([&] {
            GnmNafRecord& n = *NafOf(NewSession(handle, kind));
            n.u32_TrigState = GNM_MO_STATE_REQUESTED;
            n.u32_MoReqType = GNM_MO_TYPE_NONE;
            n.u8_MoAllowed = 0;
        });
    }
    // A session whose MO request LSIM confirmed with that MO type.
    static void Confirmed(uint32_t handle, uint8_t kind, uint32_t moType) {
        RunOnGnm([&] {
            GnmNafRecord& n = *NafOf(NewSession(handle, kind));
            n.u32_TrigState = GNM_MO_STATE_CONFIRMED;
            n.u32_MoReqType = moType;
        });
    }

    static void FromLsim(uint32_t id, void* p_Payload) {
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, id, p_Payload), 1u);
        Settle();
    }
    template <typename T>
    static T* New() {
        return static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
    }
    static void Confirm(uint32_t session, uint32_t result, uint32_t moType) {
        LsimGnmMoStartCnf* m = New<LsimGnmMoStartCnf>();
        m->v_SessionId = session;
        m->v_Result = result;
        m->v_MoType = moType;
        FromLsim(GNM_LSIM_MO_START_CNF, m);
    }
    static void Complete(uint32_t session, const GadPosition& g) {
        LsimGnmMoCompleteInd* m = New<LsimGnmMoCompleteInd>();
        m->v_SessionId = session;
        m->position = g;
        m->dateTime = Date();
        FromLsim(LSIM_GNM_MO_COMPLETE_IND, m);
    }
    static void Abort(uint32_t session) {
        LsimGnmMoAbortInd* m = New<LsimGnmMoAbortInd>();
        m->v_SessionId = session;
        FromLsim(LSIM_GNM_MO_ABORT_IND, m);
    }

    // What LSIM has been sent of that id, once it has taken everything GNM posted.
    static std::vector<LsimCapture::Message> Sent(uint32_t id) {
        Settle();
        EXPECT_TRUE(LsimCapture::Drain());
        return LsimCapture::Messages(id);
    }
    // The chip frames of class 'N' sent so far, as their letters; the chip accepts each start
    // and stop, so that none is sent again.
    static std::string ChipLetters() {
        std::string s;
        for (const SentFrame& f : Chip())
            if (f.mc == 'N') s += char(f.mid);
        return s;
    }
    // The response time of the last chip start sent so far.
    static uint32_t LastStartResponseTime() {
        uint32_t t = 0;
        for (const SentFrame& f : Chip())
            if (f.mc == 'N' && f.mid == 's') t = f.u32(20);
        return t;
    }

    std::unique_ptr<LsimCapture> m_lsim;
};

// ---------------------------------------------------------------------------------------------
// The MO start

TEST_F(GnmMoTest, StartIsPostedOnlyWithAssistanceOrOtherParties) {
    const struct {
        const char* name;
        bool status, needUtc, parties, texts;
        bool posted;
        uint8_t flags, moType;
    } cases[] = {
        {"assistance needed", true, true, false, false, true, 0x03, 255},
        {"no status: the default request", false, false, false, false, true, 0x03, 255},
        {"nothing needed, nobody to tell", true, false, false, false, false, 0, 0},
        {"other parties, no assistance need", true, false, true, false, true, 0x06, 2},
        {"assistance, parties and texts", true, true, true, true, true, 0x0F, 2},
    };
    uint32_t handle = 1;
    for (const auto& c : cases) {
        LsimCapture::Clear();
        const GnmAsstStatus status = Status(c.needUtc);
        RunOnGnm([&] {
            GnmInstance* p = NewSession(handle, GNM_POS_TYPE_SINGLE);
            GnmNafRecord& n = *NafOf(p);
            if (c.parties) {
                n.p_Elements = calloc(1, sizeof(GnmOtherParty));
                n.u8_ElementCount = 1;
            }
            if (c.texts) n.p_ClientTexts = static_cast<char*>(calloc(1, GNM_CLIENT_TEXTS_LEN));
            Gnm05_50NafHandleAssistStatus(p, c.status ? &status : nullptr);
        });
        const auto sent = Sent(GNM_LSIM_MO_START_REQ);
        const GnmNafRecord n = Naf(handle);
        EXPECT_EQ(n.u32_TrigState, c.posted ? 1u : 0u) << c.name;
        EXPECT_EQ(n.u8_MoAllowed, c.posted ? 0u : 1u) << c.name;
        EXPECT_EQ(n.u32_MoReqType, 16u) << c.name;
        ASSERT_EQ(sent.size(), c.posted ? 1u : 0u) << c.name;
        ++handle;
        if (!c.posted) continue;
        const auto req = Body<GnmLsimMoStartReq>(sent[0]);
        EXPECT_EQ(req.v_SessionId, handle - 1) << c.name;
        EXPECT_EQ(req.v_Flags, c.flags) << c.name;
        EXPECT_EQ(req.v_MoType, c.moType) << c.name;
        EXPECT_EQ(req.v_NumThirdParties, c.parties ? 1u : 0u) << c.name;
    }
}

TEST_F(GnmMoTest, OtherPartiesWithoutAssistanceNeedCarryBlocksRequestingNothing) {
    const GnmAsstStatus status = Status(false);
    RunOnGnm([&] {
        GnmInstance* p = NewSession(3, GNM_POS_TYPE_SINGLE);
        GnmNafRecord& n = *NafOf(p);
        n.p_Elements = calloc(1, sizeof(GnmOtherParty));
        n.u8_ElementCount = 1;
        Gnm05_50NafHandleAssistStatus(p, &status);
    });
    ASSERT_EQ(Sent(GNM_LSIM_MO_START_REQ).size(), 1u);
    const auto starts = LsimCapture::MoStarts();
    ASSERT_EQ(starts.size(), 1u);
    const AidMsg& a = starts[0];
    EXPECT_EQ(a.sessionId, 3u);
    ASSERT_TRUE(a.hasFlags);
    for (uint8_t i = 0; i < AID_REQ_FLAG_GPS; ++i) EXPECT_EQ(a.flags[i], 0u) << int(i);
    ASSERT_TRUE(a.present[GPS]);
    const GnssAidRequest& b = a.blocks[GPS];
    EXPECT_EQ(b.v_UtcModel + b.v_Rti + b.v_Almanac + b.v_NavModel + b.v_RefMeas + b.v_TimeModel, 0);
}

TEST_F(GnmMoTest, OtherPartiesAreCutToFiveEntriesAndTheirTextsTo41Bytes) {
    const GnmAsstStatus status = Status(false);
    RunOnGnm([&] {
        GnmInstance* p = NewSession(4, GNM_POS_TYPE_SINGLE);
        GnmNafRecord& n = *NafOf(p);
        GnmOtherParty* parties = static_cast<GnmOtherParty*>(calloc(7, sizeof(GnmOtherParty)));
        for (uint8_t i = 0; i < 7; ++i) {
            GnmOtherParty& e = parties[i];
            for (uint8_t b = 0; b < 4; ++b) e.a_Head[b] = uint8_t(10 * i + b);
            memset(e.a_Text1, 'a' + i, sizeof e.a_Text1);
            e.u8_Text1Len = 60;
            memset(e.a_Text2, 'A' + i, 7);
            e.u8_Text2Len = 7;
            e.u32_Word = 1000u + i;
            memset(e.a_Name, 'n', sizeof e.a_Name);
        }
        n.p_Elements = parties;
        n.u8_ElementCount = 7;
        Gnm05_50NafHandleAssistStatus(p, &status);
    });
    const auto sent = Sent(GNM_LSIM_MO_START_REQ);
    ASSERT_EQ(sent.size(), 1u);
    const auto req = Body<GnmLsimMoStartReq>(sent[0]);
    ASSERT_EQ(req.v_NumThirdParties, 5u);
    for (uint8_t i = 0; i < 5; ++i) {
        const GnmLsimThirdParty& e = req.a_ThirdParties[i];
        EXPECT_EQ(e.v_Byte0, 10 * i);
        EXPECT_EQ(e.v_Byte3, 10 * i + 3);
        EXPECT_EQ(e.v_Text1Len, 41u);
        EXPECT_EQ(std::string(e.a_Text1, 41), std::string(41, char('a' + i)));
        EXPECT_EQ(e.v_Text2Len, 7u);
        EXPECT_EQ(std::string(e.a_Text2, 7), std::string(7, char('A' + i)));
        EXPECT_EQ(e.v_Word, 1000u + i);
        EXPECT_EQ(std::string(e.a_Name, 40), std::string(40, 'n'));
    }
}

TEST_F(GnmMoTest, AccuracyCodesMaximumAgeAndResponseTimeFollowTheSessionKind) {
    const struct {
        uint8_t kind;
        uint32_t maxAgeS;
    } cases[] = {{GNM_POS_TYPE_SINGLE, 5}, {GNM_POS_TYPE_GEOFENCE, 0}};
    uint32_t handle = 10;
    for (const auto& c : cases) {
        LsimCapture::Clear();
        RunOnGnm([&] {
            GnmInstance* p = NewSession(handle, c.kind);
            GnmNafRecord& n = *NafOf(p);
            n.u8_MoRepeatAllowed = 1;
            n.u16_HorAcc = 100;  // K = trunc(ln(100 / 10 + 1) / ln 1.1) = 25
            n.u16_VerAcc = 45;   // K = trunc(ln(45 / 45 + 1) / ln 1.025) = 28
            n.u32_AgeLimit = 5500;
            n.u32_Timeout = 42000;
            Gnm05_50NafHandleAssistStatus(p, nullptr);  // the default request: assistance
        });
        const auto sent = Sent(GNM_LSIM_MO_START_REQ);
        ASSERT_EQ(sent.size(), 1u) << int(c.kind);
        const auto req = Body<GnmLsimMoStartReq>(sent[0]);
        EXPECT_EQ(req.v_HorAcc, 25u) << int(c.kind);
        EXPECT_EQ(req.v_VerAcc, 28u) << int(c.kind);
        EXPECT_EQ(req.v_MaxAge, c.maxAgeS) << int(c.kind);
        EXPECT_EQ(req.v_ResponseTime, 42000u) << int(c.kind);
        ++handle;
    }
}

TEST_F(GnmMoTest, StartNeedsMoAllowedStateZeroAndForRepeatingKindsTheRepeatFlag) {
    const struct {
        const char* name;
        uint8_t kind, allowed, repeat;
        uint32_t state;
        bool posted;
    } cases[] = {
        {"single fix", GNM_POS_TYPE_SINGLE, 1, 0, 0, true},
        {"fixes until a time-out", GNM_POS_TYPE_SINGLE_THEN_PERIODIC, 1, 0, 0, true},
        {"MO not allowed", GNM_POS_TYPE_SINGLE, 0, 0, 0, false},
        {"a request already open", GNM_POS_TYPE_SINGLE, 1, 0, 2, false},
        {"periodic without repeat", GNM_POS_TYPE_PERIODIC, 1, 0, 0, false},
        {"periodic with repeat", GNM_POS_TYPE_PERIODIC, 1, 1, 0, true},
        {"area event with repeat", GNM_POS_TYPE_GEOFENCE, 1, 1, 0, true},
    };
    const GnmAsstStatus status = Status(true);
    uint32_t handle = 20;
    for (const auto& c : cases) {
        LsimCapture::Clear();
        RunOnGnm([&] {
            GnmInstance* p = NewSession(handle, c.kind);
            GnmNafRecord& n = *NafOf(p);
            n.u8_MoAllowed = c.allowed;
            n.u8_MoRepeatAllowed = c.repeat;
            n.u32_TrigState = c.state;
            Gnm05_50NafHandleAssistStatus(p, &status);
        });
        EXPECT_EQ(Sent(GNM_LSIM_MO_START_REQ).size(), c.posted ? 1u : 0u) << c.name;
        ++handle;
    }
}

// ---------------------------------------------------------------------------------------------
// Confirm, completion, abort

TEST_F(GnmMoTest, ConfirmSetsTheStateAndMapsTheMoType) {
    const struct {
        uint32_t result, moType;
        uint32_t state, mapped;
        const char* chip;
    } cases[] = {
        {1, 1, 0, 16, ""},  // refused: the session goes on with the chip
        {0, 0, 2, 1, ""},   // assistance
        {0, 1, 2, 2, "t"},  // the network delivers the location: the chip stops
        {0, 2, 2, 4, ""},   //
        {0, 3, 2, 8, ""},   //
        {0, 7, 2, 16, ""},  // any other value
    };
    uint32_t handle = 30;
    for (const auto& c : cases) {
        Requested(handle, GNM_POS_TYPE_SINGLE);
        Confirm(handle, c.result, c.moType);
        const GnmNafRecord n = Naf(handle);
        EXPECT_EQ(n.u32_TrigState, c.state) << c.result << "/" << c.moType;
        EXPECT_EQ(n.u32_MoReqType, c.mapped) << c.result << "/" << c.moType;
        EXPECT_EQ(ChipLetters(), c.chip) << c.result << "/" << c.moType;
        EXPECT_EQ(Count("GNM_LSIM_MO_START_CNF: SessionID=" + std::to_string(handle) + " Result=" +
                        std::to_string(c.result) + " MoType=" + std::to_string(c.moType)),
                  1u);
        ++handle;
    }
    EXPECT_EQ(Count("MO assist never requested : GNM_LSIM_MO_START_CNF"), 0u);
}

TEST_F(GnmMoTest, AnswersForSessionsThatNeverAskedChangeNothing) {
    Confirmed(40, GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_LOCATION);
    RunOnGnm([] { NewSession(41, GNM_POS_TYPE_SINGLE); });
    Confirm(40, 0, 0);  // already confirmed
    Complete(41, Position());
    Abort(41);
    Confirm(99, 0, 0);  // no such session
    EXPECT_EQ(Count("MO assist never requested : GNM_LSIM_MO_START_CNF"), 1u);
    EXPECT_EQ(Count("MO assist never requested : LSIM_GNM_MO_COMPLETE_IND"), 1u);
    EXPECT_EQ(Count("MO assist never requested : LSIM_GNM_MO_ABORT_IND"), 1u);
    EXPECT_EQ(Count("Wrong session ID in GNM_LSIM_MO_START_CNF"), 1u);
    EXPECT_EQ(Naf(40).u32_MoReqType, 2u);
    EXPECT_EQ(Naf(40).u32_TrigState, 2u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ChipLetters(), "");
}

TEST_F(GnmMoTest, LocationConfirmStopsTheChipAndAnAbortRestartsItWithTheTimeLeft) {
    Requested(50, GNM_POS_TYPE_SINGLE);
    Confirm(50, 0, 1);
    EXPECT_EQ(ChipLetters(), "t");
    g_Now.store(100000 + 20000);
    Abort(50);
    const GnmNafRecord n = Naf(50);
    EXPECT_EQ(n.u32_TrigState, 0u);
    EXPECT_EQ(n.u32_MoReqType, 16u);
    EXPECT_EQ(n.u32_Timeout, 60000u - 20000u);
    // The chip takes the response time less 50 ms.
    EXPECT_EQ(LastStartResponseTime(), 60000u - 20000u - 50u);
    EXPECT_EQ(Count("Gnm05_58HandlePosFallback v_NafId = 50"), 1u);
    uint32_t due = 0;
    RunOnGnm([&] {
        for (const GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries)
            if (e.u8_Used) due = e.u32_DueTime;
    });
    EXPECT_NE(due, 0u) << "the response deadline is armed again";
    EXPECT_TRUE(Sent(GNM_LSIM_MO_STOP_IND).empty());
}

TEST_F(GnmMoTest, CompletionOfANetworkEndedSessionRemovesItWithoutDelivery) {
    Confirmed(60, GNM_POS_KIND_NETWORK_ENDS | GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_LOCATION);
    Confirmed(61, GNM_POS_KIND_NETWORK_ENDS | GNM_POS_TYPE_PERIODIC, GNM_MO_TYPE_ASSIST);
    Complete(60, Position());
    Complete(61, Position());
    for (uint32_t h : {60u, 61u}) {
        const GnmNafRecord n = Naf(h);
        EXPECT_EQ(n.u8_PosType, 0u) << h;
        EXPECT_EQ(n.u32_TrigState, 0u) << h;
        EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_REGISTERED)) << h;
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Sent(GNM_LSIM_MO_STOP_IND).empty()) << "the request is over, nothing to close";
}

TEST_F(GnmMoTest, CompletionDeliversTheNetworkPositionToFixSessionsOnly) {
    GadPosition bad = Position();
    bad.v_Shape = 2;  // no shape the conversion takes
    const struct {
        const char* name;
        uint8_t kind;
        uint32_t moType;
        GadPosition gad;
        bool delivered, valid;
    } cases[] = {
        {"single fix", GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_LOCATION, Position(), true, true},
        {"refused conversion", GNM_POS_TYPE_SINGLE_THEN_PERIODIC, GNM_MO_TYPE_LOCATION, bad, true,
         false},
        {"periodic", GNM_POS_TYPE_PERIODIC, GNM_MO_TYPE_LOCATION, Position(), false, false},
        {"assistance only", GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_ASSIST, Position(), false, false},
    };
    uint32_t handle = 70;
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(g_CallsMutex);
            g_Calls.clear();
        }
        Confirmed(handle, c.kind, c.moType);
        Complete(handle, c.gad);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), c.delivered ? 1u : 0u) << c.name;
        if (c.delivered) {
            EXPECT_EQ(calls[0].status, 0u) << c.name;
            EXPECT_EQ(calls[0].dataKind, 1u) << c.name;
            EXPECT_EQ(calls[0].navStatus, 1u) << c.name;
            EXPECT_EQ(calls[0].record.v_FixValid, c.valid ? 1u : 0u) << c.name;
            if (c.valid) {
                EXPECT_NEAR(calls[0].record.v_Latitude, 45.0, 1e-6) << c.name;
                EXPECT_NEAR(calls[0].record.v_Longitude, 90.0, 1e-6) << c.name;
            }
        }
        EXPECT_EQ(Naf(handle).u32_TrigState, c.moType == GNM_MO_TYPE_LOCATION ? 0u : 2u) << c.name;
        ++handle;
    }
    EXPECT_EQ(Count("Gnm12_22: Invalid Data"), 1u);
}

TEST_F(GnmMoTest, AbortEndsNetworkSessionsAndLeavesOtherTypesAlone) {
    Confirmed(80, GNM_POS_KIND_NETWORK_ENDS | GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_ASSIST);
    Confirmed(81, GNM_POS_TYPE_SINGLE, GNM_MO_TYPE_ASSIST);
    Confirmed(82, GNM_POS_TYPE_PERIODIC, GNM_MO_TYPE_LOCATION);
    Abort(80);
    Abort(81);
    Abort(82);
    EXPECT_EQ(Naf(80).u8_PosType, 0u);
    EXPECT_EQ(Naf(81).u32_TrigState, 2u);
    EXPECT_EQ(Naf(82).u32_TrigState, 2u);
    EXPECT_EQ(ChipLetters(), "t") << "the removed session's stop; no fall-back for the others";
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GnmMoTest, FallbackReducesTheTimesByWhatHasPassed) {
    const struct {
        const char* name;
        uint8_t kind;
        uint64_t startMs, stopMs;
        uint32_t interval, elapsed;
        uint16_t fixes, delivered;
        uint64_t startAfter, stopAfter;
        uint16_t fixesAfter;
        uint32_t timeoutAfter;
    } cases[] = {
        {"delay not reached", GNM_POS_TYPE_PERIODIC, 30000, 100000, 1000, 10000, 20, 0, 20000,
         90000, 20, 60000},
        // 2500 ms after a start delay of 10000 with an interval of 1000: next fix in 500 ms.
        {"delay passed", GNM_POS_TYPE_PERIODIC, 10000, 0, 1000, 12500, 20, 7, 500, 0, 13, 60000},
        {"delay passed, no interval", GNM_POS_TYPE_SINGLE, 1000, 0, 0, 5000, 0, 0, 0, 0, 0, 55000},
        {"single fix", GNM_POS_TYPE_SINGLE, 0, 0, 0, 20000, 0, 0, 0, 0, 0, 40000},
    };
    uint32_t handle = 90;
    for (const auto& c : cases) {
        g_Now.store(100000);
        RunOnGnm([&] {
            GnmInstance* p = NewSession(handle, c.kind);
            GnmNafRecord& n = *NafOf(p);
            n.u64_StartTimeMs = c.startMs;
            n.u64_StopTimeMs = c.stopMs;
            n.u32_FixInterval = c.interval;
            n.u16_NumFixes = c.fixes;
            n.u32_FixesDelivered = c.delivered;
        });
        g_Now.store(100000 + c.elapsed);
        RunOnGnm([&] { Gnm05_58HandlePosFallback(Gnm02_32GetInstnFromNafId(handle)); });
        const GnmNafRecord n = Naf(handle);
        EXPECT_EQ(n.u64_StartTimeMs, c.startAfter) << c.name;
        EXPECT_EQ(n.u64_StopTimeMs, c.stopAfter) << c.name;
        EXPECT_EQ(n.u16_NumFixes, c.fixesAfter) << c.name;
        EXPECT_EQ(n.u32_Timeout, c.timeoutAfter) << c.name;
        EXPECT_EQ(ChipLetters(), "s") << c.name;
        ++handle;
    }
}

TEST_F(GnmMoTest, StopIsSentOnlyWhileARequestIsOpen) {
    for (uint32_t state : {0u, 1u, 2u, 3u}) {
        LsimCapture::Clear();
        uint8_t posted = 9;
        RunOnGnm([&] {
            uint32_t s = state;
            posted = Gnm19_02SendMOStopInd(7, &s);
        });
        const auto sent = Sent(GNM_LSIM_MO_STOP_IND);
        const bool open = state == 1 || state == 2;
        EXPECT_EQ(posted, open ? 1u : 0u) << state;
        ASSERT_EQ(sent.size(), open ? 1u : 0u) << state;
        if (open) {
            EXPECT_EQ(Body<GnmLsimSessionMsg>(sent[0]).v_SessionId, 7u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Other-party retrieval

class GnmRetrievalTest : public GnmMoTest {
protected:
    static uint32_t Retrieve(uint32_t handle, uint32_t idType) {
        GnmLocRetReq* req = New<GnmLocRetReq>();
        uint32_t status = 6;
        req->u32_NafId = handle;
        req->p_Status = &status;
        req->p_Callback = FixCb;
        req->u32_IdType = idType;
        memcpy(req->a_Id, "party", 5);
        req->u32_ResponseTime = 30000;
        req->u32_MaxAge = 3000;
        req->u16_HorAcc = 100;
        req->u16_VerAcc = 45;
        EXPECT_TRUE(Gnm00_PostAndWait(GNM_REG_RETRIEVE_TPLOC_REQ, req));
        return status;
    }
    // A registered session whose client takes navigation records.
    static void Registered(uint32_t handle, bool texts) {
        RunOnGnm([&] {
            GnmInstance* p = Gnm02_11ReqNewInstn();
            char t[GNM_CLIENT_TEXTS_LEN] = "first";
            ASSERT_TRUE(Gnm02_13AddNafParams(p, handle, texts ? t : nullptr));
            NafOf(p)->u8_OutputBits = 0x15;
        });
    }
};

TEST_F(GnmRetrievalTest, UnregisteredHandleGetsStatus3AndNothingIsPosted) {
    EXPECT_EQ(Retrieve(5, 1), 3u);
    EXPECT_EQ(Count("Handle not registered / Instance not created with handle provided"), 1u);
    EXPECT_TRUE(Sent(GNM_LSIM_RETRIVE_TPLOC_REQ).empty());
}

TEST_F(GnmRetrievalTest, RequestCarriesTheSessionsCodesAndIdType) {
    const struct {
        uint32_t idType, sent;
        bool texts;
    } cases[] = {{1, 1, false}, {12, 12, true}, {0, 0, false}, {13, 0, true}};
    uint32_t handle = 1;
    for (const auto& c : cases) {
        LsimCapture::Clear();
        Registered(handle, c.texts);
        EXPECT_EQ(Retrieve(handle, c.idType), 0u);
        const auto sent = Sent(GNM_LSIM_RETRIVE_TPLOC_REQ);
        ASSERT_EQ(sent.size(), 1u);
        const auto req = Body<GnmLsimTplocReq>(sent[0]);
        EXPECT_EQ(req.v_SessionId, handle);
        EXPECT_EQ(req.v_IdType, c.sent) << c.idType;
        EXPECT_EQ(req.v_HorAcc, 25u);
        EXPECT_EQ(req.v_VerAcc, 28u);
        EXPECT_EQ(req.v_MaxAge, 3u);
        EXPECT_EQ(req.v_ResponseTime, 30000u);
        EXPECT_EQ(std::string(req.a_Id), "party");
        EXPECT_EQ(req.p_Texts != nullptr, c.texts) << c.idType;
        EXPECT_EQ(Naf(handle).u8_PosType, GNM_POS_KIND_OTHER_PARTY);
        ++handle;
    }
}

TEST_F(GnmRetrievalTest, RefusedConfirmGivesTheCallbackItsStatusAndEndsTheSession) {
    const struct {
        uint32_t result, status;
    } cases[] = {{2, 2}, {3, 3}, {4, 4},  {5, 5}, {11, 11},
                 {6, 1}, {7, 1}, {10, 1}, {1, 1}, {99, 1}};
    uint32_t handle = 20;
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(g_CallsMutex);
            g_Calls.clear();
        }
        Registered(handle, false);
        ASSERT_EQ(Retrieve(handle, 1), 0u);
        LsimGnmTplocCnf* m = New<LsimGnmTplocCnf>();
        m->v_SessionId = handle;
        m->v_Result = c.result;
        FromLsim(GNM_LSIM_RETRIVE_TPLOC_CNF, m);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u) << c.result;
        EXPECT_EQ(calls[0].status, c.status) << c.result;
        EXPECT_EQ(calls[0].handle, handle);
        EXPECT_FALSE(calls[0].hasData);
        EXPECT_EQ(Naf(handle).u8_PosType, 0u) << "removed";
        ++handle;
    }
}

TEST_F(GnmRetrievalTest, AcceptedConfirmWaitsAndTheLocationEndsTheSession) {
    const struct {
        uint32_t status;
        bool valid;
    } cases[] = {{0, true}, {1, false}};
    uint32_t handle = 40;
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(g_CallsMutex);
            g_Calls.clear();
        }
        Registered(handle, false);
        ASSERT_EQ(Retrieve(handle, 1), 0u);
        LsimGnmTplocCnf* cnf = New<LsimGnmTplocCnf>();
        cnf->v_SessionId = handle;
        FromLsim(GNM_LSIM_RETRIVE_TPLOC_CNF, cnf);
        EXPECT_TRUE(Calls().empty());
        LsimGnmPosReportInd* ind = New<LsimGnmPosReportInd>();
        ind->v_SessionId = handle;
        ind->v_Status = c.status;
        ind->position = Position();
        ind->dateTime = Date();
        FromLsim(LSIM_GNM_TPLOC_IND, ind);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].status, 0u);
        EXPECT_EQ(calls[0].dataKind, 1u);
        EXPECT_EQ(calls[0].record.v_FixValid, c.valid ? 1u : 0u);
        EXPECT_EQ(calls[0].record.v_PosValid, c.valid ? 1u : 0u);
        if (c.valid) {
            EXPECT_NEAR(calls[0].record.v_Latitude, 45.0, 1e-6);
        }
        EXPECT_EQ(Naf(handle).u8_PosType, 0u) << "removed";
        ++handle;
    }
    EXPECT_EQ(Count("Gnm12_31: Invalid Data"), 1u);
}

TEST_F(GnmRetrievalTest, AnswersForOtherSessionsAreTraced) {
    RunOnGnm([] { NewSession(50, GNM_POS_TYPE_SINGLE); });
    LsimGnmTplocCnf* cnf = New<LsimGnmTplocCnf>();
    cnf->v_SessionId = 50;
    cnf->v_Result = 3;
    FromLsim(GNM_LSIM_RETRIVE_TPLOC_CNF, cnf);
    EXPECT_EQ(Count("Invalid Instance type : GNM_LSIM_RETRIVE_TPLOC_CNF"), 1u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Naf(50).u8_PosType, GNM_POS_TYPE_SINGLE);
}

}  // namespace
}  // namespace gnmtest
