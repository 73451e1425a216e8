#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameGrabber.h"
#include "QXUVC.h"

namespace {

constexpr uint32_t kZ = kMaskZ, kLR = kMaskLeftRight, kThird = kMaskThird;

// A transport whose rings hold scripted frame numbers: a fetch from an empty ring fails at once.
// It records every fetch and the frame-check set-up.
class ScriptedTransport : public QXUVC {
public:
    struct Fetch {
        int32_t stream;
        int32_t wait;
    };
    struct Checks {
        int32_t lr, z, third, thirdFormat;
        bool counted;
        int32_t step, zClock;
    };

    std::deque<uint32_t> rings[3];
    std::map<int32_t, double> time1;  // by stream; frames carry it
    std::vector<Fetch> fetches;
    Checks checks{};

    size_t Fetches(int32_t stream) const {
        size_t n = 0;
        for (const Fetch& f : fetches) n += f.stream == stream;
        return n;
    }
    // The data pointer of a frame: a distinct address per stream and frame number.
    uint8_t* DataOf(int32_t stream, uint32_t number) { return &m_bytes[stream][number % kBytes]; }

    bool GetFrame(int32_t stream, uint8_t** data, int32_t* frameNumber, double* t1, double* t2,
                  int32_t timeoutMs) override {
        fetches.push_back({stream, timeoutMs});
        *data = nullptr;
        if (stream < 0 || stream > 2 || rings[stream].empty()) return false;
        const uint32_t n = rings[stream].front();
        rings[stream].pop_front();
        *data = DataOf(stream, n);
        *frameNumber = static_cast<int32_t>(n);
        *t1 = time1.count(stream) ? time1[stream] + n : 0.0;
        *t2 = *t1 + 0.5;
        return true;
    }
    void SetUpFrameChecks(int32_t lr, int32_t z, int32_t third, int32_t thirdFormat, bool counted,
                          int32_t step, int32_t zClock) override {
        checks = {lr, z, third, thirdFormat, counted, step, zClock};
    }

    bool OpenStream(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) override {
        return false;
    }
    bool OpenStreamAnyNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) override {
        return false;
    }
    bool Open(int32_t, bool) override { return false; }
    bool OpenNodes(int32_t, int32_t) override { return false; }
    bool Close() override { return true; }
    bool IsModeSupported(int32_t, const StreamMode*, int32_t) override { return false; }
    int32_t GetModes(int32_t, const StreamMode**, int32_t) override { return 0; }
    bool XURead(uint32_t, void*, int32_t*) override { return false; }
    bool XUWrite(uint32_t, void*, int32_t*) override { return false; }
    bool SendCommand(void*, void*) override { return false; }
    uint32_t GetNextSequenceNumber() override { return 0; }
    bool SetControl(int32_t, int32_t, int32_t, int32_t) override { return false; }
    bool GetControl(int32_t, int32_t, int32_t*, int32_t*) override { return false; }
    bool QueryControl(int32_t, int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) override {
        return false;
    }
    bool StartStreaming(int32_t) override { return false; }
    bool StopStreaming() override { return true; }
    void SetBlock(bool) override {}
    bool SetIoctlRetry(int32_t, int32_t) override { return false; }
    bool GetIoctlRetry(int32_t*, int32_t*) override { return false; }
    void Reserved(bool) override {}

private:
    static constexpr size_t kBytes = 64;
    uint8_t m_bytes[3][kBytes] = {};
};

struct GrabResult {
    uint8_t* z = nullptr;
    uint8_t* lr = nullptr;
    uint8_t* third = nullptr;
    uint32_t number = 0;
    uint32_t thirdNumber = 0;
    double time1 = 0, time2 = 0, thirdTime = 0;
    std::string error;
};

