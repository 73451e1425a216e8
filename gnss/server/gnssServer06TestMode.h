#pragma once
// The test client's side of the server: GNM's test-mode answers go to the client that holds
// capability 0x1, and the XO calibration commands.
#include <cstdint>

#include "agpscodec.h"
#include "gnm03HwStatus.h"

#define GNSS_SERVER_CAP_TEST_MODE 0x1u

// GNM's test-mode callback (on GNM's thread): type 0 a chip frame (RECV_ZX_CMD_RESP), 2 hardware
// status not OK (HW_STATUS_ASYNC_NOK, no payload), 3 the XO calibration read
// (READ_XO_CALIB_RESP).
void gnssServer06_01SendTMResponse(uint32_t type, const uint8_t* data, uint16_t length);
// GNM's answer to the test client's hardware status request: HW_STATUS_RESP to the capability
// 0x1 holder, whatever the status.
void gnssServer06_00TmHwInitStatusCb(uint32_t status, uint32_t handle,
                                     const GnmHwStatusReport* report);

// GNSS_SOCKET_STORE_XO_CALIB: u32 kind, then kind 0 the WP part (8 bytes at 4) and the ME part
// (12 at 12), kind 1 the ME part (20 at 24). Only a client holding capability 0x1 may store.
uint32_t gnssServer06_10StoreXoCalib(const SocketCommand* command, int32_t socket);
// GNSS_SOCKET_READ_XO_CALIB: the answer follows as READ_XO_CALIB_RESP.
uint32_t gnssServer06_11ReadXoCalib(const SocketCommand* command, int32_t socket);
// GNSS_SOCKET_SEND_ZX_CMD: one raw Zx frame for the chip. Only a client holding capability 0x1
// may send one.
uint32_t gnssServer06_12SendZxCmd(const SocketCommand* command, int32_t socket);
// GNSS_SOCKET_TM_HW_STATUS_CMD: the answer follows as HW_STATUS_RESP.
uint32_t gnssServer06_13TmHwStatus(const SocketCommand* command, int32_t socket);
