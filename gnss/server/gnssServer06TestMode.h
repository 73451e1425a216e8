#pragma once
// The test client's side of the server: GNM's test-mode answers go to the client that holds
// capability 0x1, and the XO calibration commands.
#include <cstdint>

#include "agpscodec.h"

#define GNSS_SERVER_CAP_TEST_MODE 0x1u

// GNM's test-mode callback (on GNM's thread): type 0 a chip frame (RECV_ZX_CMD_RESP), 2 hardware
// status not OK (HW_STATUS_ASYNC_NOK, no payload), 3 the XO calibration read
// (READ_XO_CALIB_RESP).
void gnssServer06_01SendTMResponse(uint32_t type, const uint8_t* data, uint16_t length);

// GNSS_SOCKET_STORE_XO_CALIB: u32 kind, then kind 0 the WP part (8 bytes at 4) and the ME part
// (12 at 12), kind 1 the ME part (20 at 24). Only a client holding capability 0x1 may store.
uint32_t gnssServer06_10StoreXoCalib(const SocketCommand* command, int32_t socket);
// GNSS_SOCKET_READ_XO_CALIB: the answer follows as READ_XO_CALIB_RESP.
uint32_t gnssServer06_11ReadXoCalib(const SocketCommand* command, int32_t socket);
