#pragma once
// Chip settings: the configuration payloads built from the platform's chip settings block, and
// the settings update command that sends one to a CPU.
#include <cstdint>

#define HAL_PAYLOAD_MAX 2034u

// Each builder fills out (at least HAL_PAYLOAD_MAX bytes) and *length.
void Hal12_TesselX0ConstructPEConfPayload(const uint8_t* block, uint16_t* length, uint8_t* out);
void Hal12_BrindleConstructPEConfPayload(const uint8_t* block, uint16_t* length, uint8_t* out);
void Hal12_BrindleConstructMEConfPayload(const uint8_t* block, uint16_t* length, uint8_t* out);
void Hal12_VantaConstructPEConfPayload(const uint8_t* block, uint16_t* length, uint8_t* out);
void Hal12_VantaConstructMEConfPayload(const uint8_t* block, uint16_t* length, uint8_t* out);

int32_t Hal20_UpdateSSFConfTesselx(const uint8_t* block, uint8_t cpu);
int32_t Hal20_UpdateSSFConfBrindle(const uint8_t* block, uint8_t cpu);
int32_t Hal20_UpdateSSFConfVanta(const uint8_t* block, uint8_t cpu);
void Hal20_HandleSSFUpdate(const uint8_t* frame, uint16_t length);
