#pragma once
// Texts of the HAL error codes.
#include <cstdint>

const char* Hal02_GetErrCodeStr(int32_t code);
