#pragma once
// Buffers that a message payload points to belong to the receiving handler, which frees them
// also when it ignores the message. Which payloads have them, and the function that frees them,
// is told by the blocks column of GNM_MSG_LIST (GnmMsgList.h).
#include <cstdint>

typedef void (*GnmNestedFreeFn)(void* p_Payload);

// Frees and clears the nested buffers of the payload when its id has them; nothing otherwise.
void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload);
