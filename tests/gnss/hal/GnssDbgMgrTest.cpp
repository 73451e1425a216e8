// Debug-log manager: chip debug texts from ring 2 reach the trace module of their component, in
// order; unknown letters and corrupt headers are reported on standard output; the chip exception
// report on trace module 23.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GnssDbgMgr.h"
#include "LbsOsaTrace.h"
#include "TraceCapture.h"
#include "tmBufMgt.h"

namespace {

std::vector<uint8_t> ZxFrame(uint8_t mc, uint8_t mid, uint8_t midex, const std::string& payload) {
    uint16_t len = static_cast<uint16_t>(payload.size());
    std::vector<uint8_t> f = {
        'z', 'x', mc, mid, midex, static_cast<uint8_t>(len & 0xFF), static_cast<uint8_t>(len >> 8)};
    f.push_back(static_cast<uint8_t>(f[2] + f[3] + f[4] + f[5] + f[6]));
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back('\n');
    return f;
}

// Writes one frame into ring 2 the way the reader thread does: only when it fits.
void ToRing2(const std::vector<uint8_t>& frame) {
    for (;;) {
        uint16_t room = 0;
        ASSERT_EQ(0, tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_DBG, &room));
        if (room >= frame.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_DBG, frame.data(),
                                    static_cast<uint16_t>(frame.size())));
}

class GnssDbgMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmBufMgt_Init();
        GnssDbgMgr_Init();
    }
    void TearDown() override { GnssDbgMgr_DeInit(); }

    // Waits until n lines were traced in all.
    bool WaitLines(size_t n) {
        for (int i = 0; i < 2000; ++i) {
            if (m_trace.lines().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Waits until ring 2 is empty, so everything written has been handled.
    static void WaitDrained() {
        for (int i = 0; i < 2000; ++i) {
            uint16_t room = 0;
            tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_DBG, &room);
            if (room == TMBUF_RING_SIZE) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    qxtest::TraceCapture m_trace;
};

TEST_F(GnssDbgMgrTest, PrintsEachTextOnTheModuleOfItsComponent) {
    struct Case {
        uint8_t mid;
        std::vector<uint8_t> modules;
    } cases[] = {
        {'G', {0, 4}}, {'N', {2}}, {'E', {3}}, {'B', {4}},  {'P', {5}},  {'H', {6}},
        {'Z', {7}},    {'A', {8}}, {'S', {9}}, {'C', {10}}, {'F', {11}},
    };
    for (const Case& c : cases) {
        m_trace.clear();
        std::string text = std::string("text of ") + static_cast<char>(c.mid);
        ToRing2(ZxFrame('D', c.mid, 0, text));
        ASSERT_TRUE(WaitLines(c.modules.size())) << c.mid;
        WaitDrained();
        std::vector<qxtest::TraceCapture::Line> lines = m_trace.lines();
        ASSERT_EQ(c.modules.size(), lines.size()) << c.mid;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(c.modules[i], lines[i].module) << c.mid;
            EXPECT_EQ(text, lines[i].text) << c.mid;  // payload only, footer not included
        }
    }
}

TEST_F(GnssDbgMgrTest, KeepsTheOrderOfTheFramesAcrossTheRingsWrap) {
    // 50 frames of about 2 KB (LEN at most 2039) pass 100 KB through the 60 KB ring.
    std::vector<std::string> sent;
    for (int i = 0; i < 50; ++i) {
        std::string text =
            "frame " + std::to_string(i) + " " + std::string(1990 + i % 40, 'a' + i % 26);
        sent.push_back(text);
        ToRing2(ZxFrame('D', 'N', static_cast<uint8_t>(i), text));
    }
    ASSERT_TRUE(WaitLines(sent.size()));
    EXPECT_EQ(sent, m_trace.texts(2));
}

TEST_F(GnssDbgMgrTest, ALongestFrameIsPrintedWhole) {
    std::string text(2039, 'L');
    ToRing2(ZxFrame('D', 'E', 0, text));
    ASSERT_TRUE(WaitLines(1));
    EXPECT_EQ(text, m_trace.texts(3).at(0));
}

TEST_F(GnssDbgMgrTest, AnUnknownLetterIsReportedOnStandardOutputAndNotTraced) {
    testing::internal::CaptureStdout();
    std::vector<uint8_t> frame = ZxFrame('D', 'R', 0, "not for the trace");
    GnssDbgMgr_HandleDebugClass(frame.data(), static_cast<uint16_t>(frame.size()));
    fflush(stdout);
    EXPECT_EQ("Invalid Message ID (R) to log in Debug Manager\n",
              testing::internal::GetCapturedStdout());
    EXPECT_TRUE(m_trace.lines().empty());
}

TEST_F(GnssDbgMgrTest, ACorruptLengthIsReportedAndTheNextFrameStillArrives) {
    testing::internal::CaptureStdout();
    std::vector<uint8_t> header = {'z', 'x', 'D', 'G', 0, 0xF8, 0x07, 0};  // LEN 2040
    ToRing2(header);
    WaitDrained();
    ToRing2(ZxFrame('D', 'N', 0, "after"));
    ASSERT_TRUE(WaitLines(1));
    fflush(stdout);
    EXPECT_EQ("GnssDbgMgr_ThreadStart: Corrupted packet 7A 78 44 47\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"after"}), m_trace.texts(2));
}

TEST_F(GnssDbgMgrTest, DeInitStopsPromptlyAndLaterRing2WritesAreHarmless) {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    GnssDbgMgr_DeInit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    std::vector<uint8_t> frame = ZxFrame('D', 'N', 0, "late");
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_DBG, frame.data(),
                                    static_cast<uint16_t>(frame.size())));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(m_trace.lines().empty());
    GnssDbgMgr_DeInit();  // a second stop does nothing
    GnssDbgMgr_Init();    // and the manager can start again
}

// The exception report is a fixed sequence of lines on module 23.
std::vector<std::string> ExceptionReport(const std::vector<uint8_t>& frame,
                                         qxtest::TraceCapture& trace) {
    trace.clear();
    GnssDbgMgr_HandleExceptionEvent(static_cast<uint16_t>(frame.size()), frame.data());
    std::vector<std::string> lines = trace.texts(LBS_OSA_TRACE_MOD_EXCEPTION);
    EXPECT_EQ(lines.size(), trace.lines().size());  // nothing on other modules
    return lines;
}

std::string Payload(uint16_t where, uint32_t reason, size_t total) {
    std::string p(total, '\0');
    p[0] = static_cast<char>(where & 0xFF);
    p[1] = static_cast<char>(where >> 8);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<char>((reason >> (8 * i)) & 0xFF);
    for (size_t i = 8; i < total; ++i) p[i] = static_cast<char>(i);
    return p;
}

TEST_F(GnssDbgMgrTest, ExceptionReportDumpsTheFrameAndNamesCpuPlaceAndReason) {
    std::vector<uint8_t> frame = ZxFrame('B', 'E', 'P', Payload(2, 0xF002, 91));  // 100 bytes
    ASSERT_EQ(100u, frame.size());
    std::vector<std::string> lines = ExceptionReport(frame, m_trace);
    ASSERT_EQ(13u, lines.size());
    EXPECT_EQ(0u, lines[0].rfind("TimeStamp: ", 0));
    EXPECT_EQ(30u, lines[0].size());  // "TimeStamp: YYYY.MM.DD hh:mm:ss"
    EXPECT_EQ("================================================================", lines[1]);
    EXPECT_EQ("Raw ZX Dump of Exception Message:", lines[2]);
    EXPECT_EQ("======================================", lines[3]);
    std::string first, second;
    char hex[4];
    for (size_t i = 0; i < 99; ++i) {  // every byte but the footer
        snprintf(hex, sizeof(hex), "%02X ", frame[i]);
        (i < 80 ? first : second) += hex;
    }
    EXPECT_EQ(first, lines[4]);
    EXPECT_EQ(second, lines[5]);
    EXPECT_EQ(19u * 3, lines[5].size());
    EXPECT_EQ("======================================", lines[6]);
    EXPECT_EQ("Brief Analysis of Exception ::", lines[7]);
    EXPECT_EQ("======================================", lines[8]);
    EXPECT_EQ("Exception occurred in: PE CPU", lines[9]);
    EXPECT_EQ("Exception Occurred at : Chip", lines[10]);
    EXPECT_EQ("Reason[0x0000F002]: Hard Fault Exception", lines[11]);
    EXPECT_EQ("================================================================\n\n\n", lines[12]);
}

TEST_F(GnssDbgMgrTest, ExceptionReportLinesForEachCpuPlaceAndReason) {
    struct Case {
        uint8_t midex;
        uint16_t where;
        uint32_t reason;
        std::vector<std::string> analysis;  // the lines between the analysis banner and the end
    } cases[] = {
        {'M',
         3,
         0xF003,
         {"Exception occurred in: ME CPU", "Exception Occurred at : Last boot",
          "Reason[0x0000F003]: Memory Management Exception"}},
        {' ',
         0x1234,
         0xF004,
         {"Exception Occurred at Unknown Message ID[0x1234]",
          "Reason[0x0000F004]: Usage Fault Exception"}},
        {'P',
         2,
         0xF005,
         {"Exception occurred in: PE CPU", "Exception Occurred at : Chip",
          "Reason[0x0000F005]: Bus Fault Exception"}},
        {'x',
         2,
         0xF006,
         {"Exception Occurred at : Chip",
          "Reason[0x0000F006]: Floating Point Exception - Invalid Exception"}},
        {'x',
         2,
         0xF007,
         {"Exception Occurred at : Chip",
          "Reason[0x0000F007]: Floating Point Exception - Divide by 0"}},
        {'x',
         2,
         0xF008,
         {"Exception Occurred at : Chip",
          "Reason[0x0000F008]: Floating Point Exception - Overflow Exception"}},
        {'x',
         2,
         0xF009,
         {"Exception Occurred at : Chip",
          "Reason[0x0000F009]: Floating Point Exception - qNaN i/p"}},
        {'x',
         2,
         0xF010,
         {"Exception Occurred at : Chip", "Reason[0x0000F010]: Stack Overflow Exception"}},
        {'x', 2, 0xF00A, {"Exception Occurred at : Chip", "Reason[0x0000F00A]: Invalid Exception"}},
        {'x',
         2,
         0xDEADBEEF,
         {"Exception Occurred at : Chip", "Reason[0xDEADBEEF]: Invalid Exception"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines =
            ExceptionReport(ZxFrame('B', 'E', c.midex, Payload(c.where, c.reason, 8)), m_trace);
        ASSERT_EQ(lines.size(), 8u + c.analysis.size() + 1);
        std::vector<std::string> analysis(lines.begin() + 8, lines.end() - 1);
        EXPECT_EQ(c.analysis, analysis) << std::hex << c.reason;
        EXPECT_EQ("================================================================\n\n\n",
                  lines.back());
    }
}

TEST_F(GnssDbgMgrTest, ExceptionReportOfAShortFrameReadsNothingBeyondIt) {
    // Payload of 3 bytes: the place is in the frame, the reason is not.
    std::vector<uint8_t> frame = ZxFrame('B', 'E', 'P', std::string("\x02\x00\x07", 3));
    std::vector<std::string> lines = ExceptionReport(frame, m_trace);
    std::vector<std::string> analysis(lines.begin() + 8, lines.end() - 1);
    EXPECT_EQ(
        (std::vector<std::string>{"Exception occurred in: PE CPU", "Exception Occurred at : Chip",
                                  "Exception payload of 3 bytes holds no reason"}),
        analysis);
    // Even shorter than a header: only the dump.
    std::vector<uint8_t> stub = {'z', 'x', 'B'};
    lines = ExceptionReport(stub, m_trace);
    EXPECT_EQ("7A 78 ", lines.at(4));
}

}  // namespace
