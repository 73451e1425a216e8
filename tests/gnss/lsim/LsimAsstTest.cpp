// The assistance path: the GNS_Asst* checks at their boundaries (what a call posts, seen by a
// scripted module in LSIM's place), and LSIM's handlers beside a scripted GNM (what reaches GNM,
// what the delivered record notes, what the reference source is asked).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04asstmsg.h"

namespace {

constexpr uint8_t kGnm = 0x80;

// A message one scripted module received: its id, its payload and the bytes of its nested
// element list (when it has one).
struct Seen {
    uint32_t id;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> nested;
    std::vector<uint8_t> nested2;

    template <typename T>
    T as() const {
        T t{};
        memcpy(&t, payload.data(), std::min(sizeof t, payload.size()));
        return t;
    }
};

std::mutex g_Mu;
std::vector<Seen>* g_Seen = nullptr;

template <typename T>
std::vector<uint8_t> Bytes(const T* p, size_t count) {
    if (p == nullptr) return {};
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + count * sizeof(T));
}

void Record(Seen s) {
    std::lock_guard<std::mutex> lock(g_Mu);
    if (g_Seen != nullptr) g_Seen->push_back(std::move(s));
}

// In LSIM's place: what the entry points post, copied, then freed as LSIM's handlers would.
const AgpsFsmStateRow* ScriptedLsim(AgpsFsmObject* p_Obj) {
    void* p = p_Obj->p_MsgData;
    Seen s{p_Obj->msgId, {}, {}, {}};
    switch (p_Obj->msgId) {
#define CAPTURE(id, T) \
    case id:           \
        s.payload = Bytes(static_cast<T*>(p), 1);
        CAPTURE(GNS_LSIM_GNSS_UTCTIME_IND, GnsLsimUtcTimeInd) break;
        CAPTURE(GNS_LSIM_GPS_REFTIME_IND, GnsLsimGpsRefTimeInd) {
            const GpsRefTime& t = static_cast<GnsLsimGpsRefTimeInd*>(p)->time;
            s.nested = Bytes(t.p_NetworkTime, 1);
            s.nested2 = Bytes(t.p_CellTime, 1);
            break;
        }
        CAPTURE(GNS_LSIM_GNSS_REFTIME_IND, GnsLsimGnssRefTimeInd) {
            const GnssRefTime& t = static_cast<GnsLsimGnssRefTimeInd*>(p)->time;
            s.nested = Bytes(t.p_NetworkTime, 1);
            s.nested2 = Bytes(t.p_CellTime, 1);
            break;
        }
        CAPTURE(GNS_LSIM_GPS_NAVMODEL_IND, GnsLsimGpsNavModelInd) {
            const GnsLsimGpsNavModelInd* m = static_cast<GnsLsimGpsNavModelInd*>(p);
            s.nested = Bytes(m->p_Elements, m->v_NumSv);
            break;
        }
        CAPTURE(GNS_LSIM_GPS_ALMANAC_IND, GnsLsimGpsAlmanacInd) {
            const GnsLsimGpsAlmanacInd* m = static_cast<GnsLsimGpsAlmanacInd*>(p);
            s.nested = Bytes(m->p_Elements, m->v_NumSv);
            s.nested2 = Bytes(m->p_GlobalHealth, GPS_GLOBAL_HEALTH_BYTES);
            break;
        }
        CAPTURE(GNS_LSIM_GNSS_NAVMODEL_IND, GnsLsimGnssNavModelInd) {
            const GnssNavModel& m = static_cast<GnsLsimGnssNavModelInd*>(p)->model;
            s.nested = Bytes(m.p_Elements, m.v_NumSv);
            break;
        }
        CAPTURE(GNS_LSIM_GNSS_ALMANAC_IND, GnsLsimGnssAlmanacInd) {
            const GnssAlmanac& m = static_cast<GnsLsimGnssAlmanacInd*>(p)->almanac;
            s.nested = Bytes(m.p_Elements, m.v_NumElements);
            break;
        }
        CAPTURE(GNS_LSIM_GPS_ACQASST_IND, GnsLsimGpsAcqAsstInd) break;
        CAPTURE(GNS_LSIM_GPS_REFPOS_IND, GnsLsimGpsRefPosInd) break;
        CAPTURE(GNS_LSIM_GPS_IONOMODEL_IND, GnsLsimIonoModelInd) break;
        CAPTURE(GNS_LSIM_BDS_IONOMODEL_IND, GnsLsimIonoModelInd) break;
        CAPTURE(GNS_LSIM_GPS_UTCMODEL_IND, GnsLsimGpsUtcModelInd) break;
        CAPTURE(GNS_LSIM_GPS_BADSVLIST_IND, GnsLsimGpsRtiInd) break;
        CAPTURE(GNS_LSIM_GNSS_TIMEMODEL_IND, GnsLsimTimeModelInd) break;
        CAPTURE(GNS_LSIM_GNSS_BADSVLIST_IND, GnsLsimGnssRtiInd) break;
        CAPTURE(GNS_LSIM_GNSS_ACQASST_IND, GnsLsimGnssAcqAsstInd) break;
        CAPTURE(GNS_LSIM_GNSS_REFPOS_IND, GnsLsimGnssRefPosInd) break;
        CAPTURE(GNS_LSIM_GLON_CHANNUM_IND, GnsLsimGlonChanNumInd) break;
        CAPTURE(GNS_LSIM_BDS_UTCMODEL_IND, GnsLsimBdsUtcModelInd) break;
        CAPTURE(GNS_LSIM_BDS_GRIDMODEL_IND, GnsLsimBdsGridModelInd) break;
        CAPTURE(GNS_LSIM_SVR_ERR_IND, GnsLsimSvrErrInd) break;
#undef CAPTURE
        default:
            break;
    }
    lsim4_70FreeAsstBlocks(p_Obj->msgId, p);
    Record(std::move(s));
    return nullptr;
}

