#pragma once
// Shared records, coordinate conversion and great-circle distances of the geofence geometry.
// The Earth is taken as a sphere of 6378000 m; angles are radians in single precision.
#include <cstdint>

#define GEOF_EARTH_RADIUS_M 6378000.0f

// Position status of a position against an area; the caller keeps it between two decisions.
enum {
    GEOF_POS_INSIDE = 0,
    GEOF_POS_OUTSIDE = 1,
    GEOF_POS_PARTLY_INSIDE = 2,  // circle only: the uncertainty circle crosses the boundary
    GEOF_POS_UNKNOWN = 3,        // no area
};

// A point in radians, north and east positive.
typedef struct GeoF_Point {
    float v_Lat;
    float v_Lon;
} GeoF_Point;

// A position to test, with its horizontal uncertainty.
typedef struct GeoF_Position {
    float v_Lat;
    float v_Lon;
    uint32_t v_HorUncert;  // metres
} GeoF_Position;

// Metres of an uncertainty code k: 10 x (1.1^k - 1), truncated; 0 when bit 7 of k is set.
uint32_t GeoF03_01GetPosUncertainity(uint8_t k);

// Great-circle distance in metres by the spherical law of cosines.
float GeoF03_02ComputeHorDistance(float lat1, float lon1, float lat2, float lon2);

// Central angle between two points in radians, by the haversine formula.
float GeoF03_03CompHaversineAngle(float lat1, float lon1, float lat2, float lon2);
// The central angle times the Earth radius, in metres.
float GeoF03_04CompHaversineDist(float lat1, float lon1, float lat2, float lon2);

// Signed 3GPP TS 23.032 coded latitude (value x 90 / 2^23 degrees) and longitude
// (value x 360 / 2^24 degrees) to radians.
void GeoF03_05ConvertGadToRadian(int32_t lat, int32_t lon, GeoF_Point* p_Out);

// Distance in metres between two points (the haversine distance).
float GeoF03_06ComputeDistBtwPoints(float lat1, float lon1, float lat2, float lon2);
