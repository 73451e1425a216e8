// GNM's fix and measurement callbacks: what reaches the client that asked, under its request
// id, and what is dropped.
#include <cstring>
#include <string>

#include "RowTestSupport.h"
#include "gnm05AppMeas.h"
#include "gnssServer07FixCallbacks.h"

namespace {

using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::U32At;

class FixCallbacksTest : public gnsstest::RowTest {
protected:
    void SetUp() override {
        RowTest::SetUp();
        m_pair = &Connect();
        m_handle = Start(*m_pair, 7);
        ASSERT_NE(m_handle, 0u);
    }
    static GnmFixData Fix(const void* data, uint16_t length, uint32_t kind, uint32_t navStatus) {
        GnmFixData f;
        memset(&f, 0, sizeof f);
        f.p_Data = data;
        f.u16_Length = length;
        f.u32_DataKind = kind;
        f.u32_NavStatus = navStatus;
        return f;
    }
    std::vector<Frame> Sent() { return FramesBeforeMarker(*m_pair); }

    gnsstest::Pair* m_pair = nullptr;
    uint32_t m_handle = 0;
};

TEST_F(FixCallbacksTest, NavigationRecordsFillTheFixedMessage) {
    struct Case {
        size_t length;
        uint32_t navStatus;
        size_t copied;
    } cases[] = {{960, 3, 960}, {100, 1, 100}, {1000, 0x102, 960}, {1, 2, 1}};
    for (const Case& c : cases) {
        Bytes record(c.length);
        for (size_t i = 0; i < c.length; ++i) record[i] = uint8_t(i * 7 + 1);
        gnssServer07_00NafUpdateCb(0, m_handle,
                                   Fix(record.data(), uint16_t(c.length), 1, c.navStatus));
        const auto frames = Sent();
        ASSERT_EQ(frames.size(), 1u) << c.length;
        EXPECT_EQ(frames[0].command, 8u);
        EXPECT_EQ(frames[0].requestId, 7u);
        Bytes expected(968, 0);
        memcpy(expected.data(), record.data(), c.copied);
        expected[960] = uint8_t(c.navStatus);
        EXPECT_EQ(frames[0].payload, expected) << c.length;
    }
}

TEST_F(FixCallbacksTest, NmeaTextLeadsWithTheNavigationStatus) {
    const std::string text =
        "$GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,,,,*0B\r\n";
    gnssServer07_00NafUpdateCb(0, m_handle, Fix(text.data(), uint16_t(text.size()), 0, 2));
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 9u);
    EXPECT_EQ(frames[0].requestId, 7u);
    const Bytes& b = frames[0].payload;
    ASSERT_EQ(b.size(), 12 + text.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(U32At(b, 4), 3u);
    EXPECT_EQ(U32At(b, 8), text.size());
    EXPECT_EQ(std::string(b.begin() + 12, b.end()), text);
}

TEST_F(FixCallbacksTest, StatusesAndEmptyOrUnknownFixes) {
    const uint8_t record[16] = {1};
    struct Case {
        uint32_t status;
        const void* data;
        uint16_t length;
        uint32_t kind;
        bool posnStatus;  // POSN_STATUS with the status, else nothing
        bool rejected;    // the rejection trace
    } cases[] = {
        {7, nullptr, 0, 0, true, false},
        {8, record, 16, 1, true, false},
        {11, record, 16, 0, true, false},
        {0, nullptr, 16, 1, false, true},
        {0, record, 0, 1, false, true},
        {0, record, 16, 2, false, false},
        {0, record, 16, 0xFFFFFFFFu, false, false},
    };
    for (const Case& c : cases) {
        m_trace.clear();
        gnssServer07_00NafUpdateCb(c.status, m_handle, Fix(c.data, c.length, c.kind, 1));
        const auto frames = Sent();
        if (c.posnStatus) {
            ASSERT_EQ(frames.size(), 1u) << c.status;
            EXPECT_EQ(frames[0].command, 11u);
            EXPECT_EQ(frames[0].requestId, 7u);
            EXPECT_EQ(frames[0].payload, Bytes({uint8_t(c.status), 0, 0, 0}));
        } else {
            EXPECT_TRUE(frames.empty()) << c.kind;
        }
        EXPECT_EQ(Traced("gnssServer07_00NafUpdateCb: Update From Below layer Rejected!"),
                  c.rejected)
            << c.status << " " << c.length;
    }
}

// A session whose request id is stopped, or whose id is negative as a signed number, has no
// asker: its events are dropped with the callback's trace.
TEST_F(FixCallbacksTest, EventsWithoutAnAskerAreDropped) {
    const uint8_t record[960] = {};
    const uint32_t negative = Start(*m_pair, 0x80000001u);
    ASSERT_NE(negative, 0u);
    ASSERT_EQ(Ask(*m_pair, 2, 7), 0u);
    for (uint32_t handle : {m_handle, negative, 0u, 0xDEADu}) {
        m_trace.clear();
        gnssServer07_00NafUpdateCb(0, handle, Fix(record, 960, 1, 1));
        gnssServer07_00NafUpdateCb(7, handle, Fix(nullptr, 0, 0, 0));
        gnssServer07_01GnssUpdateCb(handle, 11, 0, nullptr, 2);
        EXPECT_TRUE(Sent().empty()) << handle;
        EXPECT_TRUE(Traced("gnssServer07_00NafUpdateCb: Update From Below layer Rejected!"));
        EXPECT_TRUE(Traced("gnssServer07_01GnssUpdateCb: Update From Below layer Rejected!"));
    }
}

TEST_F(FixCallbacksTest, MeasurementHeaderGoesInTheUpdateRecord) {
    GnmAppMeasHeader header;
    memset(&header, 0x3C, sizeof header);
    testing::internal::CaptureStdout();
    gnssServer07_01GnssUpdateCb(m_handle, 0, 4, &header, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Client FD[" + std::to_string(m_pair->serverFd) +
                       "] <- Server :: Updt Data      @ OSTick ["),
              std::string::npos);
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 10u);
    EXPECT_EQ(frames[0].requestId, 7u);
    Bytes expected(2256, 0);
    expected[4] = 4;
    memset(expected.data() + 8, 0x3C, 64);
    EXPECT_EQ(frames[0].payload, expected);
}