// In GNM's place: what LSIM forwards, copied, then freed as GNM's handlers would.
const AgpsFsmStateRow* ScriptedGnm(AgpsFsmObject* p_Obj) {
    void* p = p_Obj->p_MsgData;
    Seen s{p_Obj->msgId, {}, {}, {}};
    switch (p_Obj->msgId) {
#define CAPTURE(id, T) \
    case id:           \
        s.payload = Bytes(static_cast<T*>(p), 1);
        CAPTURE(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, LsimGnmRefPosInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, LsimGnmUtcTimeInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_TIME_IND, LsimGnmGpsTimeInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND, LsimGnmGnssTimeInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND, LsimGnmBdsGridInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND, LsimGnmIonoModelInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND, LsimGnmUtcModelInd) break;
        CAPTURE(LSIM_GNM_POSN_ASSIST_NAVM_IND, LsimGnmNavModelInd) {
            const LsimGnmNavModelInd* m = static_cast<LsimGnmNavModelInd*>(p);
            s.nested = Bytes(m->p_Elements, m->v_NumSv);
            break;
        }
        CAPTURE(LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND, LsimGnmGnssEphInd) {
            const LsimGnmGnssEphInd* m = static_cast<LsimGnmGnssEphInd*>(p);
            s.nested = Bytes(m->p_Elements, m->v_NumSv);
            break;
        }
        CAPTURE(LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND, LsimGnmGnssAlmInd) {
            const LsimGnmGnssAlmInd* m = static_cast<LsimGnmGnssAlmInd*>(p);
            s.nested = Bytes(m->p_Elements, m->v_NumElements);
            break;
        }
#undef CAPTURE
        default:
            break;
    }
    GnmLsim_FreeNestedBlocks(p_Obj->msgId, p);
    Record(std::move(s));
    return nullptr;
}

const AgpsFsmStateRow kScriptedLsimRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedLsim, 0u},
};
const AgpsFsmStateRow kScriptedGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, ScriptedGnm, 0u},
};

