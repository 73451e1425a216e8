// Geofences over the socket with the real locatord and the simulated chip, in a private mount
// namespace: the add reaches the chip, the chip's event and status reach the client, and a
// removal keeps the request id.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"
#include "plc00_Codec.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::TestClient;

constexpr uint32_t kServiceStart = 0, kServiceStop = 2, kAddFence = 12, kRemoveFence = 13;
constexpr uint32_t kGeoEvent = 15, kGeoStatus = 16;

void Put32(Bytes* b, size_t at, uint32_t v) {
    memcpy(b->data() + at, &v, 4);
}
uint32_t Get32(const Bytes& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// A 5-point polygon, event type 1, latency 100, initial state 0.
Bytes Polygon5() {
    Bytes b(204, 0);
    Put32(&b, 0, 100);
    Put32(&b, 20, 1000);  // fix interval
    Put32(&b, 40, 2);
    b[44] = 5;
    for (uint32_t i = 0; i < 5; ++i) {
        Put32(&b, 64 + 4 * i, 4000000 + 10000 * i);
        Put32(&b, 124 + 4 * i, uint32_t(-int32_t(100000 + 20000 * i)));
    }
    b[200] = 1;
    return b;
}

class GeoFenceSocketTest : public gnsssim::LocatordFixture {
protected:
    GeoFenceSocketTest() : LocatordFixture(/*mustOutliveTest=*/true) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(AttachFenrix31());
        Start();
    }
    // The status of the command, which must be the next frame the client gets.
    static uint32_t Ask(TestClient& c, uint32_t command, uint32_t id, const Bytes& payload = {}) {
        EXPECT_TRUE(c.send(command, id, payload));
        auto f = c.readStatus(5000);
        if (!f) return ~0u;
        EXPECT_EQ(f->requestId, id);
        return f->status();
    }
    // Asks again while the chip is still starting (4).
    static uint32_t AskOnceStarted(TestClient& c, uint32_t command, uint32_t id,
                                   const Bytes& payload = {}) {
        return RetryWhileStarting([&] { return Ask(c, command, id, payload); });
    }
    // The first host frame of (mc, mid), decoded as the chip decodes it.
    std::optional<Bytes> HostRecord(uint8_t mc, uint8_t mid) {
        for (int i = 0; i < 50; ++i) {
            for (const gnsssim::HostFrame& f : m_chip->received()) {
                if (f.mc != mc || f.mid != mid) continue;
                Bytes rec(PLC_HOST_REC_MAX, 0);
                uint16_t pos = 0;
                PlcResult res;
                uint8_t hdr[3];
                if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, f.bytes.data(), uint16_t(f.bytes.size()),
                                      rec.data(), &pos, &res, hdr) != E_PLC_NO_ERR)
                    return std::nullopt;
                return rec;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }
    // The next frame of this command the client gets.
    static std::optional<Frame> Next(TestClient& c, uint32_t command) {
        for (int i = 0; i < 10; ++i) {
            auto f = c.read(2000);
            if (!f) return std::nullopt;
            if (f->command == command) return f;
        }
        return std::nullopt;
    }
};

TEST_F(GeoFenceSocketTest, PolygonReachesTheChipAndItsReportsReachTheClient) {
    auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(AskOnceStarted(*c, kServiceStart, 7), 0u);
    ASSERT_EQ(AskOnceStarted(*c, kAddFence, 7, Polygon5()), 0u);

    const auto add = HostRecord('F', 'a');
    ASSERT_TRUE(add) << "the chip got no add geofence";
    const Bytes& a = *add;
    const uint16_t session = uint16_t(a[0] | a[1] << 8);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(a[24], 1u) << "area event type";
    EXPECT_EQ(Get32(a, 28), 100u) << "latency";
    EXPECT_EQ(a[39], 2u) << "polygon";
    EXPECT_EQ(a[40], 5u);
    for (uint32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(Get32(a, 56 + 4 * i), i < 5 ? 4000000 + 10000 * i : 0u) << i;
        EXPECT_EQ(int32_t(Get32(a, 116 + 4 * i)), i < 5 ? -int32_t(100000 + 20000 * i) : 0) << i;
    }

    // An event: 45 degrees south, 90 degrees west.
    Bytes ev(44, 0);
    ev[0] = uint8_t(session);
    ev[1] = uint8_t(session >> 8);
    ev[2] = 3;
    ev[4] = 1;
    Put32(&ev, 8, 4194304);
    Put32(&ev, 12, uint32_t(-4194304));
    ev[28] = 4;  // item D, at least 1
    ev[32] = uint8_t(2020 & 0xFF);
    ev[33] = uint8_t(2020 >> 8);
    ev[34] = 1;
    ev[35] = 2;
    ASSERT_TRUE(m_chip->sendRecord('F', 'E', 1, ev.data()));
    auto e = Next(*c, kGeoEvent);
    ASSERT_TRUE(e) << "no GEOEVENTPOSDATA";
    ASSERT_EQ(e->payload.size(), 40u);
    EXPECT_EQ(e->requestId, 7u);
    EXPECT_EQ(Get32(e->payload, 0), 7u);
    EXPECT_EQ(Get32(e->payload, 4), 3u);
    float lat, lon;
    memcpy(&lat, e->payload.data() + 16, 4);
    memcpy(&lon, e->payload.data() + 20, 4);
    EXPECT_FLOAT_EQ(lat, -45.0f);
    EXPECT_FLOAT_EQ(lon, -90.0f);

    const uint8_t status9[4] = {uint8_t(session), uint8_t(session >> 8), 9, 0};
    ASSERT_TRUE(m_chip->sendRecord('F', 'R', 2, status9));
    auto s = Next(*c, kGeoStatus);
    ASSERT_TRUE(s) << "no GEOSTATUSDATA";
    ASSERT_EQ(s->payload.size(), 4u);
    EXPECT_EQ(Get32(s->payload, 0), 8u);

    EXPECT_EQ(Ask(*c, kRemoveFence, 7), 0u);
    EXPECT_TRUE(HostRecord('F', 'r')) << "the chip got no remove";
    EXPECT_EQ(Ask(*c, kServiceStop, 7), 0u) << "the request id stayed mapped";
    EXPECT_EQ(Ask(*c, kServiceStop, 7), 3u);
}

}  // namespace
