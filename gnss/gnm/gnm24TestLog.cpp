// Test log lines: positioning start and stop, positions with their time to first fix, and the
// assistance events from LSIM.
#include "gnm24TestLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GnmChipNavRecords.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm05TimeUtils.h"

std::atomic<GnmUtcClockFn> g_GnmCmccUtcClock{AgpsLinuxGetUtcTime};

namespace {

constexpr uint8_t k_NafLoggedTypes = 0x07;     // single, periodic, single then periodic
constexpr uint8_t k_AssistLoggedTypes = 0x05;  // request type bits of position sessions
constexpr size_t k_EventTextLen = 160;         // the longest event text GNM builds is 73
const char* const k_DescStart = "gps start";
const char* const k_DescStop = "gps stop";
const char* const k_DescPosition = "position(time_stamp, lat, lon, ttff)";
const char* const k_DescNoPosition = "position(time_stamp, position not available)";

// The UTC time of an event text, with milliseconds; "UTC Not Available" without a record.
int TimeText(char* out, size_t size, const AgpsLinuxUtcTime* p_Utc) {
    if (p_Utc == nullptr) return snprintf(out, size, "UTC Not Available");
    return snprintf(out, size, "%04d%02d%02d%02d%02d%02d.%03d", int(p_Utc->year), int(p_Utc->month),
                    int(p_Utc->day), int(p_Utc->hour), int(p_Utc->minute), int(p_Utc->second),
                    int(p_Utc->millisecond));
}

// Writes the line of a position (or of none) at that time.
void PositionLine(const AgpsLinuxUtcTime* p_Utc, bool hasPosition, float latitude, float longitude,
                  uint32_t ttffS) {
    // A position is private: unless the trace settings let it out, the line is dropped, and it
    // comes with every fix, so it is not printed first.
    if (!LbsOsaTrace_LinePasses(GNM_CMCC_TRACE_MODULE, LBS_OSA_SEV_INFO, hasPosition ? 1 : 0))
        return;
    char text[k_EventTextLen];
    const int n = TimeText(text, sizeof text, p_Utc);
    if (n < 0 || size_t(n) >= sizeof text) return;
    if (!hasPosition) {
        snprintf(text + n, sizeof text - size_t(n), ", -, -, - ");
        Gnm24_01CmccCreateLogLine(p_Utc, GNM_CMCC_LINE_GPS, GNM_CMCC_EVENT_POSITION, text,
                                  k_DescNoPosition, 0);
        return;
    }
    snprintf(text + n, sizeof text - size_t(n), ", %.06lf, %.06lf, %d ", double(latitude),
             double(longitude), int(ttffS));
    Gnm24_01CmccCreateLogLine(p_Utc, GNM_CMCC_LINE_GPS, GNM_CMCC_EVENT_POSITION, text,
                              k_DescPosition, 1);
}

// Runs write with a UTC record taken from the clock for this line, or with none when the clock
// fails; no line at all when the record cannot be allocated.
template <typename Write>
void WithUtcRecord(Write write) {
    AgpsLinuxUtcTime* utc = static_cast<AgpsLinuxUtcTime*>(PORTICO_CALLOC(1, sizeof *utc));
    if (utc == nullptr) return;
    if (g_GnmCmccUtcClock.load()(utc)) {
        write(utc);
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Call to GetUtcTime failed");
        write(nullptr);
    }
    free(utc);
}

// A text field of a fixed size, copied up to its terminator or its end.
void CopyField(char* out, const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    memcpy(out, field, n);
    out[n] = '\0';
}

// The session kind the logging rule asks a session's start and stop with.
uint32_t KindOf(const GnmInstance* p_Instn) {
    return p_Instn->u32_Kind == GNM_INSTN_KIND_ASSIST ? GNM_CMCC_KIND_ASSIST : GNM_CMCC_KIND_NAF;
}

// Writes the start or stop line of a session that the logging rule selects.
void LogStartOrStop(const GnmInstance* p_Instn, uint32_t code) {
    if (p_Instn == nullptr || !Gnm24_03CmccLoggingRequired(p_Instn, KindOf(p_Instn))) return;
    WithUtcRecord([&](const AgpsLinuxUtcTime* p_Utc) {
        char text[k_EventTextLen];
        const int n = TimeText(text, sizeof text, p_Utc);
        // The time with milliseconds is followed by a blank; the unavailable form is not.
        if (p_Utc != nullptr && n >= 0 && size_t(n) + 1 < sizeof text) strcat(text, " ");
        Gnm24_01CmccCreateLogLine(p_Utc, GNM_CMCC_LINE_GPS, code, text,
                                  code == GNM_CMCC_EVENT_START ? k_DescStart : k_DescStop, 0);
    });
}

}  // namespace

void Gnm24_01CmccCreateLogLine(const AgpsLinuxUtcTime* p_Utc, uint32_t kind, uint32_t code,
                               const char* p_Text, const char* p_Description, uint8_t privateFlag) {
    char line[GNM_CMCC_LINE_LEN];
    // A longer line is cut at its 499 characters.
    int n;
    if (p_Utc != nullptr)
        n = snprintf(line, sizeof line, "[%04d%02d%02d%02d%02d%02d.%02d] 0x%08X: %s # %s",
                     int(p_Utc->year), int(p_Utc->month), int(p_Utc->day), int(p_Utc->hour),
                     int(p_Utc->minute), int(p_Utc->second), int(p_Utc->millisecond / 10),
                     unsigned(code), p_Text, p_Description);
    else
        n = snprintf(line, sizeof line, "[UTC Timestamp Not   Available] 0x%08X: %s # %s",
                     unsigned(code), p_Text, p_Description);
    if (n < 0) return;
    LbsOsaTrace_Print(GNM_CMCC_TRACE_MODULE, LBS_OSA_SEV_INFO, privateFlag,
                      kind == GNM_CMCC_LINE_AGPS ? "AGPS:%s" : "GPS :%s", line);
}

