#pragma once
// Test log lines of positioning events. GNM's thread only.
#include "gnm02Instance.h"

void Gnm24_07CmccLogGpsStart(const GnmInstance* p_Instn);
void Gnm24_08CmccLogGpsStop(const GnmInstance* p_Instn);
// A fix delivered to a client session (kind 1).
struct GnmNavSolution;
void Gnm24_06CmccLogNavPosition(const GnmInstance* p_Instn, uint32_t kind,
                                const GnmNavSolution* p_Soln);
// A network session's position report (kind 2).
void Gnm24_05CmccLogGadPosition(const GnmInstance* p_Instn, uint32_t kind, const void* p_Report);
