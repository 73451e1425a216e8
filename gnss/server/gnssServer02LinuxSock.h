#pragma once
// The client socket "/tmp/gnss": its thread sets the socket up, gives up root and then serves up
// to 11 clients, reading their frames and handing them to the dispatcher, until a stop signal.
#include <signal.h>

#include <cstdint>

#include "PorticoDaemonUser.h"

#define GNSS_SERVER_SOCKET_PATH "/tmp/gnss"
#define GNSS_SERVER_UID PORTICO_DAEMON_UID
#define GNSS_SERVER_LISTEN_BACKLOG 11
// Largest payload length accepted from a client: above the largest fixed payload a client sends
// (6284) and the longest raw chip frame (2048).
#define GNSS_SERVER_RECV_LIMIT 8192u
// A frame whose first byte has arrived must be complete within this time.
#define GNSS_SERVER_FRAME_TIMEOUT_MS 1000u
// Frames of one client dispatched in one pass of the connection loop; what else has arrived is
// read in later passes, so that no client holds the others.
#define GNSS_SERVER_FRAMES_PER_PASS 1u

// SIGTERM, SIGINT, SIGHUP and SIGQUIT stop the daemon in order: blocked in the main thread before
// any other starts (every thread inherits the mask), they are taken by the connection loop, which
// then ends. Unblocked again in the main thread once the stop has begun, so that a second one
// ends the process at once.
void gnssServer_BlockStopSignals(void);
void gnssServer_UnblockStopSignals(void);
// The set of those stop signals.
void gnssServer_StopSignalSet(sigset_t* set);
// Starts the socket server thread and waits for it. Returns 1 when the thread cannot start or
// the set-up or the switch to the daemon's user fails, 0 once the loop has ended on a stop
// signal; the caller stops the modules and ends the process with that code.
int32_t gnssServer_Start(void);
// Closes every client and the listener and exits 0.
void gnssServer_Stop(void);

// Entry of the socket server thread: set-up, user switch, connection loop. 0 when the loop
// ended, 1 when the set-up or the user switch failed.
int32_t gnssServer02_00InitSock(void);
// Closes every client socket and the listener.
void gnssServer02_01DeInitSock(void);
// The connection loop.
void FdHandler(void);

// Work for one epoll event of a client socket: the client's turn of this pass (what has arrived
// of its frame is kept, at most GNSS_SERVER_FRAMES_PER_PASS frames are dispatched); ends the
// client on a read error, or on a hang-up once nothing more is waiting.
void gnssServer02_02ClientEvent(int32_t fd, uint32_t events);
// The turn of every client whose bytes may still be waiting (the edge-triggered registration
// reports no new event for them) and that had no turn in this pass; ends the pass. True when
// such a client remains.
bool gnssServer02_04ServeReadyClients(void);
// Ends the clients whose started frame is still not complete at its time limit. Returns how long
// the loop may wait for events: 0 when a client is ready, else the milliseconds to the next
// time limit, -1 when no frame is started.
int32_t gnssServer02_05ExpireFrames(void);
// Ends a client: out of epoll, its services stopped, its entry freed, its socket closed.
void gnssServer02_03EndClient(int32_t fd);
// Sets O_NONBLOCK; false (traced) when that fails.
bool FdSetNonBlock(int32_t fd);
// Receives what has arrived of n bytes without waiting, adding the count to *received. False
// when the peer closed or the socket failed.
bool GnssServer03_01RecvData(int32_t socket, uint8_t* buffer, uint32_t n, uint32_t* received);
