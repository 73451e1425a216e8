#pragma once
// Position cache: what ending a client session asks of it. GNM's thread only.
#include <cstdint>

#include "gnm02Instance.h"

// Stops the chip's position cache output ('P' 't').
void Gnm07_17SendPStopPosCache(void);
// Gives the cache client the status through its registration callback.
void Gnm43_ReportPosCacheAbort(const GnmNafRecord* p_Naf, uint32_t status);
