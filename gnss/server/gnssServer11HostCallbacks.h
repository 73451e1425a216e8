#pragma once
// GNM's answers to a client's hardware status and host capability requests, on GNM's thread.
// The handle given to GNM is the client's socket handle (GnssServer03_19GetSocketHandle).
#include <cstdint>

#include "gnm30HostCap.h"

void gnssServer11_00HwInitStatusCb(uint32_t status, uint32_t socketHandle,
                                   const GnmHwStatusReport* report);
void gnssServer11_01HostCapabilityCb(uint32_t status, uint32_t socketHandle,
                                     const GnmHostCapability* cap);
