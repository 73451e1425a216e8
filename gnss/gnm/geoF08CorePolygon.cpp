// Polygon areas of the geofence geometry, called from its area check.
#include "geoF08CorePolygon.h"

#include <cmath>

#include "geoFWriteLog.h"

namespace {

// Fills the closed ring: the n points in radians, then point 0 again.
void FillRing(const GeoF_Polygon* p_Polygon, uint8_t n, GeoF_Point* p_Ring) {
    for (uint8_t i = 0; i < n; ++i)
        GeoF03_05ConvertGadToRadian(p_Polygon->p_Lat[i], p_Polygon->p_Lon[i], &p_Ring[i]);
    p_Ring[n] = p_Ring[0];
}

float Dist(const GeoF_Point& a, const GeoF_Point& b) {
    return GeoF03_06ComputeDistBtwPoints(a.v_Lat, a.v_Lon, b.v_Lat, b.v_Lon);
}

}  // namespace

void GeoF08_05GetConstantValues(float* p_Tolerance, uint8_t* p_MaxPoints) {
    *p_Tolerance = 3.4906583e-7f;
    *p_MaxPoints = 15;
}

uint32_t GeoF08_01CheckLocationInPolygon(const GeoF_Polygon* p_Polygon, const GeoF_Position* p_Pos,
                                         GeoF_Point* p_Work) {
    float tolerance;
    uint8_t maxPoints;
    GeoF08_05GetConstantValues(&tolerance, &maxPoints);
    const uint8_t n = p_Polygon->v_NumPoints;
    if (n > maxPoints) {
        // The ring would not fit the caller's work buffer.
        GeoF_WriteLogCB(GEOF_LOG_WARNING,
                        "GeoF08_01CheckLocationInPolygon: Invalid number of Polygon points [ %d ]",
                        int(n));
        return GEOF_POS_OUTSIDE;
    }
    if (n == 0) return GEOF_POS_OUTSIDE;
    FillRing(p_Polygon, n, p_Work);
    GeoF_Point p = {p_Pos->v_Lat, p_Pos->v_Lon};
    GeoF08_02HandleLongRollover(p_Work, n, &p.v_Lon);
    uint32_t crossings = 0;
    for (uint8_t i = 0; i < n; ++i) {
        if (GeoF08_03CheckIntersectionPolygon(&p_Work[i], &p_Work[i + 1], &p, tolerance,
                                              &crossings))
            return GEOF_POS_INSIDE;
        if (GeoF08_04IsPointOnLat(&p_Work[i], &p_Work[i + 1], &p, tolerance))
            return GEOF_POS_INSIDE;
    }
    return (crossings % 2) == 1 ? GEOF_POS_INSIDE : GEOF_POS_OUTSIDE;
}

bool GeoF08_02HandleLongRollover(GeoF_Point* p_Ring, uint8_t n, float* p_Lon) {
    bool wraps = false;
    for (uint8_t i = 0; i < n && !wraps; ++i)
        wraps = std::fabs(p_Ring[i].v_Lon - p_Ring[i + 1].v_Lon) >= 3.1415927f;
    if (!wraps) return false;
    for (uint8_t i = 0; i <= n; ++i)
        if (p_Ring[i].v_Lon <= 0.0f) p_Ring[i].v_Lon += 6.2831855f;
    if (*p_Lon <= 0.0f) *p_Lon += 6.2831855f;
    return true;
}

bool GeoF08_03CheckIntersectionPolygon(const GeoF_Point* p_A, const GeoF_Point* p_B,
                                       const GeoF_Point* p_P, float tolerance,
                                       uint32_t* p_Crossings) {
    const float minLat = std::fmin(p_A->v_Lat, p_B->v_Lat);
    const float maxLat = std::fmax(p_A->v_Lat, p_B->v_Lat);
    const float maxLon = std::fmax(p_A->v_Lon, p_B->v_Lon);
    // The latitude window excludes edges along a parallel, so the division below is safe. The
    // longitude window reaches the tolerance east of the edge, so that the band around the edge
    // lies on both of its sides; a position out there never crosses the ray.
    if (!(p_P->v_Lat > minLat && p_P->v_Lat <= maxLat && p_P->v_Lon <= maxLon + tolerance))
        return false;
    const float x =
        (p_P->v_Lat - p_A->v_Lat) * (p_B->v_Lon - p_A->v_Lon) / (p_B->v_Lat - p_A->v_Lat) +
        p_A->v_Lon;
    if (x > p_P->v_Lon) ++*p_Crossings;
    return p_P->v_Lon >= x - tolerance && p_P->v_Lon <= x + tolerance;
}