GrabResult grabOnce(FrameGrabber& grabber) {
    GrabResult r;
    try {
        grabber.grab(&r.z, &r.lr, &r.third, &r.number, &r.thirdNumber, &r.time1, &r.time2,
                     &r.thirdTime);
    } catch (const std::runtime_error& e) {
        r.error = e.what();
    }
    return r;
}

// --- paired grabs: frame-number sequences in the rings and what the grab makes of them

struct PairedCase {
    const char* name;
    uint32_t mask;
    int32_t rate, thirdRate;
    std::vector<uint32_t> z, lr, third;
    uint32_t number;       // handed-out Z/Left-Right number (when no error)
    uint32_t thirdNumber;  // handed-out Third number
    const char* error;     // nullptr: the grab succeeds
};

class PairedGrab : public ::testing::TestWithParam<PairedCase> {};

TEST_P(PairedGrab, YieldsTheMatchingFramesOrTheExactError) {
    const PairedCase& c = GetParam();
    ScriptedTransport t;
    t.rings[0].assign(c.z.begin(), c.z.end());
    t.rings[1].assign(c.lr.begin(), c.lr.end());
    t.rings[2].assign(c.third.begin(), c.third.end());
    FrameGrabber grabber(&t);
    grabber.configure(c.mask, 20, 100, 200, 300, c.rate, c.thirdRate, true, 400);
    const GrabResult r = grabOnce(grabber);
    if (c.error) {
        EXPECT_EQ(r.error, c.error);
        return;
    }
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.number, c.number);
    if (c.mask & kThird) {
        EXPECT_EQ(r.thirdNumber, c.thirdNumber);
        EXPECT_EQ(r.third, t.DataOf(2, c.thirdNumber));
    }
    if (c.mask & kLR) {
        EXPECT_EQ(r.lr, t.DataOf(1, c.number));
    } else if (c.mask & kZ) {
        EXPECT_EQ(r.z, t.DataOf(0, c.number));
    }
}

const uint32_t kAll = kZ | kLR | kThird;
const uint32_t kMax = 0xFFFFFFFFu;

