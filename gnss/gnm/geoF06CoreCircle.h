#pragma once
// Circle areas of the geofence geometry.
#include <cstdint>

#include "geoF03Utils.h"

// Centre in the signed 3GPP TS 23.032 coding (see GeoF03_05ConvertGadToRadian).
typedef struct GeoF_Circle {
    int32_t v_Lat;
    int32_t v_Lon;
    uint32_t v_Radius;  // metres
} GeoF_Circle;

// Position status against the circle: inside, outside, or partly inside when the position's
// uncertainty circle crosses the boundary.
uint32_t GeoF06_01CheckLocationInCircle(const GeoF_Circle* p_Circle, const GeoF_Position* p_Pos);

// Status from the distance to the centre, the radius and the uncertainty (metres).
uint32_t GeoF06_02CheckEventInCircle(uint32_t dist, uint32_t radius, uint32_t uncert);

// |distance between the points - radius|, in metres.
float GeoF06_03ComputeDistFromCircle(uint32_t radius, const GeoF_Point* p_A, const GeoF_Point* p_B);
