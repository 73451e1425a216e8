#pragma once
// Test log lines of positioning events. GNM's thread only.
#include "gnm02Instance.h"

void Gnm24_07CmccLogGpsStart(const GnmInstance* p_Instn);
void Gnm24_08CmccLogGpsStop(const GnmInstance* p_Instn);