INSTANTIATE_TEST_SUITE_P(
    Sequences, PairedGrab,
    ::testing::Values(
        PairedCase{"Synchronised", kZ | kLR, 30, 0, {4}, {4}, {}, 4, 0, nullptr},
        PairedCase{"ZBehindCatchesUp", kZ | kLR, 30, 0, {5, 7}, {7}, {}, 7, 0, nullptr},
        PairedCase{"LRBehindCatchesUp", kZ | kLR, 30, 0, {7}, {5, 7}, {}, 7, 0, nullptr},
        // One Z frame was dropped: the second attempt meets again.
        PairedCase{"DropResynchronises", kZ | kLR, 30, 0, {2, 4, 5}, {3, 5}, {}, 5, 0, nullptr},
        PairedCase{"NeverMeet",
                   kZ | kLR,
                   30,
                   0,
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {11, 12, 13, 14, 15},
                   {},
                   0,
                   0,
                   "Failed to sync LR and Z frames"},
        PairedCase{"AllOnesIsNoNumber",
                   kZ | kLR,
                   30,
                   0,
                   {kMax},
                   {kMax},
                   {},
                   0,
                   0,
                   "Failed to sync LR and Z frames"},
        PairedCase{"NoZFrame", kZ | kLR, 30, 0, {}, {1}, {}, 0, 0, "Failed to grab the Z frame"},
        PairedCase{"NoLRFrame", kZ | kLR, 30, 0, {1}, {}, {}, 0, 0, "Failed to grab the LR frame"},
        // Ratio 2, phase 1: the first grab moves on to an odd number before the Third fetch.
        PairedCase{"RatioTwoPhaseOne", kAll, 60, 30, {2, 3}, {2, 3}, {3}, 3, 3, nullptr},
        PairedCase{"ThirdCatchesUp", kAll, 30, 30, {5}, {5}, {3, 4, 5}, 5, 5, nullptr},
        PairedCase{"ThirdStuck",
                   kAll,
                   30,
                   30,
                   {5},
                   {5},
                   {3, 3, 3, 3, 3, 3, 3},
                   0,
                   0,
                   "Failed to grab the Third frame with valid"},
        PairedCase{
            "ThirdRunsDry", kAll, 30, 30, {5}, {5}, {3, 4}, 0, 0, "Failed to grab the Third frame"},
        PairedCase{
            "NoThirdFrame", kAll, 30, 30, {5}, {5}, {}, 0, 0, "Failed to grab the Third frame"},
        // Third ahead at ratio 1: only Left-Right catches up, and its number is handed out.
        PairedCase{"ThirdAheadLRCatchesUp", kAll, 30, 30, {5}, {5, 6}, {6}, 6, 6, nullptr},
        PairedCase{"ThirdAheadLRStuck",
                   kAll,
                   30,
                   30,
                   {5},
                   {5, 5, 5, 5, 5, 5, 5},
                   {6},
                   0,
                   0,
                   "Failed to grab the LR frame with valid"},
        PairedCase{"ZOnlyThirdAheadZStuck",
                   kZ | kThird,
                   30,
                   30,
                   {5, 5, 5, 5, 5, 5, 5},
                   {},
                   {6},
                   0,
                   0,
                   "Failed to grab the Z frame with valid"},
        // Ratio 3, phase 2.
        PairedCase{"ZOnlyRatioThree", kZ | kThird, 90, 30, {0, 1, 2}, {}, {2}, 2, 2, nullptr},
        PairedCase{"ThirdOnly", kThird, 0, 30, {}, {}, {9}, 0, 9, nullptr},
        PairedCase{
            "ThirdOnlyEmpty", kThird, 0, 30, {}, {}, {}, 0, 0, "Failed to grab the Third frame"},
        PairedCase{"NoStream", 0, 30, 30, {1}, {1}, {1}, 0, 0, "No video stream enabled"}),
    [](const ::testing::TestParamInfo<PairedCase>& info) { return std::string(info.param.name); });

TEST(FrameGrabberPaired, WaitsRatioAndFrameChecksFollowTheRates) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    grabber.configure(kAll, 20, 100, 200, 300, 60, 30, true, 400);
    EXPECT_EQ(grabber.waitZ(), 2500);
    EXPECT_EQ(grabber.waitLR(), 2500);
    EXPECT_EQ(grabber.waitThird(), 5000);
    EXPECT_EQ(grabber.ratio(), 2u);
    EXPECT_EQ(grabber.phase(), 1u);
    EXPECT_EQ(t.checks.lr, 100);
    EXPECT_EQ(t.checks.z, 200);
    EXPECT_EQ(t.checks.third, 300);
    EXPECT_EQ(t.checks.thirdFormat, 20);
    EXPECT_FALSE(t.checks.counted);
    EXPECT_EQ(t.checks.step, 2);
    EXPECT_EQ(t.checks.zClock, 400);
}

TEST(FrameGrabberPaired, ThirdFramesAreFetchedOnlyForTheirPhase) {
    ScriptedTransport t;
    t.time1[0] = 100.0;
    FrameGrabber grabber(&t);
    grabber.configure(kAll, 20, 1, 1, 1, 60, 30, true, 0);
    t.rings[0] = {1, 2};
    t.rings[1] = {1, 2};
    t.rings[2] = {1};
    GrabResult r = grabOnce(grabber);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.number, 1u);
    EXPECT_EQ(r.thirdNumber, 1u);
    EXPECT_EQ(r.thirdTime, r.time1);  // a new Third frame takes the Z time
    EXPECT_EQ(r.time1, 101.0);

    // Number 2 has no Third frame of its own: the last one is handed out again, its time kept.
    const size_t thirdFetches = t.Fetches(kStreamThird);
    r.thirdTime = -7;
    try {
        grabber.grab(&r.z, &r.lr, &r.third, &r.number, &r.thirdNumber, &r.time1, &r.time2,
                     &r.thirdTime);
    } catch (const std::runtime_error& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(r.number, 2u);
    EXPECT_EQ(r.thirdNumber, 1u);
    EXPECT_EQ(r.thirdTime, -7);
    EXPECT_EQ(t.Fetches(kStreamThird), thirdFetches);
}

