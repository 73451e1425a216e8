#pragma once
// Small HAL commands to the chip (soft reset, baud change, host state) with their reply
// handlers, which run on the reader thread.
#include <cstdint>

typedef struct HalResetResp {
    uint8_t u8_Cpu;
    uint8_t u8_ResetType;
    uint8_t u8_Status;
} HalResetResp;

typedef struct HalBaudResp {
    uint8_t u8_Status;
    uint32_t u32_Baud;
} HalBaudResp;

extern HalResetResp g_Quillet2ResetResp;
extern HalResetResp g_Marrith2ResetResp;
extern HalBaudResp g_BaudResp;
extern uint8_t g_RespStatus;

int32_t Hal17_SoftReset(uint8_t cpu, uint8_t resetType);
void Hal17_HandleReset(const uint8_t* frame, uint16_t length);
int32_t Hal18_BaudConfig(uint32_t baud);
void Hal18_HandleBaudResp(const uint8_t* frame, uint16_t length);
void Hal21_SendHostStatusHandler(const uint8_t* hostState);
void Hal21_HandleHostState(const uint8_t* frame, uint16_t length);
