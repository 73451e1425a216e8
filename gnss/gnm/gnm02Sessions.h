#pragma once
// The ending of sessions, their next expected update and their response deadline. GNM's thread
// only.
#include <cstdint>

#include "gnm02Instance.h"

// Resets the positioning fields of a NAF instance of type 1, 2 or 4, and what a geofence (its
// area and callbacks) or a position cache (its callbacks) holds; the session stays open.
void Gnm02_22ClearNafPosParams(GnmInstance* p_Instn);
// Ends the application session of the instance and keeps the instance, ready for the next
// registration.
void Gnm02_23RemoveNafSession(GnmInstance* p_Instn);
// Stops on the chip what the session's positioning type runs there: positioning, a chip
// geofence or the position cache.
void Gnm02_27StopByPosType(GnmInstance* p_Instn);
// Tells every application session the status through its callback and ends it.
void Gnm02_24AbortAllNafSessions(uint32_t status);
void Gnm02_25AbortNarSession(void);
void Gnm02_26AbortAllAssistSessions(void);

// Milliseconds until the session's next expected result.
uint32_t Gnm02_55DetermineNafUpdateEvent(const GnmNafRecord* p_Naf);
uint32_t Gnm02_56DetermineAssistUpdateEvent(const GnmAssistRecord* p_Assist);

// A session's response deadline has passed.
void Gnm02_57HandleRecovery(uint16_t instanceId);
// Stops the chip positioning of the instance and its response deadline.
void Gnm02_58StopPositioning(GnmInstance* p_Instn);