TEST(FrameGrabberPaired, ThirdTimeNeedsAPositiveZTime) {
    ScriptedTransport t;  // frames carry time 0
    FrameGrabber grabber(&t);
    grabber.configure(kAll, 20, 1, 1, 1, 30, 30, true, 0);
    t.rings[0] = {3};
    t.rings[1] = {3};
    t.rings[2] = {3};
    GrabResult r;
    r.thirdTime = -7;
    grabber.grab(&r.z, &r.lr, &r.third, &r.number, &r.thirdNumber, &r.time1, &r.time2,
                 &r.thirdTime);
    EXPECT_EQ(r.thirdNumber, 3u);
    EXPECT_EQ(r.thirdTime, -7);
}

TEST(FrameGrabberPaired, TheThirdStreamCatchesUpAfterTheFirstGrab) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    grabber.configure(kAll, 20, 1, 1, 1, 30, 30, true, 0);
    t.rings[0] = {1, 9};
    t.rings[1] = {1, 9};
    t.rings[2] = {1, 8};
    ASSERT_EQ(grabOnce(grabber).error, "");
    // Z/Left-Right jumped to 9 while the Third ring still has 8: caught up within six fetches.
    t.rings[2] = {6, 7, 8, 9};
    const GrabResult r = grabOnce(grabber);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.number, 9u);
    EXPECT_EQ(r.thirdNumber, 9u);
}

TEST(FrameGrabberPaired, LeftRightAlignmentOfTheFirstGrabIsBounded) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    grabber.configure(kLR | kThird, 20, 1, 0, 1, 60, 30, true, 0);
    // Only even numbers: the phase (odd) never comes.
    t.rings[1] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
    t.rings[2] = {13};
    const GrabResult r = grabOnce(grabber);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(t.Fetches(kStreamLeftRight), 7u);
    EXPECT_EQ(r.number, 14u);
    EXPECT_EQ(r.thirdNumber, 13u);
}

TEST(FrameGrabberConfigure, RefusesRatesThatCannotPairTheThirdStream) {
    struct Case {
        uint32_t mask;
        int32_t rate, thirdRate;
        bool refused;
    } cases[] = {
        {kAll, 30, 0, true},         {kAll, 30, 60, true},         {kAll, 0, 30, true},
        {kZ | kThird, 30, -1, true}, {kLR | kThird, 15, 30, true}, {kThird, 0, 30, false},
        {kZ | kLR, 30, 0, false},    {kAll, 90, 30, false},        {kAll, 30, 30, false},
    };
    for (const Case& c : cases) {
        ScriptedTransport t;
        FrameGrabber grabber(&t);
        std::string error;
        try {
            grabber.configure(c.mask, 20, 1, 1, 1, c.rate, c.thirdRate, true, 0);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.refused ? "Bad FPS specified" : "")
            << "mask " << c.mask << " rates " << c.rate << "/" << c.thirdRate;
    }
}

// --- unpaired grabs

