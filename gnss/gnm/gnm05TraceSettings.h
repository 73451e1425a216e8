#pragma once
// Small helpers around the trace settings.
#include <cstdint>

#include "LbsOsaTrace.h"

// Setting of one trace module as the trace configuration file keeps it (6 bytes).
typedef struct GnmLogFileModule {
    uint8_t v_Destination;
    uint8_t v_Reserved1;
    uint16_t v_FileSize;
    uint8_t v_Severity;
    uint8_t v_Reserved5;
} GnmLogFileModule;
static_assert(sizeof(GnmLogFileModule) == 6, "module setting of the trace file");

// The highest severity of a severity bit set: 4 for bit 8, else 3 for bit 4, 2 for bit 2, else 1.
uint8_t Gnm05_51GetSeverity(uint8_t severityBits);

// Destination, file size and severity of the file's module setting into the trace service's;
// a null pointer only traces.
void Gnm05_52CopyModTraceCfg(LbsOsaTraceModuleCfg* p_Out, const GnmLogFileModule* p_In);
