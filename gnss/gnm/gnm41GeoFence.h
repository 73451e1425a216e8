#pragma once
// Geofence sessions: what ending a client session asks of them. GNM's thread only.
#include <cstdint>

#include "gnm02Instance.h"

// Removes the chip geofence of the session ('F' 'r').
void Gnm40_12SendRemoveGeofence(uint16_t sessionId);
// Gives the geofence client the status through its status callback.
void Gnm41_ReportGeofenceAbort(const GnmNafRecord* p_Naf, uint32_t status);
