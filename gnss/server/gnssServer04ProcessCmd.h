#pragma once
// Command dispatcher on the socket server thread: decodes the frames of one received buffer,
// runs each command's handler and answers every command with exactly one GNSS_SOCKET_STATUS.
#include <cstdint>

#include "agpscodec.h"

// Decodes and dispatches the frames in buffer, stopping at its end or at the first frame that
// does not decode.
void gnssServer04_00ProcessData(const uint8_t* buffer, int32_t socket, uint32_t size);
// Checks the payload length against the command table, runs the command's row and sends the
// status with the command's request id.
void gnssServer04_01ProcessCmd(const SocketCommand* command, int32_t socket);
// Releases what the decoder allocated for the command.
void gnssServer04_02ReleaseCommand(SocketCommand* command);

// A row's handler: returns the status for the client.
typedef uint32_t (*gnssServer04CmdHandler)(const SocketCommand* command, int32_t socket);

typedef struct gnssServer04CmdRow {
    uint32_t command;
    gnssServer04CmdHandler handler;
} gnssServer04CmdRow;

// Commands the server refuses: UNSUPPORTED SERVICE.
uint32_t gnssServer04_03Refused(const SocketCommand* command, int32_t socket);

// Service start and stop (gnssServer04ServiceCmds).
uint32_t gnssServer04_10ServiceStart(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_11ApplicationIdStart(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_12ServiceStop(const SocketCommand* command, int32_t socket);

// Fix and update registrations (gnssServer04FixCmds).
uint32_t gnssServer04_13PeriodicFix(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_14PeriodicFix2(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_15SingleShotFix(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_16SsPeriodicUpdate(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_17PeriodicUpdate(const SocketCommand* command, int32_t socket);

// Host-side commands (gnssServer04HostCmds).
uint32_t gnssServer08_21CellInfoInd(const SocketCommand* command, int32_t socket);
// A client's WLAN access point (312 bytes) and SIM state (7 bytes) for location services
// (gnssServer08NetworkInfo): 0 when handed on, 2 when nothing takes the information, 1 for a
// record that cannot be used.
uint32_t gnssServer08_22WlNwInfoInd(const SocketCommand* command, int32_t socket);
uint32_t gnssServer08_23ActiveSimInfoInd(const SocketCommand* command, int32_t socket);
// Reference time (16-byte payload) and reference location (24 bytes) for location services: 0
// when posted, 1 when refused.
uint32_t gnssServer08_27SetRefTime(const SocketCommand* command, int32_t socket);
uint32_t gnssServer08_28SetRefPosition(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_30DeleteAidingData(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_31DisableGnss(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_32EnableGnss(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_33HwStatus(const SocketCommand* command, int32_t socket);
uint32_t GnssServer11_12HandleHostPwrStatus(const SocketCommand* command, int32_t socket);
uint32_t gnssServer11_12HandleBatteryStatus(const SocketCommand* command, int32_t socket);

// Client registration (gnssServer04RegisterClient).
uint32_t gnssServer04_18RegisterClient(const SocketCommand* command, int32_t socket);

// Configuration commands (gnssServer04ConfigCmds): 24 to 30, 31 and 32.
uint32_t gnssServer04_20ConfigSet(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_21SetSlpInfo(const SocketCommand* command, int32_t socket);
uint32_t gnssServer04_22GetConfig(const SocketCommand* command, int32_t socket);