TEST_F(FixCallbacksTest, SatelliteListsAreCutToFortyRecords) {
    std::vector<GnmAppMeasEntry> entries(255);
    for (size_t i = 0; i < entries.size(); ++i) memset(&entries[i], int(i + 1), sizeof entries[i]);
    struct Case {
        uint8_t count;
        bool withEntries;
        uint8_t sent;
    } cases[] = {{3, true, 3},    {40, true, 40}, {41, true, 40}, {200, true, 40},
                 {255, true, 40}, {0, true, 0},   {5, false, 0}};
    for (const Case& c : cases) {
        GnmAppMeasList list;
        memset(&list, 0, sizeof list);
        list.v_Time = 0x01020304u;
        list.v_Count = c.count;
        list.p_Entries = c.withEntries ? entries.data() : nullptr;
        gnssServer07_01GnssUpdateCb(m_handle, 0, 16, &list, 2);
        const auto frames = Sent();
        ASSERT_EQ(frames.size(), 1u) << int(c.count);
        const Bytes& b = frames[0].payload;
        ASSERT_EQ(b.size(), 2256u);
        EXPECT_EQ(U32At(b, 0), 2u);
        EXPECT_EQ(U32At(b, 4), 16u);
        EXPECT_EQ(U32At(b, 8), 0x01020304u);
        EXPECT_EQ(b[12], c.sent) << int(c.count);
        Bytes expected(2256 - 16, 0);
        if (c.sent != 0) memcpy(expected.data(), entries.data(), size_t(c.sent) * 56);
        EXPECT_EQ(Bytes(b.begin() + 16, b.end()), expected) << int(c.count);
    }
}

TEST_F(FixCallbacksTest, UpdateStatusesAndUnknownTypes) {
    GnmAppMeasHeader header;
    memset(&header, 0x3C, sizeof header);
    // An ended session: the status, then the record with its value and type and no body.
    gnssServer07_01GnssUpdateCb(m_handle, 11, 0, nullptr, 2);
    gnssServer07_01GnssUpdateCb(m_handle, 7, 4, &header, 1);
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].command, 11u);
    EXPECT_EQ(U32At(frames[0].payload, 0), 11u);
    Bytes ended(2256, 0);
    ended[0] = 2;
    EXPECT_EQ(frames[1].command, 10u);
    EXPECT_EQ(frames[1].payload, ended);
    EXPECT_EQ(U32At(frames[2].payload, 0), 7u);
    Bytes withType(2256, 0);
    withType[0] = 1;
    withType[4] = 4;
    EXPECT_EQ(frames[3].payload, withType);
    for (const auto& f : frames) EXPECT_EQ(f.requestId, 7u);

    gnssServer07_01GnssUpdateCb(m_handle, 0, 4, nullptr, 0);
    EXPECT_TRUE(Traced("gnssServer07_01GnssUpdateCb: Update From Below layer Rejected!"));
    gnssServer07_01GnssUpdateCb(m_handle, 0, 8, &header, 0);
    EXPECT_TRUE(Traced("gnssServer07_01GnssUpdateCb: Invalid Update Type!"));
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
