// The real locatord with a simulated Brindle chip: a client's periodic fix writes its start, its
// positions and its stop to the test log (trace module 19, "GNSS_CMCC.log"), the positions only
// when the trace configuration allows private information; a position-cache session writes none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Le;
using gnsstest::TestClient;

const char* const kCmccLog = "/var/log/gnss/GNSS_CMCC.log";
const std::regex kStart(R"(GPS :\[\d{14}\.\d{2}\] 0x00000000: \d{14}\.\d{3}  # gps start)");
const std::regex kStop(R"(GPS :\[\d{14}\.\d{2}\] 0x00000001: \d{14}\.\d{3}  # gps stop)");
const std::regex kPosition(R"(GPS :\[\d{14}\.\d{2}\] 0x00000002: \d{14}\.\d{3}, (-?\d+\.\d{6}), )"
                           R"((-?\d+\.\d{6}), \d+  # position\(time_stamp, lat, lon, ttff\))");

// The test log's lines without the trace service's prefix of tick, module and severity.
std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    std::istringstream in(LocatordHarness::readFile(kCmccLog));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" : ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return out;
}

class LocatordTestLogTest : public gnsssim::LocatordFixture {
protected:
    LocatordTestLogTest() : LocatordFixture(/*mustOutliveTest=*/false, /*answerMs=*/3000) {}
    void Start(bool allowedInfo) {
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        ASSERT_TRUE(LocatordHarness::writeTraceConfig({}, allowedInfo));
        unlink(kCmccLog);
        unlink(kGnmLog);
        gnsssim::SimFix fix;
        fix.latitude = -33.8688197;
        fix.longitude = 151.2092955;
        m_chip->setFix(fix);
        StartDaemon();
        m_client = std::make_unique<TestClient>(LocatordHarness::connectClient());
        ASSERT_TRUE(m_client->ok());
        ASSERT_EQ(Ask(61, 1, Le({{0x4000, 4}, {0xF, 4}}, 112)), 0u);
    }
    // The status of the command from this test's client.
    uint32_t Ask(uint32_t command, uint32_t id, const Bytes& payload = {}) {
        return LocatordFixture::Ask(*m_client, command, id, payload);
    }
    // Waits until a line of the test log matches; the frames the client gets meanwhile are read.
    bool WaitLine(const std::regex& re, unsigned ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& l : LogLines())
                if (std::regex_match(l, re)) return true;
            m_client->read(50);
        }
        return false;
    }
    size_t CountLines(const std::regex& re) const {
        size_t n = 0;
        for (const std::string& l : LogLines()) n += std::regex_match(l, re) ? 1 : 0;
        return n;
    }
    // A periodic fix of 1 s from service start to service stop, on request id 5.
    void PeriodicFix(bool waitForPositions) {
        ASSERT_EQ(Ask(0, 5), 0u);
        ASSERT_EQ(Ask(3, 5, Le({{2, 1}, {0, 1}, {511, 2}, {1000, 4}}, 8)), 0u);
        ASSERT_TRUE(WaitLine(kStart, 10000)) << LocatordHarness::readFile(kCmccLog);
        if (waitForPositions) {
            ASSERT_TRUE(WaitLine(kPosition, 10000)) << LocatordHarness::readFile(kCmccLog);
        } else {
            // A fix reached the client: its position went to the test log in the same step.
            ASSERT_TRUE(m_others.next(*m_client, 8, 10000));
        }
        ASSERT_EQ(Ask(2, 5), 0u);
        ASSERT_TRUE(WaitLine(kStop, 10000)) << LocatordHarness::readFile(kCmccLog);
    }

    std::unique_ptr<TestClient> m_client;
};

TEST_F(LocatordTestLogTest, APeriodicFixLogsItsStartPositionsAndStop) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // A position-cache session first: it writes nothing.
    ASSERT_EQ(Ask(0, 7), 0u);
    ASSERT_EQ(Ask(17, 7, Le({{0, 1}, {0, 1}, {0, 2}, {0, 4}, {1, 2}}, 20)), 0u);
    const auto sent = [&](uint8_t mid) {
        for (int i = 0; i < 500; ++i) {
            for (const auto& f : m_chip->received())
                if (f.mc == 'P' && f.mid == mid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(sent('s'));
    ASSERT_EQ(Ask(20, 7), 0u);
    ASSERT_TRUE(sent('t'));

    ASSERT_NO_FATAL_FAILURE(PeriodicFix(true));
    const auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The session's start is the first line: the position-cache session wrote none before it.
    EXPECT_TRUE(std::regex_match(lines.front(), kStart)) << lines.front();
    EXPECT_EQ(CountLines(kStart), 1u);
    EXPECT_GE(CountLines(kStop), 1u);
    size_t positions = 0;
    for (const std::string& l : lines) {
        std::smatch m;
        if (!std::regex_match(l, m, kPosition)) continue;
        ++positions;
        EXPECT_NEAR(std::stod(m[1]), -33.8688197, 1e-5) << l;
        EXPECT_NEAR(std::stod(m[2]), 151.2092955, 1e-4) << l;
    }
    EXPECT_GE(positions, 1u);
    EXPECT_EQ(positions + CountLines(kStart) + CountLines(kStop), lines.size())
        << LocatordHarness::readFile(kCmccLog);
}

TEST_F(LocatordTestLogTest, WithoutAllowedInformationThePositionsAreLeftOut) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ASSERT_NO_FATAL_FAILURE(PeriodicFix(false));
    EXPECT_EQ(CountLines(kStart), 1u);
    EXPECT_GE(CountLines(kStop), 1u);
    EXPECT_EQ(LocatordHarness::readFile(kCmccLog).find("0x00000002"), std::string::npos)
        << LocatordHarness::readFile(kCmccLog);
}

}  // namespace
