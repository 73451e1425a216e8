#pragma once
// Test mode: the client holding capability 0x1 exchanges raw Zx frames with the chip; GNM's
// answers go back to that client.
#include <cstdint>

#include "agpscodec.h"
#include "gnm03HwStatus.h"

#define GNSS_CAPABILITY_TEST_MODE_BIT 0x1u

// Rows 70 and 71 of the dispatcher.
uint32_t gnssServer06_10SendZxCmd(const SocketCommand* command, int32_t socket);
uint32_t gnssServer06_11TmHwStatus(const SocketCommand* command, int32_t socket);
// GNM's thread.
void gnssServer06_00TmHwInitStatusCb(uint32_t status, uint32_t handle,
                                     const GnmHwStatusReport* report);
void gnssServer06_01SendTMResponse(uint32_t type, const uint8_t* data, uint16_t length);
