// Arbitrary contents of the NV and calibration files through the restores that read them: the
// first input byte picks the file ("GNSS_PNV.bin", "GNSS_RTC.bin", "GNSS_MNV.bin",
// "GNSS_MEC.bin", or "GNSS_WPC.bin" and "GNSS_MEC.bin" split at the second byte), the rest is
// the file. The sector restore is driven to its end by the chip's answers; every frame sent goes
// through the encoder into ring 1, which is emptied again.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gnm03HwStatus.h"
#include "gnm12NvDir.h"
#include "gnm12NvStore.h"
#include "gnm12XoCalib.h"
#include "tmBufMgt.h"

namespace {

std::string g_Dir;

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_Dir, ec);
}

void Write(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(g_Dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void DrainRing() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
}

void Init() {
    char tmpl[] = "/tmp/gnm-nvfuzz.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    g_Dir = tmpl;
    atexit(RemoveDir);
    Gnm12_00SetNVDir(g_Dir.c_str(), uint32_t(g_Dir.size()));
    Gnm12_02SetCalibDir(g_Dir.c_str(), uint32_t(g_Dir.size()));
    tmBufMgt_Init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        Init();
        init = true;
    }
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    ++data;
    --size;
    // Both chip kinds read the calibration differently.
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision.u32_ProductId = (pick & 0x80) ? 5 : 256;
    g_HWStatus.revision.u32_PMajor = 2;
    for (const char* n :
         {"GNSS_PNV.bin", "GNSS_RTC.bin", "GNSS_MNV.bin", "GNSS_MEC.bin", "GNSS_WPC.bin"})
        unlink((g_Dir + "/" + n).c_str());
    switch ((pick & 0x7F) % 5) {
        case 0: {
            Write("GNSS_PNV.bin", data, size);
            Gnm12_41RestorePG2GncNvData();
            // At most one sector a step: 64 steps end any restore.
            for (int i = 0; i < 70 && g_Gnm_PG2NVStoreData.u8_InProgress; ++i) {
                Gnm12_47HandlePG2GncNVRestoreAck(g_Gnm_PG2NVStoreData.u8_NumSent);
                DrainRing();
            }
            if (g_Gnm_PG2NVStoreData.u8_InProgress) abort();
            break;
        }
        case 1:
            Write("GNSS_RTC.bin", data, size);
            Gnm12_42RestorePG2GncRTC();
            break;
        case 2:
            Write("GNSS_MNV.bin", data, size);
            Gnm12_44RestorePG2VarMENv();
            break;
        case 3:
            Write("GNSS_MEC.bin", data, size);
            Gnm12_43RestorePG2XO(GNM_XO_PART_FIXED_ME);
            break;
        default: {
            const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
            Write("GNSS_WPC.bin", data, cut);
            Write("GNSS_MEC.bin", data + cut, size - cut);
            Gnm12_43RestorePG2XO(GNM_XO_PART_WP);
            Gnm12_43RestorePG2XO(GNM_XO_PART_FIXED_ME);
            break;
        }
    }
    Gnm12_46ClearNvStoreData();
    DrainRing();
    return 0;
}
