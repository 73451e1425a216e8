// Chip fault reports: checksum errors, stack dumps and exception decoding, fed directly with
// frames as the reader hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Hal11_Event.h"
#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "HalFaultReport.h"
#include "HalModule.h"
#include "ToyGnm.h"
#include "TraceCapture.h"

namespace {

using gnsstest::ToyGnm;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

enum class Chip { Tessel, BrindleA0, BrindleB0, Vanta88 };

class FaultReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_trace = std::make_unique<qxtest::TraceCapture>();
        ToyGnm::Get().reset();
        Hal_RegHwStatusCb(ToyGnm::HwCb);
        Hal14_SetHWState(1);
        SetChip(Chip::Tessel);
    }
    void TearDown() override {
        g_HalCallbacks.p_HwStatusCb = nullptr;
        memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
    }
    static void SetChip(Chip c) {
        memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
        HalRevisionCntxt& r = g_RevisionCntxt;
        switch (c) {
            case Chip::Tessel:
                r.u32_ProductId = HAL_PRODUCT_TESSEL;
                r.u32_RevInfoType = HAL_REV_TYPE_TESSEL_PG2;
                r.u32_PMajor = 2;
                break;
            case Chip::BrindleA0:
            case Chip::BrindleB0:
                r.u32_ProductId = HAL_PRODUCT_BRINDLE;
                r.u32_RevInfoType = HAL_REV_TYPE_SHORT;
                r.u32_PMajor = c == Chip::BrindleB0 ? 2 : 1;
                break;
            case Chip::Vanta88:
                r.u32_ProductId = HAL_PRODUCT_VANTA88;
                r.u32_RevInfoType = HAL_REV_TYPE_LONG;
                r.u32_PMajor = 1;
                break;
        }
    }
    // A frame as the reader hands it over: header, payload and line feed; L = 8 + LEN + 1.
    static Bytes Frame(uint8_t mid, uint8_t cpu, const Bytes& payload) {
        Bytes f{'z', 'x', 'B', mid, cpu, uint8_t(payload.size()), uint8_t(payload.size() >> 8), 0};
        f[7] = uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]);
        f.insert(f.end(), payload.begin(), payload.end());
        f.push_back('\n');
        return f;
    }
    // Traced lines that start with one of the prefixes, in order.
    Lines Traces(std::initializer_list<const char*> prefixes) const {
        Lines out;
        for (const std::string& t : m_trace->texts(LBS_OSA_TRACE_MOD_HAL))
            for (const char* p : prefixes)
                if (t.rfind(p, 0) == 0) {
                    out.push_back(t);
                    break;
                }
        return out;
    }
    Lines All() const { return m_trace->texts(LBS_OSA_TRACE_MOD_HAL); }
    bool Has(const std::string& t) const {
        const Lines v = All();
        return std::find(v.begin(), v.end(), t) != v.end();
    }
    std::unique_ptr<qxtest::TraceCapture> m_trace;
};

struct TesselChkSum {
    uint8_t cpu, bitmap;
    const char* cpuLine;
    const char* line;
};

TEST_F(FaultReportTest, TesselChecksumReportsTheLowestBitAndMovesToState7) {
    const TesselChkSum cases[] = {
        {'P', 0x06, "Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU",
         "Hal02_HandlePtcChkSumErr : GNC/PE PRAM code checksum error"},
        {'P', 0x01, "Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU",
         "Hal02_HandlePtcChkSumErr : Quillet2 patch checksum error"},
        {'P', 0x18, "Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU",
         "Hal02_HandlePtcChkSumErr : Custom App code checksum error"},
        {'P', 0x10, "Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU",
         "Hal02_HandlePtcChkSumErr : GNC/PE SRAM code checksum error"},
        {'P', 0xE0, "Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU",
         "Hal02_HandlePtcChkSumErr : Invalid Checksum bitmap"},
        {'M', 0x03, "Hal02_HandlePtcChkSumErr : CheckSum error in ME CPU",
         "Hal02_HandlePtcChkSumErr : ME CPU normal patch checksum error"},
        {'M', 0x02, "Hal02_HandlePtcChkSumErr : CheckSum error in ME CPU",
         "Hal02_HandlePtcChkSumErr : ME CPU emergency patch checksum error"},
        {'M', 0x04, "Hal02_HandlePtcChkSumErr : CheckSum error in ME CPU",
         "Hal02_HandlePtcChkSumErr : Invalid Checksum bitmap"},
        {'X', 0x01, "Hal02_HandlePtcChkSumErr : Invalud CPU type recieved", nullptr},
    };
    for (const TesselChkSum& c : cases) {
        m_trace->clear();
        Hal14_SetHWState(1);
        const Bytes f = Frame('K', c.cpu, {c.bitmap});
        ASSERT_TRUE(Hal11_HandleEvent('K', f.data(), uint16_t(f.size())));
        Lines expect{
            "Hal02_HandlePtcChkSumErr : Recieved checksum error for patch/code from Tessel",
            c.cpuLine};
        if (c.line != nullptr) expect.push_back(c.line);
        EXPECT_EQ(expect, Traces({"Hal02_HandlePtcChkSumErr"})) << c.cpu << int(c.bitmap);
        EXPECT_EQ(7u, Hal14_GetHWState());
    }
    const auto hw = ToyGnm::Get().waitHw(0, 0);
    EXPECT_EQ(std::vector<uint32_t>(sizeof cases / sizeof cases[0], 7u), hw);
    EXPECT_TRUE(Has("Hal_CommsItfUpdateStatus : HAL status NONFUNCTIONAL"));
}

