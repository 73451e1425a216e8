#pragma once
// The client table: which sockets are connected, what each client registered, and which of its
// request ids has an open service under which GNM handle. One lock guards the table; every
// operation holds it for its own duration only, never across a Gnm_* call.
#include <cstdint>

#define GNSS_SERVER_MAX_CLIENTS 11u
#define GNSS_SERVER_MAX_REQUESTS 256u

typedef struct ClientRequestSlot {
    uint32_t requestId;  // 0 in a free slot
    uint32_t inUse;
    uint32_t handle;  // the slot's own GNM handle while taken, 0 when free
} ClientRequestSlot;

typedef struct ClientDbEntry {
    int32_t fd;  // -1: entry free
    uint32_t capabilityMask;
    uint32_t serviceMask;
    ClientRequestSlot requests[GNSS_SERVER_MAX_REQUESTS];
    // Count of the accept that filled the entry (never 0 while in use). A descriptor number is
    // reused by later clients; the count tells them apart, so nothing meant for a client that
    // has left reaches the next one.
    uint32_t connection;
} ClientDbEntry;

extern ClientDbEntry sClientDB[GNSS_SERVER_MAX_CLIENTS];

void GnssServer03_00InitClientDB(void);
// First free entry; false (traced) when all are taken.
bool GnssServer03_10FindFreeClientIndex(uint8_t* index);
// Fills the free entry with an accepted socket; returns its connection count, 0 when the entry
// is not free.
uint32_t GnssServer03_17AddClient(uint8_t index, int32_t fd);
// Frees the first entry with that socket; false when none has it.
bool GnssServer03_02RemoveClientFromDB(int32_t fd);
// Index of the entry with that socket, else -1 (traced).
int32_t GnssServer03_07FindClientIndex(int32_t fd);
// Connection count of the socket's entry; 0 when no entry has it.
uint32_t GnssServer03_18FindClientConnection(int32_t fd);

// Takes a slot for the request id and gives its handle; false when the client is unknown, the id
// is 0 or already in one of its slots, or all 256 slots are taken.
bool GnssServer03_03MapRequestHandle(int32_t fd, uint32_t requestId, uint32_t* handle);
// Frees the slot holding the request id; false (traced) when there is none.
bool GnssServer03_04UnMapRequestHandle(int32_t fd, uint32_t requestId);
// Handle of the request id's slot; 0 when none.
uint32_t GnssServer03_05FindRequestHandle(int32_t fd, uint32_t requestId);
// GnssServer03_05FindRequestHandle for a command that needs a started service: 0 is traced.
uint32_t GnssServer03_29FindStartedHandle(int32_t fd, uint32_t requestId);
// Socket, request id and connection count of the taken slot with that handle. Outputs stay as
// the caller set them when none matches; connection may be null.
bool GnssServer03_06FindClientFdReqId(uint32_t handle, int32_t* fd, uint32_t* requestId,
                                      uint32_t* connection);
// Stops the service of every request slot of the client (Gnm_ServiceStopReq outside the lock),
// then clears those slots.
void GnssServer03_09RemoveAllRequest(int32_t fd);

// Index of the first entry whose capability mask shares a bit with bits, else -1 (traced).
int32_t GnssServer03_08FindClientCapability(uint32_t bits);
// True when an entry with another socket holds any of the bits.
bool GnssServer03_11FindClientCapDuplicate(int32_t fd, uint32_t bits);
// True when the client's capability (service) mask has any of the bits; false for an unknown fd.
bool GnssServer03_12ClientCapCheck(int32_t fd, uint32_t bits);
// Stores a client's capability and service masks; false for an unknown fd.
bool GnssServer03_24SetClientMasks(int32_t fd, uint32_t capabilityMask, uint32_t serviceMask);
bool GnssServer03_13ClientServiceCheck(int32_t fd, uint32_t bits);
// Socket and capability mask of an entry in use; false for a free entry or a bad index.
bool GnssServer03_25GetClientCapability(uint8_t index, int32_t* fd, uint32_t* capabilityMask);
// Clears the service bits among 0x1, 0x2, 0x4 and 0x8 that the host does not offer, for the
// client that holds the socket under that connection count, and gives its masks afterwards;
// false when that client has left.
bool GnssServer03_27TrimClientServices(int32_t fd, uint32_t connection, uint32_t hostServices,
                                       uint32_t* capabilityMask, uint32_t* serviceMask);
// Withdraws the callbacks registered for the client's capabilities (nothing calls it: the
// registrations outlive their client, and the capability routing drops what has no holder).
void gnssServer03_16RemoveCbBasedOnCapability(int32_t fd);

// What GNM is given as a client's socket: the descriptor in the low 16 bits, the low 16 bits of
// the connection count above it. 0 for an unknown socket or one above 0xFFFF.
uint32_t GnssServer03_19GetSocketHandle(int32_t fd);
// Socket and connection count of a socket handle; connection 0 when that connection has left.
bool GnssServer03_20FindSocketHandle(uint32_t socketHandle, int32_t* fd, uint32_t* connection);

// The transmitter holds the lock from its check to the end of its send, so that the socket it
// checked cannot be closed and handed to a new client in between.
void GnssServer03_21LockDB(void);
void GnssServer03_22UnlockDB(void);
// With the lock held: true while the socket still belongs to that connection.
bool GnssServer03_23IsClientCurrentLocked(int32_t fd, uint32_t connection);
