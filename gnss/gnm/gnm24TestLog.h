#pragma once
// Test log (CMCC log): one time-stamped line per positioning event on trace module 19, so that
// the trace configuration of that module decides where the lines go. "GPS :" lines for the start,
// stop and positions of sessions, "AGPS:" lines for the assistance events LSIM reports. GNM's
// thread only.
#include <atomic>
#include <cstdint>

#include "GnmLsimInterface.h"
#include "PorticoClock.h"
#include "gnm02Instance.h"

#define GNM_CMCC_TRACE_MODULE 19u
// Each line is built in a buffer of this size (at most 499 characters).
#define GNM_CMCC_LINE_LEN 500u

// Line kinds of Gnm24_01CmccCreateLogLine.
enum {
    GNM_CMCC_LINE_GPS = 0,   // "GPS :", positioning events
    GNM_CMCC_LINE_AGPS = 1,  // "AGPS:", assistance events from LSIM
};

// Session kinds of the logging rule.
enum {
    GNM_CMCC_KIND_NAF = 1,     // client sessions
    GNM_CMCC_KIND_ASSIST = 2,  // network sessions
};

// Event codes.
enum {
    GNM_CMCC_EVENT_START = 0,
    GNM_CMCC_EVENT_STOP = 1,
    GNM_CMCC_EVENT_POSITION = 2,
};

// Writes one line: the time prefix from the UTC record (null: the clock failed), the code, the
// event text and its description. privateFlag 1 marks a line that carries a position, which the
// trace service drops unless the allowed-information setting is on.
void Gnm24_01CmccCreateLogLine(const AgpsLinuxUtcTime* p_Utc, uint32_t kind, uint32_t code,
                               const char* p_Text, const char* p_Description, uint8_t privateFlag);

// True for a client session asked with kind 1 whose positioning type has any of the bits 0x07,
// and for a network session asked with kind 2 whose request type has any of the bits 0x05.
bool Gnm24_03CmccLoggingRequired(const GnmInstance* p_Instn, uint32_t kind);

// Milliseconds since a network session with request type bits 0x05 started, else 0.
uint32_t Gnm24_04CmccGetAsstTTFF(const GnmInstance* p_Instn, const void* p_Report);

// The start and stop of positioning for a session that the logging rule selects.
void Gnm24_07CmccLogGpsStart(const GnmInstance* p_Instn);
void Gnm24_08CmccLogGpsStop(const GnmInstance* p_Instn);
// A fix delivered to a client session (kind 1).
struct GnmNavSolution;
void Gnm24_06CmccLogNavPosition(const GnmInstance* p_Instn, uint32_t kind,
                                const GnmNavSolution* p_Soln);
// A network session's position report ('N' 'G' record, kind 2).
void Gnm24_05CmccLogGadPosition(const GnmInstance* p_Instn, uint32_t kind, const void* p_Report);

// Where every line takes its UTC time from: AgpsLinuxGetUtcTime, unless a test puts a clock of
// its own here to give the lines exact times (or a failing one).
typedef bool (*GnmUtcClockFn)(AgpsLinuxUtcTime* p_Out);
extern std::atomic<GnmUtcClockFn> g_GnmCmccUtcClock;
