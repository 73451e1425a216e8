// Entry of the geofence geometry: area check of a position and the event it makes.
#include "geoF02Core.h"

#include "geoFWriteLog.h"

uint8_t GeoF_CheckIsAreaEvent(const GeoF_TargetArea* p_Area, uint32_t shape, uint8_t flags,
                              uint32_t* p_Status, GeoF_Position* p_Pos, GeoF_Point* p_Work) {
    if ((flags & GEOF_FLAG_UNCERTAINTY) == 0) p_Pos->v_HorUncert = 0;
    const uint32_t prev = *p_Status;
    const uint32_t now = GeoF02_01CheckLocationInGeoArea(p_Area, shape, p_Pos, p_Work);
    uint8_t event = GeoF02_02IsEnteringEvent(prev, now, flags);
    if (event == GEOF_EVENT_NONE) event = GeoF02_03IsInsideEvent(now, flags);
    if (event == GEOF_EVENT_NONE) event = GeoF02_04IsLeavingEvent(prev, now, flags);
    if (event == GEOF_EVENT_NONE) event = GeoF02_05IsOutsideEvent(now, flags);
    *p_Status = now;
    return event;
}

uint32_t GeoF02_01CheckLocationInGeoArea(const GeoF_TargetArea* p_Area, uint32_t shape,
                                         const GeoF_Position* p_Pos, GeoF_Point* p_Work) {
    switch (shape) {
        case GEOF_SHAPE_CIRCLE:
            return GeoF06_01CheckLocationInCircle(&p_Area->v_Circle, p_Pos);
        case GEOF_SHAPE_ELLIPSE:
            return GeoF07_01CheckLocationInEllipse(&p_Area->v_Ellipse, p_Pos);
        case GEOF_SHAPE_POLYGON:
            return GeoF08_01CheckLocationInPolygon(&p_Area->v_Polygon, p_Pos, p_Work);
        default:
            GeoF_WriteLogCB(GEOF_LOG_WARNING, "GeoF02_01 No Target Area Defined\n");
            return GEOF_POS_UNKNOWN;
    }
}

uint8_t GeoF02_02IsEnteringEvent(uint32_t prevStatus, uint32_t newStatus, uint8_t flags) {
    if (prevStatus > GEOF_POS_UNKNOWN) {
        GeoF_WriteLogCB(GEOF_LOG_WARNING, "GeoF02_02 Unknown Position status\n");
        return GEOF_EVENT_NONE;
    }
    if (prevStatus != GEOF_POS_INSIDE && newStatus == GEOF_POS_INSIDE &&
        (flags & GEOF_FLAG_ENTERING) != 0)
        return GEOF_EVENT_ENTERING;
    return GEOF_EVENT_NONE;
}

uint8_t GeoF02_03IsInsideEvent(uint32_t newStatus, uint8_t flags) {
    return newStatus == GEOF_POS_INSIDE && (flags & GEOF_FLAG_INSIDE) != 0 ? GEOF_EVENT_INSIDE
                                                                           : GEOF_EVENT_NONE;
}

uint8_t GeoF02_04IsLeavingEvent(uint32_t prevStatus, uint32_t newStatus, uint8_t flags) {
    if (prevStatus > GEOF_POS_UNKNOWN) {
        GeoF_WriteLogCB(GEOF_LOG_WARNING, "GeoF02_04 Unknown Position status\n");
        return GEOF_EVENT_NONE;
    }
    if (prevStatus != GEOF_POS_OUTSIDE && newStatus == GEOF_POS_OUTSIDE &&
        (flags & GEOF_FLAG_LEAVING) != 0)
        return GEOF_EVENT_LEAVING;
    return GEOF_EVENT_NONE;
}

uint8_t GeoF02_05IsOutsideEvent(uint32_t newStatus, uint8_t flags) {
    return newStatus == GEOF_POS_OUTSIDE && (flags & GEOF_FLAG_OUTSIDE) != 0 ? GEOF_EVENT_OUTSIDE
                                                                             : GEOF_EVENT_NONE;
}