TEST_F(FaultReportTest, TesselChecksumWithoutPayloadReadsNothingBeyondTheFrame) {
    const Bytes header = Frame('K', 'P', {});
    for (uint16_t len : {uint16_t(0), uint16_t(5), uint16_t(9)}) {
        m_trace->clear();
        // Only len bytes are valid: copy them into a buffer of exactly that size.
        std::vector<uint8_t> exact(header.begin(), header.begin() + len);
        Hal13_TesselPtcChkSumErr(len == 0 ? header.data() : exact.data(), len);
        const Lines l = Traces({"Hal02_HandlePtcChkSumErr"});
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(
            "Hal02_HandlePtcChkSumErr : Invalid packet lenght recieved " + std::to_string(len),
            l[1]);
        EXPECT_EQ(len > 4 ? "Hal02_HandlePtcChkSumErr : Invalid Checksum bitmap"
                          : "Hal02_HandlePtcChkSumErr : Invalud CPU type recieved",
                  l.back());
    }
}

TEST_F(FaultReportTest, BrindleChecksumNamesPatchRamCutsAndMemoryMap) {
    SetChip(Chip::BrindleA0);
    const std::string p = "Hal12_BrindlePatchCheckSumErr : ";
    struct Case {
        uint8_t cpu;
        Bytes payload;
        Lines lines;
    };
    const Case cases[] = {
        {'M',
         {2, 0, 2, 1},
         {p + "Recieved checksum error for patch/code",
          p + "ME SW Patch checksum error in Emergency Patch ",
          p + "ME CPU , error not in ICCM RAM ", p + "ME CPU , error in DCCM RAM CUT 1 ",
          p + "ME CPU , error in DMP RAM CUT 0 ", p + "ME CPU , error in SE MRAM CUT 0 "}},
        {'M',
         {1, 1, 0, 64},
         {p + "Recieved checksum error for patch/code",
          p + "ME SW Patch checksum error in Normal Patch ",
          p + "ME CPU , error in ICCM RAM CUT 0 ", p + "ME CPU , error not in DCCM RAM ",
          p + "ME CPU , error not in DMP RAM ", p + "ME CPU , error in TE TRAM Cut 1 "}},
        {'M',
         {1, 0, 0, 3},
         {p + "Recieved checksum error for patch/code",
          p + "ME SW Patch checksum error in Normal Patch ", p + "ME CPU , error not in ICCM RAM ",
          p + "ME CPU , error not in DCCM RAM ", p + "ME CPU , error not in DMP RAM ",
          p + "ME CPU , Invalid Memory location.. Msg maybe corrupted "}},
        {'P',
         {1, 1, 0, 1},
         {p + "Recieved checksum error for patch/code", p + "CP SW Patch checksum error ",
          p + "PE CPU , error in ICCM RAM CUT 0 ", p + "PE CPU , error in DMP RAM CUT 0 "}},
        {'P',
         {2, 1, 1, 1},
         {p + "Recieved checksum error for patch/code", p + "Invalid message content "}},
        {'M', {3}, {p + "Recieved checksum error for patch/code", p + "Invalid message content "}},
    };
    for (const Case& c : cases) {
        m_trace->clear();
        Hal14_SetHWState(1);
        const Bytes f = Frame('K', c.cpu, c.payload);
        ASSERT_TRUE(Hal11_HandleEvent('K', f.data(), uint16_t(f.size())));
        EXPECT_EQ(c.lines, Traces({"Hal12_BrindlePatchCheckSumErr"})) << c.cpu;
        EXPECT_EQ(7u, Hal14_GetHWState());
    }
    EXPECT_EQ(6u, ToyGnm::Get().waitHw(0, 0).size());

    // A null frame or an empty one changes nothing.
    m_trace->clear();
    Hal14_SetHWState(1);
    Hal12_BrindlePatchCheckSumErr(nullptr, 12);
    const Bytes f = Frame('K', 'M', {1});
    Hal12_BrindlePatchCheckSumErr(f.data(), 0);
    EXPECT_EQ((Lines{p + "Message pointer NULL", p + "Message legnth zero"}),
              Traces({"Hal12_BrindlePatchCheckSumErr"}));
    EXPECT_EQ(1u, Hal14_GetHWState());
    EXPECT_EQ(6u, ToyGnm::Get().waitHw(0, 0).size());
}

