// Trace hook that the geofence geometry writes its lines through.
#include "geoFWriteLog.h"

#include <cstdarg>
#include <cstdio>

#include "GnmTrace.h"

void GeoF_WriteLogCB(uint32_t type, const char* format, ...) {
    if (type != GEOF_LOG_ERROR && type != GEOF_LOG_WARNING && type != GEOF_LOG_INFO &&
        type != GEOF_LOG_DEBUG) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "GEOF:Unknown GEOF Trace %d", int(type));
        return;
    }
    char text[980];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    GNM_TRACE(uint8_t(type), "GEOF:%s", text);
}
