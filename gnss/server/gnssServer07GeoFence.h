#pragma once
// Geofence commands of the dispatcher and the geofence callbacks that answer the asker.
#include <cstdint>

#include "agpscodec.h"
#include "gnm41GeoFence.h"

#define GNSS_GEOEVENTPOSDATA_LEN 40u

// GNSS_SOCKET_ADD_FENCE_GEOGRAPHICAL_AREA: the 204-byte payload as the geofence request.
void gnssServer07_10BuildGeofenceRequest(const uint8_t* p_Payload, GnmGeoFenceRequest* p_Req);
// The 40-byte GNSS_SOCKET_GEOEVENTPOSDATA payload.
void gnssServer07_13BuildGeoEvent(uint32_t requestId, uint32_t eventType,
                                  const GnmGeoEventRecord* p_Rec, uint8_t* p_Out);

uint32_t gnssServer07_11RegisterGeofence(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_14RemoveGeofence(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_12UpdateGeofence(const SocketCommand* command, int32_t socket);

// GNM's thread.
void gnssServer07_02GeoFenceEventCb(uint32_t handle, uint32_t eventType, GnmGeoEventRecord rec);
void gnssServer07_03GeoFenceStatusCb(uint32_t handle, uint32_t status);
