#pragma once
// Assistance refresh: GNM's own session that keeps the chip's assistance fresh while clients run
// periodic fixes. GNM's thread only.
#include "gnm02Instance.h"

// A client positioning request has started: starts the refresh when it is wanted.
void Gnm19_13CheckStartNarInstance(const GnmNafRecord* p_Naf);
// Ends the refresh session.
void Gnm19_14StopNarInstance(void);
// A client session ends: stops the refresh when no other navigation session remains.
void Gnm19_15CheckStopNarInstance(const GnmNafRecord* p_Naf);
// A fix was delivered to a client session.
struct GnmNavSolution;
void Gnm19_18HandleNarNavUpdate(const GnmNafRecord* p_Naf, const GnmNavSolution* p_Soln);
// The chip's assistance status reached the refresh session.
struct GnmAsstStatus;
void Gnm19_16NarHandleAssistStatus(GnmInstance* p_Instn, const GnmAsstStatus* p_Status);