bool GeoF08_04IsPointOnLat(const GeoF_Point* p_A, const GeoF_Point* p_B, const GeoF_Point* p_P,
                           float tolerance) {
    if (std::fabs(p_A->v_Lat - p_B->v_Lat) > tolerance) return false;
    const bool onLat =
        (p_P->v_Lat >= p_A->v_Lat - tolerance && p_P->v_Lat <= p_B->v_Lat + tolerance) ||
        (p_P->v_Lat >= p_B->v_Lat - tolerance && p_P->v_Lat <= p_A->v_Lat + tolerance);
    // Either direction of travel along the edge: a polygon may be given clockwise or not.
    const bool onLon = (p_B->v_Lon <= p_P->v_Lon && p_P->v_Lon <= p_A->v_Lon) ||
                       (p_A->v_Lon <= p_P->v_Lon && p_P->v_Lon <= p_B->v_Lon);
    return onLat && onLon;
}

float GeoF08_06DistToEdge(const GeoF_Point* p_A, const GeoF_Point* p_B, const GeoF_Point* p_P) {
    GeoF_Point foot;
    if (std::fabs(p_A->v_Lon - p_B->v_Lon) <= 3e-6f) {
        foot = {p_P->v_Lat, p_A->v_Lon};
    } else if (std::fabs(p_A->v_Lat - p_B->v_Lat) <= 3e-6f) {
        foot = {p_A->v_Lat, p_P->v_Lon};
    } else {
        const float m = (p_B->v_Lat - p_A->v_Lat) / (p_B->v_Lon - p_A->v_Lon);
        foot.v_Lon = (p_P->v_Lon / m + p_P->v_Lat - p_A->v_Lat + p_A->v_Lon * m) / (1.0f / m + m);
        foot.v_Lat = m * foot.v_Lon + p_A->v_Lat - p_A->v_Lon * m;
    }
    // A foot beyond the edge's ends gives way to the nearer end.
    const float toA = Dist(foot, *p_A), toB = Dist(foot, *p_B);
    if (toA + toB > Dist(*p_A, *p_B) + 1.0f) foot = toA <= toB ? *p_A : *p_B;
    return Dist(foot, *p_P);
}

void GeoF08_07ComputeShortDistPolygon(const GeoF_Polygon* p_Polygon, const GeoF_Point* p_P,
                                      float* p_Dist) {
    float tolerance;
    uint8_t maxPoints;
    GeoF08_05GetConstantValues(&tolerance, &maxPoints);
    const uint8_t n = p_Polygon->v_NumPoints;
    if (n > maxPoints) {
        GeoF_WriteLogCB(GEOF_LOG_WARNING,
                        "GeoF08_07ComputeShortDistPolygon: Invalid number of Polygon points [ %d ]",
                        int(n));
        return;
    }
    if (n == 0) return;
    GeoF_Point ring[16];
    FillRing(p_Polygon, n, ring);
    for (uint8_t i = 0; i <= n; ++i)
        GeoF_WriteLogCB(GEOF_LOG_INFO,
                        "GeoF08_07ComputeShortDistPolygon: Polygon Pts in Radians [ %d : Lat: %f : "
                        "Lon: %f ]",
                        int(i), double(ring[i].v_Lat), double(ring[i].v_Lon));
    GeoF_Point p = *p_P;
    GeoF08_02HandleLongRollover(ring, n, &p.v_Lon);
    float shortest = GeoF08_06DistToEdge(&ring[0], &ring[1], &p);
    for (uint8_t i = 1; i < n; ++i)
        shortest = std::fmin(shortest, GeoF08_06DistToEdge(&ring[i], &ring[i + 1], &p));
    *p_Dist = shortest;
    GeoF_WriteLogCB(GEOF_LOG_INFO,
                    "GeoF08_07ComputeShortDistPolygon: Shortest Distance to Polygon [ %f ]",
                    double(shortest));
}
