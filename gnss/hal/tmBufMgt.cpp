// Transport buffer manager: the rings that carry Zx frames from the reader thread to GNM and the
// debug-log manager, and from GNM to the HAL handlers.
#include "tmBufMgt.h"

#include <cstdio>
#include <cstring>

#include "PorticoSync.h"

const uint16_t gBufStreamMaxSize[TMBUF_NUM_RINGS] = {TMBUF_RING_SIZE, TMBUF_RING_SIZE,
                                                     TMBUF_RING_SIZE};
uint64_t gBufAlloc[TMBUF_POOL_WORDS];
tmBufMgtStruct gBufMgtStruct[TMBUF_NUM_RINGS];

namespace {

OSA_LinuxCriticalSection v_Critic;
bool v_CriticCreated;

bool Enter(const char* function) {
    if (OSA_LinuxEnterCriticalSection(&v_Critic) != 0) {
        printf("%s: Enter Critical Section fail.\n", function);
        return false;
    }
    return true;
}

bool Exit(const char* function) {
    if (OSA_LinuxExitCriticalSection(&v_Critic) != 0) {
        printf("%s: Exit Critical Section fail.\n", function);
        return false;
    }
    return true;
}

}  // namespace

void tmBufMgt_Init(void) {
    uint32_t word = 0;
    for (uint32_t ring = 0; ring < TMBUF_NUM_RINGS; ++ring) {
        if (word >= TMBUF_POOL_WORDS - 1) return;  // the pool cannot hold this ring
        gBufAlloc[word] = TMBUF_GUARD_WORD;
        tmBufMgtStruct* r = &gBufMgtStruct[ring];
        r->p_Base = reinterpret_cast<uint8_t*>(&gBufAlloc[word + 1]);
        r->p_WriteCb = nullptr;
        r->u16_WritePos = 0;
        r->u16_ReadPos = 0;
        r->u16_Size = gBufStreamMaxSize[ring];
        r->u16_Fill = 0;
        word += 1 + gBufStreamMaxSize[ring] / 8;
    }
    if (v_CriticCreated) return;  // the lock outlives a second layout
    if (OSA_LinuxInitCriticalSection(&v_Critic) != 0) {
        printf("%s : Init Critical Section for v_Critic failed!\n", "tmBufMgt_Init");
        return;
    }
    v_CriticCreated = true;
}

uint8_t tmBufMgt_RegCb(uint8_t ring, tmBufMgt_WriteCb callback) {
    if (ring >= TMBUF_NUM_RINGS) return 1;
    if (!Enter("tmBufMgt_RegCb")) return 1;
    gBufMgtStruct[ring].p_WriteCb = callback;
    Exit("tmBufMgt_RegCb");
    return 0;
}

uint8_t tmBufMgt_WriteData(uint8_t source, uint8_t ring, const uint8_t* data, uint16_t length) {
    if (ring >= TMBUF_NUM_RINGS) {
        printf("%s: unknown ring %u, %u bytes not written\n", "tmBufMgt_WriteData", ring, length);
        return 1;
    }
    if (data == nullptr && length != 0) return 1;
    if (!Enter("tmBufMgt_WriteData")) return 1;
    tmBufMgtStruct* r = &gBufMgtStruct[ring];
    uint16_t room = static_cast<uint16_t>(r->u16_Size - r->u16_Fill);
    if (r->p_Base == nullptr || length > room) {
        // Writing anyway would overwrite bytes the reader has not taken yet.
        Exit("tmBufMgt_WriteData");
        printf("%s: ring %u has room for %u bytes, %u bytes not written\n", "tmBufMgt_WriteData",
               ring, r->p_Base == nullptr ? 0u : room, length);
        return 1;
    }
    uint32_t pos = r->u16_WritePos;
    if (pos + length <= r->u16_Size) {
        if (length != 0) memcpy(r->p_Base + pos, data, length);
    } else {
        uint32_t first = r->u16_Size - pos;
        memcpy(r->p_Base + pos, data, first);
        memcpy(r->p_Base, data + first, length - first);
    }
    r->u16_Fill = static_cast<uint16_t>(r->u16_Fill + length);
    r->u16_WritePos = static_cast<uint16_t>((pos + length) % r->u16_Size);
    if (r->p_WriteCb != nullptr) r->p_WriteCb(source, length, r->u16_WritePos, r);
    return Exit("tmBufMgt_WriteData") ? 0 : 1;
}

uint8_t tmBufMgt_ReadAndUpdate(uint8_t ring, uint8_t* dest, uint16_t length) {
    if (ring >= TMBUF_NUM_RINGS) return 1;
    // A null destination takes nothing out, whatever the length.
    if (dest == nullptr) return 0;
    if (!Enter("tmBufMgt_ReadAndUpdate")) return 1;
    tmBufMgtStruct* r = &gBufMgtStruct[ring];
    uint8_t result = 0;
    if (r->p_Base == nullptr || length > r->u16_Fill) {
        // Reading more than was written would hand out stale bytes and break the fill count.
        result = 1;
    } else if (length != 0) {
        uint32_t pos = r->u16_ReadPos;
        if (pos + length > r->u16_Size) {
            uint32_t first = r->u16_Size - pos;
            memcpy(dest, r->p_Base + pos, first);
            memcpy(dest + first, r->p_Base, length - first);
        } else {
            memcpy(dest, r->p_Base + pos, length);
        }
        r->u16_Fill = static_cast<uint16_t>(r->u16_Fill - length);
        r->u16_ReadPos = static_cast<uint16_t>((pos + length) % r->u16_Size);
    }
    Exit("tmBufMgt_ReadAndUpdate");
    if (result != 0) {
        printf("%s: ring %u holds fewer than %u bytes, nothing read\n", "tmBufMgt_ReadAndUpdate",
               ring, length);
    }
    return result;
}

uint8_t tmBufMgt_GetBufAvSpace(uint8_t ring, uint16_t* freeBytes) {
    if (ring >= TMBUF_NUM_RINGS || freeBytes == nullptr) return 1;
    // Taken under the lock as well: the fill changes on other threads.
    if (!Enter("tmBufMgt_GetBufAvSpace")) return 1;
    *freeBytes = static_cast<uint16_t>(gBufMgtStruct[ring].u16_Size - gBufMgtStruct[ring].u16_Fill);
    Exit("tmBufMgt_GetBufAvSpace");
    return 0;
}
