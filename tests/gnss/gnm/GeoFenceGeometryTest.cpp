// Geofence geometry: distances on the sphere of 6378000 m (checked against GeographicLib's
// GeodSolve), the circle, ellipse and polygon tests and the area-event decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TraceCapture.h"
#include "geoF02Core.h"
#include "geoFWriteLog.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6378000.0;

float Rad(double deg) {
    return float(deg * kPi / 180.0);
}
double Deg(float rad) {
    return double(rad) * 180.0 / kPi;
}
// Signed 3GPP TS 23.032 codes of a latitude and a longitude in degrees.
int32_t GadLat(double deg) {
    return int32_t(std::lround(deg / 90.0 * 8388608.0));
}
int32_t GadLon(double deg) {
    return int32_t(std::lround(deg / 360.0 * 16777216.0));
}
// Radians of a coded latitude and longitude, by the coding's definition.
float GadLatRad(int32_t v) {
    return float(double(v) * 90.0 / 8388608.0 * kPi / 180.0);
}
float GadLonRad(int32_t v) {
    return float(double(v) * 360.0 / 16777216.0 * kPi / 180.0);
}

// A point m metres north (dn) and east (de) of (lat, lon) in radians, on the sphere.
GeoF_Position Offset(double latRad, double lonRad, double dn, double de, uint32_t uncert = 0) {
    const double lat = latRad + dn / kRadius;
    const double lon = lonRad + de / (kRadius * std::cos(latRad));
    return GeoF_Position{float(lat), float(lon), uncert};
}

struct Pair {
    float lat1, lon1, lat2, lon2;  // radians
    const char* what;
};

// Great-circle distances from GeodSolve on the sphere of 6378000 m, one per pair.
bool GeodSolveDistances(const std::vector<Pair>& pairs, std::vector<double>* out,
                        std::string* why) {
    if (std::system("command -v GeodSolve >/dev/null 2>&1") != 0) {
        *why = "GeodSolve not installed (Debian package geographiclib-tools)";
        return false;
    }
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << "GeodSolve -i -e 6378000 0 -p 6 <<'EOF'\n";
    // Single precision puts the poles a little beyond 90 degrees, which GeodSolve refuses.
    const auto lat = [](float rad) { return std::max(-90.0, std::min(90.0, Deg(rad))); };
    for (const Pair& p : pairs)
        cmd << lat(p.lat1) << ' ' << Deg(p.lon1) << ' ' << lat(p.lat2) << ' ' << Deg(p.lon2)
            << '\n';
    cmd << "EOF\n";
    FILE* f = popen(cmd.str().c_str(), "r");
    if (f == nullptr) {
        *why = "popen GeodSolve";
        return false;
    }
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr) {
        double azi1, azi2, s12;
        if (sscanf(line, "%lf %lf %lf", &azi1, &azi2, &s12) == 3) out->push_back(s12);
    }
    const int status = pclose(f);
    if (status != 0 || out->size() != pairs.size()) {
        *why = "GeodSolve gave " + std::to_string(out->size()) + " distances";
        return false;
    }
    return true;
}

void NeedGeodSolve(const std::string& why) {
    if (std::getenv("CI") != nullptr)
        FAIL() << why;
    else
        GTEST_SKIP() << why;
}

