// The five fix registrations on the caller's side: the checks in their order with their texts at
// and past each bound, and the request record each function builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TraceCapture.h"
#include "gnm00PosApi.h"

namespace {

void FixCb(uint32_t, uint32_t, GnmFixData) {}
void UpdateCb(uint32_t, uint32_t, uint32_t, const void*, uint32_t) {}

PositioningParams Params(uint16_t fixes) {
    PositioningParams p{};
    p.v_Timeout = 30000;
    p.v_AgeLimit = 5000;
    p.v_FixInterval = 1000;
    p.v_StartTime = 10;
    p.v_StopTime = 100;
    p.v_NumberOfFixes = fixes;
    p.v_HorizAccuracy = 30;
    p.v_VertAccuracy = 40;
    return p;
}

// Valid arguments of each function; cases change one thing.
GnmFixArgs Valid(GnmFixFunction f) {
    GnmFixArgs a{};
    a.function = f;
    a.handle = 77;
    a.outputType = 2;
    a.nmeaMask = 0x1FF;
    switch (f) {
        case GNM_FIX_PERIODIC:
            a.fixRate = 1000;
            break;
        case GNM_FIX_PERIODIC2:
            a.params = Params(1);
            break;
        case GNM_FIX_SINGLE:
            a.timeout = 30000;
            a.ageLimit = 0;
            break;
        case GNM_FIX_FIX:
            a.fixRate = 1000;
            a.timeout = 30000;
            break;
        case GNM_FIX_UPDATES:
            a.outputType = 20;
            a.params = Params(1);
            break;
    }
    if (f == GNM_FIX_UPDATES)
        a.callback.p_Update = UpdateCb;
    else
        a.callback.p_Fix = FixCb;
    return a;
}

struct CheckCase {
    const char* what;
    GnmFixArgs args;
    uint32_t result;
    const char* trace;  // the one line traced, null for none
};

GnmFixArgs With(GnmFixFunction f, void (*change)(GnmFixArgs&)) {
    GnmFixArgs a = Valid(f);
    change(a);
    return a;
}

TEST(GnmFixCheckTest, EachBoundAcceptsItsValueAndRefusesTheNextWithItsText) {
    const char* const kRate = "Invalid FixRate <100 or >604800000";
    const char* const kTimeOut = "Invalid TimeOut <1000 or >3600000";
    const char* const kTimeout = "Invalid Timeout <1000 or >3600000";
    const char* const kAge = "Invalid Agelimit >86400000";
    const char* const kMask = "Invalid NMEA mask <1 or >512";
    const char* const kFixRate = "Invalid FixRate <100 or >604800000 or >Timeout";
    const CheckCase cases[] = {
        {"valid periodic", Valid(GNM_FIX_PERIODIC), 0, nullptr},
        {"valid periodic 2", Valid(GNM_FIX_PERIODIC2), 0, nullptr},
        {"valid single", Valid(GNM_FIX_SINGLE), 0, nullptr},
        {"valid fix", Valid(GNM_FIX_FIX), 0, nullptr},
        {"valid updates", Valid(GNM_FIX_UPDATES), 0, nullptr},
        // Fix rate of the periodic registrations; 0 asks for the default.
        {"rate 0", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.fixRate = 0; }), 0, nullptr},
        {"rate 99", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.fixRate = 99; }), 1, kRate},
        {"rate 100", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.fixRate = 100; }), 0, nullptr},
        {"rate 604800000", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.fixRate = 604800000; }), 0,
         nullptr},
        {"rate 604800001", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.fixRate = 604800001; }), 1,
         kRate},
        {"interval 99 in the parameters",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_FixInterval = 99; }), 1, kRate},
        {"interval 604800001 of updates",
         With(GNM_FIX_UPDATES, [](GnmFixArgs& a) { a.params.v_FixInterval = 604800001; }), 1,
         kRate},
        // NMEA mask while NMEA is wanted.
        {"mask 0", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.nmeaMask = 0; }), 1, kMask},
        {"mask 511", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.nmeaMask = 511; }), 0, nullptr},
        {"mask 512", With(GNM_FIX_SINGLE, [](GnmFixArgs& a) { a.nmeaMask = 512; }), 1, kMask},
        {"mask 512 without NMEA",
         With(GNM_FIX_SINGLE,
              [](GnmFixArgs& a) {
                  a.outputType = 1;
                  a.nmeaMask = 512;
              }),
         0, nullptr},
        {"output type 3", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.outputType = 3; }), 1,
         "Invalid Output Type >3"},
        // Time-out and age of one fix.
        {"time-out 999 of one periodic fix",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_Timeout = 999; }), 1, kTimeOut},
        {"time-out 1000 of one periodic fix",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_Timeout = 1000; }), 0, nullptr},
        {"time-out 3600000 of one update",
         With(GNM_FIX_UPDATES, [](GnmFixArgs& a) { a.params.v_Timeout = 3600000; }), 0, nullptr},
        {"time-out 3600001 of one update",
         With(GNM_FIX_UPDATES, [](GnmFixArgs& a) { a.params.v_Timeout = 3600001; }), 1, kTimeOut},
        {"time-out not checked for two fixes",
         With(GNM_FIX_PERIODIC2,
              [](GnmFixArgs& a) {
                  a.params.v_NumberOfFixes = 2;
                  a.params.v_Timeout = 0;
              }),
         0, nullptr},
        {"age 86400000 of one periodic fix",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_AgeLimit = 86400000; }), 0,
         nullptr},
        {"age 86400001 of one periodic fix",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_AgeLimit = 86400001; }), 1, kAge},
        {"single time-out 999", With(GNM_FIX_SINGLE, [](GnmFixArgs& a) { a.timeout = 999; }), 1,
         kTimeout},
        {"single time-out 1000", With(GNM_FIX_SINGLE, [](GnmFixArgs& a) { a.timeout = 1000; }), 0,
         nullptr},
        {"fix time-out 3600000", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.timeout = 3600000; }), 0,
         nullptr},
        {"fix time-out 3600001", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.timeout = 3600001; }), 1,
         kTimeout},
        {"single age 86400000", With(GNM_FIX_SINGLE, [](GnmFixArgs& a) { a.ageLimit = 86400000; }),
         0, nullptr},
        {"single age 86400001", With(GNM_FIX_SINGLE, [](GnmFixArgs& a) { a.ageLimit = 86400001; }),
         1, kAge},
        // Start and stop of a run of fixes.
        {"start 2678400",
         With(GNM_FIX_PERIODIC2,
              [](GnmFixArgs& a) {
                  a.params.v_StartTime = 2678400;
                  a.params.v_StopTime = 2678400;
              }),
         0, nullptr},
        {"start 2678401",
         With(GNM_FIX_PERIODIC2,
              [](GnmFixArgs& a) {
                  a.params.v_StartTime = 2678401;
                  a.params.v_StopTime = 2678401;
              }),
         1, "Invalid v_StartTime=2678401 which is > 2678400"},
        {"stop 11318399",
         With(GNM_FIX_UPDATES, [](GnmFixArgs& a) { a.params.v_StopTime = 11318399; }), 0, nullptr},
        {"stop 11318400",
         With(GNM_FIX_UPDATES, [](GnmFixArgs& a) { a.params.v_StopTime = 11318400; }), 1,
         "Invalid v_StopTime =11318400 which is > 11318399"},
        {"stop before start",
         With(GNM_FIX_PERIODIC2,
              [](GnmFixArgs& a) {
                  a.params.v_StartTime = 50;
                  a.params.v_StopTime = 49;
              }),
         1, "Invalid v_StopTime time v_StartTime=50,v_StopTime=49"},
        // The fix rate of a single fix followed by periodic fixes stays within the time-out.
        {"fix rate equal to the time-out",
         With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.fixRate = 30000; }), 0, nullptr},
        {"fix rate above the time-out", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.fixRate = 30001; }),
         1, kFixRate},
        {"fix rate 99", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.fixRate = 99; }), 1, kFixRate},
        {"fix rate 0", With(GNM_FIX_FIX, [](GnmFixArgs& a) { a.fixRate = 0; }), 0, nullptr},
        // Output request of updates: only 20, checked first after the callback.
        {"output request 19",
         With(GNM_FIX_UPDATES,
              [](GnmFixArgs& a) {
                  a.outputType = 19;
                  a.params.v_FixInterval = 1;
              }),
         1, "Invalid Output Req"},
        // The first failing check is the one traced.
        {"mask and rate both wrong",
         With(GNM_FIX_PERIODIC,
              [](GnmFixArgs& a) {
                  a.nmeaMask = 0;
                  a.fixRate = 1;
              }),
         1, kMask},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::TraceCapture trace;
        EXPECT_EQ(Gnm00_20CheckFixArgs(&c.args), c.result);
        std::vector<std::string> expect;
        if (c.trace != nullptr) expect.push_back(c.trace);
        const auto lines = trace.lines();
        EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM), expect);
        if (c.trace != nullptr && !lines.empty()) {
            EXPECT_EQ(lines[0].severity, LBS_OSA_SEV_ERROR);
        }
    }
}

