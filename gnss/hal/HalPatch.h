#pragma once
// Patch, settings and configuration downloads: the stop-and-wait download of the Tessel PG1
// chip, the windowed fast download of every other chip with the chip-buffers query, the block
// reply handlers and the slim-patch unload.
#include <cstdint>
#include <cstdio>

#define HAL_SAW_BLOCK_DATA 2036u   // file bytes per stop-and-wait block
#define HAL_FAST_BLOCK_DATA 2034u  // file bytes per fast-download block
#define HAL_PATCH_WAIT_MS 500u
#define HAL_FAST_ATTEMPTS 3

enum {
    HAL_BLOCK_NOT_SENT = 0,
    HAL_BLOCK_SENT = 1,
    HAL_BLOCK_SENT_LAST_IN_WINDOW = 2,
    HAL_BLOCK_ACKED = 3,
    HAL_BLOCK_REFUSED = 4,
};

typedef struct HalPatchDnldResp {
    uint8_t u8_MsgId;
    uint8_t u8_Cpu;
    uint8_t u8_Status;
    uint16_t u16_BlockId;
    uint8_t u8_Byte9;
} HalPatchDnldResp;

typedef struct HalFastPatchContext {
    uint8_t u8_WindowSize;
    uint8_t u8_ChipBuffers;
    uint32_t u32_TotalSize;
    FILE* p_File;
    uint16_t u16_BlockCount;
    uint32_t* p_BlockStates;
} HalFastPatchContext;

typedef struct HalChipBuffersResp {
    uint8_t u8_Buffers;
    uint8_t u8_Status;
} HalChipBuffersResp;

extern HalPatchDnldResp g_PatchDnldResp;
extern uint16_t g_StatusResponse;
extern HalFastPatchContext g_FastPatchContext;
extern HalChipBuffersResp g_ChipBuffersResp;

// Download length of an open settings file, counted from byte 0 (header included), where it
// leaves the file; 0 when the header is unreadable or claims more than the file holds.
uint32_t Hal19_GetSsfFileLength(FILE* file);
int32_t Hal19_TesselPatchDnld(const char* path, uint8_t cpu, uint8_t letter);
void Hal19_HandlePatchResp(const uint8_t* frame, uint16_t length);
int32_t Hal19_UnloadSlimPatch(uint8_t cpu, uint8_t letter);
void Hal19_HandleUnloadResp(const uint8_t* frame, uint16_t length);
int32_t Hal19_GetChiBuffers(void);
void Hal19_HandleBufferResp(const uint8_t* frame, uint16_t length);

void Hal08_SetQuillet2AvaialbleBuffers(uint8_t buffers);
int32_t Hal08_FastPatchDnld(const char* path, uint8_t cpu, uint8_t letter);
int32_t Hal08_SingleAckPatchDnld(const char* path, uint8_t cpu, uint8_t letter);
void Hal08_HandleSingleAck(uint8_t cpu, uint8_t letter, uint16_t blockId, uint8_t status);
// Builds block blockId of n file bytes (read from the context's file) into frame; its length,
// or 0 when the file gave fewer bytes.
uint16_t Hal08_GetPatchPacket(uint8_t* frame, uint16_t blockId, uint32_t n, uint8_t cpu,
                              uint8_t letter);
int32_t Hal08_FastPatchDnldExit(int32_t result);
