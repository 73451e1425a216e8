#pragma once
// Transport buffer manager: three byte rings that carry whole Zx frames between the chip link and
// its consumers, in one static pool behind one lock. Each write calls the ring's callback, still
// inside the lock, so that the consumer learns how many bytes to read.
#include <cstdint>

enum {
    TMBUF_CHIP_TO_GNM = 0,
    TMBUF_GNM_TO_CHIP = 1,
    TMBUF_CHIP_TO_DBG = 2,
    TMBUF_NUM_RINGS = 3,
};

enum {
    TMBUF_SRC_GNM = 0,
    TMBUF_SRC_HAL = 1,
};

#define TMBUF_RING_SIZE 61440u
#define TMBUF_POOL_WORDS 23043u
#define TMBUF_GUARD_WORD 0x89ABCDEF89ABCDEFull

struct tmBufMgtStruct;

// Called after every write, inside the ring lock: it must not call the ring functions again.
typedef void (*tmBufMgt_WriteCb)(uint8_t source, uint16_t length, uint16_t writePos,
                                 struct tmBufMgtStruct* ring);

typedef struct tmBufMgtStruct {
    uint8_t* p_Base;
    tmBufMgt_WriteCb p_WriteCb;
    uint16_t u16_WritePos;
    uint16_t u16_ReadPos;
    uint16_t u16_Size;
    uint16_t u16_Fill;
} tmBufMgtStruct;

extern const uint16_t gBufStreamMaxSize[TMBUF_NUM_RINGS];
extern uint64_t gBufAlloc[TMBUF_POOL_WORDS];
extern tmBufMgtStruct gBufMgtStruct[TMBUF_NUM_RINGS];

// Lays out the pool (a guard word before each ring), clears positions, fills and callbacks, and
// creates the lock. Called once at system start, before any callback is registered.
void tmBufMgt_Init(void);

// Sets (or with null clears) the ring's write callback. 0, or 1 for a ring above 2.
uint8_t tmBufMgt_RegCb(uint8_t ring, tmBufMgt_WriteCb callback);

// Appends length bytes and calls the ring's callback with (source, length, new write position,
// ring), all under the lock. Returns 0; 1 when nothing was written: a ring above 2, rings not
// laid out, null data, not enough free space (checked under the same lock), or a lock failure.
uint8_t tmBufMgt_WriteData(uint8_t source, uint8_t ring, const uint8_t* data, uint16_t length);

// Removes length bytes into dest, under the lock. A null dest changes nothing and gives 0, whatever
// the length. Returns 0; 1 for a ring above 2, rings not laid out, a length above the fill, or a
// lock failure.
uint8_t tmBufMgt_ReadAndUpdate(uint8_t ring, uint8_t* dest, uint16_t length);

// Stores size minus fill in *freeBytes. 0, or 1 for a ring above 2 or a null output.
uint8_t tmBufMgt_GetBufAvSpace(uint8_t ring, uint16_t* freeBytes);
