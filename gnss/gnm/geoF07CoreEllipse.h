#pragma once
// Ellipse areas of the geofence geometry. The decision uses the foci: a position is inside when
// its distances to them add up to at most the major axis. The uncertainty is not used.
#include <cstdint>

#include "geoF03Utils.h"

typedef struct GeoF_Ellipse {
    int32_t v_Lat;  // centre, signed 3GPP TS 23.032 coding
    int32_t v_Lon;
    uint32_t v_SemiMajor;  // metres
    uint32_t v_SemiMinor;  // metres
    uint8_t v_Angle;       // degrees: direction of the semi-major axis, from east toward north
} GeoF_Ellipse;

// Inside or outside. An ellipse given with its semi-minor axis above its semi-major axis is the
// same shape with the axes swapped: the longer one then lies across the given direction.
uint32_t GeoF07_01CheckLocationInEllipse(const GeoF_Ellipse* p_Ellipse, const GeoF_Position* p_Pos);

// The two foci at focalDist metres from the centre along the direction angleRad (radians, from
// east toward north), by 9.0e-6 degrees per metre.
void GeoF07_02ComputeEllipseFoci(const GeoF_Point* p_Centre, float angleRad, double focalDist,
                                 GeoF_Point* p_Focus1, GeoF_Point* p_Focus2);

// Status from the distances (metres) to the two foci and the semi-major axis.
uint32_t GeoF07_03CheckEventInEllipse(float dist1, float dist2, uint32_t semiMajor);

// |distance between the points - semi-major axis|, in metres.
float GeoF07_04ComputeDistFromEllip(uint32_t semiMajor, const GeoF_Point* p_A,
                                    const GeoF_Point* p_B);
