// Reference position and times from LSIM reaching the chip as class A frames, read back as the
// chip decodes them, and the network's order to delete stored GPS data.
#include <gtest/gtest.h>

#include <cstring>

#include "GnmLsimInterface.h"
#include "GnmSessionFixture.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm22ClockCalib.h"
#include "gnm31UserCfg.h"

namespace gnmtest {
namespace {

void Put(Bytes& b, size_t at, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

template <typename Msg>
void FromLsim(uint32_t msgId, const Msg& m) {
    Msg* p = static_cast<Msg*>(PORTICO_CALLOC(1, sizeof(Msg)));
    *p = m;
    ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, msgId, p), 1u);
}

class GnmAssistInjectTest : public GnmSessionTest {
protected:
    // The class A frames GNM sent, once it has handled everything posted so far.
    std::vector<SentFrame> Sent() {
        Settle();
        return Take();
    }
    static std::string Name(const SentFrame& f) { return {char(f.mc), char(f.mid)}; }
    static Bytes Head(const SentFrame& f, size_t n) {
        return Bytes(f.record.begin(), f.record.begin() + long(n));
    }
};

TEST_F(GnmAssistInjectTest, ReferencePositionIsSentAsTheChipCarriesIt) {
    struct Case {
        const char* what;
        uint32_t sign, altDir;
        uint16_t altitude;
        uint8_t orientation;
        int32_t longitude;
        // Expected on the chip.
        uint32_t chipSign;
        uint8_t chipAltDir;
        uint16_t chipAltitude;
        uint8_t chipOrientation;
    } cases[] = {
        {"no altitude", 0, 2, 120, 179, 3685775, 0, 255, 120, 89},
        {"height", 0, 0, 50, 180, 3685775, 0, 0, 50, 255},
        {"depth, no orientation, any south sign", 7, 1, 32767, 255, -100, 1, 1, 32767, 255},
        {"altitude beyond the chip's range", 1, 0, 40000, 2, -8388608, 1, 255, 0, 1},
        {"unknown direction", 0, 5, 10, 0, 0, 0, 255, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LsimGnmRefPosInd m{};
        m.position.v_LatSign = c.sign;
        m.position.v_Latitude = 1970935;
        m.position.v_Longitude = c.longitude;
        m.position.v_Altitude = c.altitude;
        m.position.v_AltDirection = c.altDir;
        m.position.v_Orientation = c.orientation;
        m.position.v_UncSemiMajor = 20;
        m.position.v_UncSemiMinor = 21;
        m.position.v_AltUnc = 22;
        m.position.v_Confidence = 67;
        m.v_Source = 3;
        m.v_End = 255;
        FromLsim(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, m);
        const auto frames = Sent();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Name(frames[0]), "Ap");
        Bytes want(36, 0);
        want[3] = 'G';
        Put(want, 4, c.chipSign, 4);
        Put(want, 8, 1970935, 4);
        Put(want, 12, uint32_t(c.longitude), 4);
        want[16] = c.chipAltDir;
        Put(want, 18, c.chipAltitude, 2);
        want[20] = 20;
        want[21] = 21;
        want[22] = c.chipOrientation;
        want[23] = 22;
        want[24] = 67;
        want[25] = 255;
        Put(want, 26, 0xFFFF, 2);
        Put(want, 28, 0xFFFF, 2);
        want[30] = want[31] = want[32] = 255;
        EXPECT_EQ(Head(frames[0], 36), want);
    }
}

TEST_F(GnmAssistInjectTest, UtcReferenceTimeIsSentAsItCame) {
    LsimGnmUtcTimeInd m{};
    m.v_UtcTime = 1456833600000ull;
    m.v_Uncertainty = 2000;
    m.v_Source = 3;
    FromLsim(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, m);
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Name(frames[0]), "At");
    Bytes want(24, 0);
    want[7] = 'U';
    Put(want, 8, 1456833600000ull, 8);
    Put(want, 16, 2000, 4);
    EXPECT_EQ(Head(frames[0], 24), want);
}

TEST_F(GnmAssistInjectTest, GpsReferenceTimeSendsTheTimeAndAtMostSixteenTowEntries) {
    for (const bool oneOutside : {false, true}) {
        SCOPED_TRACE(oneOutside ? "one entry outside the chip's range" : "all entries usable");
        LsimGnmGpsTimeInd m{};
        m.time.v_Tow = 604799999;
        m.time.v_Week = 2000;
        m.time.v_NumTowAssist = 20;
        for (uint8_t i = 0; i < GPS_REF_TIME_MAX_TOW_ASSIST; ++i)
            m.time.a_TowAssist[i] = {uint8_t(i + 1), uint8_t(i & 1), 1, 3, uint16_t(1000 + i)};
        if (oneOutside) m.time.a_TowAssist[4].v_SvId = 40;
        m.v_Source = 3;
        FromLsim(LSIM_GNM_POSN_ASSIST_TIME_IND, m);
        const auto frames = Sent();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(Name(frames[0]), "At");
        Bytes time(24, 0);
        time[7] = 'G';
        Put(time, 8, 604799999, 4);
        Put(time, 12, 2000, 2);
        Put(time, 14, 999, 2);
        EXPECT_EQ(Head(frames[0], 24), time);

        EXPECT_EQ(Name(frames[1]), "Aw");
        Bytes tow(268, 0);
        Put(tow, 4, 604799999, 4);
        uint8_t n = 0;
        for (uint8_t i = 0; i < 16; ++i) {
            if (oneOutside && i == 4) continue;
            Bytes e = {uint8_t(i + 1), 0, 0, 0, uint8_t(i & 1), 1, 3, 0};
            Put(e, 2, 1000 + i, 2);
            std::copy(e.begin(), e.end(), tow.begin() + 12 + 8 * n++);
        }
        tow[11] = n;
        EXPECT_EQ(n, oneOutside ? 15u : 16u);
        EXPECT_EQ(Head(frames[1], 268), tow);
    }
}

