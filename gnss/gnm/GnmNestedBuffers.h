#pragma once
// Buffers that a message payload points to belong to the receiving handler, which frees them
// also when it ignores the message. The owners of such payloads list them here by id.
#include <cstdint>

typedef void (*GnmNestedFreeFn)(void* p_Payload);

typedef struct GnmNestedFreeRow {
    uint32_t msgId;
    GnmNestedFreeFn p_Free;
} GnmNestedFreeRow;

// Closed by a row with a null function.
extern const GnmNestedFreeRow g_GnmNestedFreeTable[];

// Frees and clears the nested buffers of the payload when its id is listed; nothing otherwise.
void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload);
