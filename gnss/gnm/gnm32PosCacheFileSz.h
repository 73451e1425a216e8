#pragma once
// Size limit of the position cache files, as the platform configuration gives it.
#include <cstdint>

#define GNM_POS_CACHE_DEFAULT_FILE_SZ 204800u

// Bytes, from the platform configuration; a stored 0 is replaced there by the default.
uint32_t Gnm32_22GetPosCacheFileSz(void);
