// Ellipse areas of the geofence geometry, called from its area check.
#include "geoF07CoreEllipse.h"

#include <cmath>

uint32_t GeoF07_01CheckLocationInEllipse(const GeoF_Ellipse* p_Ellipse,
                                         const GeoF_Position* p_Pos) {
    GeoF_Point centre;
    GeoF03_05ConvertGadToRadian(p_Ellipse->v_Lat, p_Ellipse->v_Lon, &centre);
    uint32_t a = p_Ellipse->v_SemiMajor, b = p_Ellipse->v_SemiMinor;
    float angleDeg = float(p_Ellipse->v_Angle);
    if (b > a) {
        // The longer axis lies across the given direction.
        const uint32_t t = a;
        a = b;
        b = t;
        angleDeg += 90.0f;
    }
    const float angleRad = angleDeg * 0.017453292f;
    // Exact in 64 bits for any u32 axes; the difference is a whole number below 2^64.
    const double focal = std::sqrt(double(uint64_t(a) * a - uint64_t(b) * b));
    GeoF_Point f1, f2;
    GeoF07_02ComputeEllipseFoci(&centre, angleRad, focal, &f1, &f2);
    const float d1 = GeoF03_06ComputeDistBtwPoints(f1.v_Lat, f1.v_Lon, p_Pos->v_Lat, p_Pos->v_Lon);
    const float d2 = GeoF03_06ComputeDistBtwPoints(f2.v_Lat, f2.v_Lon, p_Pos->v_Lat, p_Pos->v_Lon);
    return GeoF07_03CheckEventInEllipse(d1, d2, a);
}

void GeoF07_02ComputeEllipseFoci(const GeoF_Point* p_Centre, float angleRad, double focalDist,
                                 GeoF_Point* p_Focus1, GeoF_Point* p_Focus2) {
    const double toRad = 0.01745329238474369 * 9.000000318337698e-6;
    const double dLat = focalDist * std::sin(double(angleRad)) * toRad;
    const double dLon =
        focalDist * std::cos(double(angleRad)) * toRad / std::cos(double(p_Centre->v_Lat));
    p_Focus1->v_Lat = float(double(p_Centre->v_Lat) + dLat);
    p_Focus1->v_Lon = float(double(p_Centre->v_Lon) + dLon);
    p_Focus2->v_Lat = float(double(p_Centre->v_Lat) - dLat);
    p_Focus2->v_Lon = float(double(p_Centre->v_Lon) - dLon);
}

uint32_t GeoF07_03CheckEventInEllipse(float dist1, float dist2, uint32_t semiMajor) {
    return 2.0f * float(semiMajor) >= dist1 + dist2 ? GEOF_POS_INSIDE : GEOF_POS_OUTSIDE;
}

float GeoF07_04ComputeDistFromEllip(uint32_t semiMajor, const GeoF_Point* p_A,
                                    const GeoF_Point* p_B) {
    const float d = GeoF03_06ComputeDistBtwPoints(p_A->v_Lat, p_A->v_Lon, p_B->v_Lat, p_B->v_Lon);
    return std::fabs(d - float(semiMajor));
}
