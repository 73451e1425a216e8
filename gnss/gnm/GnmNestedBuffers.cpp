#include "GnmNestedBuffers.h"

// Payloads that carry nested buffers join this table as their messages are served.
const GnmNestedFreeRow g_GnmNestedFreeTable[] = {
    {0u, nullptr},
};

void Gnm01_FreeNestedBuffers(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    for (const GnmNestedFreeRow* row = g_GnmNestedFreeTable; row->p_Free != nullptr; ++row) {
        if (row->msgId == msgId) {
            row->p_Free(p_Payload);
            return;
        }
    }
}
