// Geofence and position cache commands: the ADD_FENCE payload as GNM's request, the
// GEOEVENTPOSDATA layout, the service-bit check of the cache commands and the handle checks.
#include <cstring>

#include "ServerFixture.h"
#include "gnm41GeoFence.h"
#include "gnm48PosCUtils.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer07GeoFence.h"
#include "gnssServer07PosCache.h"

namespace {

using gnsstest::Bytes;

void Put32(Bytes* b, size_t at, uint32_t v) {
    memcpy(b->data() + at, &v, 4);
}
uint32_t Get32(const uint8_t* p, size_t at) {
    uint32_t v;
    memcpy(&v, p + at, 4);
    return v;
}
uint16_t Get16(const uint8_t* p, size_t at) {
    uint16_t v;
    memcpy(&v, p + at, 2);
    return v;
}

// An ADD_FENCE payload whose 15 entries are all filled.
Bytes FencePayload(uint32_t shape, uint8_t points) {
    Bytes b(204, 0);
    Put32(&b, 0, 600);
    Put32(&b, 4, 30000);
    b[8] = 12;
    Put32(&b, 12, 1);           // time-out
    Put32(&b, 16, 2);           // age limit
    Put32(&b, 20, 5000);        // fix interval
    Put32(&b, 24, 10);          // start
    Put32(&b, 28, 20);          // stop
    Put32(&b, 32, 0x00640003);  // 3 fixes, horizontal accuracy 100
    Put32(&b, 36, 150);
    Put32(&b, 40, shape);
    b[44] = points;
    b[45] = 90;
    for (uint32_t i = 0; i < 15; ++i) {
        b[48 + i] = 1;
        Put32(&b, 64 + 4 * i, 1000 + i);
        Put32(&b, 124 + 4 * i, uint32_t(-int32_t(2000 + i)));
    }
    Put32(&b, 184, 500);
    Put32(&b, 188, 700);
    Put32(&b, 192, 300);
    Put32(&b, 196, 2);
    b[200] = 9;
    return b;
}

TEST(GeoFenceCommandPayload, FieldsAndTheEntriesEachShapeUses) {
    struct Case {
        uint32_t shape;
        uint8_t points;
        unsigned copied;
        uint32_t gnmCheck;
    };
    const Case cases[] = {{0, 0, 1, 0},   {1, 7, 1, 0},    {2, 5, 5, 0}, {2, 15, 15, 0},
                          {2, 16, 15, 1}, {2, 255, 15, 1}, {2, 2, 2, 1}};
    for (const Case& c : cases) {
        GnmGeoFenceRequest r;
        memset(&r, 0xA5, sizeof r);
        gnssServer07_10BuildGeofenceRequest(FencePayload(c.shape, c.points).data(), &r);
        EXPECT_EQ(r.u8_NumTargetAreas, 1u);
        EXPECT_EQ(r.u32_NotificationLatency, 600u);
        EXPECT_EQ(r.u32_UnknownTimerLimit, 30000u);
        EXPECT_EQ(r.u8_DwellTime, 12u);
        EXPECT_EQ(r.params.v_Timeout, 1u);
        EXPECT_EQ(r.params.v_AgeLimit, 2u);
        EXPECT_EQ(r.params.v_FixInterval, 5000u);
        EXPECT_EQ(r.params.v_StartTime, 10u);
        EXPECT_EQ(r.params.v_StopTime, 20u);
        EXPECT_EQ(r.params.v_NumberOfFixes, 3u);
        EXPECT_EQ(r.params.v_HorizAccuracy, 100u);
        EXPECT_EQ(r.params.v_VertAccuracy, 150u);
        EXPECT_EQ(r.area.u32_Shape, c.shape);
        EXPECT_EQ(r.area.u8_NumPoints, c.points) << "the count is passed on unchanged";
        EXPECT_EQ(r.area.u8_Angle, 90u);
        EXPECT_EQ(r.area.u32_Radius, 500u);
        EXPECT_EQ(r.area.u32_SemiMajor, 700u);
        EXPECT_EQ(r.area.u32_SemiMinor, 300u);
        EXPECT_EQ(r.u32_InitialState, 2u);
        EXPECT_EQ(r.u8_AreaEventType, 9u);
        for (unsigned i = 0; i < 15; ++i) {
            const bool used = i < c.copied;
            EXPECT_EQ(r.area.a_LatSign[i], used ? 1u : 0u) << c.shape << " " << i;
            EXPECT_EQ(r.area.a_Lat[i], used ? 1000u + i : 0u) << c.shape << " " << i;
            EXPECT_EQ(r.area.a_Lon[i], used ? -int32_t(2000 + i) : 0) << c.shape << " " << i;
        }
        EXPECT_EQ(Gnm11_16ValidateTargetAreaParams(&r.area), c.gnmCheck)
            << int(c.shape) << " " << int(c.points);
    }
}

TEST(GeoFenceEventMessage, FortyBytesInTheirPlaces) {
    GnmGeoEventRecord e{};
    e.u16_Altitude = 0x1234;
    e.u32_UtcSeconds = 1577934245u;
    e.f_Latitude = -45.5f;
    e.f_Longitude = 120.25f;
    e.u16_ItemA = 0xBEEF;
    e.u16_UncSemiMajor = 65535;
    e.u16_UncSemiMinor = 15;
    e.u8_ItemB = 7;
    e.u8_Orientation = 90;
    e.u8_ItemE = 5;
    e.u8_ItemF = 6;
    uint8_t m[GNSS_GEOEVENTPOSDATA_LEN];
    memset(m, 0xEE, sizeof m);
    gnssServer07_13BuildGeoEvent(0x80000001u, 3, &e, m);
    EXPECT_EQ(Get32(m, 0), 0x80000001u);
    EXPECT_EQ(Get32(m, 4), 3u);
    EXPECT_EQ(Get16(m, 8), 0u);
    EXPECT_EQ(Get16(m, 10), 0x1234u);
    EXPECT_EQ(Get32(m, 12), 1577934245u);
    float lat, lon;
    memcpy(&lat, m + 16, 4);
    memcpy(&lon, m + 20, 4);
    EXPECT_EQ(lat, -45.5f);
    EXPECT_EQ(lon, 120.25f);
    EXPECT_EQ(Get16(m, 24), 0xBEEFu);
    EXPECT_EQ(Get16(m, 26), 0u);
    EXPECT_EQ(Get16(m, 28), 65535u);
    EXPECT_EQ(Get16(m, 30), 15u);
    EXPECT_EQ(m[32], 7u);
    EXPECT_EQ(m[33], 90u);
    EXPECT_EQ(Get16(m, 34), 0u);
    EXPECT_EQ(m[36], 5u);
    EXPECT_EQ(m[37], 6u);
    EXPECT_EQ(Get16(m, 38), 0u);
}

class GeoFenceCacheCmdsTest : public gnsstest::ServerTest {
protected:
    static void SetServiceMask(int32_t fd, uint32_t mask) {
        GnssServer03_21LockDB();
        for (ClientDbEntry& e : sClientDB)
            if (e.fd == fd) e.serviceMask = mask;
        GnssServer03_22UnlockDB();
    }
};

TEST_F(GeoFenceCacheCmdsTest, CacheCommandsNeedServiceBitFour) {
    auto& p = Connect();
    ASSERT_EQ(Ask(p, 0, 3), 0u);
    const struct {
        uint32_t command;
        Bytes payload;
    } cmds[] = {{GNSS_SOCKET_REG_POS_CACHE, Bytes(20, 0)},
                {GNSS_SOCKET_GET_POS_CACHE_RECORDS, Bytes(12, 0)},
                {GNSS_SOCKET_GET_POS_CACHE_SIZE, Bytes(2, 0)},
                {GNSS_SOCKET_DEREG_POS_CACHE, {}},
                {GNSS_SOCKET_CLEAR_POS_CACHE, {}}};
    SetServiceMask(p.serverFd, 0x3);
    for (const auto& c : cmds) EXPECT_EQ(Ask(p, c.command, 3, c.payload), 2u) << c.command;
    EXPECT_TRUE(Traced("*****  Host not capable of Pos Cache Service to Client [" +
                       std::to_string(p.serverFd) + "] ******"));
    SetServiceMask(p.serverFd, 0x4);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_GET_POS_CACHE_SIZE, 3, Bytes(2, 0)), 0u)
        << "the size needs no handle and is not sent";
    EXPECT_EQ(Ask(p, GNSS_SOCKET_GET_POS_CACHE_SIZE, 99, Bytes(2, 0)), 0u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_REG_POS_CACHE, 99, Bytes(20, 0)), 3u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_DEREG_POS_CACHE, 99), 3u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_CLEAR_POS_CACHE, 99), 3u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_GET_POS_CACHE_SIZE, 3, Bytes(1, 0)), 1u) << "too short";
}

