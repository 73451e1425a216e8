#pragma once
// Network positioning sessions: what GNM owes LSIM when a session ends without a result. GNM's
// thread only.
#include <cstdint>

#include "gnm02Instance.h"

// The chip's answer to a positioning stop ('N' 'T').
void Gnm05_55StopPosResp(const void* p_Record);
// Tells LSIM that the network session of the instance ends without a result: a final invalid
// position (request type 4) or measurement (request type 2).
void Gnm12_SendFinalNoResult(const GnmInstance* p_Instn);
