#pragma once
// Synchronous Gnm_* calls. The caller puts the address of a status of its own into the request,
// posts it to GNM and waits on g_GnmSem2; the handler writes the status and posts the semaphore
// exactly once on every path. One thread makes such calls at a time (the socket server thread).
#include <cstdint>

#include "gnm00GnmSem.h"

// Posts the payload (GNM to GNM) and waits until the handler has written the caller's status and
// released it; a signal does not end the wait. False at once when the post was refused: nobody
// will answer, and the messaging service has freed the payload (not the buffers it points to).
bool Gnm00_PostAndWait(uint32_t msgId, void* p_Payload);

// Handler side: writes the status through the pointer (when there is one) and releases the
// caller.
void Gnm00_ReleaseCaller(uint32_t* p_Status, uint32_t status);

// The status pointer that a synchronous request of this id carries; null for an id that is not
// a synchronous request (or no payload).
uint32_t* Gnm00_SyncStatusPtr(uint32_t msgId, void* p_Payload);

// Handlers that answer any synchronous request: the entry trace, the payload's nested buffers
// freed, the status through the request's own pointer and the caller released. A refusal of a
// state that needs the chip answers 4.
struct AgpsFsmObject;
void Gnm00_RefuseChipNotStarted(AgpsFsmObject* p_Obj, const char* nameIfNull);
