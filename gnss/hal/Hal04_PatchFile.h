#pragma once
// Patch, settings and configuration files under "/etc/gnss/firmware/": their names from the
// chip's identity, and the 16-bit byte sum used by every block and payload checksum.
#include <cstddef>
#include <cstdint>

#define HAL_FIRMWARE_DIR "/etc/gnss/firmware/"
#define HAL_PATCH_NAME_LEN 255u
#define HAL_PATCH_INPUT_ERROR "InputError"

// 1 when a format was applied, 0 on a refusal (name cleared or "InputError").
int Hal04_00GetPatchFile(char* name, uint8_t cpu, uint8_t letter, uint8_t major, uint8_t minor,
                         uint16_t productId);
// The three family-dependent names (configuration, emergency and normal or common patch): the
// product id picks the family, the product text is how the name spells it.
void Hal04_SetConfigPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                        uint8_t minor, const char* prod, const char* key);
void Hal04_SetEmerMEPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                        uint8_t minor, const char* prod, const char* key);
void Hal04_SetCommonMEPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                          uint8_t minor, const char* prod, const char* key);
// 0 SPE, 1 SLC.
void Hal04_SetMEPatchTypeNextInit(uint32_t type);
int Hal04_ComputeChecksum(const uint8_t* data, uint32_t len);
uint32_t Hal04_GetStrLen(const char* text);
// Builds the name of (cpu, letter) for the identified chip; false when there is no file to open
// (refused, "InputError" or an empty name).
bool Hal04_GetChipPatchFile(char* name, uint8_t cpu, uint8_t letter);
