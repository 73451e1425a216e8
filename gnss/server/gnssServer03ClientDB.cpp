// The client table, used by the socket thread, the command handlers and GNM's callbacks.
#include "gnssServer03ClientDB.h"

#include <cstring>

#include "PorticoSync.h"
#include "gnm00ApiHandler.h"
#include "gnssServer11Capability.h"
#include "gnssServerTrace.h"

#define FREE_ENTRY \
    { -1, 0u, 0u, {}, 0u }

ClientDbEntry sClientDB[GNSS_SERVER_MAX_CLIENTS] = {
    FREE_ENTRY, FREE_ENTRY, FREE_ENTRY, FREE_ENTRY, FREE_ENTRY, FREE_ENTRY,
    FREE_ENTRY, FREE_ENTRY, FREE_ENTRY, FREE_ENTRY, FREE_ENTRY,
};

namespace {

OSA_LinuxCriticalSection v_ClientDbLock;
uint32_t v_ConnectionCount = 0;  // under the lock

class DbLock {
public:
    DbLock() { OSA_LinuxEnterCriticalSection(&v_ClientDbLock); }
    ~DbLock() { OSA_LinuxExitCriticalSection(&v_ClientDbLock); }
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
};

// Unique among all slots of all entries, never 0, the same each time the slot is taken.
uint32_t SlotHandle(uint32_t index, uint32_t slot) {
    return index * GNSS_SERVER_MAX_REQUESTS + slot + 1u;
}

void FreeEntry(ClientDbEntry* e) {
    memset(e, 0, sizeof *e);
    e->fd = -1;
}

// Caller holds the lock.
ClientDbEntry* FindEntry(int32_t fd) {
    if (fd < 0) return nullptr;
    for (ClientDbEntry& e : sClientDB) {
        if (e.fd == fd) return &e;
    }
    return nullptr;
}

ClientRequestSlot* FindSlot(ClientDbEntry* e, uint32_t requestId) {
    for (ClientRequestSlot& s : e->requests) {
        if (s.requestId == requestId) return &s;
    }
    return nullptr;
}

}  // namespace

void GnssServer03_00InitClientDB(void) {
    DbLock lock;
    for (ClientDbEntry& e : sClientDB) FreeEntry(&e);
}

bool GnssServer03_10FindFreeClientIndex(uint8_t* index) {
    {
        DbLock lock;
        for (uint32_t i = 0; i < GNSS_SERVER_MAX_CLIENTS; ++i) {
            if (sClientDB[i].fd == -1) {
                if (index != nullptr) *index = uint8_t(i);
                return true;
            }
        }
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_10: No Free Client Slot available!");
    return false;
}

uint32_t GnssServer03_17AddClient(uint8_t index, int32_t fd) {
    if (index >= GNSS_SERVER_MAX_CLIENTS || fd < 0) return 0;
    DbLock lock;
    ClientDbEntry& e = sClientDB[index];
    if (e.fd != -1) return 0;
    FreeEntry(&e);
    if (++v_ConnectionCount == 0) ++v_ConnectionCount;
    e.fd = fd;
    e.connection = v_ConnectionCount;
    return e.connection;
}

bool GnssServer03_02RemoveClientFromDB(int32_t fd) {
    DbLock lock;
    ClientDbEntry* e = FindEntry(fd);
    if (e == nullptr) return false;
    FreeEntry(e);
    return true;
}

int32_t GnssServer03_07FindClientIndex(int32_t fd) {
    {
        DbLock lock;
        ClientDbEntry* e = FindEntry(fd);
        if (e != nullptr) return int32_t(e - sClientDB);
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_07: Client Information not in Database!");
    return -1;
}

uint32_t GnssServer03_18FindClientConnection(int32_t fd) {
    DbLock lock;
    ClientDbEntry* e = FindEntry(fd);
    return e != nullptr ? e->connection : 0u;
}

bool GnssServer03_03MapRequestHandle(int32_t fd, uint32_t requestId, uint32_t* handle) {
    bool known = false;
    bool duplicate = false;
    {
        DbLock lock;
        ClientDbEntry* e = FindEntry(fd);
        if (e != nullptr) {
            known = true;
            // Free slots hold request id 0, so 0 is always found here and never mapped.
            duplicate = FindSlot(e, requestId) != nullptr;
            if (!duplicate) {
                for (uint32_t s = 0; s < GNSS_SERVER_MAX_REQUESTS; ++s) {
                    ClientRequestSlot& slot = e->requests[s];
                    if (slot.inUse != 0) continue;
                    slot.requestId = requestId;
                    slot.inUse = 1;
                    slot.handle = SlotHandle(uint32_t(e - sClientDB), s);
                    if (handle != nullptr) *handle = slot.handle;
                    return true;
                }
                return false;
            }
        }
    }
    if (!known) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_03: Client Information not in Database!");
    } else if (duplicate) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: ReqId(%d) Already Exists on this Fd(%d).",
                     "GnssServer03_03MapRequestHandle", int(requestId), int(fd));
    }
    return false;
}