const std::vector<Pair>& DistancePairs() {
    static const std::vector<Pair> pairs = {
        {Rad(48.85), Rad(2.35), Rad(48.85), Rad(2.35), "equal points"},
        // These two put the cosine of the central angle just beyond +-1 in double precision.
        {Rad(-64.0), Rad(-151.0), Rad(-64.0), Rad(-151.0), "equal points, cosine above 1"},
        {Rad(-37.0), Rad(-4.0), Rad(37.0), Rad(176.0), "antipodal, cosine below -1"},
        {0.0f, 0.0f, 0.0f, Rad(180.0), "antipodal on the equator"},
        {Rad(90.0), 0.0f, Rad(-90.0), 0.0f, "pole to pole"},
        {Rad(30.0), Rad(40.0), Rad(-30.0), Rad(-140.0), "antipodal at 30 degrees"},
        {Rad(51.4778), Rad(-0.0015), Rad(-33.8688), Rad(151.2093), "London to Sydney"},
        {Rad(12.0), Rad(179.9), Rad(12.1), Rad(-179.9), "across longitude 180"},
        {Rad(89.99), Rad(10.0), Rad(89.99), Rad(-170.0), "over the pole"},
        {Rad(45.0), Rad(7.0), Rad(45.001), Rad(7.0), "about 111 m north"},
        {Rad(-20.0), Rad(-60.0), Rad(-20.0), Rad(-59.99), "about 1 km east"},
        {Rad(0.5), Rad(100.0), Rad(-0.5), Rad(101.0), "about 157 km"},
    };
    return pairs;
}

}  // namespace

// ---- distances -----------------------------------------------------------------------------

TEST(GeoFDistanceTest, HaversineAndLawOfCosinesMatchGeodSolveWithoutNaN) {
    std::vector<double> ref;
    std::string why;
    if (!GeodSolveDistances(DistancePairs(), &ref, &why)) return NeedGeodSolve(why);
    for (size_t i = 0; i < ref.size(); ++i) {
        const Pair& p = DistancePairs()[i];
        const double tol = std::max(1.0, 1e-6 * ref[i]);
        const float hav = GeoF03_06ComputeDistBtwPoints(p.lat1, p.lon1, p.lat2, p.lon2);
        ASSERT_TRUE(std::isfinite(hav)) << p.what;
        EXPECT_NEAR(hav, ref[i], tol) << p.what;
        EXPECT_EQ(hav, GeoF03_04CompHaversineDist(p.lat1, p.lon1, p.lat2, p.lon2)) << p.what;
        // The central angle is the distance over the radius.
        EXPECT_NEAR(GeoF03_03CompHaversineAngle(p.lat1, p.lon1, p.lat2, p.lon2), ref[i] / kRadius,
                    tol / kRadius)
            << p.what;
        const float cosines = GeoF03_02ComputeHorDistance(p.lat1, p.lon1, p.lat2, p.lon2);
        ASSERT_TRUE(std::isfinite(cosines)) << p.what;
        EXPECT_NEAR(cosines, ref[i], tol) << p.what;
    }
}

TEST(GeoFDistanceTest, DistanceFromCircleAndEllipseIsTheGapToTheGivenLength) {
    const GeoF_Point a = {0.0f, 0.0f};
    const GeoF_Point b = {float(1000.0 / kRadius), 0.0f};  // 1000 m north
    EXPECT_NEAR(GeoF06_03ComputeDistFromCircle(300, &a, &b), 700.0f, 0.01f);
    EXPECT_NEAR(GeoF06_03ComputeDistFromCircle(1500, &a, &b), 500.0f, 0.01f);
    EXPECT_NEAR(GeoF07_04ComputeDistFromEllip(1000, &a, &b), 0.0f, 0.01f);
    EXPECT_NEAR(GeoF07_04ComputeDistFromEllip(250, &b, &a), 750.0f, 0.01f);
}

TEST(GeoFConversionTest, GadCodesToRadiansAndUncertaintyCodesToMetres) {
    GeoF_Point p;
    GeoF03_05ConvertGadToRadian(8388608, 8388608, &p);
    EXPECT_FLOAT_EQ(p.v_Lat, float(kPi / 2));
    EXPECT_FLOAT_EQ(p.v_Lon, float(kPi));
    GeoF03_05ConvertGadToRadian(-4194304, -4194304, &p);
    EXPECT_FLOAT_EQ(p.v_Lat, float(-kPi / 4));
    EXPECT_FLOAT_EQ(p.v_Lon, float(-kPi / 2));

    // 10 x (1.1^k - 1) truncated; bit 7 set means no uncertainty.
    const struct {
        uint8_t k;
        uint32_t metres;
    } rows[] = {{0, 0},      {1, 1},         {10, 15},  {92, 64277},
                {93, 70706}, {127, 1806627}, {0x80, 0}, {0xFF, 0}};
    for (const auto& r : rows) EXPECT_EQ(GeoF03_01GetPosUncertainity(r.k), r.metres) << int(r.k);
}