TEST_F(GnmAssistInjectTest, GpsReferenceTimeWithoutTowEntriesSendsTheTimeOnly) {
    LsimGnmGpsTimeInd m{};
    m.time.v_Tow = 1000;
    m.time.v_Week = 8191;
    FromLsim(LSIM_GNM_POSN_ASSIST_TIME_IND, m);
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Name(frames[0]), "At");
}

TEST_F(GnmAssistInjectTest, NetworkResetClearsStoredGpsData) {
    LsimGnmAidStatusReq none{};  // the message has no payload of its own beyond the header
    FromLsim(LSIM_GNM_RESET_GPS_DATA_IND, none);
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Name(frames[0]), "Ar");
    EXPECT_EQ(Head(frames[0], 4), (Bytes{'O', 0, 251, 0}));
}

TEST_F(GnmAssistInjectTest, OnlyMobileSourcesStartTheClockCalibrationWhenFrequencyAidingIsOn) {
    RunOnGnm([] {
        Gnm22_00InitClockCalib();
        g_UsrConfig.u32_ConfigMask |= GNM_USR_CFG_FREQ_AIDING;
    });
    for (const uint32_t source : {0u, 1u, 3u, 4u}) {
        LsimGnmRefPosInd pos{};
        pos.position.v_Confidence = 67;
        pos.position.v_AltDirection = 2;
        pos.v_Source = source;
        FromLsim(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, pos);
        LsimGnmUtcTimeInd utc{};
        utc.v_Source = source;
        FromLsim(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, utc);
        LsimGnmGpsTimeInd gps{};
        gps.v_Source = source;
        FromLsim(LSIM_GNM_POSN_ASSIST_TIME_IND, gps);
    }
    // The first start asks LSIM; the five later ones find the exchange running.
    EXPECT_EQ(Sent().size(), 12u);
    EXPECT_EQ(Count("GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ"), 1u);
    EXPECT_EQ(Count("Gnm22_10ActivateClockCalib : Already requested to start"), 5u);
    RunOnGnm([] {
        Gnm22_00InitClockCalib();
        g_UsrConfig.u32_ConfigMask &= ~uint32_t(GNM_USR_CFG_FREQ_AIDING);
    });
    LsimGnmRefPosInd pos{};
    pos.position.v_Confidence = 67;
    FromLsim(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, pos);
    Sent();
    EXPECT_EQ(Count("GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ"), 1u);
    EXPECT_EQ(Count("Gnm22_10ActivateClockCalib : Already requested to start"), 5u);
}

TEST_F(GnmAssistInjectTest, DeinitEndsARunningClockCalibration) {
    const struct {
        uint32_t state;
        uint32_t after;
        bool stopsChip;
        const char* line;
    } cases[] = {
        {GNM_CC_CALIBRATING, GNM_CC_STOP_SENT, true, nullptr},
        {GNM_CC_FREQ_SENT, GNM_CC_STOP_SENT, true, nullptr},
        {GNM_CC_START_REQUESTED, GNM_CC_STOP_REQUESTED, false, nullptr},
        {GNM_CC_IDLE, GNM_CC_IDLE, false, "Gnm22_14StopClockCalib : Cannot stop as in state <0>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        Stop();
        Spawn(a_GnmIdleState);
        const uint32_t state = c.state;
        RunOnGnm([state] { g_ClockCalib = GnmClockCalib{state, 100, 0}; });
        Gnm_Deinit();
        const auto frames = Sent();
        EXPECT_EQ(State(), a_GnmInitState);
        RunOnGnm([&] {
            EXPECT_EQ(g_ClockCalib.u32_State, c.after);
            EXPECT_EQ(g_ClockCalib.u8_StopCount, c.stopsChip ? 1u : 0u);
        });
        if (c.stopsChip) {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(Name(frames[0]), "Af");
            EXPECT_EQ(Head(frames[0], 12), (Bytes{0, 0, 0, 'T', 0, 0, 0, 0, 0, 0, 0, 0}));
        } else {
            EXPECT_TRUE(frames.empty());
        }
        if (c.line != nullptr) {
            EXPECT_EQ(Count(c.line), 1u);
        }
        RunOnGnm([] { Gnm22_00InitClockCalib(); });
    }
}

}  // namespace
}  // namespace gnmtest