bool GnssServer03_04UnMapRequestHandle(int32_t fd, uint32_t requestId) {
    {
        DbLock lock;
        ClientDbEntry* e = FindEntry(fd);
        ClientRequestSlot* slot = e != nullptr ? FindSlot(e, requestId) : nullptr;
        if (slot != nullptr) {
            memset(slot, 0, sizeof *slot);
            return true;
        }
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Request not found in DB - ReqId(%d) + Fd(%d).",
                 "GnssServer03_04UnMapRequestHandle", int(requestId), int(fd));
    return false;
}

uint32_t GnssServer03_05FindRequestHandle(int32_t fd, uint32_t requestId) {
    {
        DbLock lock;
        ClientDbEntry* e = FindEntry(fd);
        if (e != nullptr) {
            ClientRequestSlot* slot = FindSlot(e, requestId);
            return slot != nullptr ? slot->handle : 0u;
        }
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_05: Client Information not in Database!");
    return 0;
}

uint32_t GnssServer03_29FindStartedHandle(int32_t fd, uint32_t requestId) {
    const uint32_t handle = GnssServer03_05FindRequestHandle(fd, requestId);
    if (handle == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING,
                     "***** No Service has Started with Request Id [%d] ******", int(requestId));
    }
    return handle;
}

bool GnssServer03_06FindClientFdReqId(uint32_t handle, int32_t* fd, uint32_t* requestId,
                                      uint32_t* connection) {
    // A handle is only ever given to the slot its value names (SlotHandle), so that slot is the
    // one place it can be: asked once per delivered fix, the lookup reads it directly.
    if (handle != 0u && handle <= GNSS_SERVER_MAX_CLIENTS * GNSS_SERVER_MAX_REQUESTS) {
        DbLock lock;
        const ClientDbEntry& e = sClientDB[(handle - 1u) / GNSS_SERVER_MAX_REQUESTS];
        const ClientRequestSlot& s = e.requests[(handle - 1u) % GNSS_SERVER_MAX_REQUESTS];
        if (e.fd != -1 && s.inUse != 0 && s.handle == handle) {
            if (fd != nullptr) *fd = e.fd;
            if (requestId != nullptr) *requestId = s.requestId;
            if (connection != nullptr) *connection = e.connection;
            return true;
        }
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_06: Information not in Database!");
    return false;
}

void GnssServer03_09RemoveAllRequest(int32_t fd) {
    uint32_t handles[GNSS_SERVER_MAX_REQUESTS];
    uint32_t slots[GNSS_SERVER_MAX_REQUESTS];
    uint32_t count = 0;
    uint32_t connection = 0;
    {
        DbLock lock;
        ClientDbEntry* e = FindEntry(fd);
        if (e == nullptr) return;
        connection = e->connection;
        for (uint32_t s = 0; s < GNSS_SERVER_MAX_REQUESTS; ++s) {
            if (e->requests[s].requestId == 0) continue;
            handles[count] = e->requests[s].handle;
            slots[count] = s;
            ++count;
        }
    }
    // GNM may look the handles up from its own thread while it handles the stops.
    for (uint32_t i = 0; i < count; ++i) Gnm_ServiceStopReq(handles[i]);
    DbLock lock;
    ClientDbEntry* e = FindEntry(fd);
    if (e == nullptr || e->connection != connection) return;
    for (uint32_t i = 0; i < count; ++i) {
        ClientRequestSlot& slot = e->requests[slots[i]];
        if (slot.handle == handles[i]) memset(&slot, 0, sizeof slot);
    }
}

int32_t GnssServer03_08FindClientCapability(uint32_t bits) {
    {
        DbLock lock;
        for (uint32_t i = 0; i < GNSS_SERVER_MAX_CLIENTS; ++i) {
            if (sClientDB[i].fd != -1 && (sClientDB[i].capabilityMask & bits) != 0) {
                return int32_t(i);
            }
        }
    }
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "GnssServer03_08: Client Information not in Database!");
    return -1;
}