// ---- circle and event decision --------------------------------------------------------------

namespace {

struct CircleFixture {
    GeoF_TargetArea area{};
    GeoF_Point work[16];
    CircleFixture(int32_t lat, int32_t lon, uint32_t radius) {
        area.v_Circle = GeoF_Circle{lat, lon, radius};
    }
};

}  // namespace

TEST(GeoFCircleTest, UncertaintyAgainstARadiusOf100Metres) {
    const struct {
        double centreDeg;  // centre latitude; longitude 10 degrees
        double metres;     // position due north of the centre
        uint32_t uncert;
        uint8_t flags;
        uint32_t status;
    } rows[] = {
        {0.0, 150.5, 0, 0x10, GEOF_POS_OUTSIDE},
        {0.0, 150.5, 60, 0x10, GEOF_POS_PARTLY_INSIDE},
        {0.0, 150.5, 40, 0x10, GEOF_POS_OUTSIDE},
        {0.0, 150.5, 200, 0x10, GEOF_POS_PARTLY_INSIDE},
        {0.0, 80.5, 10, 0x10, GEOF_POS_INSIDE},
        {0.0, 80.5, 30, 0x10, GEOF_POS_PARTLY_INSIDE},
        {0.0, 80.5, 30, 0x00, GEOF_POS_INSIDE},
        {0.0, 100.4, 0, 0x10, GEOF_POS_INSIDE},
        {0.0, 101.5, 0, 0x10, GEOF_POS_OUTSIDE},
        {-37.8, 150.5, 60, 0x10, GEOF_POS_PARTLY_INSIDE},
        {-37.8, 80.5, 20, 0x10, GEOF_POS_INSIDE},
        {0.0, 80.5, 0xFFFFFFFFu, 0x10, GEOF_POS_PARTLY_INSIDE},
        {0.0, 150.5, 0xFFFFFFFFu, 0x10, GEOF_POS_PARTLY_INSIDE},
    };
    for (const auto& r : rows) {
        const int32_t lat = GadLat(r.centreDeg), lon = GadLon(10.0);
        CircleFixture c(lat, lon, 100);
        GeoF_Position pos = Offset(GadLatRad(lat), GadLonRad(lon), r.metres, 0.0, r.uncert);
        uint32_t status = GEOF_POS_UNKNOWN;
        GeoF_CheckIsAreaEvent(&c.area, GEOF_SHAPE_CIRCLE, r.flags, &status, &pos, c.work);
        EXPECT_EQ(status, r.status) << r.centreDeg << " " << r.metres << " m, uncertainty "
                                    << r.uncert << " flags " << int(r.flags);
        // Without flag 0x10 the caller's uncertainty is cleared.
        EXPECT_EQ(pos.v_HorUncert, (r.flags & 0x10) != 0 ? r.uncert : 0u);
    }
}

TEST(GeoFCircleTest, TracesStatusDistanceAndRadius) {
    qxtest::TraceCapture trace;
    const GeoF_Circle circle = {0, 0, 100};
    const GeoF_Position pos = Offset(0.0, 0.0, 150.5, 0.0);
    EXPECT_EQ(GeoF06_01CheckLocationInCircle(&circle, &pos), uint32_t(GEOF_POS_OUTSIDE));
    const auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "GEOF:GeoFCheckLocCir : RelPos 1, Dist2Cent 150, Radius 100");
    EXPECT_EQ(lines[0].severity, LBS_OSA_SEV_INFO);
}