TEST_F(GeoFenceCacheCmdsTest, GeofenceCommandsNeedAStartedRequestIdAndAValidArea) {
    auto& p = Connect();
    EXPECT_EQ(Ask(p, GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA, 4, FencePayload(2, 5)), 3u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_REMOVE_FENCE_GEOGRAPHICAL_AREA, 4), 3u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_UPDATE_FENCE_GEOGRAPHICAL_AREA, 4, Bytes(12, 0)), 3u);
    EXPECT_TRUE(Traced("***** No Service has Started with Request Id [4] ******"));
    ASSERT_EQ(Ask(p, 0, 4), 0u);
    // Refused by the checks on this thread: nothing reaches GNM.
    EXPECT_EQ(Ask(p, GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA, 4, FencePayload(2, 16)), 1u);
    Bytes radius0 = FencePayload(0, 0);
    Put32(&radius0, 184, 0);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA, 4, radius0), 1u);
    Bytes update(12, 0);
    update[0] = 1;  // change the event type to 0
    EXPECT_EQ(Ask(p, GNSS_SOCKET_UPDATE_FENCE_GEOGRAPHICAL_AREA, 4, update), 1u);
    EXPECT_EQ(Ask(p, GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA, 4, Bytes(203, 0)), 1u) << "too short";
}

