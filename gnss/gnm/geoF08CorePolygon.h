#pragma once
// Polygon areas of the geofence geometry: a crossing-number test on the latitude-longitude
// plane, with a tolerance band around the edges that counts as inside. The uncertainty is not
// used.
#include <cstdint>

#include "geoF03Utils.h"

typedef struct GeoF_Polygon {
    uint8_t v_NumPoints;   // at most GeoF08_05GetConstantValues' limit
    const int32_t* p_Lat;  // signed 3GPP TS 23.032 coding, v_NumPoints entries
    const int32_t* p_Lon;
} GeoF_Polygon;

// Edge tolerance in radians (0.00002 degrees) and the largest number of points.
void GeoF08_05GetConstantValues(float* p_Tolerance, uint8_t* p_MaxPoints);

// Inside or outside. p_Work holds the closed ring: at least v_NumPoints + 1 points, so 16 for
// the largest polygon. More points than the limit answer outside (with a warning), as does a
// polygon without points.
uint32_t GeoF08_01CheckLocationInPolygon(const GeoF_Polygon* p_Polygon, const GeoF_Position* p_Pos,
                                         GeoF_Point* p_Work);

// When an edge of the closed ring of n edges spans at least pi in longitude, shifts every ring
// longitude at or west of 0, and *p_Lon likewise, by 2 pi. Returns whether it shifted.
bool GeoF08_02HandleLongRollover(GeoF_Point* p_Ring, uint8_t n, float* p_Lon);

// One edge of the crossing-number test: counts the edge in *p_Crossings when it crosses the ray
// from P toward the east. Returns true when P lies on the edge (within the tolerance).
bool GeoF08_03CheckIntersectionPolygon(const GeoF_Point* p_A, const GeoF_Point* p_B,
                                       const GeoF_Point* p_P, float tolerance,
                                       uint32_t* p_Crossings);

// True when the edge runs along a parallel (within the tolerance) and P lies on it.
bool GeoF08_04IsPointOnLat(const GeoF_Point* p_A, const GeoF_Point* p_B, const GeoF_Point* p_P,
                           float tolerance);

// Distance in metres from P to the edge A-B.
float GeoF08_06DistToEdge(const GeoF_Point* p_A, const GeoF_Point* p_B, const GeoF_Point* p_P);

// Shortest distance in metres from P to the polygon's edges. More points than the limit leave
// *p_Dist unchanged (with a warning), as does a polygon without points.
void GeoF08_07ComputeShortDistPolygon(const GeoF_Polygon* p_Polygon, const GeoF_Point* p_P,
                                      float* p_Dist);