TEST(GeoFEventTest, PreviousAndNewStatusWithTheWantedEvents) {
    const struct {
        uint8_t flags;
        uint32_t prev;
        bool inside;  // the new position is inside the circle
        uint8_t event;
    } rows[] = {
        {0x01, 1, true, 1},  {0x01, 0, true, 0},  {0x01, 2, true, 1},  {0x01, 3, true, 1},
        {0x03, 0, true, 2},  {0x02, 1, true, 2},  {0x00, 1, true, 0},  {0x06, 1, false, 3},
        {0x0C, 0, false, 4}, {0x0C, 2, false, 4}, {0x0C, 3, false, 4}, {0x0C, 1, false, 3},
        {0x04, 0, false, 3}, {0x08, 1, false, 0}, {0x0B, 1, false, 0}, {0x0F, 1, true, 1},
        {0x0F, 0, false, 4},
    };
    for (const auto& r : rows) {
        CircleFixture c(0, 0, 100);
        GeoF_Position pos = Offset(0.0, 0.0, r.inside ? 50.0 : 500.0, 0.0);
        uint32_t status = r.prev;
        EXPECT_EQ(GeoF_CheckIsAreaEvent(&c.area, GEOF_SHAPE_CIRCLE, r.flags, &status, &pos, c.work),
                  r.event)
            << "flags " << int(r.flags) << " prev " << r.prev << " inside " << r.inside;
        EXPECT_EQ(status, r.inside ? 0u : 1u);
    }
}

TEST(GeoFEventTest, UnknownPreviousStatusOrShapeIsTracedAndGivesNoEdgeEvent) {
    qxtest::TraceCapture trace;
    CircleFixture c(0, 0, 100);
    GeoF_Position in = Offset(0.0, 0.0, 50.0, 0.0);
    uint32_t status = 4;
    EXPECT_EQ(GeoF_CheckIsAreaEvent(&c.area, GEOF_SHAPE_CIRCLE, 0x0D, &status, &in, c.work), 0);
    EXPECT_EQ(status, 0u);
    status = 9;
    EXPECT_EQ(GeoF_CheckIsAreaEvent(&c.area, GEOF_SHAPE_CIRCLE, 0x0F, &status, &in, c.work), 2);

    GeoF_Position out = Offset(0.0, 0.0, 500.0, 0.0);
    status = 4;
    EXPECT_EQ(GeoF_CheckIsAreaEvent(&c.area, GEOF_SHAPE_CIRCLE, 0x0C, &status, &out, c.work), 3);
    EXPECT_EQ(status, 1u);

    status = 0;
    EXPECT_EQ(GeoF_CheckIsAreaEvent(&c.area, 3, 0x1F, &status, &in, c.work), 0);
    EXPECT_EQ(status, uint32_t(GEOF_POS_UNKNOWN));

    std::vector<std::string> warnings;
    for (const auto& l : trace.lines())
        if (l.severity == LBS_OSA_SEV_WARNING) warnings.push_back(l.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "GEOF:GeoF02_02 Unknown Position status\n",
                            "GEOF:GeoF02_04 Unknown Position status\n",
                            "GEOF:GeoF02_02 Unknown Position status\n",
                            "GEOF:GeoF02_02 Unknown Position status\n",
                            "GEOF:GeoF02_04 Unknown Position status\n",
                            "GEOF:GeoF02_01 No Target Area Defined\n",
                        }));
}

// ---- ellipse -------------------------------------------------------------------------------