bool GnssServer03_11FindClientCapDuplicate(int32_t fd, uint32_t bits) {
    DbLock lock;
    for (const ClientDbEntry& e : sClientDB) {
        if (e.fd != -1 && e.fd != fd && (e.capabilityMask & bits) != 0) return true;
    }
    return false;
}

bool GnssServer03_12ClientCapCheck(int32_t fd, uint32_t bits) {
    DbLock lock;
    const ClientDbEntry* e = FindEntry(fd);
    return e != nullptr && (e->capabilityMask & bits) != 0;
}

bool GnssServer03_24SetClientMasks(int32_t fd, uint32_t capabilityMask, uint32_t serviceMask) {
    DbLock lock;
    ClientDbEntry* e = FindEntry(fd);
    if (e == nullptr) return false;
    e->capabilityMask = capabilityMask;
    e->serviceMask = serviceMask;
    return true;
}

bool GnssServer03_13ClientServiceCheck(int32_t fd, uint32_t bits) {
    DbLock lock;
    const ClientDbEntry* e = FindEntry(fd);
    return e != nullptr && (e->serviceMask & bits) != 0;
}

bool GnssServer03_25GetClientCapability(uint8_t index, int32_t* fd, uint32_t* capabilityMask) {
    if (index >= GNSS_SERVER_MAX_CLIENTS) return false;
    DbLock lock;
    const ClientDbEntry& e = sClientDB[index];
    if (e.fd == -1) return false;
    if (fd != nullptr) *fd = e.fd;
    if (capabilityMask != nullptr) *capabilityMask = e.capabilityMask;
    return true;
}

bool GnssServer03_27TrimClientServices(int32_t fd, uint32_t connection, uint32_t hostServices,
                                       uint32_t* capabilityMask, uint32_t* serviceMask) {
    const uint32_t k_HostOffered = 0x1u | 0x2u | 0x4u | 0x8u;
    DbLock lock;
    ClientDbEntry* e = FindEntry(fd);
    if (e == nullptr || connection == 0 || e->connection != connection) return false;
    e->serviceMask &= ~(k_HostOffered & ~hostServices);
    if (capabilityMask != nullptr) *capabilityMask = e->capabilityMask;
    if (serviceMask != nullptr) *serviceMask = e->serviceMask;
    return true;
}

void gnssServer03_16RemoveCbBasedOnCapability(int32_t fd) {
    const int32_t index = GnssServer03_07FindClientIndex(fd);
    if (index >= 0) GnssServer11_13RemoveCapability(uint8_t(index));
}

uint32_t GnssServer03_19GetSocketHandle(int32_t fd) {
    if (fd < 0 || fd > 0xFFFF) return 0;
    DbLock lock;
    const ClientDbEntry* e = FindEntry(fd);
    if (e == nullptr) return 0;
    return ((e->connection & 0xFFFFu) << 16) | uint32_t(fd);
}

bool GnssServer03_20FindSocketHandle(uint32_t socketHandle, int32_t* fd, uint32_t* connection) {
    const int32_t socket = int32_t(socketHandle & 0xFFFFu);
    if (fd != nullptr) *fd = socket;
    if (connection != nullptr) *connection = 0;
    DbLock lock;
    const ClientDbEntry* e = FindEntry(socket);
    if (e == nullptr || (e->connection & 0xFFFFu) != (socketHandle >> 16)) return false;
    if (connection != nullptr) *connection = e->connection;
    return true;
}

void GnssServer03_21LockDB(void) {
    OSA_LinuxEnterCriticalSection(&v_ClientDbLock);
}

void GnssServer03_22UnlockDB(void) {
    OSA_LinuxExitCriticalSection(&v_ClientDbLock);
}

bool GnssServer03_23IsClientCurrentLocked(int32_t fd, uint32_t connection) {
    const ClientDbEntry* e = FindEntry(fd);
    return e != nullptr && connection != 0 && e->connection == connection;
}
