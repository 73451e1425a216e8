// Arbitrary configuration file images through GNM's checks, and those that pass into the records
// and the trace service, the printing, the configuration replies, and what is derived from them:
// the chip configuration and debug frames, the chip link's settings and the LSIM records. The
// first input byte picks the file; its bit 0x10 fixes version text and checksum, so that the
// valid path is reached too.
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GnmLsimInterface.h"
#include "LbsOsaTrace.h"
#include "gnm03HwStatus.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm32PosCacheFileSz.h"
#include "gnm33TraceCfg.h"
#include "gnm34TaTraceCfg.h"
#include "gnm35ChipCfg.h"
#include "gnm36CfgFile.h"
#include "tmBufMgt.h"

namespace {

void Reply(uint32_t, uint32_t, const void* record) {
    // Touch the reply as a client would copy it.
    volatile uint8_t sink = *static_cast<const volatile uint8_t*>(record);
    (void)sink;
}

// Takes out what the senders put into the ring towards the chip.
void DrainRing() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    static uint8_t buf[TMBUF_RING_SIZE];
    const uint16_t fill = uint16_t(TMBUF_RING_SIZE - room);
    if (fill != 0) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, buf, fill);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static bool ringsReady = false;
    if (!ringsReady) {
        tmBufMgt_Init();
        ringsReady = true;
    }
    // The chip as the revision report gives it: the bits 0x60 of the first byte pick one.
    static const uint32_t products[4] = {5, 5, 256, 3431};
    memset(&g_HWStatus, 0, sizeof g_HWStatus);
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision.u32_ProductId = products[(data[0] >> 5) & 3];
    g_HWStatus.revision.u32_PMajor = 2;
    g_HWStatus.revision.u32_SubId = (data[0] >> 5) & 1;
    const GnmCfgFile* const files[4] = {&g_GnmUserCfgFile, &g_GnmPltfmCfgFile, &g_GnmTraceCfgFile,
                                        &g_GnmTaCfgFile};
    const GnmCfgFile& file = *files[data[0] % 4];
    const bool seal = (data[0] & 0x10) != 0;
    std::vector<uint8_t> image(data + 1, data + size);
    if (seal && image.size() >= file.size) {
        memcpy(image.data(), g_Config_Ver, GNM_CFG_VERSION_LEN);
        const uint32_t c = Gnm36_01CalcChecksum(image.data(), file.size);
        for (int i = 0; i < 4; ++i) image[file.size - 4 + size_t(i)] = uint8_t(c >> (8 * i));
    }
    if (Gnm36_03CheckCfgImage(&file, image.data(), image.size()) != GNM_CFG_READ_OK) return 0;

    if (&file == &g_GnmUserCfgFile) {
        memcpy(&g_UsrConfig, image.data(), sizeof g_UsrConfig);
        Gnm31_00PrintUsrCfg("FUZZ");
        Gnm31_13GetUserCfg(1, Reply);
        GnmLsimUserCfg lsim;
        Gnm31_07BuildLsimUserCfg(&g_UsrConfig, &lsim);
        Gnm31_05SendUserCfgGnc(1);
    } else if (&file == &g_GnmPltfmCfgFile) {
        memcpy(&g_PltfmConfig, image.data(), sizeof g_PltfmConfig);
        Gnm32_00PrintPltfmCfg("FUZZ");
        Gnm32_14GetPltfmCfg(1, Reply);
        HalPltHWSettings hw;
        Gnm32_21GetHwConfig(&hw);
        GnmLsimPltfmCfg lsim;
        Gnm32_15BuildLsimPltfmCfg(&g_PltfmConfig, &lsim);
        Gnm32_10SendPltCfgGnc(1);
        (void)Gnm32_22GetPosCacheFileSz();
    } else if (&file == &g_GnmTraceCfgFile) {
        GnmTraceCfgImage trace;
        memcpy(&trace, image.data(), sizeof trace);
        Gnm33_02SaveTraceConfig(&trace, "FUZZ");
        Gnm33_16GetTraceCfg(1, Reply);
        Gnm35_10SendDbgCfgTesselx();
        LbsOsaTrace_ResetConfig();
    } else {
        memcpy(&g_TaLogConfig, image.data(), sizeof g_TaLogConfig);
        Gnm34_00PrintTaTraceCfg("FUZZ");
        Gnm34_03SendTaTraceCfg(1, Reply);
        Gnm35_13SendDbgTaCfg();
    }
    DrainRing();
    return 0;
}
