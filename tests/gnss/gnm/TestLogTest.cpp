// Test log lines on trace module 19: their exact texts at given UTC times, the unavailable-time
// forms, which sessions are logged, positions of client and network sessions, LSIM's assistance
// lines and the line that is not written when its time record cannot be allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GnmChipNavRecords.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmSessionFixture.h"
#include "GnmStateTables.h"
#include "PorticoMem.h"
#include "TraceCapture.h"
#include "gnm05TimeUtils.h"
#include "gnm24TestLog.h"

namespace {

// 1 March 2016, 12:00:00.250.
const AgpsLinuxUtcTime kNoon = {250, 0, 0, 12, 1, 3, 2, 2016};

// A session of its kind with its record, as the instance table holds it.
struct Session {
    GnmInstance instn{};
    GnmNafRecord naf{};
    GnmAssistRecord assist{};
    GnmNarRecord nar{};
    explicit Session(uint32_t kind) {
        instn.u16_InstanceId = 7;
        instn.u32_Kind = kind;
        Bind();
    }
    Session(const Session& o) : instn(o.instn), naf(o.naf), assist(o.assist), nar(o.nar) { Bind(); }
    Session& operator=(const Session&) = delete;
    // The instance points at this copy's record.
    void Bind() {
        instn.p_Record = instn.u32_Kind == GNM_INSTN_KIND_NAF      ? static_cast<void*>(&naf)
                         : instn.u32_Kind == GNM_INSTN_KIND_ASSIST ? static_cast<void*>(&assist)
                                                                   : static_cast<void*>(&nar);
    }
};

Session Client(uint8_t posType) {
    Session s(GNM_INSTN_KIND_NAF);
    s.naf.u8_PosType = posType;
    return s;
}

Session Network(uint8_t requestType) {
    Session s(GNM_INSTN_KIND_ASSIST);
    s.assist.u8_RequestType = requestType;
    return s;
}

GnmNavSolution Fix(int32_t rawLatitude, int32_t rawLongitude, uint8_t status = 0,
                   uint8_t valid = 1) {
    GnmNavSolution s;
    memset(&s, 0, sizeof s);
    s.nav.v_RespStat = status;
    s.nav.fix.v_FixValid = valid;
    s.nav.fix.v_Latitude = rawLatitude;
    s.nav.fix.v_Longitude = rawLongitude;
    return s;
}

GnmGadDataRec Gad(uint8_t status, uint8_t sign, uint32_t latitude, int32_t longitude) {
    GnmGadDataRec r;
    memset(&r, 0, sizeof r);
    r.v_SessionId = 7;
    r.v_RespStat = status;
    r.gad.v_LatSign = sign;
    r.gad.v_Latitude = latitude;
    r.gad.v_Longitude = longitude;
    return r;
}

uint32_t s_Now = 0;
uint32_t FixedClock() {
    return s_Now;
}

bool FailAll(void*, const char*) {
    return true;
}

// The UTC clock of the lines: the time it points at, or a failing clock while it points at none.
const AgpsLinuxUtcTime* s_Utc = &kNoon;
bool TestUtcClock(AgpsLinuxUtcTime* out) {
    if (s_Utc == nullptr) return false;
    *out = *s_Utc;
    return true;
}

// LSIM's log message as GNM's handler receives it.
void HandleLogInd(LsimGnmCmccLogInd* p_Msg) {
    AgpsFsmObject obj{GNM_MODULE_ID, LSIM_GNM_CMCC_LOG_IND, p_Msg};
    Gnm24_02CmccHandleAgnssLog(&obj);
}

class GnmTestLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_trace = std::make_unique<qxtest::TraceCapture>();
        LbsOsaTrace_UpdateAllowedInfo(1);
        s_Utc = &kNoon;
        g_GnmCmccUtcClock.store(TestUtcClock);
    }
    void TearDown() override {
        g_GnmCmccUtcClock.store(AgpsLinuxGetUtcTime);
        portico_SetCallocFailHook(nullptr, nullptr);
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
        m_trace.reset();
    }
    std::vector<std::string> Lines() const { return m_trace->texts(GNM_CMCC_TRACE_MODULE); }
    std::vector<qxtest::TraceCapture::Line> Module19() const {
        std::vector<qxtest::TraceCapture::Line> out;
        for (const auto& l : m_trace->lines())
            if (l.module == GNM_CMCC_TRACE_MODULE) out.push_back(l);
        return out;
    }
    std::unique_ptr<qxtest::TraceCapture> m_trace;
};