TEST_F(FaultReportTest, ChecksumEventsOfOtherChipsAreTakenWithoutAReport) {
    SetChip(Chip::Vanta88);
    const Bytes f = Frame('K', 'P', {1, 1, 1, 1});
    EXPECT_TRUE(Hal11_HandleEvent('K', f.data(), uint16_t(f.size())));
    EXPECT_EQ(1u, Hal14_GetHWState());
    // Stack dumps are events only on their own family.
    const Bytes j = Frame('J', 'P', Bytes(100, 0));
    const Bytes n = Frame('N', 'P', Bytes(200, 0));
    EXPECT_FALSE(Hal11_HandleEvent('J', j.data(), uint16_t(j.size())));
    EXPECT_FALSE(Hal11_HandleEvent('N', n.data(), uint16_t(n.size())));
    SetChip(Chip::BrindleB0);
    EXPECT_FALSE(Hal11_HandleEvent('J', j.data(), uint16_t(j.size())));
    EXPECT_TRUE(Hal11_HandleEvent('N', n.data(), uint16_t(n.size())));
    SetChip(Chip::Tessel);
    EXPECT_TRUE(Hal11_HandleEvent('J', j.data(), uint16_t(j.size())));
    EXPECT_FALSE(Hal11_HandleEvent('N', n.data(), uint16_t(n.size())));
}

TEST_F(FaultReportTest, ExceptionDecodeFollowsTheVectorChain) {
    struct Case {
        uint8_t vector, cause;
        const char* line;  // null: no line
    };
    const Case cases[] = {
        {0x04, 0, "Memory Error : External Memory Bus Error"},
        {0x04, 1, "Instruction Error : Illegal Instruction Sequence"},
        {0x08, 0, "Instruction Error : Illegal Instruction"},
        {0x04, 6, "EV_MachineCheck : Instruction Fetch Memory Error"},
        {0x10, 2, "EV_TLBMissD : Data TLCB Miss"},
        {0x14, 0, "EV_ProtV : Instruction Fetch Protection Violation"},
        {0x18, 3, "EV_ProtV : Data TLB protection violation or Memory RMW error "},
        {0x1C, 2, "EV_PrivilegeV : Action Point Hit, Instruction Fetch "},
        {0x1C, 7, "Floating Point Exception - Divide by 0"},
        {0x2C, 0, "EV_DivZero : Divide by 0"},
        {0x30, 9, "Floating Point Exception - qNaN i/p"},
        {0x34, 0, "EV_Maligned : Misaligned data access"},
        {0xF0, 6, "Floating Point Exception - Invalid Exception"},
        {0xF0, 0x05, "AUX bus bad address in Read direction"},
        {0x80, 0x0A, "Security breach in Aux in Write direction"},
        {0x80, 0x0C, "AUX bus timeout in Write direction"},
        {0x2C, 1, "AUX bus bad address in Read direction"},
        {0x80, 0, nullptr},
        {0x0C, 0x30, nullptr},
        {0x99, 0, " Unknown exception reason code"},
        {0x00, 0, " Unknown exception reason code"},
    };
    for (const Case& c : cases) {
        m_trace->clear();
        Hal12_ExceptionCodeReadon(c.vector, c.cause);
        const Lines expect = c.line != nullptr ? Lines{c.line} : Lines{};
        EXPECT_EQ(expect, All()) << std::hex << int(c.vector) << " " << int(c.cause);
    }
}