TEST(GeoFEllipseTest, FociOfASemiMajorAxisOf500000Metres) {
    // Focal distance sqrt(500000^2 - 300000^2) = 400000 m; 9.0e-6 degrees per metre.
    const GeoF_Point centre = {GadLatRad(GadLat(20.0)), GadLonRad(GadLon(-30.0))};
    GeoF_Point f1, f2;
    GeoF07_02ComputeEllipseFoci(&centre, 0.0f, 400000.0, &f1, &f2);
    const double dLon =
        400000.0 * 9.000000318337698e-6 * 0.01745329238474369 / std::cos(double(centre.v_Lat));
    EXPECT_FLOAT_EQ(f1.v_Lat, centre.v_Lat);
    EXPECT_FLOAT_EQ(f2.v_Lat, centre.v_Lat);
    EXPECT_FLOAT_EQ(f1.v_Lon, float(double(centre.v_Lon) + dLon));
    EXPECT_FLOAT_EQ(f2.v_Lon, float(double(centre.v_Lon) - dLon));

    // Along the meridian (90 degrees from east) only the latitude moves.
    GeoF07_02ComputeEllipseFoci(&centre, 90.0f * 0.017453292f, 400000.0, &f1, &f2);
    EXPECT_NEAR(f1.v_Lat,
                centre.v_Lat + float(400000.0 * 9.000000318337698e-6 * 0.01745329238474369), 1e-6f);
    EXPECT_NEAR(f1.v_Lon, centre.v_Lon, 1e-6f);

    std::vector<double> ref;
    std::string why;
    if (!GeodSolveDistances({{centre.v_Lat, centre.v_Lon, f1.v_Lat, f1.v_Lon, "focus"}}, &ref,
                            &why))
        return NeedGeodSolve(why);
    // 9.0e-6 degrees per metre is 0.19 % long on this sphere.
    EXPECT_NEAR(ref[0], 400000.0, 400000.0 * 0.0025);
}

TEST(GeoFEllipseTest, InsideWhenTheFocalDistancesAddUpToTheMajorAxis) {
    const struct {
        uint32_t a, b;
        uint8_t angle;
        double north, east;  // metres from the centre
        uint32_t status;
    } rows[] = {
        // 500000 x 300000 m along east: the axes reach 500 km east and about 299 km north.
        {500000, 300000, 0, 0.0, 490000.0, GEOF_POS_INSIDE},
        {500000, 300000, 0, 0.0, -490000.0, GEOF_POS_INSIDE},
        {500000, 300000, 0, 0.0, 510000.0, GEOF_POS_OUTSIDE},
        {500000, 300000, 0, 290000.0, 0.0, GEOF_POS_INSIDE},
        {500000, 300000, 0, -310000.0, 0.0, GEOF_POS_OUTSIDE},
        // The same ellipse turned to the meridian.
        {500000, 300000, 90, 490000.0, 0.0, GEOF_POS_INSIDE},
        {500000, 300000, 90, 0.0, 310000.0, GEOF_POS_OUTSIDE},
        // 3000 x 1000 m turned 45 degrees toward north-east.
        {3000, 1000, 45, 2000.0, 2000.0, GEOF_POS_INSIDE},
        {3000, 1000, 45, 2000.0, -2000.0, GEOF_POS_OUTSIDE},
        // Axes of 1000000 m, the largest a geofence has (their squares need 64 bits).
        {1000000, 800000, 0, 0.0, 950000.0, GEOF_POS_INSIDE},
        {1000000, 800000, 0, 0.0, -1050000.0, GEOF_POS_OUTSIDE},
        {1000000, 800000, 0, 900000.0, 0.0, GEOF_POS_OUTSIDE},
        {1000000, 1000000, 0, 0.0, -990000.0, GEOF_POS_INSIDE},
        // Semi-minor above semi-major: the longer axis lies across the given direction.
        {1000, 3000, 0, 2500.0, 0.0, GEOF_POS_INSIDE},
        {1000, 3000, 0, 0.0, 2500.0, GEOF_POS_OUTSIDE},
        {1000, 3000, 0, 0.0, 900.0, GEOF_POS_INSIDE},
        {1000, 3000, 90, 0.0, 2500.0, GEOF_POS_INSIDE},
        {1000, 3000, 90, 2500.0, 0.0, GEOF_POS_OUTSIDE},
    };
    for (const auto& r : rows) {
        const int32_t lat = GadLat(10.0), lon = GadLon(20.0);
        GeoF_TargetArea area{};
        area.v_Ellipse = GeoF_Ellipse{lat, lon, r.a, r.b, r.angle};
        GeoF_Position pos = Offset(GadLatRad(lat), GadLonRad(lon), r.north, r.east, 1000000);
        GeoF_Point work[16];
        uint32_t status = GEOF_POS_UNKNOWN;
        GeoF_CheckIsAreaEvent(&area, GEOF_SHAPE_ELLIPSE, 0x1F, &status, &pos, work);
        EXPECT_EQ(status, r.status) << r.a << "x" << r.b << " at " << int(r.angle) << ": "
                                    << r.north << " N " << r.east << " E";
    }
}

