#pragma once
// GNM's fix and measurement callbacks: run on GNM's thread, find the client that asked by the
// session's handle and post what they carry to the transmitter.
#include <cstdint>

#include "gnm02Instance.h"

// GNSS_SOCKET_GNSS_UPDT_DATA layout.
#define GNSS_UPDT_DATA_SIZE 2256u
#define GNSS_UPDT_MAX_RECORDS 40u
#define GNSS_UPDT_RECORD_SIZE 56u
#define GNSS_NAVDATA_SIZE 968u
#define GNSS_NAVDATA_RECORD_SIZE 960u

void gnssServer07_00NafUpdateCb(uint32_t status, uint32_t handle, GnmFixData fix);
void gnssServer07_01GnssUpdateCb(uint32_t handle, uint32_t status, uint32_t updateType,
                                 const void* p_Data, uint32_t value);
