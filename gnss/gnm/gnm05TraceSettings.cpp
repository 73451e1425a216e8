// Trace severity and module settings.
#include "gnm05TraceSettings.h"

#include "GnmTrace.h"

uint8_t Gnm05_51GetSeverity(uint8_t severityBits) {
    if (severityBits & 8) return 4;
    if (severityBits & 4) return 3;
    if (severityBits & 2) return 2;
    return 1;
}

void Gnm05_52CopyModTraceCfg(LbsOsaTraceModuleCfg* p_Out, const GnmLogFileModule* p_In) {
    if (p_Out == nullptr || p_In == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_52CopyModTraceCfg: Invalid Input");
        return;
    }
    p_Out->destination = p_In->v_Destination;
    p_Out->fileSize = p_In->v_FileSize;
    p_Out->severity = p_In->v_Severity;
}