// ---- polygon -------------------------------------------------------------------------------

namespace {

struct PolygonFixture {
    std::vector<int32_t> lat, lon;
    GeoF_TargetArea area{};
    std::array<GeoF_Point, 16> work{};  // the caller's buffer, sized for 15 points
    explicit PolygonFixture(const std::vector<std::array<double, 2>>& pointsDeg) {
        for (const auto& p : pointsDeg) {
            lat.push_back(GadLat(p[0]));
            lon.push_back(GadLon(p[1]));
        }
        area.v_Polygon = GeoF_Polygon{uint8_t(lat.size()), lat.data(), lon.data()};
    }
    uint32_t status(float latRad, float lonRad) {
        GeoF_Position pos = {latRad, lonRad, 0};
        uint32_t s = GEOF_POS_UNKNOWN;
        GeoF_CheckIsAreaEvent(&area, GEOF_SHAPE_POLYGON, 0x1F, &s, &pos, work.data());
        return s;
    }
    uint32_t statusDeg(double latDeg, double lonDeg) { return status(Rad(latDeg), Rad(lonDeg)); }
    // Radians of point i as the coding gives it.
    float latRad(size_t i) const { return GadLatRad(lat[i]); }
    float lonRad(size_t i) const { return GadLonRad(lon[i]); }
};

}  // namespace

TEST(GeoFPolygonTest, PolygonAcrossLongitude180IsShiftedBeforeTheTest) {
    PolygonFixture p({{10.0, 179.0}, {10.0, -179.0}, {-10.0, -179.0}, {-10.0, 179.0}});
    const struct {
        double lat, lon;
        uint32_t status;
    } rows[] = {
        {0.0, -179.5, GEOF_POS_INSIDE}, {0.0, 179.5, GEOF_POS_INSIDE},
        {5.0, 180.0, GEOF_POS_INSIDE},  {0.0, -178.0, GEOF_POS_OUTSIDE},
        {0.0, 178.0, GEOF_POS_OUTSIDE}, {11.0, -179.5, GEOF_POS_OUTSIDE},
        {0.0, 0.0, GEOF_POS_OUTSIDE},
    };
    for (const auto& r : rows)
        EXPECT_EQ(p.statusDeg(r.lat, r.lon), r.status) << r.lat << " " << r.lon;
}

TEST(GeoFPolygonTest, ConcavePolygonAndItsNotch) {
    // A U open to the north: the notch between the arms is outside.
    PolygonFixture p({{0.0, 0.0},
                      {0.0, 3.0},
                      {3.0, 3.0},
                      {3.0, 2.0},
                      {1.0, 2.0},
                      {1.0, 1.0},
                      {3.0, 1.0},
                      {3.0, 0.0}});
    const struct {
        double lat, lon;
        uint32_t status;
    } rows[] = {
        {0.5, 1.5, GEOF_POS_INSIDE},   {2.0, 0.5, GEOF_POS_INSIDE},   {2.0, 2.5, GEOF_POS_INSIDE},
        {2.0, 1.5, GEOF_POS_OUTSIDE},  {-0.5, 1.5, GEOF_POS_OUTSIDE}, {2.0, 3.5, GEOF_POS_OUTSIDE},
        {2.0, -0.5, GEOF_POS_OUTSIDE},
    };
    for (const auto& r : rows)
        EXPECT_EQ(p.statusDeg(r.lat, r.lon), r.status) << r.lat << " " << r.lon;
}

