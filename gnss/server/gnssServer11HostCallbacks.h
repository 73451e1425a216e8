#pragma once
// GNM's answers to a client's hardware status and host capability requests, on GNM's thread.
// The handle given to GNM is the client's socket handle (GnssServer03_19GetSocketHandle).
#include <cstdint>

#include "gnm30HostCap.h"

void gnssServer11_00HwInitStatusCb(uint32_t status, uint32_t socketHandle,
                                   const GnmHwStatusReport* report);
#define GNSS_SERVER_CAP_RSP_BYTES 112u

// Trims the client's service bits 0x1, 0x2, 0x4 and 0x8 to the host's and sends
// GNSS_SOCKET_CLIENT_CAP_RSP (request id 1); nothing for a failed answer or a client that left.
void gnssServer11_01HostCapabilityCb(uint32_t status, uint32_t socketHandle,
                                     const GnmHostCapability* cap);