TEST(GnmFixCheckTest, NullCallbackIsRefusedAsAWarningBeforeAnythingElse) {
    for (int f = GNM_FIX_PERIODIC; f <= GNM_FIX_UPDATES; ++f) {
        SCOPED_TRACE(f);
        qxtest::TraceCapture trace;
        GnmFixArgs a = Valid(GnmFixFunction(f));
        a.callback.p_Fix = nullptr;
        a.outputType = 9;
        EXPECT_EQ(Gnm00_20CheckFixArgs(&a), 1u);
        const auto lines = trace.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "Input Err - NULL Callback");
        EXPECT_EQ(lines[0].severity, LBS_OSA_SEV_WARNING);
    }
}

// The registration without the messaging: a refused check posts nothing, whatever the state.
TEST(GnmFixCheckTest, RefusedRegistrationReturnsOneWithItsTraces) {
    qxtest::TraceCapture trace;
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    LbsOsaTrace_UpdateFlwConfig(1);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 0, 1, 99), 1u);
    EXPECT_EQ(Gnm_RegisterSingleShotFix(5, nullptr, 0, 1, 5000, 0, 0, 0), 1u);
    LbsOsaTrace_UpdateFlwConfig(0);
    EXPECT_EQ(
        trace.texts(LBS_OSA_TRACE_MOD_GNM),
        (std::vector<std::string>{"+Gnm_RegisterPeriodicFix", "Invalid FixRate <100 or >604800000",
                                  "Return Failure, Err 1", "-Gnm_RegisterPeriodicFix Err1",
                                  "+Gnm_RegisterSingleShotFix", "Input Err - NULL Callback",
                                  "Return Failure, Err 1", "-Gnm_RegisterSingleShotFix Err1"}));
}

