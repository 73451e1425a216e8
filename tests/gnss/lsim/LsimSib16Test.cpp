// SIB16 reference time: UTC to GPS week and time of week, the client-side checks, and the
// handler's reference time to GNM and fine-time pulse on an LTE cell. LSIM's handler runs on the
// test's thread beside a scripted GNM.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LsimScriptedPeers.h"
#include "LsimTraces.h"
#include "PorticoClock.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim07fta.h"
#include "lsim13config.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"
#include "lsim18sib16.h"

namespace {

using lsimtest::Handle;

GnsSib16Time Utc(uint16_t year, uint8_t month, uint8_t day, uint8_t h, uint8_t m, uint8_t s,
                 uint16_t ms, int32_t leap) {
    GnsSib16Time t{};
    t.v_Year = year;
    t.v_Month = month;
    t.v_Day = day;
    t.v_Hours = h;
    t.v_Minutes = m;
    t.v_Seconds = s;
    t.v_Milliseconds = ms;
    t.v_LeapSeconds = leap;
    return t;
}

TEST(Sib16Conversion, UtcToGpsWeekAndTimeOfWeek) {
    struct Case {
        const char* what;
        GnsSib16Time utc;
        uint32_t week, tow;
    } const cases[] = {
        {"worked example", Utc(2016, 3, 1, 12, 0, 0, 0, 17), 1886, 216017000},
        {"the epoch", Utc(1980, 1, 6, 0, 0, 0, 0, 0), 0, 0},
        {"2020, no reduction modulo 1024", Utc(2020, 3, 1, 0, 0, 0, 0, 18), 2095, 18000},
        // 2016-03-05 23:59:50 UTC is 2016-03-06 00:00:07 GPS: the next week's Sunday.
        {"leap seconds across the week", Utc(2016, 3, 5, 23, 59, 50, 0, 17), 1887, 7000},
        {"milliseconds", Utc(2016, 3, 1, 12, 0, 0, 999, 17), 1886, 216017999},
        // 2100 is no leap year: 1 March follows 28 February.
        {"2100-03-01", Utc(2100, 3, 1, 0, 0, 0, 0, 0), 6269, 86400000},
    };
    for (const Case& c : cases) {
        const LsimGpsTime gps = lsim18_01UtcToGpsTime(c.utc);
        EXPECT_EQ(c.week, gps.v_Week) << c.what;
        EXPECT_EQ(c.tow, gps.v_TowMs) << c.what;
    }
    // A day the month does not have counts on: 31 April is 1 May.
    const LsimGpsTime april31 = lsim18_01UtcToGpsTime(Utc(2021, 4, 31, 8, 0, 0, 0, 18));
    const LsimGpsTime may1 = lsim18_01UtcToGpsTime(Utc(2021, 5, 1, 8, 0, 0, 0, 18));
    EXPECT_EQ(may1.v_Week, april31.v_Week);
    EXPECT_EQ(may1.v_TowMs, april31.v_TowMs);
    // 2000 is a leap year: 29 February exists and 1 March is a day later.
    const LsimGpsTime feb29 = lsim18_01UtcToGpsTime(Utc(2000, 2, 29, 0, 0, 0, 0, 0));
    const LsimGpsTime mar1 = lsim18_01UtcToGpsTime(Utc(2000, 3, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(uint64_t(feb29.v_Week) * 604800000u + feb29.v_TowMs + 86400000u,
              uint64_t(mar1.v_Week) * 604800000u + mar1.v_TowMs);
}

std::vector<uint32_t> g_Events;
void Sib16Client(uint32_t event, uint32_t, const void*) {
    g_Events.push_back(event);
}

std::vector<GnsFtaPulseReq> g_Pulses;
void FtaClient(uint32_t, uint32_t, void* p_Data) {
    GnsFtaPulseReq r;
    memcpy(&r, p_Data, sizeof r);
    g_Pulses.push_back(r);
}

uint32_t Tick() {
    return 123456;
}

const std::vector<lsimtest::PayloadSize> kSizes = {
    {LSIM_GNM_POSN_ASSIST_TIME_IND, sizeof(LsimGnmGpsTimeInd)},
    {GNS_LSIM_SIB16_TIME_IND, sizeof(GnsLsimSib16TimeInd)},
};

class Sib16 : public ::testing::Test {
protected:
    void SetUp() override {
        g_Events.clear();
        g_Pulses.clear();
        lsim17_00SimInfoInit();
        lsim15_21InitMobileInfo();
        lsim7_08FtaClearInfo();
        vg_FtaPulseReqOngoing = 0;
        vg_LastPulseCnfOsTime = 0;
        g_LsimClockTicks.store(Tick);
        GNS_Sib16Initialize(Sib16Client);
        ASSERT_TRUE(peers.spawned());
    }
    void TearDown() override {
        peers.drain();
        GNS_Sib16Initialize(nullptr);
        vg_GnsFtaCallback.store(nullptr);
        g_LsimClockTicks.store(AgpsLinuxGetClockTicks);
        g_LsimUserConfig.u32_Capabilities = 0;
        lsim17_00SimInfoInit();
        lsim15_21InitMobileInfo();
        lsim7_08FtaClearInfo();
        vg_FtaPulseReqOngoing = 0;
        vg_LastPulseCnfOsTime = 0;
    }
    static void ActiveSims(std::vector<uint8_t> ids) {
        ids.resize(LSIM_NUM_SIMS, 255);
        memcpy(g_SimInfoDB.a_ActiveSimIds, ids.data(), LSIM_NUM_SIMS);
        g_SimInfoDB.v_InfoReceived = 1;
    }
    static void Camp(size_t slot, uint8_t simId, uint32_t cellType) {
        GnsCellInfoRecord& cell = vg_LsimMobInfo.a_Cells[slot];
        cell.v_SimId = simId;
        cell.v_CellType = cellType;
        cell.v_CellPresent = 1;
        vg_LsimMobInfo.v_Flags |= LSIM_MOBINFO_FLAG_CELL;
    }
    static void Arrive(const GnsSib16Time& t, uint8_t simId) {
        GnsLsimSib16TimeInd m{};
        m.time = t;
        m.v_SimId = simId;
        Handle(lsim18_02HandleSib16RefTimeInd, GNS_LSIM_SIB16_TIME_IND, m);
    }
    std::vector<LsimGnmGpsTimeInd> ToGnm() {
        std::vector<LsimGnmGpsTimeInd> out;
        for (const auto& p : peers.toGnm())
            if (p.id == LSIM_GNM_POSN_ASSIST_TIME_IND) out.push_back(p.as<LsimGnmGpsTimeInd>());
        return out;
    }

    lsimtest::LsimTraces traces;
    lsimtest::ScriptedPeers peers{kSizes};
};

TEST_F(Sib16, ChecksOnTheClientsSide) {
    const GnsSib16Time good = Utc(2016, 3, 1, 12, 0, 0, 0, 17);
    auto with = [&](void (*change)(GnsSib16Time&)) {
        GnsSib16Time t = good;
        change(t);
        return t;
    };
    struct Case {
        GnsSib16Time t;
        const char* refusal;  // null: posted
    } const cases[] = {
        {with([](GnsSib16Time& t) { t.v_FrameNumber = 1024; }),
         "GNS_Sib16RefTimeInd:Invalid data for SFN[1024]"},
        {with([](GnsSib16Time& t) { t.v_Year = 2101; }),
         "GNS_Sib16RefTimeInd:Invalid data for Year[2101]"},
        {with([](GnsSib16Time& t) { t.v_Year = 1999; }),
         "GNS_Sib16RefTimeInd:Invalid data for Year[1999]"},
        {with([](GnsSib16Time& t) { t.v_Month = 0; }),
         "GNS_Sib16RefTimeInd:Invalid data for Month[0]"},
        {with([](GnsSib16Time& t) { t.v_Month = 13; }),
         "GNS_Sib16RefTimeInd:Invalid data for Month[13]"},
        {with([](GnsSib16Time& t) { t.v_Day = 32; }),
         "GNS_Sib16RefTimeInd:Invalid data for Day[32]"},
        {with([](GnsSib16Time& t) { t.v_Hours = 24; }),
         "GNS_Sib16RefTimeInd:Invalid data for Hour[24]"},
        {with([](GnsSib16Time& t) { t.v_Minutes = 60; }),
         "GNS_Sib16RefTimeInd:Invalid data for Minute[60]"},
        {with([](GnsSib16Time& t) { t.v_Seconds = 60; }),
         "GNS_Sib16RefTimeInd:Invalid data for Seconds[60]"},
        {with([](GnsSib16Time& t) { t.v_Milliseconds = 1000; }),
         "GNS_Sib16RefTimeInd:Invalid data for Milliseconds[1000]"},
        // The frame number is checked first.
        {with([](GnsSib16Time& t) {
             t.v_FrameNumber = 1024;
             t.v_Month = 0;
         }),
         "GNS_Sib16RefTimeInd:Invalid data for SFN[1024]"},
        {with([](GnsSib16Time& t) {
             t.v_FrameNumber = 1023;
             t.v_Year = 2100;
             t.v_Month = 4;
             t.v_Day = 31;
         }),
         nullptr},
    };
    for (const Case& c : cases) {
        traces.clear();
        GNS_Sib16RefTimeInd(&c.t, 1);
        if (c.refusal != nullptr) {
            EXPECT_EQ(std::vector<std::string>{c.refusal}, traces.texts(LBS_OSA_TRACE_MOD_LSIM));
        }
    }
    GNS_Sib16RefTimeInd(nullptr, 1);
    EXPECT_TRUE(traces.lsim("GNS_Sib16RefTimeInd:Invalid data for RefTime"));
    GNS_Sib16Initialize(nullptr);
    GNS_Sib16RefTimeInd(&good, 1);
    EXPECT_TRUE(traces.lsim("GNS_Sib16RefTimeInd:SIB16 Functionality Not Registered"));
    const auto lsim = peers.toLsim();
    ASSERT_EQ(1u, lsim.size());
    const auto m = lsim[0].as<GnsLsimSib16TimeInd>();
    EXPECT_EQ(1023u, m.time.v_FrameNumber);
    EXPECT_EQ(1u, m.v_SimId);
}

TEST_F(Sib16, TheTimeReachesGnmAsGpsReferenceTime) {
    ActiveSims({0, 1});  // fewer than four: SIM 255 is accepted
    GnsSib16Time t = Utc(2016, 3, 1, 12, 0, 0, 0, 17);
    t.v_TimeUnc = 40;
    Arrive(t, 255);
    EXPECT_TRUE(traces.lsim("TOW 216017000, Wk1886"));
    const auto gnm = ToGnm();
    ASSERT_EQ(1u, gnm.size());
    const GpsRefTime& ref = gnm[0].time;
    EXPECT_EQ(216017000u, ref.v_Tow);
    EXPECT_EQ(0xFFFFFFFFu, ref.v_TowUnc);
    EXPECT_EQ(0u, ref.v_Time);
    EXPECT_EQ(1886u, ref.v_Week);
    EXPECT_EQ(40u, ref.v_TimeUnc);
    EXPECT_EQ(127u, ref.v_Rate);
    EXPECT_EQ(0u, ref.v_NumTowAssist);
    EXPECT_EQ(nullptr, ref.p_NetworkTime);
    EXPECT_EQ(nullptr, ref.p_CellTime);
    EXPECT_EQ(4u, gnm[0].v_Source);
    EXPECT_EQ(-1, gnm[0].v_End);
}

TEST_F(Sib16, ASimThatIsNotActiveIsDropped) {
    ActiveSims({0, 1, 2, 3});
    Arrive(Utc(2016, 3, 1, 12, 0, 0, 0, 17), 255);
    ActiveSims({0, 1});
    Arrive(Utc(2016, 3, 1, 12, 0, 0, 0, 17), 2);
    EXPECT_TRUE(traces.lsim("lsim18_02HandleSib16RefTimeInd: Invalid Sim information injected"));
    EXPECT_TRUE(ToGnm().empty());
}

TEST_F(Sib16, OnAnLteCellTheTimeSeedsAFineTimePulse) {
    vg_GnsFtaCallback.store(FtaClient);
    g_LsimUserConfig.u32_Capabilities = GNM_LSIM_CAP_CP_FTA;
    ActiveSims({1, 2});
    Camp(0, 2, 1);  // SIM 2 on GSM
    Camp(1, 1, 4);  // SIM 1 on LTE
    GnsSib16Time t = Utc(2016, 3, 1, 12, 0, 0, 0, 17);
    t.v_FrameNumber = 1020;
    Arrive(t, 2);
    EXPECT_TRUE(g_Pulses.empty()) << "not on LTE";
    Arrive(t, 1);
    ASSERT_EQ(1u, g_Pulses.size());
    EXPECT_EQ(uint32_t(LSIM_FTA_CELL_LTE), g_Pulses[0].v_CellTimeType);
    EXPECT_EQ(0xFFFFu, g_Pulses[0].v_CellIdentity);
    EXPECT_EQ(1u, g_Pulses[0].v_SimId);
    EXPECT_EQ(uint32_t(LSIM_FTA_TRIGGER_SIB16), g_Pulses[0].v_Trigger);
    EXPECT_EQ(uint32_t(LSIM_FTA_REF_SIB16), vg_FtaInfo.v_RefTimeKind);
    EXPECT_EQ(216017000u, vg_FtaInfo.gpsTime.v_Tow);
    EXPECT_EQ(1020u, vg_FtaInfo.v_Sib16Frame);
    EXPECT_EQ(2u, ToGnm().size()) << "both times reach GNM";

    // Fine time switched off: no pulse.
    vg_FtaPulseReqOngoing = 0;
    vg_LastPulseCnfOsTime = 0;
    g_Pulses.clear();
    g_LsimUserConfig.u32_Capabilities = 0;
    lsimtest::ScriptedPeers gnm{kSizes};
    ASSERT_TRUE(gnm.spawned());
    Arrive(t, 1);
    EXPECT_TRUE(g_Pulses.empty());
}

}  // namespace
