// Size limit of the position cache files, read by the cache file code.
#include "gnm32PosCacheFileSz.h"

#include "gnm32PltfmCfg.h"

uint32_t Gnm32_22GetPosCacheFileSz(void) {
    if (g_PltfmConfig.cfg.u32_PosCacheMaxSize == 0)
        g_PltfmConfig.cfg.u32_PosCacheMaxSize = GNM_POS_CACHE_DEFAULT_FILE_SZ;
    return g_PltfmConfig.cfg.u32_PosCacheMaxSize;
}