struct RecordCase {
    const char* what;
    GnmFixArgs args;
    uint8_t kind;
    uint32_t interval, timeout, age, start, stop;
    uint16_t fixes, horAcc, verAcc;
    uint8_t bits;
    uint16_t mask;
    uint32_t cbKind;
};

TEST(GnmFixRecordTest, EachFunctionFillsItsRequestRecord) {
    const RecordCase cases[] = {
        {"periodic, NMEA", With(GNM_FIX_PERIODIC, [](GnmFixArgs& a) { a.outputType = 0; }), 2, 1000,
         0, 0, 0, 0, 0, 0, 0, 0x40, 0x1FF, 1},
        {"periodic, rate 0 runs at 1000 ms",
         With(GNM_FIX_PERIODIC,
              [](GnmFixArgs& a) {
                  a.fixRate = 0;
                  a.outputType = 1;
                  a.nmeaMask = 3;
              }),
         2, 1000, 0, 0, 0, 0, 0, 0, 0, 0x15, 3, 1},
        {"periodic 2, one fix: time-out and age, no start or stop", Valid(GNM_FIX_PERIODIC2), 2,
         1000, 30000, 5000, 0, 0, 1, 30, 40, 0x55, 0x1FF, 1},
        {"periodic 2, two fixes: start and stop, no time-out",
         With(GNM_FIX_PERIODIC2,
              [](GnmFixArgs& a) {
                  a.params.v_NumberOfFixes = 2;
                  a.params.v_FixInterval = 0;
              }),
         2, 1000, 0, 0, 10, 100, 2, 30, 40, 0x55, 0x1FF, 1},
        {"periodic 2, no fixes given: neither",
         With(GNM_FIX_PERIODIC2, [](GnmFixArgs& a) { a.params.v_NumberOfFixes = 0; }), 2, 1000, 0,
         0, 0, 0, 0, 30, 40, 0x55, 0x1FF, 1},
        {"single, accuracies 0 ask for 100 and 150",
         With(GNM_FIX_SINGLE,
              [](GnmFixArgs& a) {
                  a.ageLimit = 2000;
                  a.outputType = 1;
              }),
         1, 0, 30000, 2000, 0, 0, 1, 100, 150, 0x15, 0x1FF, 1},
        {"single, accuracies given",
         With(GNM_FIX_SINGLE,
              [](GnmFixArgs& a) {
                  a.horAcc = 7;
                  a.verAcc = 9;
              }),
         1, 0, 30000, 0, 0, 0, 1, 7, 9, 0x55, 0x1FF, 1},
        {"fix, rate 0 runs at 1000 ms",
         With(GNM_FIX_FIX,
              [](GnmFixArgs& a) {
                  a.fixRate = 0;
                  a.outputType = 0;
              }),
         4, 1000, 30000, 0, 0, 0, 0, 100, 150, 0x40, 0x1FF, 1},
        {"updates, one fix", Valid(GNM_FIX_UPDATES), 1, 1000, 30000, 5000, 0, 0, 1, 30, 40, 0x20,
         0x1FF, 2},
        {"updates, three fixes",
         With(GNM_FIX_UPDATES,
              [](GnmFixArgs& a) {
                  a.params.v_NumberOfFixes = 3;
                  a.nmeaMask = 0x0C;
              }),
         2, 1000, 0, 0, 10, 100, 3, 30, 40, 0x20, 0x0C, 2},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        GnmRegPosReq r{};
        Gnm00_21FillPosReq(&c.args, &r);
        EXPECT_EQ(r.u32_Handle, 77u);
        EXPECT_EQ(r.u8_ReqKind, c.kind);
        EXPECT_EQ(r.u32_FixInterval, c.interval);
        EXPECT_EQ(r.u32_Timeout, c.timeout);
        EXPECT_EQ(r.u32_AgeLimit, c.age);
        EXPECT_EQ(r.u32_StartTime, c.start);
        EXPECT_EQ(r.u32_StopTime, c.stop);
        EXPECT_EQ(r.u16_NumFixes, c.fixes);
        EXPECT_EQ(r.u16_HorAcc, c.horAcc);
        EXPECT_EQ(r.u16_VerAcc, c.verAcc);
        EXPECT_EQ(r.u8_OutputBits, c.bits);
        EXPECT_EQ(r.u16_NmeaMask, c.mask);
        EXPECT_EQ(r.u32_CallbackKind, c.cbKind);
        EXPECT_EQ(r.u8_ElementCount, 0u);
        EXPECT_EQ(r.p_Elements, nullptr);
        if (c.cbKind == 2) {
            EXPECT_EQ(r.callback.p_Update, UpdateCb);
        } else {
            EXPECT_EQ(r.callback.p_Fix, FixCb);
        }
    }
}

}  // namespace