TEST_F(GnmTestLogTest, AClientFixIsLoggedWithItsTimeCoordinatesAndTimeToFirstFix) {
    // Started 3.9 s before the first fix.
    Session s = Client(GNM_POS_TYPE_PERIODIC);
    s.naf.u32_RequestTick = 100000;
    s.naf.u32_FirstFixTick = 103900;
    const struct {
        const char* what;
        int32_t lat, lon;
        const char* coordinates;
    } cases[] = {
        // 2^30 x 90 / (2^31 - 1) rounds to 45 in single precision; 2^30 x 180 / 2^31 is 90.
        {"north east", 1 << 30, 1 << 30, "45.000000, 90.000000"},
        {"south west", -(1 << 30), -(1 << 29), "-45.000000, -45.000000"},
        {"origin", 0, 0, "0.000000, 0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        const GnmNavSolution soln = Fix(c.lat, c.lon);
        Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &soln);
        const auto lines = Module19();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, LBS_OSA_SEV_INFO);
        EXPECT_EQ(lines[0].text, std::string("GPS :[20160301120000.25] 0x00000002: "
                                             "20160301120000.250, ") +
                                     c.coordinates + ", 3  # position(time_stamp, lat, lon, ttff)");
    }

    // A position is private information: without the allowed-information setting, no line.
    m_trace->clear();
    LbsOsaTrace_UpdateAllowedInfo(0);
    const GnmNavSolution soln = Fix(1 << 30, 1 << 30);
    Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &soln);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(GnmTestLogTest, EventsKeepTheirFormsWithAndWithoutUtc) {
    Session s = Client(GNM_POS_TYPE_SINGLE);
    s.naf.u32_RequestTick = 4294967000u;  // the first fix comes after the clock's wrap
    s.naf.u32_FirstFixTick = 4704;
    const GnmNavSolution fix = Fix(1 << 30, 1 << 30);
    const struct {
        const char* what;
        const AgpsLinuxUtcTime* utc;
        int event;  // 0 start, 1 stop, 2 position, 3 no position (invalid status), 4 no fix flag
        const char* line;
    } cases[] = {
        {"start", &kNoon, 0,
         "GPS :[20160301120000.25] 0x00000000: 20160301120000.250  # gps start"},
        {"stop", &kNoon, 1, "GPS :[20160301120000.25] 0x00000001: 20160301120000.250  # gps stop"},
        {"no position", &kNoon, 3,
         "GPS :[20160301120000.25] 0x00000002: 20160301120000.250, -, -, -  # "
         "position(time_stamp, position not available)"},
        {"start without UTC", nullptr, 0,
         "GPS :[UTC Timestamp Not   Available] 0x00000000: UTC Not Available # gps start"},
        {"stop without UTC", nullptr, 1,
         "GPS :[UTC Timestamp Not   Available] 0x00000001: UTC Not Available # gps stop"},
        {"position without UTC", nullptr, 2,
         "GPS :[UTC Timestamp Not   Available] 0x00000002: UTC Not Available, 45.000000, "
         "90.000000, 5  # position(time_stamp, lat, lon, ttff)"},
        {"no fix without UTC", nullptr, 4,
         "GPS :[UTC Timestamp Not   Available] 0x00000002: UTC Not Available, -, -, -  # "
         "position(time_stamp, position not available)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        s_Utc = c.utc;
        if (c.event == 0) {
            Gnm24_07CmccLogGpsStart(&s.instn);
        } else if (c.event == 1) {
            Gnm24_08CmccLogGpsStop(&s.instn);
        } else {
            const GnmNavSolution soln = c.event == 2   ? fix
                                        : c.event == 3 ? Fix(1, 1, 2)
                                                       : Fix(1, 1, 0, 0);
            Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &soln);
        }
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
        // A failing clock is reported on GNM's own trace.
        const auto gnm = m_trace->texts(LBS_OSA_TRACE_MOD_GNM);
        EXPECT_EQ(std::count(gnm.begin(), gnm.end(), std::string("Call to GetUtcTime failed")),
                  c.utc == nullptr ? 1 : 0);
    }
    // Lines without a position are not private.
    m_trace->clear();
    s_Utc = &kNoon;
    LbsOsaTrace_UpdateAllowedInfo(0);
    Gnm24_07CmccLogGpsStart(&s.instn);
    const GnmNavSolution none = Fix(1, 1, 3);
    Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &none);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(GnmTestLogTest, OnlyPositioningClientSessionsAndNetworkPositionSessionsAreLogged) {
    const struct {
        const char* what;
        Session session;
        uint32_t kind;
        bool logged;
    } cases[] = {
        {"single fix", Client(GNM_POS_TYPE_SINGLE), GNM_CMCC_KIND_NAF, true},
        {"periodic", Client(GNM_POS_TYPE_PERIODIC), GNM_CMCC_KIND_NAF, true},
        {"single then periodic", Client(GNM_POS_TYPE_SINGLE_THEN_PERIODIC), GNM_CMCC_KIND_NAF,
         true},
        {"geofence", Client(GNM_POS_TYPE_GEOFENCE), GNM_CMCC_KIND_NAF, false},
        {"position cache", Client(GNM_POS_TYPE_POS_CACHE), GNM_CMCC_KIND_NAF, false},
        {"no type", Client(GNM_POS_TYPE_NONE), GNM_CMCC_KIND_NAF, false},
        {"client asked as a network session", Client(GNM_POS_TYPE_PERIODIC), GNM_CMCC_KIND_ASSIST,
         false},
        {"network position", Network(0x14), GNM_CMCC_KIND_ASSIST, true},
        {"network measurements", Network(0x12), GNM_CMCC_KIND_ASSIST, false},
        {"network asked as a client session", Network(0x14), GNM_CMCC_KIND_NAF, false},
        {"assistance refresh", Session(GNM_INSTN_KIND_NAR), GNM_CMCC_KIND_NAF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s = c.session;
        EXPECT_EQ(Gnm24_03CmccLoggingRequired(&s.instn, c.kind), c.logged);
        m_trace->clear();
        // Start, stop and position lines of the session as GNM reports them.
        Gnm24_07CmccLogGpsStart(&s.instn);
        Gnm24_08CmccLogGpsStop(&s.instn);
        const GnmNavSolution soln = Fix(1, 1);
        const GnmGadDataRec gad = Gad(0, 0, 1, 1);
        if (s.instn.u32_Kind == GNM_INSTN_KIND_ASSIST)
            Gnm24_05CmccLogGadPosition(&s.instn, c.kind, &gad);
        else
            Gnm24_06CmccLogNavPosition(&s.instn, c.kind, &soln);
        const bool logsItsKind = Gnm24_03CmccLoggingRequired(
            &s.instn,
            s.instn.u32_Kind == GNM_INSTN_KIND_ASSIST ? GNM_CMCC_KIND_ASSIST : GNM_CMCC_KIND_NAF);
        EXPECT_EQ(Lines().size(), (logsItsKind ? 2u : 0u) + (c.logged ? 1u : 0u));
    }
}

TEST_F(GnmTestLogTest, ANetworkPositionIsLoggedWithTheTimeSinceTheSessionStarted) {
    Session s = Network(0x14);
    s.assist.u32_SessionStartTick = 50000;
    s_Now = 55300;
    g_GnmClockTicks.store(FixedClock);
    EXPECT_EQ(Gnm24_04CmccGetAsstTTFF(&s.instn, nullptr), 5300u);
    Session measurements = Network(0x12);
    measurements.assist.u32_SessionStartTick = 50000;
    EXPECT_EQ(Gnm24_04CmccGetAsstTTFF(&measurements.instn, nullptr), 0u);

    const struct {
        const char* what;
        GnmGadDataRec report;
        const char* text;
    } cases[] = {
        // 2^22 x 90 / 2^23 = 45; 0xC00000 is -2^22 in 24 bits: x 360 / 2^24 = -90.
        {"south, west in 24 bits", Gad(1, 1, 0x400000, 0xC00000), "-45.000000, -90.000000, 5 "},
        {"west already sign-extended", Gad(0, 0, 0x400000, int32_t(0xFFC00000)),
         "45.000000, -90.000000, 5 "},
        {"east", Gad(0, 0, 0x200000, 0x400000), "22.500000, 90.000000, 5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        Gnm24_05CmccLogGadPosition(&s.instn, GNM_CMCC_KIND_ASSIST, &c.report);
        EXPECT_EQ(Lines(),
                  std::vector<std::string>{std::string("GPS :[20160301120000.25] 0x00000002: "
                                                       "20160301120000.250, ") +
                                           c.text + " # position(time_stamp, lat, lon, ttff)"});
    }
    for (const uint8_t status : {2, 3}) {
        SCOPED_TRACE(int(status));
        m_trace->clear();
        const GnmGadDataRec invalid = Gad(status, 0, 0x400000, 0x400000);
        Gnm24_05CmccLogGadPosition(&s.instn, GNM_CMCC_KIND_ASSIST, &invalid);
        EXPECT_EQ(Lines(), std::vector<std::string>{
                               "GPS :[20160301120000.25] 0x00000002: 20160301120000.250, -, -, - "
                               " # position(time_stamp, position not available)"});
    }
}

TEST_F(GnmTestLogTest, LsimsTextsAreReadWithinTheirFields) {
    const struct {
        const char* what;
        int32_t code;
        std::string text, description;  // 256 bytes each, unterminated when that long
        std::string line;
    } cases[] = {
        {"terminated texts", 7, "SUPL START", "session 3",
         "AGPS:[20160301120000.25] 0x00000007: SUPL START # session 3"},
        {"negative code", -1, "", "", "AGPS:[20160301120000.25] 0xFFFFFFFF:  # "},
        // 32 characters of time and code and 256 of text leave 211 of the 499 for " # " and
        // the second text.
        {"two full fields", 2, std::string(256, 'a'), std::string(256, 'b'),
         "AGPS:[20160301120000.25] 0x00000002: " + std::string(256, 'a') + " # " +
             std::string(208, 'b')},
        {"a full first field", 3, std::string(256, 'c'), "d",
         "AGPS:[20160301120000.25] 0x00000003: " + std::string(256, 'c') + " # d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        // The message is followed by more text that must not be read.
        struct {
            LsimGnmCmccLogInd msg;
            char after[64];
        } block;
        memset(&block, 'x', sizeof block);
        block.msg.v_EventCode = c.code;
        memset(block.msg.a_Text, 0, sizeof block.msg.a_Text);
        memset(block.msg.a_Description, 0, sizeof block.msg.a_Description);
        memcpy(block.msg.a_Text, c.text.data(), c.text.size());
        memcpy(block.msg.a_Description, c.description.data(), c.description.size());
        HandleLogInd(&block.msg);
        const auto lines = Module19();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_LE(lines[0].text.size(), 5u + 499u);
    }
    m_trace->clear();
    LsimGnmCmccLogInd msg{};
    s_Utc = nullptr;
    HandleLogInd(&msg);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"AGPS:[UTC Timestamp Not   Available] 0x00000000:  # "});
}

TEST_F(GnmTestLogTest, NoLineIsWrittenWhenTheTimeRecordCannotBeAllocated) {
    Session s = Client(GNM_POS_TYPE_PERIODIC);
    const GnmNavSolution soln = Fix(1 << 30, 1 << 30);
    portico_SetCallocFailHook(&FailAll, nullptr);
    Gnm24_07CmccLogGpsStart(&s.instn);
    Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &soln);
    Gnm24_08CmccLogGpsStop(&s.instn);
    EXPECT_TRUE(Lines().empty());
    portico_SetCallocFailHook(nullptr, nullptr);

    // With the record, each takes the time of the system's UTC clock.
    g_GnmCmccUtcClock.store(AgpsLinuxGetUtcTime);
    Gnm24_07CmccLogGpsStart(&s.instn);
    Gnm24_06CmccLogNavPosition(&s.instn, GNM_CMCC_KIND_NAF, &soln);
    Gnm24_08CmccLogGpsStop(&s.instn);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    const char* const codes[] = {"] 0x00000000: ", "] 0x00000002: ", "] 0x00000001: "};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].rfind("GPS :[", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find(codes[i]), 23u) << lines[i];  // after "GPS :[" and 17 digits
    }
}

// LSIM's message through GNM's own row.
class GnmTestLogHandlerTest : public gnmtest::GnmSessionTest {};

TEST_F(GnmTestLogHandlerTest, LsimsLogMessageBecomesAnAssistanceLine) {
    LsimGnmCmccLogInd* m =
        static_cast<LsimGnmCmccLogInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmCmccLogInd)));
    m->v_EventCode = 0x10;
    memset(m->a_Text, 'p', sizeof m->a_Text);
    strcpy(m->a_Description, "assist");
    ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, LSIM_GNM_CMCC_LOG_IND, m), 1u);
    Settle();
    EXPECT_EQ(Count("LSIM-->GNM : LSIM_GNM_CMCC_LOG_IND"), 1u);
    const auto lines = m_trace->texts(GNM_CMCC_TRACE_MODULE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("AGPS:[", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("] 0x00000010: " + std::string(256, 'p') + " # assist"),
              std::string::npos)
        << lines[0];
}

}  // namespace
