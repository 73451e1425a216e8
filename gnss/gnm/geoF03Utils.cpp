// Distances and coordinate conversion shared by the circle, ellipse and polygon checks.
#include "geoF03Utils.h"

#include <cmath>

uint32_t GeoF03_01GetPosUncertainity(uint8_t k) {
    if ((k & 0x80) != 0) return 0;
    // k is at most 127 here, so the metres stay below 2^21.
    return uint32_t(10.0 * (std::pow(1.1, double(k)) - 1.0));
}

float GeoF03_02ComputeHorDistance(float lat1, float lon1, float lat2, float lon2) {
    const double c1 = std::cos(double(lat1)), c2 = std::cos(double(lat2));
    double arg = c1 * std::cos(double(lon1)) * c2 * std::cos(double(lon2)) +
                 c1 * std::sin(double(lon1)) * c2 * std::sin(double(lon2)) +
                 std::sin(double(lat1)) * std::sin(double(lat2));
    // Rounding can carry the cosine of equal or antipodal points just past +-1.
    if (arg > 1.0) arg = 1.0;
    if (arg < -1.0) arg = -1.0;
    return float(std::acos(arg) * double(GEOF_EARTH_RADIUS_M));
}

float GeoF03_03CompHaversineAngle(float lat1, float lon1, float lat2, float lon2) {
    const float halfDLat = (lat2 - lat1) / 2.0f;
    const float halfDLon = (lon2 - lon1) / 2.0f;
    const double sLat = std::sin(double(halfDLat));
    const double sLon = std::sin(double(halfDLon));
    float h = float(sLat * sLat + std::cos(double(lat1)) * std::cos(double(lat2)) * sLon * sLon);
    // Keep h a haversine: rounding (antipodal points) or latitudes beyond the poles would
    // otherwise take a root of a negative number.
    if (h > 1.0f) h = 1.0f;
    if (h < 0.0f) h = 0.0f;
    const float rest = 1.0f - h;
    return float(2.0 * std::atan2(std::sqrt(double(h)), std::sqrt(double(rest))));
}

float GeoF03_04CompHaversineDist(float lat1, float lon1, float lat2, float lon2) {
    return GeoF03_03CompHaversineAngle(lat1, lon1, lat2, lon2) * GEOF_EARTH_RADIUS_M;
}

void GeoF03_05ConvertGadToRadian(int32_t lat, int32_t lon, GeoF_Point* p_Out) {
    p_Out->v_Lat = float(double(lat) * M_PI / 16777216.0);
    p_Out->v_Lon = float(double(lon) * 2.0 * M_PI / 16777216.0);
}

float GeoF03_06ComputeDistBtwPoints(float lat1, float lon1, float lat2, float lon2) {
    return GeoF03_04CompHaversineDist(lat1, lon1, lat2, lon2);
}
