#pragma once
// Area events of the geofence geometry: whether a position lies in a target area, and which
// event the change of that answer since the previous position makes. The library keeps no
// state; the caller keeps the position status between calls.
#include <cstdint>

#include "geoF03Utils.h"
#include "geoF06CoreCircle.h"
#include "geoF07CoreEllipse.h"
#include "geoF08CorePolygon.h"

enum {
    GEOF_SHAPE_CIRCLE = 0,
    GEOF_SHAPE_ELLIPSE = 1,
    GEOF_SHAPE_POLYGON = 2,
};

// Event flags: which events the caller wants, and whether the position uncertainty counts.
enum {
    GEOF_FLAG_ENTERING = 0x01,
    GEOF_FLAG_INSIDE = 0x02,
    GEOF_FLAG_OUTSIDE = 0x04,
    GEOF_FLAG_LEAVING = 0x08,
    GEOF_FLAG_UNCERTAINTY = 0x10,
};

enum {
    GEOF_EVENT_NONE = 0,
    GEOF_EVENT_ENTERING = 1,
    GEOF_EVENT_INSIDE = 2,
    GEOF_EVENT_OUTSIDE = 3,
    GEOF_EVENT_LEAVING = 4,
};

// The area, read by its shape.
typedef union GeoF_TargetArea {
    GeoF_Circle v_Circle;
    GeoF_Ellipse v_Ellipse;
    GeoF_Polygon v_Polygon;
} GeoF_TargetArea;

// Tests the position against the area and returns the first wanted event of entering, inside,
// leaving and outside (GEOF_EVENT_NONE when none). *p_Status carries the previous status in and
// the new one out. Without GEOF_FLAG_UNCERTAINTY the position's uncertainty is set to 0 first.
// p_Work is the polygon work buffer (see GeoF08_01CheckLocationInPolygon).
uint8_t GeoF_CheckIsAreaEvent(const GeoF_TargetArea* p_Area, uint32_t shape, uint8_t flags,
                              uint32_t* p_Status, GeoF_Position* p_Pos, GeoF_Point* p_Work);

// Position status of the position against the area; an unknown shape gives GEOF_POS_UNKNOWN.
uint32_t GeoF02_01CheckLocationInGeoArea(const GeoF_TargetArea* p_Area, uint32_t shape,
                                         const GeoF_Position* p_Pos, GeoF_Point* p_Work);

// The four event tests; each returns its event when it happened and is wanted, else
// GEOF_EVENT_NONE.
uint8_t GeoF02_02IsEnteringEvent(uint32_t prevStatus, uint32_t newStatus, uint8_t flags);
uint8_t GeoF02_03IsInsideEvent(uint32_t newStatus, uint8_t flags);
uint8_t GeoF02_04IsLeavingEvent(uint32_t prevStatus, uint32_t newStatus, uint8_t flags);
uint8_t GeoF02_05IsOutsideEvent(uint32_t newStatus, uint8_t flags);