TEST(GeoFPolygonTest, PositionOnAnEdgeWithinTheToleranceIsInside) {
    float tol;
    uint8_t maxPoints;
    GeoF08_05GetConstantValues(&tol, &maxPoints);
    EXPECT_FLOAT_EQ(tol, float(0.00002 * kPi / 180.0));
    EXPECT_EQ(maxPoints, 15);
    const float in = Rad(0.00001), out = Rad(0.0001);
    // The same square given both ways round, so that every edge is met in both directions.
    for (bool reversed : {false, true}) {
        std::vector<std::array<double, 2>> pts = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};
        if (reversed) pts = std::vector<std::array<double, 2>>(pts.rbegin(), pts.rend());
        PolygonFixture p(pts);
        const size_t sw = reversed ? 3 : 0, ne = reversed ? 1 : 2;  // corners (0,0) and (1,1)
        const float s = p.latRad(sw), w = p.lonRad(sw), n = p.latRad(ne), e = p.lonRad(ne);
        const float midLat = (s + n) / 2, midLon = (w + e) / 2;
        const struct {
            float lat, lon;
            uint32_t status;
            const char* what;
        } rows[] = {
            {midLat, e + in, GEOF_POS_INSIDE, "just east of the east edge"},
            {midLat, e + out, GEOF_POS_OUTSIDE, "east of the east edge"},
            {midLat, w - in, GEOF_POS_INSIDE, "just west of the west edge"},
            {midLat, w - out, GEOF_POS_OUTSIDE, "west of the west edge"},
            {s - in, midLon, GEOF_POS_INSIDE, "just south of the south edge"},
            {s, midLon, GEOF_POS_INSIDE, "on the south edge"},
            {s - out, midLon, GEOF_POS_OUTSIDE, "south of the south edge"},
            {n + in, midLon, GEOF_POS_INSIDE, "just north of the north edge"},
            {n, midLon, GEOF_POS_INSIDE, "on the north edge"},
            {n + out, midLon, GEOF_POS_OUTSIDE, "north of the north edge"},
            {midLat, midLon, GEOF_POS_INSIDE, "centre"},
        };
        for (const auto& r : rows)
            EXPECT_EQ(p.status(r.lat, r.lon), r.status)
                << r.what << (reversed ? " (reversed)" : "");
    }
    // A slanted edge: the midpoint of the hypotenuse of a triangle.
    PolygonFixture t({{0.0, 0.0}, {0.0, 2.0}, {2.0, 0.0}});
    const float hLat = (t.latRad(1) + t.latRad(2)) / 2, hLon = (t.lonRad(1) + t.lonRad(2)) / 2;
    EXPECT_EQ(t.status(hLat, hLon + in), uint32_t(GEOF_POS_INSIDE));
    EXPECT_EQ(t.status(hLat, hLon + out), uint32_t(GEOF_POS_OUTSIDE));
}

TEST(GeoFPolygonTest, PointCountsAtAndBeyondTheLimit) {
    qxtest::TraceCapture trace;
    // 15 points around a circle of 1 degree, the largest polygon.
    std::vector<std::array<double, 2>> ring;
    for (int i = 0; i < 15; ++i)
        ring.push_back({40.0 + std::sin(i * 2 * kPi / 15), 5.0 + std::cos(i * 2 * kPi / 15)});
    PolygonFixture fifteen(ring);
    EXPECT_EQ(fifteen.statusDeg(40.0, 5.0), uint32_t(GEOF_POS_INSIDE));
    EXPECT_EQ(fifteen.statusDeg(42.0, 5.0), uint32_t(GEOF_POS_OUTSIDE));
    EXPECT_TRUE(trace.lines().empty());

    // 16 points would overrun the 16-pair buffer: outside, with a warning.
    ring.push_back({40.5, 5.5});
    PolygonFixture sixteen(ring);
    EXPECT_EQ(sixteen.statusDeg(40.0, 5.0), uint32_t(GEOF_POS_OUTSIDE));
    const auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "GEOF:GeoF08_01CheckLocationInPolygon: Invalid number of Polygon points [ 16 ]");
    EXPECT_EQ(lines[0].severity, LBS_OSA_SEV_WARNING);

    PolygonFixture none({});
    EXPECT_EQ(none.statusDeg(0.0, 0.0), uint32_t(GEOF_POS_OUTSIDE));
}