// A Tessel dump: reason, 21 registers (register i holds 0x1000 + i), count, task records.
Bytes TesselDump(uint8_t cpu, uint8_t count, size_t records, size_t extra) {
    Bytes f(96 + 272 * records + extra, 0);
    f[0] = 'z';
    f[1] = 'x';
    f[2] = 'B';
    f[3] = 'J';
    f[4] = cpu;
    f[8] = 3;
    for (uint32_t i = 0; i < 21; ++i) {
        const uint32_t v = 0x1000 + i;
        memcpy(&f[10 + 4 * i], &v, 4);
    }
    f[94] = count;
    for (size_t r = 0; r < records; ++r) {
        uint8_t* rec = &f[96 + 272 * r];
        memcpy(rec, r == 0 ? "TASKNAME" : "idle\0\0\0\0", 8);  // the first fills all 8 bytes
        rec[8] = 'Z';                                          // no terminator inside the record
        rec[9] = uint8_t(5 + r);
        for (uint32_t w = 0; w < 64; ++w) {
            const uint32_t v = 0xA0000000u + uint32_t(r) * 0x100 + w;
            memcpy(rec + 16 + 4 * w, &v, 4);
        }
    }
    return f;
}

TEST_F(FaultReportTest, TesselStackDumpPrintsWholeRecordsOnly) {
    const Bytes f = TesselDump('M', 3, 2, 0);
    HAL13_TesselStackDumpHandler(f.data(), uint16_t(f.size()));
    const Lines l = All();
    const std::string h = "HAL13_TesselStackDumpHandler : ";
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(h + "Stack dump for ME CPU", l[0]);
    EXPECT_EQ(h + "Stack dump reason, Exception occurred", l[1]);
    EXPECT_TRUE(Has(" R0                   0x00001000"));
    EXPECT_TRUE(Has(" SP                   0x0000100D"));
    EXPECT_TRUE(Has(" MMFAR                0x00001013"));
    EXPECT_TRUE(Has(" BFAR                 0x00001014"));
    EXPECT_TRUE(Has("\n\n" + h + "Task Name ------>    TASKNAME"));
    EXPECT_TRUE(Has("\n\n" + h + "Task Name ------>    idle"));
    EXPECT_TRUE(Has(h + "Messages in queue ------>    6"));
    EXPECT_TRUE(Has("0xA0000000  0xA0000001  0xA0000002  0xA0000003  "));
    EXPECT_TRUE(Has("0xA000013C  0xA000013D  0xA000013E  0xA000013F  "));
    EXPECT_EQ(2, std::count(l.begin(), l.end(),
                            h + "********************Stack Frame****************** "));
    EXPECT_EQ(h + "Number bytes to parse less than stack info size ", l[l.size() - 2]);
    EXPECT_EQ("****************** Stack dump for Tessel END ***********************", l.back());
    EXPECT_EQ(2 + 1 + 21 + 1 + 2 * 19 + 1 + 1, int(l.size()));
}

TEST_F(FaultReportTest, ShortTesselStackDumpShowsWhatTheFrameHolds) {
    const std::string h = "HAL13_TesselStackDumpHandler : ";
    const Bytes full = TesselDump('P', 1, 0, 0);  // 96 bytes: registers, no room for a record
    HAL13_TesselStackDumpHandler(full.data(), uint16_t(full.size()));
    Lines l = All();
    EXPECT_EQ(h + "Response length is smaller than complete stack dump information", l[0]);
    EXPECT_TRUE(Has(" BFAR                 0x00001014"));
    EXPECT_FALSE(Has(h + "Number bytes to parse less than stack info size "));

    m_trace->clear();
    const Bytes cut(full.begin(), full.begin() + 60);
    HAL13_TesselStackDumpHandler(cut.data(), uint16_t(cut.size()));
    l = All();
    EXPECT_FALSE(Has("****************** Registers Tessel  ***********************"));
    EXPECT_TRUE(Has(h + "Stack dump for CP CPU"));

    m_trace->clear();
    const Bytes unknown = TesselDump('Q', 1, 1, 0);
    HAL13_TesselStackDumpHandler(unknown.data(), uint16_t(unknown.size()));
    EXPECT_EQ((Lines{h + "Stack dump CPU unknown, returning without parsing"}), All());
}