bool Gnm24_03CmccLoggingRequired(const GnmInstance* p_Instn, uint32_t kind) {
    if (p_Instn == nullptr || p_Instn->p_Record == nullptr) return false;
    if (p_Instn->u32_Kind == GNM_INSTN_KIND_NAF && kind == GNM_CMCC_KIND_NAF)
        return (static_cast<const GnmNafRecord*>(p_Instn->p_Record)->u8_PosType &
                k_NafLoggedTypes) != 0;
    if (p_Instn->u32_Kind == GNM_INSTN_KIND_ASSIST && kind == GNM_CMCC_KIND_ASSIST)
        return (static_cast<const GnmAssistRecord*>(p_Instn->p_Record)->u8_RequestType &
                k_AssistLoggedTypes) != 0;
    return false;
}

uint32_t Gnm24_04CmccGetAsstTTFF(const GnmInstance* p_Instn, const void*) {
    if (!Gnm24_03CmccLoggingRequired(p_Instn, GNM_CMCC_KIND_ASSIST)) return 0;
    const GnmAssistRecord* a = static_cast<const GnmAssistRecord*>(p_Instn->p_Record);
    return Gnm05_02GetTimeDiffMs(a->u32_SessionStartTick, Gnm05_00GetClockTicks());
}

void Gnm24_07CmccLogGpsStart(const GnmInstance* p_Instn) {
    LogStartOrStop(p_Instn, GNM_CMCC_EVENT_START);
}

void Gnm24_08CmccLogGpsStop(const GnmInstance* p_Instn) {
    LogStartOrStop(p_Instn, GNM_CMCC_EVENT_STOP);
}

void Gnm24_06CmccLogNavPosition(const GnmInstance* p_Instn, uint32_t kind,
                                const GnmNavSolution* p_Soln) {
    if (p_Soln == nullptr || !Gnm24_03CmccLoggingRequired(p_Instn, kind)) return;
    const GnmNafRecord* naf = static_cast<const GnmNafRecord*>(p_Instn->p_Record);
    const GnmNavFix& fix = p_Soln->nav.fix;
    const bool hasFix = p_Soln->nav.v_RespStat < GNM_RESP_INVALID_MORE && fix.v_FixValid != 0;
    const float latitude = float(double(fix.v_Latitude) * 90.0 / 2147483647.0);
    const float longitude = float(double(fix.v_Longitude) * 180.0 / 2147483648.0);
    const uint32_t ttffS =
        Gnm05_02GetTimeDiffMs(naf->u32_RequestTick, naf->u32_FirstFixTick) / 1000u;
    WithUtcRecord([&](const AgpsLinuxUtcTime* p_Utc) {
        PositionLine(p_Utc, hasFix, latitude, longitude, ttffS);
    });
}

void Gnm24_05CmccLogGadPosition(const GnmInstance* p_Instn, uint32_t kind, const void* p_Report) {
    if (p_Report == nullptr || !Gnm24_03CmccLoggingRequired(p_Instn, kind)) return;
    const uint32_t ttffS = Gnm24_04CmccGetAsstTTFF(p_Instn, p_Report) / 1000u;
    const GnmGadDataRec* rec = static_cast<const GnmGadDataRec*>(p_Report);
    const bool valid = rec->v_RespStat < GNM_RESP_INVALID_MORE;
    float latitude = float(double(rec->gad.v_Latitude) * 90.0 / 8388608.0);
    if (rec->gad.v_LatSign != 0) latitude = -latitude;
    int32_t lon24 = int32_t(uint32_t(rec->gad.v_Longitude) & 0xFFFFFFu);
    if (lon24 & 0x800000) lon24 -= 0x1000000;
    const float longitude = float(double(lon24) * 360.0 / 16777216.0);
    WithUtcRecord([&](const AgpsLinuxUtcTime* p_Utc) {
        PositionLine(p_Utc, valid, latitude, longitude, ttffS);
    });
}

const AgpsFsmStateRow* Gnm24_02CmccHandleAgnssLog(AgpsFsmObject* p_Obj) {
    const LsimGnmCmccLogInd* msg =
        static_cast<const LsimGnmCmccLogInd*>(Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_CMCC_LOG_IND"));
    if (msg == nullptr) return nullptr;
    // LSIM's texts need not be terminated within their 256-byte fields: each is read up to its
    // terminator or the end of its field.
    char text[LSIM_GNM_CMCC_TEXT + 1];
    char description[LSIM_GNM_CMCC_TEXT + 1];
    CopyField(text, msg->a_Text, sizeof msg->a_Text);
    CopyField(description, msg->a_Description, sizeof msg->a_Description);
    WithUtcRecord([&](const AgpsLinuxUtcTime* p_Utc) {
        Gnm24_01CmccCreateLogLine(p_Utc, GNM_CMCC_LINE_AGPS, uint32_t(msg->v_EventCode), text,
                                  description, 0);
    });
    return nullptr;
}
