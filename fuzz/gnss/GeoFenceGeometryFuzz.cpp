// Geofence geometry on arbitrary areas and positions: any shape number, coded coordinates and
// axes, polygon point counts up to 255 against a 15-point area and a 16-pair work buffer, any
// previous status and event flags. Positions are any finite angle up to 1000 rad. The status
// must stay 0 to 3, the event 0 to 4, and every distance finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "LbsOsaTrace.h"
#include "geoF02Core.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t left;
    template <typename T>
    T take() {
        T v{};
        const size_t n = left < sizeof v ? left : sizeof v;
        memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
    // A finite angle; anything else (or beyond 1000 rad) becomes 0.
    float angle() {
        const float f = take<float>();
        return std::isfinite(f) && std::fabs(f) <= 1000.0f ? f : 0.0f;
    }
};

void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "geometry invariant broken: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    LbsOsaTrace_Init();
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_APPL, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    const uint32_t shape = in.take<uint8_t>() % 4;
    const uint8_t flags = in.take<uint8_t>();
    uint32_t status = in.take<uint8_t>() % 6;
    // The area's arrays hold 15 points, whatever the count says; exact-size heap blocks, so that
    // a read past them is caught.
    std::vector<int32_t> lat(15), lon(15);
    for (int i = 0; i < 15; ++i) {
        lat[i] = in.take<int32_t>();
        lon[i] = in.take<int32_t>();
    }
    GeoF_TargetArea area;
    memset(&area, 0, sizeof area);
    const uint32_t a = in.take<uint32_t>(), b = in.take<uint32_t>();
    const uint8_t angleOrCount = in.take<uint8_t>();
    switch (shape) {
        case GEOF_SHAPE_CIRCLE:
            area.v_Circle = GeoF_Circle{lat[0], lon[0], a};
            break;
        case GEOF_SHAPE_ELLIPSE:
            area.v_Ellipse = GeoF_Ellipse{lat[0], lon[0], a, b, angleOrCount};
            break;
        default:
            area.v_Polygon = GeoF_Polygon{angleOrCount, lat.data(), lon.data()};
            break;
    }
    GeoF_Position pos;
    pos.v_Lat = in.angle();
    pos.v_Lon = in.angle();
    pos.v_HorUncert = in.take<uint32_t>();
    std::vector<GeoF_Point> work(16);

    const uint8_t event = GeoF_CheckIsAreaEvent(&area, shape, flags, &status, &pos, work.data());
    Check(status <= GEOF_POS_UNKNOWN, "status");
    Check(event <= GEOF_EVENT_LEAVING, "event");

    const GeoF_Point p = {pos.v_Lat, pos.v_Lon};
    GeoF_Point q;
    GeoF03_05ConvertGadToRadian(lat[1], lon[1], &q);
    const float d1 = GeoF03_06ComputeDistBtwPoints(p.v_Lat, p.v_Lon, q.v_Lat, q.v_Lon);
    const float d2 = GeoF03_02ComputeHorDistance(p.v_Lat, p.v_Lon, q.v_Lat, q.v_Lon);
    Check(std::isfinite(d1) && d1 >= 0.0f, "haversine distance");
    Check(std::isfinite(d2) && d2 >= 0.0f, "law of cosines distance");
    Check(std::isfinite(GeoF06_03ComputeDistFromCircle(a, &p, &q)), "distance from circle");
    Check(std::isfinite(GeoF07_04ComputeDistFromEllip(b, &p, &q)), "distance from ellipse");
    const GeoF_Polygon polygon = {angleOrCount, lat.data(), lon.data()};
    float shortest = 0.0f;
    GeoF08_07ComputeShortDistPolygon(&polygon, &p, &shortest);
    Check(std::isfinite(shortest) && shortest >= 0.0f, "distance to polygon");
    (void)GeoF03_01GetPosUncertainity(angleOrCount);
    return 0;
}