// A Brindle dump: reason, vector, cause, 40 registers, count, then the records.
Bytes BrindleDump(uint8_t count, const Bytes& records) {
    Bytes f(178, 0);
    f[0] = 'z';
    f[1] = 'x';
    f[2] = 'B';
    f[3] = 'N';
    f[4] = 'P';
    f[8] = 1;
    f[10] = 0x2C;
    f[11] = 0;
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t v = 0x2000 + i;
        memcpy(&f[12 + 4 * i], &v, 4);
    }
    f[176] = count;
    f.insert(f.end(), records.begin(), records.end());
    return f;
}

Bytes B0Record(const char* name, uint8_t words) {
    Bytes r(16 + 4 * size_t(words), 0);
    memcpy(r.data(), name, strlen(name) < 8 ? strlen(name) : 8);
    r[9] = 2;
    r[10] = words;
    for (uint32_t w = 0; w < words; ++w) {
        const uint32_t v = 0xB0000000u + w;
        memcpy(&r[16 + 4 * w], &v, 4);
    }
    return r;
}

TEST_F(FaultReportTest, BrindleStackDumpDecodesRegistersAndB0Records) {
    SetChip(Chip::BrindleB0);
    Bytes recs = B0Record("gnss_tsk", 5);
    const Bytes second = B0Record("rx", 4);
    recs.insert(recs.end(), second.begin(), second.end());
    const Bytes f = BrindleDump(3, recs);
    HAL12_BrindleStackDumpHandler(f.data(), uint16_t(f.size()));
    const std::string h = "HAL12_BrindleStackDumpHandler : ";
    EXPECT_TRUE(Has("EV_DivZero : Divide by 0"));
    EXPECT_TRUE(Has(h + "Stack dump reason, Watchdog did not kick for 5seconds"));
    EXPECT_TRUE(Has(" ARC General purpose registers  R0             0x00002000"));
    EXPECT_TRUE(Has(" ARC General purpose registers  R25             0x00002019"));
    EXPECT_TRUE(Has(" Stack_Pointer_Register                           0x0000201C"));
    EXPECT_TRUE(Has(" AUX bus error                                    0x00002027"));
    EXPECT_TRUE(Has("\n\n" + h + "Task Name ------>    gnss_tsk"));
    EXPECT_TRUE(Has("\n\n" + h + "Task Name ------>    rx"));
    EXPECT_TRUE(Has("0xB0000000  0xB0000001  0xB0000002  0xB0000003  "));
    EXPECT_TRUE(Has("0xB0000004  "));
    EXPECT_TRUE(Has(h + "Number of Bytes to parse stack info is less than Stack Info size"));
    EXPECT_EQ("****************** Stack dump for Brindle END ***********************",
              All().back());

    // A word count above 64 ends the dump at once.
    m_trace->clear();
    const Bytes big = BrindleDump(1, B0Record("big", 65));
    HAL12_BrindleStackDumpHandler(big.data(), uint16_t(big.size()));
    EXPECT_EQ(h + "Length of Stack frame bigger than 64byte , 65", All().back());
}

TEST_F(FaultReportTest, BrindleStackDumpOfOtherChipsTakesWholeRecordsAndShortFramesNone) {
    SetChip(Chip::BrindleA0);
    const std::string h = "HAL12_BrindleStackDumpHandler : ";
    Bytes rec(272, 0);
    memcpy(rec.data(), "ABCDEFGHIJ", 10);  // a name without terminator in its 8 bytes
    const Bytes f = BrindleDump(2, rec);
    HAL12_BrindleStackDumpHandler(f.data(), uint16_t(f.size()));
    EXPECT_TRUE(Has("\n\n" + h + "Task Name ------>    ABCDEFGH"));
    const Lines l = All();
    EXPECT_EQ(16,
              std::count(l.begin(), l.end(), "0x00000000  0x00000000  0x00000000  0x00000000  "));
    EXPECT_TRUE(Has(h + "Number of Bytes to parse stack info is less than Stack Info size"));

    m_trace->clear();
    const Bytes shortFrame(f.begin(), f.begin() + 100);
    HAL12_BrindleStackDumpHandler(shortFrame.data(), uint16_t(shortFrame.size()));
    EXPECT_EQ(h + "Response length is smaller than complete stack dump information", All()[0]);
    EXPECT_TRUE(Has(" Hal12_PrintCpuRegisters : Less than register size "));
    EXPECT_FALSE(Has("****************** Brindle CPU Registers  ***********************"));
}

}  // namespace
