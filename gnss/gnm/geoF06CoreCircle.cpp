// Circle areas of the geofence geometry, called from its area check.
#include "geoF06CoreCircle.h"

#include <cmath>

#include "geoFWriteLog.h"

uint32_t GeoF06_01CheckLocationInCircle(const GeoF_Circle* p_Circle, const GeoF_Position* p_Pos) {
    GeoF_Point centre;
    GeoF03_05ConvertGadToRadian(p_Circle->v_Lat, p_Circle->v_Lon, &centre);
    // Whole metres; a distance on the sphere is at most half its circumference.
    const uint32_t dist = uint32_t(
        GeoF03_06ComputeDistBtwPoints(centre.v_Lat, centre.v_Lon, p_Pos->v_Lat, p_Pos->v_Lon));
    const uint32_t status =
        GeoF06_02CheckEventInCircle(dist, p_Circle->v_Radius, p_Pos->v_HorUncert);
    GeoF_WriteLogCB(GEOF_LOG_INFO, "GeoFCheckLocCir : RelPos %d, Dist2Cent %d, Radius %d",
                    int(status), int(dist), int(p_Circle->v_Radius));
    return status;
}

uint32_t GeoF06_02CheckEventInCircle(uint32_t dist, uint32_t radius, uint32_t uncert) {
    // 64-bit sums: the uncertainty is the caller's u32 and must not wrap.
    if (dist <= radius) {
        if (uncert == 0 || uint64_t(dist) + uncert <= radius) return GEOF_POS_INSIDE;
        return GEOF_POS_PARTLY_INSIDE;
    }
    if (uncert == 0 || (dist > uncert && dist - uncert > radius)) return GEOF_POS_OUTSIDE;
    return GEOF_POS_PARTLY_INSIDE;
}

float GeoF06_03ComputeDistFromCircle(uint32_t radius, const GeoF_Point* p_A,
                                     const GeoF_Point* p_B) {
    const float d = GeoF03_06ComputeDistBtwPoints(p_A->v_Lat, p_A->v_Lon, p_B->v_Lat, p_B->v_Lon);
    return std::fabs(d - float(radius));
}
