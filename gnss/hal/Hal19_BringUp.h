#pragma once
// Chip family bring-up sequences, run by the patch phase of the start on the HAL thread.
#include <cstdint>

int32_t Hal19_PatchDnldPG1(int32_t* initCode);
// resumed false: first half, true: second half after the calibration-complete event.
int32_t Hal19_PatchDnldPG2(int32_t* initCode, bool resumed);
int32_t Hal19_PatchDnldBrindel(int32_t* initCode);
int32_t Hal19_PatchDnldVanta(int32_t* initCode);