// The callbacks answer the client and request id that hold the handle.
TEST_F(GeoFenceCacheCmdsTest, CallbacksSendTheirMessagesToTheAsker) {
    auto& p = Connect();
    ASSERT_EQ(Ask(p, 0, 21), 0u);
    const auto calls = gnsstest::FakeGnm::Get().calls();
    ASSERT_EQ(calls.size(), 1u);
    const uint32_t handle = calls[0].handle;

    std::vector<GnmPosCacheAppRecord> recs(150);
    for (size_t i = 0; i < recs.size(); ++i) {
        memset(&recs[i], 0x11, sizeof recs[i]);
        recs[i].v_UtcTime = uint32_t(1000000000 + i);
    }
    gnssServer07_05PosCacheRetrieveCb(0, handle, recs.data(), 150, 1);
    auto f = p.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, uint32_t(GNSS_SOCKET_POS_CACHE_DATA));
    EXPECT_EQ(f->requestId, 21u);
    ASSERT_EQ(f->payload.size(), 12808u);
    EXPECT_EQ(memcmp(f->payload.data(), recs.data(), 150 * 32), 0);
    for (size_t i = 150 * 32; i < 12800; ++i) ASSERT_EQ(f->payload[i], 0u) << i;
    EXPECT_EQ(Get16(f->payload.data(), 12800), 150u);
    EXPECT_EQ(Get16(f->payload.data(), 12802), 0u);
    EXPECT_EQ(Get32(f->payload.data(), 12804), 1u);

    gnssServer07_05PosCacheRetrieveCb(0, handle, nullptr, 0, 2);
    EXPECT_TRUE(Traced("gnssServer07_05PosCacheRetrieveCb: Invalid data!"));

    gnssServer07_04PosCacheRespCb(0, handle, 2);
    f = p.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, uint32_t(GNSS_SOCKET_POS_CACHE_SESSION_RESP));
    ASSERT_EQ(f->payload.size(), 4u);
    EXPECT_EQ(Get32(f->payload.data(), 0), 2u);

    gnssServer07_03GeoFenceStatusCb(handle, 8);
    f = p.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, uint32_t(GNSS_SOCKET_GEOSTATUSDATA));
    EXPECT_EQ(f->requestId, 21u);
    ASSERT_EQ(f->payload.size(), 4u);
    EXPECT_EQ(Get32(f->payload.data(), 0), 8u);

    gnssServer07_02GeoFenceEventCb(handle, 4, GnmGeoEventRecord{});
    f = p.client->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, uint32_t(GNSS_SOCKET_GEOEVENTPOSDATA));
    ASSERT_EQ(f->payload.size(), 40u);
    EXPECT_EQ(Get32(f->payload.data(), 0), 21u);
    EXPECT_EQ(Get32(f->payload.data(), 4), 4u);

    // A handle nobody holds: dropped.
    gnssServer07_03GeoFenceStatusCb(handle + 1000, 8);
    EXPECT_TRUE(TracedStartingWith("gnssServer07_03GeoFenceStatusCb: Invalid FD["));
    gnssServer07_05PosCacheRetrieveCb(0, handle + 1000, recs.data(), 1, 0);
    EXPECT_TRUE(Traced("gnssServer07_05PosCacheRetrieveCb: Invalid Handle!"));
    EXPECT_FALSE(p.client->read(200));
}

}  // namespace