TEST(GeoFPolygonTest, ShortestDistanceToTheEdges) {
    qxtest::TraceCapture trace;
    PolygonFixture p({{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}});
    const float n = p.latRad(2), e = p.lonRad(2), midLon = p.lonRad(1) / 2;
    // 1000 m north of the middle of the north edge; beyond the north-east corner; inside.
    const GeoF_Point north = {float(double(n) + 1000.0 / kRadius), midLon};
    const GeoF_Point beyond = {float(double(n) + 0.01), float(double(e) + 0.01)};
    const GeoF_Point inside = {float(double(n) - 500.0 / kRadius), midLon};
    std::vector<double> ref;
    std::string why;
    if (!GeodSolveDistances({{north.v_Lat, north.v_Lon, n, north.v_Lon, "to the north edge"},
                             {beyond.v_Lat, beyond.v_Lon, n, e, "to the corner"},
                             {inside.v_Lat, inside.v_Lon, n, inside.v_Lon, "from inside"}},
                            &ref, &why))
        return NeedGeodSolve(why);
    const GeoF_Point points[] = {north, beyond, inside};
    for (size_t i = 0; i < 3; ++i) {
        float d = -1.0f;
        GeoF08_07ComputeShortDistPolygon(&p.area.v_Polygon, &points[i], &d);
        EXPECT_NEAR(d, ref[i], std::max(1.0, 1e-6 * ref[i])) << i;
    }
    bool shortestTraced = false;
    for (const auto& l : trace.lines())
        shortestTraced |= l.text.rfind(
                              "GEOF:GeoF08_07ComputeShortDistPolygon: Shortest Distance to "
                              "Polygon [ ",
                              0) == 0;
    EXPECT_TRUE(shortestTraced);

    // More points than the limit leave the result alone.
    std::vector<std::array<double, 2>> many(16, {0.0, 0.0});
    for (size_t i = 0; i < many.size(); ++i) many[i] = {double(i % 2), double(i) / 10};
    PolygonFixture sixteen(many);
    trace.clear();
    float d = 123.0f;
    GeoF08_07ComputeShortDistPolygon(&sixteen.area.v_Polygon, &north, &d);
    EXPECT_EQ(d, 123.0f);
    const auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "GEOF:GeoF08_07ComputeShortDistPolygon: Invalid number of Polygon points [ 16 ]");
}

// ---- trace hook ----------------------------------------------------------------------------

TEST(GeoFWriteLogTest, TypesAreSeveritiesAndOthersAreReportedUnknown) {
    qxtest::TraceCapture trace;
    LbsOsaTraceModuleCfg cfg;
    ASSERT_EQ(LbsOsaTrace_GetModuleConfig(&cfg, LBS_OSA_TRACE_MOD_GNM), 0);
    cfg.severity = 0x0F;
    ASSERT_EQ(LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg), 0);
    for (uint32_t type : {1u, 2u, 4u, 8u}) GeoF_WriteLogCB(type, "step %d of %s", int(type), "x");
    GeoF_WriteLogCB(3, "never shown %d", 3);
    GeoF_WriteLogCB(16, "never shown");
    const std::string longText(2000, 'y');
    GeoF_WriteLogCB(GEOF_LOG_INFO, "%s", longText.c_str());
    const auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 7u);
    const uint8_t sev[] = {1, 2, 4, 8};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].module, LBS_OSA_TRACE_MOD_GNM);
        EXPECT_EQ(lines[i].severity, sev[i]);
        EXPECT_EQ(lines[i].text, "GEOF:step " + std::to_string(sev[i]) + " of x");
    }
    EXPECT_EQ(lines[4].text, "GEOF:Unknown GEOF Trace 3");
    EXPECT_EQ(lines[4].severity, LBS_OSA_SEV_WARNING);
    EXPECT_EQ(lines[5].text, "GEOF:Unknown GEOF Trace 16");
    // The text is cut to the 980-byte buffer.
    EXPECT_EQ(lines[6].text, "GEOF:" + std::string(979, 'y'));
}
