// Any quality of service from the network into a network session's record, then into the chip
// start it leads to: a refusal or a session the chip can run.
#include <stdint.h>
#include <string.h>

#include "GnmLsimInterface.h"
#include "gnm02Instance.h"
#include "gnm12NetPos.h"
#include "gnm14NavMsgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocInfoRequest req = {};
    memcpy(&req, data, size < sizeof(req) ? size : sizeof(req));
    GnmAssistRecord rec;
    memset(&rec, 0, sizeof(rec));
    rec.u32_AssistId = 7;
    if (size > sizeof(req)) memcpy(&rec.u32_StartTime, data + sizeof(req), 1);
    if (Gnm12_02FillGnssReqParams(&rec, &req) == 0) return 0;
    if (rec.u32_AssistId != 7 || rec.u32_SessionType != 0) __builtin_trap();
    if (req.v_Gnss == 0 || req.v_LocationType > 1) __builtin_trap();
    if (rec.u8_RequestType != (req.v_LocationType == 1 ? 0x14 : 0x12)) __builtin_trap();
    // Only an MS-based request with an age limit may leave the response-time range.
    const bool timed = rec.u8_ReportingMode == GNM_ASSIST_MODE_ONE ||
                       rec.u8_ReportingMode == GNM_ASSIST_MODE_EARLY;
    if (timed && (req.v_ResponseTime < 1 || req.v_ResponseTime > GNM_ASSIST_MAX_RESPONSE_MS) &&
        !(req.v_LocationType == 1 && req.v_AgeLimit != 0))
        __builtin_trap();
    switch (rec.u8_ReportingMode) {
        case GNM_ASSIST_MODE_NONE:
            if (rec.u32_Interval != 0 || rec.u32_ResponseTime != 0) __builtin_trap();
            break;
        case GNM_ASSIST_MODE_ONE:
            if (rec.u32_EarlyResponseTime != 0 || rec.u16_NumReports != 1) __builtin_trap();
            break;
        case GNM_ASSIST_MODE_EARLY:
            if (rec.u32_EarlyResponseTime == 0 ||
                rec.u32_EarlyResponseTime >= rec.u32_ResponseTime || rec.u32_Interval != 1000)
                __builtin_trap();
            break;
        case GNM_ASSIST_MODE_PERIODIC:
            if (rec.u32_Interval < 1 || rec.u32_Interval > GNM_ASSIST_MAX_RESPONSE_MS)
                __builtin_trap();
            break;
        default:
            __builtin_trap();
    }
    GnmNavStartBody body;
    Gnm02_05FillAssistPosStart(&rec, 42, &body);
    if (body.u16_SessionId != 42 || body.u16_ConstMask != req.v_Gnss) __builtin_trap();
    if (body.u8_PosOutput != (req.v_LocationType == 1 ? 2 : 8)) __builtin_trap();
    if (body.u32_AgeLimit > 86400000u) __builtin_trap();
    if (rec.u32_ResponseTime >= 50 && body.u32_ResponseTime != rec.u32_ResponseTime - 50)
        __builtin_trap();
    return 0;
}
