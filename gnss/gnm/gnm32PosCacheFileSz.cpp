#include "gnm32PosCacheFileSz.h"

// GNM keeps no platform configuration record yet, so the record's default size is the size.
uint32_t Gnm32_22GetPosCacheFileSz(void) {
    return GNM_POS_CACHE_DEFAULT_FILE_SZ;
}
