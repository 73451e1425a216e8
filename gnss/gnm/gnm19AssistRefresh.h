#pragma once
// Assistance refresh: GNM's own session that keeps the chip's assistance fresh while clients run
// periodic fixes. About every half hour, or after five minutes without a fix, it asks the chip
// for its assistance status and, when assistance is needed, asks the network for it through an
// MO request. Failures are counted per serving cell: after five the refresh rests until LSIM
// reports a cell change. GNM's thread only.
#include <cstdint>

#include "gnm02Instance.h"

// Refresh states (the refresh record's active field).
enum {
    GNM_NAR_STATE_WAITING = 1,
    GNM_NAR_STATE_REQUESTED = 2,  // the chip was asked for its assistance status
};

#define GNM_NAR_MIN_DURATION_MS 1530000u
#define GNM_NAR_MAX_DURATION_MS 2070000u
#define GNM_NAR_MAX_FAILURES 4u  // the refresh rests above this count

// Failures counted in the present cell; 0 at start.
extern uint8_t g_GnmNarFailureCount;

// A client positioning request has started: starts the refresh when it is wanted.
void Gnm19_13CheckStartNarInstance(const GnmNafRecord* p_Naf);
// Ends the refresh session (closing its MO request) and resets the failure count.
void Gnm19_14StopNarInstance(void);
// A client session ends: stops the refresh when no other navigation session remains.
void Gnm19_15CheckStopNarInstance(const GnmNafRecord* p_Naf);
// A fix was delivered to a client session.
struct GnmNavSolution;
void Gnm19_18HandleNarNavUpdate(const GnmNafRecord* p_Naf, const GnmNavSolution* p_Soln);
// The refresh timer of the slot expired.
void Gnm19_12HandleNarTimerExpiry(uint8_t slot);
// Asks the chip for its assistance status unless the refresh rests or a network session runs.
void Gnm19_11HandleNarFlow(void);
// The chip's assistance status reached the refresh session.
struct GnmAsstStatus;
void Gnm19_16NarHandleAssistStatus(GnmInstance* p_Instn, const GnmAsstStatus* p_Status);
// The refresh's MO request for assistance; 1 when posted.
uint8_t Gnm19_03SendNarMoStartReq(const GnmNarRecord* p_Nar, const GnmAsstStatus* p_Status);
// An MO request of the refresh was refused, unusable or aborted.
void Gnm19_17HandleNarMoSessionFailure(GnmInstance* p_Instn);
// Assistance reached the chip: the refresh waits a new full period.
void Gnm19_19HandleNarEphAsstInjection(void);
// 1 when the time since startTick has reached limit - delta.
uint8_t Gnm19_06ElapsedTimeCriteriaMet(uint32_t startTick, uint32_t limit, uint32_t delta);