// Runs modules while alive. GNM (when present) is spawned first, so that it stops last and
// every forward LSIM makes while it stops still reaches it: after stop() all is seen.
class Modules {
public:
    // The product's LSIM beside a scripted GNM (or, gnm false, with no module at GNM's id), or
    // (lsim false) a scripted module in LSIM's place.
    explicit Modules(bool productLsim, bool gnm = true) {
        {
            std::lock_guard<std::mutex> lock(g_Mu);
            g_Seen = &m_seen;
        }
        const AgpsFsmEntry withGnm[] = {
            {0xAE, kGnm, kScriptedGnmRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE,
             LSIM_MODULE_ID,
             a_LSIMInitState,
             lsim0_01Init,
             lsim0_02DeInit,
             22,
             {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        const AgpsFsmEntry alone[] = {
            {0xAE, LSIM_MODULE_ID, kScriptedLsimRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(!productLsim ? alone : gnm ? withGnm : withGnm + 1) == 1;
    }
    ~Modules() {
        stop();
        std::lock_guard<std::mutex> lock(g_Mu);
        g_Seen = nullptr;
    }
    bool spawned() const { return m_spawned; }
    // Every message posted so far is handled, and every forward seen, before this returns.
    const std::vector<Seen>& stop() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
        return m_seen;
    }
    std::vector<uint32_t> ids() {
        stop();
        std::vector<uint32_t> out;
        for (const Seen& s : m_seen) out.push_back(s.id);
        return out;
    }
    const Seen* first(uint32_t id) {
        stop();
        for (const Seen& s : m_seen)
            if (s.id == id) return &s;
        return nullptr;
    }

private:
    std::vector<Seen> m_seen;
    bool m_spawned = false;
};

// A position every check accepts.
GnssRefPosition GoodPosition() {
    GnssRefPosition p{};
    p.v_Latitude = 1970935;
    p.v_Longitude = 3685775;
    p.v_UncSemiMajor = 20;
    p.v_UncSemiMinor = 20;
    p.v_AltUnc = 255;
    p.v_Confidence = 67;
    p.v_AltDirection = 2;
    return p;
}

GpsRefPosition GoodGpsPosition() {
    GpsRefPosition p{};
    p.v_Latitude = 1970935;
    p.v_Longitude = 3685775;
    p.v_UncSemiMajor = 20;
    p.v_UncSemiMinor = 20;
    p.v_AltUnc = 255;
    p.v_Confidence = 67;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Checks of the entry points at their boundaries

struct CheckCase {
    const char* what;
    std::function<void()> call;
    uint32_t postedId;    // 0: nothing may be posted
    const char* refusal;  // the warning a refusal leaves, or null
};

void RunChecks(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
        lsimtest::LsimTraces traces;
        std::vector<uint32_t> ids;
        {
            Modules m(false);
            ASSERT_TRUE(m.spawned());
            c.call();
            ids = m.ids();
        }
        if (c.postedId != 0) {
            EXPECT_EQ(std::vector<uint32_t>{c.postedId}, ids) << c.what;
        } else {
            EXPECT_TRUE(ids.empty()) << c.what;
        }
        if (c.refusal != nullptr) {
            EXPECT_TRUE(traces.lsim(c.refusal)) << c.what;
        }
    }
}

TEST(AsstChecks, ReferencePositionConfidenceAndUncertaintyCodes) {
    auto withPos = [](void (*change)(GnssRefPosition&)) {
        return [change] {
            GnssRefPosition p = GoodPosition();
            change(p);
            GNS_AsstRefPos(-1, 3, &p, 255);
        };
    };
    RunChecks({
        {"confidence 0", withPos([](GnssRefPosition& p) { p.v_Confidence = 0; }), 0,
         "GNS_AsstRefPos:Confidence value out of range [1..100,255]: 0"},
        {"confidence 1", withPos([](GnssRefPosition& p) { p.v_Confidence = 1; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        {"confidence 100", withPos([](GnssRefPosition& p) { p.v_Confidence = 100; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        {"confidence 101", withPos([](GnssRefPosition& p) { p.v_Confidence = 101; }), 0,
         "GNS_AsstRefPos:Confidence value out of range [1..100,255]: 101"},
        {"confidence 255", withPos([](GnssRefPosition& p) { p.v_Confidence = 255; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        {"major 127", withPos([](GnssRefPosition& p) { p.v_UncSemiMajor = 127; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        {"major 128", withPos([](GnssRefPosition& p) { p.v_UncSemiMajor = 128; }), 0,
         "GNS_AsstRefPos:UncSemiMajor value out of range[0..127,255]: 128"},
        {"major 255", withPos([](GnssRefPosition& p) { p.v_UncSemiMajor = 255; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        {"minor 128", withPos([](GnssRefPosition& p) { p.v_UncSemiMinor = 128; }), 0,
         "GNS_AsstRefPos:UncSemiMinor value out of range[0..127,255]: 128"},
        {"altitude 128", withPos([](GnssRefPosition& p) { p.v_AltUnc = 128; }), 0,
         "GNS_AsstRefPos:UncAlt value out of range[0..127,255]: 128"},
        {"altitude 127", withPos([](GnssRefPosition& p) { p.v_AltUnc = 127; }),
         GNS_LSIM_GNSS_REFPOS_IND, nullptr},
        // Source is checked before the quality fields.
        {"source 5",
         [] {
             GnssRefPosition p = GoodPosition();
             p.v_Confidence = 0;
             GNS_AsstRefPos(-1, 5, &p, 255);
         },
         0, "GNS_AsstRefPos:Unsupported Assistance Source"},
        {"null", [] { GNS_AsstRefPos(-1, 3, nullptr, 255); }, 0,
         "GNS_AsstRefPos:Null pointer for RefPosition"},
        {"GPS confidence 101",
         [] {
             GpsRefPosition p = GoodGpsPosition();
             p.v_Confidence = 101;
             GNS_AsstGpsRefPos(1, 0, &p, 0);
         },
         0, "GNS_AsstGpsRefPos:Confidence value out of range [1..100,255]: 101"},
        {"GPS minor 255",
         [] {
             GpsRefPosition p = GoodGpsPosition();
             p.v_UncSemiMinor = 255;
             GNS_AsstGpsRefPos(1, 0, &p, 0);
         },
         GNS_LSIM_GPS_REFPOS_IND, nullptr},
    });
}

TEST(AsstChecks, TimeOfWeekWeekAndUtcBounds) {
    auto gpsTime = [](uint32_t tow, uint16_t week, uint32_t source) {
        return [=] {
            GpsRefTime t{};
            t.v_Tow = tow;
            t.v_Week = week;
            GNS_AsstGpsRefTime(1, source, &t, 0);
        };
    };
    auto utc = [](int64_t ms, uint32_t unc, uint32_t source) {
        return [=] {
            const GnssUtcTime t{ms, unc};
            GNS_AsstUtcRefTime(source, &t);
        };
    };
    RunChecks({
        {"TOW 604799999", gpsTime(604799999u, 0, 0), GNS_LSIM_GPS_REFTIME_IND, nullptr},
        {"TOW 604800000", gpsTime(604800000u, 0, 0), 0,
         "GNS_AsstGpsRefTime:GpsTow out of bounds. [Range 0..604799999]: 604800000"},
        {"week 8191", gpsTime(0, 8191, 0), GNS_LSIM_GPS_REFTIME_IND, nullptr},
        {"week 8192", gpsTime(0, 8192, 0), 0,
         "GNS_AsstGpsRefTime:GpsWkNum out of bounds. [Range 0..8191]: 8192"},
        {"source 4", gpsTime(0, 0, 4), GNS_LSIM_GPS_REFTIME_IND, nullptr},
        {"source 5 before TOW", gpsTime(604800000u, 0, 5), 0,
         "GNS_AsstGpsRefTime:Unsupported Assistance Source"},
        {"UTC 1456833600000 ms, 2000 ms", utc(1456833600000LL, 2000, 3), GNS_LSIM_GNSS_UTCTIME_IND,
         nullptr},
        {"UTC uncertainty 86400000", utc(0, 86400000u, 3), GNS_LSIM_GNSS_UTCTIME_IND, nullptr},
        {"UTC uncertainty 86400001", utc(0, 86400001u, 3), 0,
         "GNS_AsstUtcRefTime:Uncert out of bounds. [Range 0..86400000]: 86400001"},
        {"UTC negative", utc(-1, 0, 3), 0,
         "GNS_AsstUtcRefTime:Negative RefTime milliseconds: -1 ms"},
        {"UTC source 5", utc(0, 0, 5), 0, "GNS_AsstUtcRefTime:Unsupported Assistance Source"},
        {"UTC null", [] { GNS_AsstUtcRefTime(3, nullptr); }, 0,
         "GNS_AsstUtcRefTime:Null pointer for GnssUtcTime"},
    });
}

TEST(AsstChecks, GnssIdsTimesAndCounts) {
    auto timeModel = [](uint32_t from) {
        return [=] {
            GnssTimeModelList l{};
            l.v_GnssIdFrom = from;
            l.v_NumTM = 1;
            GNS_AsstTimeModel(1, 0, &l, 0);
        };
    };
    auto acq = [](uint32_t timeId, int32_t tod, int32_t tow, uint8_t conf) {
        return [=] {
            GnssAcqAsst a{};
            a.v_TimeId = timeId;
            a.v_Tod = tod;
            a.v_Tow = tow;
            a.v_Confi = conf;
            a.v_NumAA = 1;
            GNS_AsstAcqAsst(1, 0, &a, 0);
        };
    };
    auto refTime = [](uint32_t tod, uint16_t frac, uint32_t source) {
        return [=] {
            GnssRefTime t{};
            t.v_TimeOfDay = tod;
            t.v_TodFracMs = frac;
            GNS_AsstRefTime(1, source, 32, &t, 0);
        };
    };
    RunChecks({
        {"GNSSIDFrom 1", timeModel(1), 0, "GNS_AsstTimeModel:Unsupported GNSSId-From 1"},
        {"GNSSIDFrom 2", timeModel(2), GNS_LSIM_GNSS_TIMEMODEL_IND, nullptr},
        {"GNSSIDFrom 32", timeModel(32), GNS_LSIM_GNSS_TIMEMODEL_IND, nullptr},
        {"GNSSIDFrom 64", timeModel(64), GNS_LSIM_GNSS_TIMEMODEL_IND, nullptr},
        {"no time models",
         [] {
             GnssTimeModelList l{};
             l.v_GnssIdFrom = 2;
             GNS_AsstTimeModel(1, 0, &l, 0);
         },
         0, "GNS_AsstTimeModel:Invalid data for GnssTimeModel"},
        {"acquisition TimeId 1", acq(1, 86399999, 604799999, 255), GNS_LSIM_GNSS_ACQASST_IND,
         nullptr},
        {"acquisition TimeId 2", acq(2, 0, 0, 1), 0, "GNS_AsstAcqAsst:Unsupported GNSS TimeId 2"},
        {"acquisition Tod 86400000", acq(64, 86400000, 0, 1), 0,
         "GNS_AsstAcqAsst:Tod out of bounds. [Range 0..86399999]: 86400000"},
        {"acquisition Tow 604800000", acq(32, 0, 604800000, 1), 0,
         "GNS_AsstAcqAsst:GpsTow out of bounds. [Range 0..604799999]: 604800000"},
        {"acquisition confidence 0", acq(32, 0, 0, 0), 0,
         "GNS_AsstAcqAsst:Confidence value out of range [1..100,255]: 0"},
        {"GNSS time of day 86399, 999 ms", refTime(86399, 999, 0), GNS_LSIM_GNSS_REFTIME_IND,
         nullptr},
        {"GNSS time of day 86400", refTime(86400, 0, 0), 0,
         "GNS_AsstRefTime:GnssTod out of bounds. [Range 0..86399]: 86400"},
        {"GNSS fraction 1000", refTime(0, 1000, 0), 0,
         "GNS_AsstRefTime:GnssTodFracMs out of bounds. [Range 0..999]: 1000"},
        {"GNSS time source 5", refTime(0, 0, 5), 0, "Unsupported Assistance Source"},
        {"ephemeris for GPS id",
         [] {
             GnssEphElement e{};
             const GnssNavModel m{1, 0, &e};
             GNS_AsstNavModel(1, 0, 1, &m, 0);
         },
         0, "GNS_AsstNavModel:Unsupported GNSS Constel 1"},
        {"almanac without elements",
         [] {
             GnssAlmanac a{};
             a.v_NumElements = 0;
             GNS_AsstAlmanac(1, 0, 32, &a, 0);
         },
         0, "GNS_AsstAlmanac:Invalid data for Almanacs"},
        {"server error cause 4", [] { GNS_AsstServerError(1, 0, 4, 0); }, GNS_LSIM_SVR_ERR_IND,
         nullptr},
        {"server error cause 5", [] { GNS_AsstServerError(1, 0, 5, 0); }, 0,
         "GNS_AsstServerError:Unsupported Cause"},
        {"GPS navigation model without satellites",
         [] {
             GpsEphElement e{};
             GNS_AsstGpsNavModel(1, 0, 0, &e, 0);
         },
         0, "GNS_AsstGpsNavModel:Invalid data for NavModelElm"},
        {"bad satellite list empty",
         [] {
             GpsBadSvList l{};
             GNS_AsstGpsRti(1, 0, &l, 0);
         },
         0, "GNS_AsstGpsRti:Invalid data for GpsRti"},
    });
}

TEST(AsstChecks, TheTwoEntryPointsOfTheClientServerAnswerWhetherTheyPosted) {
    Modules m(false);
    ASSERT_TRUE(m.spawned());
    const GnssUtcTime good{1456833600000LL, 2000};
    const GnssUtcTime bad{1456833600000LL, 86400001u};
    EXPECT_EQ(1, GNS_AsstUtcRefTime(3, &good));
    EXPECT_EQ(0, GNS_AsstUtcRefTime(3, &bad));
    GnssRefPosition pos = GoodPosition();
    EXPECT_EQ(1, GNS_AsstRefPos(-1, 3, &pos, 255));
    pos.v_Confidence = 0;
    EXPECT_EQ(0, GNS_AsstRefPos(-1, 3, &pos, 255));
    EXPECT_EQ(0, GNS_AsstRefPos(-1, 3, nullptr, 255));
    EXPECT_EQ((std::vector<uint32_t>{GNS_LSIM_GNSS_UTCTIME_IND, GNS_LSIM_GNSS_REFPOS_IND}),
              m.ids());
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(AsstCopies, NestedBlocksAreTheCallersContentInBlocksOfTheMessagesOwn) {
    Modules m(false);
    ASSERT_TRUE(m.spawned());
    NetworkTime nwt{};
    nwt.v_Type = 4;
    nwt.v_Secs = 77;
    CellTime cell{};
    cell.v_Type = 2;
    GpsRefTime t{};
    t.v_Tow = 1000;
    t.p_NetworkTime = &nwt;
    t.p_CellTime = &cell;
    GNS_AsstGpsRefTime(7, 1, &t, 9);
    // The caller's blocks change (or go) once the call has returned.
    nwt.v_Secs = 0;
    cell.v_Type = 0;

    GpsEphElement eph[3] = {};
    for (int i = 0; i < 3; ++i) eph[i].v_SvId = uint8_t(10 + i);
    GNS_AsstGpsNavModel(7, 0, 3, eph, 0);
    eph[2].v_SvId = 0;

    const Seen* time = m.first(GNS_LSIM_GPS_REFTIME_IND);
    ASSERT_NE(nullptr, time);
    const GnsLsimGpsRefTimeInd msg = time->as<GnsLsimGpsRefTimeInd>();
    EXPECT_EQ(7, msg.args.v_Session);
    EXPECT_EQ(1u, msg.args.v_Source);
    EXPECT_EQ(9u, msg.args.v_Flag);
    EXPECT_EQ(1000u, msg.time.v_Tow);
    EXPECT_NE(static_cast<void*>(&nwt), static_cast<void*>(msg.time.p_NetworkTime));
    ASSERT_EQ(sizeof(NetworkTime), time->nested.size());
    NetworkTime copied{};
    memcpy(&copied, time->nested.data(), sizeof copied);
    EXPECT_EQ(4u, copied.v_Type);
    EXPECT_EQ(77u, copied.v_Secs);
    ASSERT_EQ(sizeof(CellTime), time->nested2.size());
    EXPECT_EQ(2u, time->nested2[0]);

    const Seen* nav = m.first(GNS_LSIM_GPS_NAVMODEL_IND);
    ASSERT_NE(nullptr, nav);
    ASSERT_EQ(3 * sizeof(GpsEphElement), nav->nested.size());
    EXPECT_EQ(12u, nav->nested[2 * sizeof(GpsEphElement)]);
}

TEST(AsstCopies, TheBeidouGridModelCarriesEveryCountedElementUpTo320) {
    struct Case {
        uint16_t count;
        uint16_t carried;
    } cases[] = {{1, 1}, {33, 33}, {320, 320}, {1000, 320}};
    for (const Case& c : cases) {
        BdsGridModel* grid = static_cast<BdsGridModel*>(calloc(1, sizeof(BdsGridModel)));
        grid->v_RefTime = 5;
        grid->v_NumElements = c.count;
        for (uint16_t i = 0; i < BDS_GRID_MAX_ELEMENTS; ++i)
            grid->a_Elements[i].v_IgpId = uint16_t(i + 1);
        Modules m(false);
        ASSERT_TRUE(m.spawned());
        GNS_AsstBdsGridModel(1, 0, grid, 0);
        free(grid);
        const Seen* s = m.first(GNS_LSIM_BDS_GRIDMODEL_IND);
        ASSERT_NE(nullptr, s) << c.count;
        const GnsLsimBdsGridModelInd* msg =
            reinterpret_cast<const GnsLsimBdsGridModelInd*>(s->payload.data());
        EXPECT_EQ(c.carried, msg->model.v_NumElements) << c.count;
        EXPECT_EQ(5u, msg->model.v_RefTime);
        // The last counted element is there; past the count nothing travels.
        EXPECT_EQ(c.carried, msg->model.a_Elements[c.carried - 1].v_IgpId) << c.count;
        if (c.carried < BDS_GRID_MAX_ELEMENTS) {
            EXPECT_EQ(0u, msg->model.a_Elements[c.carried].v_IgpId) << c.count;
        }
    }
}

// Fails every allocation made in the function named (leaks show in the sanitizer build).
struct FailIn {
    const char* function;
    std::atomic<int> failures{0};
};
bool FailInFunction(void* context, const char* function) {
    FailIn* f = static_cast<FailIn*>(context);
    if (strcmp(function, f->function) != 0) return false;
    ++f->failures;
    return true;
}

TEST(AsstAllocation, ACallWhoseNestedCopyFailsPostsNothingAndKeepsNothing) {
    Modules m(false);
    ASSERT_TRUE(m.spawned());
    FailIn fail{"CopyList"};
    portico_SetCallocFailHook(FailInFunction, &fail);
    NetworkTime nwt{};
    GpsRefTime t{};
    t.p_NetworkTime = &nwt;
    GNS_AsstGpsRefTime(1, 0, &t, 0);
    GpsEphElement eph[2] = {};
    GNS_AsstGpsNavModel(1, 0, 2, eph, 0);
    portico_SetCallocFailHook(nullptr, nullptr);
    // Without nested lists the same calls go through.
    t.p_NetworkTime = nullptr;
    GNS_AsstGpsRefTime(1, 0, &t, 0);
    EXPECT_EQ(2, fail.failures.load());
    EXPECT_EQ(std::vector<uint32_t>{GNS_LSIM_GPS_REFTIME_IND}, m.ids());
}

TEST(AsstAllocation, AForwardThatCannotBeBuiltIsDroppedAndTheIncomingBlocksStillFreed) {
    for (const char* where : {"NewForward", "CopyOf"}) {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        FailIn fail{where};
        portico_SetCallocFailHook(FailInFunction, &fail);
        GpsEphElement eph[2] = {};
        GNS_AsstGpsNavModel(1, 0, 2, eph, 0);
        GpsAlmElement alm[3] = {};
        uint8_t health[GPS_GLOBAL_HEALTH_BYTES] = {};
        GNS_AsstGpsAlmanac(1, 0, 3, alm, health, 0);
        std::vector<uint32_t> ids = m.ids();
        portico_SetCallocFailHook(nullptr, nullptr);
        EXPECT_GT(fail.failures.load(), 0) << where;
        EXPECT_TRUE(ids.empty()) << where;
    }
}

// ---------------------------------------------------------------------------------------------
// The delivered record and its validity

std::atomic<uint32_t> g_Now{1};
uint32_t TestTicks() {
    return g_Now.load();
}

class DeliveredRecord : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
        g_LsimClockTicks.store(TestTicks);
    }
    void TearDown() override {
        g_LsimClockTicks.store(AgpsLinuxGetClockTicks);
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
    }
};

TEST_F(DeliveredRecord, AMarkAfterTheValidityStartsAfreshAlsoAcrossTheTickWrap) {
    struct Case {
        const char* what;
        uint32_t first;
        uint32_t second;
        bool fresh;
    } cases[] = {
        {"9999 ms", 50000u, 59999u, false},
        {"10001 ms", 50000u, 60001u, true},
        {"9000 ms across the wrap", 0xFFFFF000u, 0xFFFFF000u + 9000u, false},
        {"10001 ms across the wrap", 0xFFFFF000u, 0xFFFFF000u + 10001u, true},
    };
    for (const Case& c : cases) {
        lsimtest::LsimTraces traces;
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
        g_Now = c.first;
        lsim02_29UpdateAsstBitmask(LSIM_GNSS_GPS, LSIM_ASST_UTC_MODEL);
        EXPECT_EQ(c.first, g_lsimAsstDelivered.v_LastUpdate) << c.what;
        g_Now = c.second;
        lsim02_29UpdateAsstBitmask(LSIM_GNSS_GLONASS, LSIM_ASST_ALMANAC);
        EXPECT_EQ(c.fresh ? 0u : uint32_t(LSIM_ASST_UTC_MODEL), g_lsimAsstDelivered.v_Gps)
            << c.what;
        EXPECT_EQ(uint32_t(LSIM_ASST_ALMANAC), g_lsimAsstDelivered.v_Glonass) << c.what;
        EXPECT_EQ(c.second, g_lsimAsstDelivered.v_LastUpdate) << c.what;
    }
}

TEST_F(DeliveredRecord, ValidityCountsFromTheLastMark) {
    struct Case {
        const char* what;
        uint32_t last;
        uint32_t now;
        bool valid;
    } cases[] = {
        {"never marked", 0u, 123456u, true},
        {"9999 ms", 1000u, 10999u, true},
        {"10000 ms", 1000u, 11000u, false},
        {"no clock", 1000u, 0u, true},
        {"wrapped, 5000 ms", 0xFFFFFFF0u, 5000u - 0x10u, true},
        {"wrapped, 20000 ms", 0xFFFFFFF0u, 20000u - 0x10u, false},
    };
    for (const Case& c : cases) {
        g_lsimAsstDelivered.v_LastUpdate = c.last;
        g_Now = c.now;
        EXPECT_EQ(c.valid, lsim02_27DeliveredAsstCheckNeeded()) << c.what;
    }
}

TEST_F(DeliveredRecord, CommonItemsGoToTheCommonWordAndUnknownOnesChangeNothing) {
    g_Now = 777;
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_BEIDOU, LSIM_ASST_REF_POS);
    EXPECT_EQ(uint32_t(LSIM_ASST_REF_POS), g_lsimAsstDelivered.v_Common);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Beidou);
    g_Now = 778;
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_GPS, 0x1000);
    lsim02_29UpdateAsstBitmask(3, LSIM_ASST_ALMANAC);
    EXPECT_EQ(777u, g_lsimAsstDelivered.v_LastUpdate);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Gps);
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_QZSS, LSIM_ASST_NAV_MODEL);
    EXPECT_EQ(uint32_t(LSIM_ASST_NAV_MODEL), g_lsimAsstDelivered.v_Qzss);
    EXPECT_EQ(778u, g_lsimAsstDelivered.v_LastUpdate);
}

TEST_F(DeliveredRecord, AServerErrorMarksEverythingDeliveredForTheValidity) {
    g_Now = 40000;
    GnsLsimSvrErrInd msg{};
    msg.v_Cause = 2;
    AgpsFsmObject obj{LSIM_MODULE_ID, GNS_LSIM_SVR_ERR_IND, &msg};
    lsim4_60HandleServerErrInd(&obj);
    EXPECT_EQ(0xFFFFFFFFu, g_lsimAsstDelivered.v_Common);
    EXPECT_EQ(0xFFFFFFFFu, g_lsimAsstDelivered.v_Qzss);
    EXPECT_EQ(40000u, g_lsimAsstDelivered.v_LastUpdate);
    g_Now = 49999;
    EXPECT_TRUE(lsim02_27DeliveredAsstCheckNeeded());
    g_Now = 50000;
    EXPECT_FALSE(lsim02_27DeliveredAsstCheckNeeded());

    memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
    msg.v_Cause = 5;
    lsim4_60HandleServerErrInd(&obj);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Common);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_LastUpdate);
}

// ---------------------------------------------------------------------------------------------
// LSIM beside a scripted GNM

class AsstPath : public DeliveredRecord {};

TEST_F(AsstPath, AClientReferencePositionReachesGnmButLeavesTheRecordAlone) {
    g_Now = 5000;
    GnssRefPosition pos = GoodPosition();
    {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        ASSERT_EQ(1, GNS_AsstRefPos(-1, 3, &pos, 255));
        const Seen* s = m.first(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND);
        ASSERT_NE(nullptr, s);
        const LsimGnmRefPosInd fwd = s->as<LsimGnmRefPosInd>();
        EXPECT_EQ(3u, fwd.v_Source);
        EXPECT_EQ(-1, fwd.v_End);
        EXPECT_EQ(1970935u, fwd.position.v_Latitude);
        EXPECT_EQ(3685775, fwd.position.v_Longitude);
        EXPECT_EQ(67u, fwd.position.v_Confidence);
    }
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Common);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_LastUpdate);
    {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        GNS_AsstRefPos(1, 0, &pos, 0);
        m.stop();
    }
    EXPECT_EQ(uint32_t(LSIM_ASST_REF_POS), g_lsimAsstDelivered.v_Common);
}

TEST_F(AsstPath, LongitudeIsSignExtendedFromBit23AndLatitudeKeeps23Bits) {
    struct Case {
        uint32_t latIn;
        uint32_t lonIn;
        uint32_t latOut;
        uint32_t lonOut;
    } cases[] = {
        {0x7FFFFFu, 0x800001u, 0x7FFFFFu, 0xFF800001u},
        {0xFFFFFFu, 0x7FFFFFu, 0x7FFFFFu, 0x007FFFFFu},
        {0x12345678u, 0x12800000u, 0x00345678u, 0xFF800000u},
        {1u, 0xFFFFFFFFu, 1u, 0xFFFFFFFFu},
        {1u, 0xAB000010u, 1u, 0x00000010u},
    };
    for (const Case& c : cases) {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        GnssRefPosition pos = GoodPosition();
        pos.v_Latitude = c.latIn;
        pos.v_Longitude = int32_t(c.lonIn);
        GNS_AsstRefPos(-1, 3, &pos, 255);
        // The GPS form takes the same road.
        GpsRefPosition gps = GoodGpsPosition();
        gps.v_Latitude = c.latIn;
        gps.v_Longitude = int32_t(c.lonIn);
        GNS_AsstGpsRefPos(2, 3, &gps, 0);
        m.stop();
        int seen = 0;
        for (const Seen& s : m.stop()) {
            if (s.id != LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND) continue;
            ++seen;
            const LsimGnmRefPosInd fwd = s.as<LsimGnmRefPosInd>();
            EXPECT_EQ(c.latOut, fwd.position.v_Latitude) << std::hex << c.latIn;
            EXPECT_EQ(c.lonOut, uint32_t(fwd.position.v_Longitude)) << std::hex << c.lonIn;
        }
        EXPECT_EQ(2, seen);
    }
}

GnssEphElement GlonassEph(uint8_t sv, uint32_t clockType, uint32_t orbitType) {
    GnssEphElement e{};
    e.v_SvId = sv;
    e.v_ClockModelType = clockType;
    e.v_OrbitModelType = orbitType;
    return e;
}

TEST_F(AsstPath, EphemerisReachesGnmOnlyFromTheNetworkWithMatchingModels) {
    struct Case {
        const char* what;
        uint32_t source;
        uint32_t gnss;
        uint32_t clockType;
        uint32_t orbitType;
        bool forwarded;
    } cases[] = {
        {"GLONASS from source 3", 3, 32, 1, 1, false},
        {"GLONASS from source 0", 0, 32, 1, 1, true},
        {"BeiDou from source 1", 1, 64, 2, 2, true},
        {"BeiDou with a GLONASS clock model", 0, 64, 1, 2, false},
        {"GLONASS with a BeiDou orbit model", 0, 32, 1, 2, false},
    };
    for (const Case& c : cases) {
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
        lsimtest::LsimTraces traces;
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        GnssEphElement eph[2] = {GlonassEph(4, c.clockType, c.orbitType),
                                 GlonassEph(9, c.clockType, c.orbitType)};
        const GnssNavModel model{2, 1, eph};
        GNS_AsstNavModel(1, c.source, c.gnss, &model, 0);
        const Seen* s = m.first(LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND);
        uint32_t* word =
            c.gnss == 32 ? &g_lsimAsstDelivered.v_Glonass : &g_lsimAsstDelivered.v_Beidou;
        if (c.forwarded) {
            ASSERT_NE(nullptr, s) << c.what;
            const LsimGnmGnssEphInd fwd = s->as<LsimGnmGnssEphInd>();
            EXPECT_EQ(2u, fwd.v_NumSv) << c.what;
            EXPECT_EQ(1u, fwd.v_NonBroadcast) << c.what;
            EXPECT_EQ(c.source, fwd.v_Source) << c.what;
            EXPECT_EQ(-1, fwd.v_End) << c.what;
            ASSERT_EQ(2 * sizeof(GnssEphElement), s->nested.size()) << c.what;
            EXPECT_EQ(9u, s->nested[sizeof(GnssEphElement)]) << c.what;
            EXPECT_EQ(uint32_t(LSIM_ASST_NAV_MODEL), *word) << c.what;
        } else {
            EXPECT_EQ(nullptr, s) << c.what;
            EXPECT_TRUE(traces.lsim("Ephemeris for Constellation Not supported received!"))
                << c.what;
            EXPECT_EQ(0u, *word) << c.what;
        }
    }
}

TEST_F(AsstPath, AGlonassAlmanacFromAClientIsForwardedAndMarked) {
    g_Now = 3000;
    GnssAlmElement elements[3] = {};
    elements[2].glonass.v_SvId = 21;
    GnssAlmanac alm{};
    alm.v_WeekNumber = 2100;
    alm.v_NumElements = 3;
    alm.v_ElementType = 1;
    alm.p_Elements = elements;
    {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        GNS_AsstAlmanac(1, 3, 32, &alm, 0);
        const Seen* s = m.first(LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND);
        ASSERT_NE(nullptr, s);
        const LsimGnmGnssAlmInd fwd = s->as<LsimGnmGnssAlmInd>();
        EXPECT_EQ(2100u, fwd.v_WeekNumber);
        EXPECT_EQ(3u, fwd.v_NumElements);
        EXPECT_EQ(1u, fwd.v_ElementType);
        EXPECT_EQ(3u, fwd.v_Source);
        EXPECT_EQ(-1, fwd.v_End);
        ASSERT_EQ(3 * sizeof(GnssAlmElement), s->nested.size());
        EXPECT_EQ(21u, s->nested[2 * sizeof(GnssAlmElement) + 2]);
    }
    EXPECT_EQ(uint32_t(LSIM_ASST_ALMANAC), g_lsimAsstDelivered.v_Glonass);

    // A BeiDou list of GLONASS elements is dropped.
    lsimtest::LsimTraces traces;
    Modules m(true);
    ASSERT_TRUE(m.spawned());
    GNS_AsstAlmanac(1, 0, 64, &alm, 0);
    EXPECT_EQ(nullptr, m.first(LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND));
    EXPECT_TRUE(traces.lsim("Almanac for Constellation Not supported received !"));
}

TEST_F(AsstPath, ItemsEndInTheirSourceAndMinusOne) {
    Modules m(true);
    ASSERT_TRUE(m.spawned());
    const GnssUtcTime utc{1456833600000LL, 2000};
    GNS_AsstUtcRefTime(3, &utc);
    NetworkTime nwt{};
    nwt.v_Type = 1;
    GpsRefTime t{};
    t.v_Tow = 604799999;
    t.v_Week = 8191;
    t.v_NumTowAssist = 200;  // beyond the record's 16 entries: only those are traced
    t.p_NetworkTime = &nwt;
    GNS_AsstGpsRefTime(1, 2, &t, 0);
    const GnsIonoModel iono{{1, 2, 3, 4}, {-1, -2, -3, -4}};
    GNS_AsstBdsIonoModel(1, 4, &iono, 0);

    const Seen* s = m.first(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND);
    ASSERT_NE(nullptr, s);
    const LsimGnmUtcTimeInd u = s->as<LsimGnmUtcTimeInd>();
    EXPECT_EQ(1456833600000ULL, u.v_UtcTime);
    EXPECT_EQ(2000u, u.v_Uncertainty);
    EXPECT_EQ(3u, u.v_Source);
    EXPECT_EQ(-1, u.v_End);

    s = m.first(LSIM_GNM_POSN_ASSIST_TIME_IND);
    ASSERT_NE(nullptr, s);
    const LsimGnmGpsTimeInd g = s->as<LsimGnmGpsTimeInd>();
    EXPECT_EQ(604799999u, g.time.v_Tow);
    EXPECT_EQ(8191u, g.time.v_Week);
    EXPECT_EQ(nullptr, g.time.p_NetworkTime);
    EXPECT_EQ(2u, g.v_Source);
    EXPECT_EQ(-1, g.v_End);

    s = m.first(LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND);
    ASSERT_NE(nullptr, s);
    const LsimGnmIonoModelInd i = s->as<LsimGnmIonoModelInd>();
    EXPECT_EQ(64u, i.v_Constellation);
    EXPECT_EQ(-4, i.a_Beta[3]);
    EXPECT_EQ(4u, i.v_Source);
    EXPECT_EQ(-1, i.v_End);
    // Neither source 2 nor 4 counts as the network's.
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Common);
}

// ---------------------------------------------------------------------------------------------
// GNM's external aid request

std::mutex g_EventsMu;
std::vector<uint32_t> g_Events;
void RecordEvent(uint32_t event) {
    std::lock_guard<std::mutex> lock(g_EventsMu);
    g_Events.push_back(event);
}

void PostExtAidReq(uint8_t time, uint8_t position) {
    GnmLsimExtAidReqInd* req = static_cast<GnmLsimExtAidReqInd*>(calloc(1, sizeof *req));
    req->aidReq.p_Flags = static_cast<uint8_t*>(calloc(AID_REQ_NUM_FLAGS, 1));
    req->aidReq.p_Flags[AID_REQ_FLAG_REF_TIME] = time;
    req->aidReq.p_Flags[AID_REQ_FLAG_REF_POS] = position;
    req->aidReq.p_Gps = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
    req->aidReq.p_Beidou = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
    ASSERT_EQ(1, AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, GNM_LSIM_EXT_AID_REQ_IND, req));
}

TEST(AsstRefused, AForwardGnmCannotTakeFreesItsListsAndIsTracedAsNotSent) {
    lsimtest::LsimTraces traces;
    {
        Modules m(true, false);
        ASSERT_TRUE(m.spawned());
        GpsEphElement eph[2] = {};
        GNS_AsstGpsNavModel(1, 0, 2, eph, 0);
        GpsAlmElement alm[3] = {};
        uint8_t health[GPS_GLOBAL_HEALTH_BYTES] = {};
        GNS_AsstGpsAlmanac(1, 0, 3, alm, health, 0);
        GnssEphElement gnssEph[2] = {GlonassEph(4, 1, 1), GlonassEph(9, 1, 1)};
        const GnssNavModel model{2, 1, gnssEph};
        GNS_AsstNavModel(1, 0, 32, &model, 0);
        GnssAlmElement gnssAlm[3] = {};
        GnssAlmanac almanac{};
        almanac.v_NumElements = 3;
        almanac.v_ElementType = 1;
        almanac.p_Elements = gnssAlm;
        GNS_AsstAlmanac(1, 0, 32, &almanac, 0);
        m.stop();
    }
    // The lists of the refused forwards are freed (LeakSanitizer holds the sanitizer build to it).
    for (const std::string name :
         {"LSIM_GNM_POSN_ASSIST_NAVM_IND", "LSIM_GNM_POSN_ASSIST_ALMANAC_IND",
          "LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND", "LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND"}) {
        EXPECT_TRUE(traces.lsim("LSIM-MSC:" + name + " --> GNM: not sent")) << name;
        EXPECT_FALSE(traces.lsim("LSIM-MSC:" + name + " --> GNM")) << name;
    }
}

TEST(ExtAidReq, TheReferenceSourceIsAskedForPositionThenTime) {
    struct Case {
        uint8_t time;
        uint8_t position;
        std::vector<uint32_t> events;
    } cases[] = {
        {1, 1, {E_gnsAsst_OS_REF_LOCATION, E_gnsAsst_OS_REF_TIME}},
        {1, 0, {E_gnsAsst_OS_REF_TIME}},
        {0, 1, {E_gnsAsst_OS_REF_LOCATION}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        g_Events.clear();
        lsimtest::LsimTraces traces;
        ASSERT_EQ(1, GNS_AsstOsSrcInitialize(RecordEvent));
        {
            Modules m(true);
            ASSERT_TRUE(m.spawned());
            PostExtAidReq(c.time, c.position);
            m.stop();
        }
        GNS_AsstOsSrcInitialize(nullptr);
        EXPECT_EQ(c.events, g_Events) << int(c.time) << int(c.position);
        EXPECT_TRUE(traces.lsim("LSIM-MSC:GNM_LSIM_EXT_AID_REQ_IND --> LSIM"));
        EXPECT_EQ(c.time == 1, traces.lsim("LSIM-MSC:E_gnsSIB16_REFTIME_REQ --> GNS"));
    }
}

TEST(ExtAidReq, WithoutAReferenceSourceTheOtherSourcesAreStillAsked) {
    g_Events.clear();
    GNS_AsstOsSrcInitialize(nullptr);
    lsimtest::LsimTraces traces;
    {
        Modules m(true);
        ASSERT_TRUE(m.spawned());
        PostExtAidReq(1, 1);
        m.stop();
    }
    EXPECT_TRUE(g_Events.empty());
    EXPECT_TRUE(traces.lsim("GNS_ExecuteOsAsstCallback:OS Asst Functionality Not Registered"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:E_gnsSIB16_REFTIME_REQ --> GNS"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:E_gnsAsst_OS_REF_LOCATION --> GNS"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:E_gnsAsst_OS_REF_TIME --> GNS"));
}

}  // namespace