TEST(FrameGrabberUnpaired, WaitsAndBudgetsFollowTheRates) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    grabber.configure(kZ | kLR, -1, 1, 1, 0, 30, 0, false, 0);
    EXPECT_EQ(grabber.waitLR(), 333);
    EXPECT_EQ(grabber.waitZ(), 333);
    EXPECT_EQ(grabber.budget(), 4000u);

    ScriptedTransport third;
    FrameGrabber thirdOnly(&third);
    thirdOnly.configure(kThird, 0, 0, 0, 1, 0, 30, false, 0);
    EXPECT_EQ(thirdOnly.waitThird(), 66);
    EXPECT_EQ(thirdOnly.budget(), 3000u);
    EXPECT_TRUE(third.checks.counted);
    EXPECT_EQ(third.checks.step, 1);

    ScriptedTransport all;
    FrameGrabber allStreams(&all);
    allStreams.configure(kAll, 20, 1, 1, 1, 30, 15, false, 0);
    EXPECT_EQ(allStreams.waitThird(), 0);
    EXPECT_EQ(allStreams.budget(), 7000u);
    EXPECT_EQ(all.checks.step, 2);
    EXPECT_FALSE(all.checks.counted);
}

TEST(FrameGrabberUnpaired, BothRatesZeroIsRefused) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    EXPECT_THROW(
        {
            try {
                grabber.configure(kZ | kLR, -1, 1, 1, 0, 0, 0, false, 0);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Bad FPS specified");
                throw;
            }
        },
        std::runtime_error);
}

TEST(FrameGrabberUnpaired, EachStreamGivesItsNextFrame) {
    ScriptedTransport t;
    FrameGrabber grabber(&t);
    grabber.configure(kAll, 20, 1, 1, 1, 30, 30, false, 0);
    t.rings[0] = {10};
    t.rings[1] = {20};
    t.rings[2] = {30};
    GrabResult r = grabOnce(grabber);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.number, 20u);  // Left-Right replaces the Z number
    EXPECT_EQ(r.z, t.DataOf(0, 10));
    EXPECT_EQ(r.thirdNumber, 30u);
    // No new Third frame: the earlier one serves again.
    t.rings[0] = {11};
    t.rings[1] = {21};
    r = grabOnce(grabber);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.thirdNumber, 30u);
    EXPECT_EQ(r.third, t.DataOf(2, 30));
}

TEST(FrameGrabberUnpaired, EveryWaitLoopEndsWithinItsBudget) {
    struct Case {
        const char* name;
        uint32_t mask;
        int32_t rate, thirdRate;
        std::vector<uint32_t> z, lr;
        const char* error;
        int32_t stream;
        size_t fetches;  // of that stream
    } cases[] = {
        {"LeftRight",
         kZ | kLR,
         30,
         0,
         {1},
         {},
         "Failed to grab the left/right frame",
         kStreamLeftRight,
         13},
        {"Depth", kZ | kLR, 30, 0, {}, {1}, "Failed to grab the depth frame", kStreamZ, 13},
        {"ThirdOnly", kThird, 0, 30, {}, {}, "Failed to grab the third frame", kStreamThird, 2},
        // A Third wait of 0 ms polls 1 ms at a time: 1 + 7000 polls end past the 7000 ms budget.
        {"ThirdBesideOthers",
         kAll,
         30,
         30,
         {1},
         {1},
         "Failed to grab the third frame",
         kStreamThird,
         7001},
        // No Left-Right rate: a wait of 0 ms, bounded by the Third stream's budget.
        {"LeftRightWithoutRate",
         kLR | kThird,
         0,
         30,
         {},
         {},
         "Failed to grab the left/right frame",
         kStreamLeftRight,
         3001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport t;
        t.rings[0].assign(c.z.begin(), c.z.end());
        t.rings[1].assign(c.lr.begin(), c.lr.end());
        FrameGrabber grabber(&t);
        grabber.configure(c.mask, 20, 1, 1, 1, c.rate, c.thirdRate, false, 0);
        EXPECT_EQ(grabOnce(grabber).error, c.error);
        EXPECT_EQ(t.Fetches(c.stream), c.fetches);
        // Only a stream's first fetch may merely poll; every repeat waits.
        size_t seen = 0;
        for (const auto& f : t.fetches) {
            if (f.stream != c.stream || seen++ == 0) continue;
            EXPECT_GT(f.wait, 0);
        }
    }
}

}  // namespace
