#pragma once
// Trace hook of the geofence geometry: every GeoF trace line goes through GeoF_WriteLogCB, which
// puts it on GNM's trace module with the type as its severity.
#include <cstdint>

// Trace types of the geometry (they are the trace severities of the same meaning).
enum {
    GEOF_LOG_ERROR = 1,
    GEOF_LOG_WARNING = 2,
    GEOF_LOG_INFO = 4,
    GEOF_LOG_DEBUG = 8,
};

// Formats the line into a 980-byte buffer (longer text is cut) and traces "GEOF:<text>". Any
// type other than the four above traces "GEOF:Unknown GEOF Trace <type>" as a warning instead.
void GeoF_WriteLogCB(uint32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
