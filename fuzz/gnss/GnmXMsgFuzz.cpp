// Arbitrary decoded class 'X' records through the dispatcher, as the receive path hands them on.
// An input is a series of records, each a byte that picks the message letter and the chip, a u16
// length and that many bytes of the record; they are handled in turn, starting from an empty NV
// directory and no restore, so that backups can find the files earlier ones left.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GnmChipMsgHandlers.h"
#include "gnm03HwStatus.h"
#include "gnm08RxData.h"
#include "gnm12NvDir.h"
#include "gnm12NvStore.h"
#include "tmBufMgt.h"

namespace {

std::string g_Dir;

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_Dir, ec);
}

void DrainRing() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        char tmpl[] = "/tmp/gnm-xfuzz.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) abort();
        g_Dir = tmpl;
        atexit(RemoveDir);
        Gnm12_00SetNVDir(g_Dir.c_str(), uint32_t(g_Dir.size()));
        Gnm12_02SetCalibDir(g_Dir.c_str(), uint32_t(g_Dir.size()));
        tmBufMgt_Init();
        init = true;
    }
    for (const auto& e : std::filesystem::directory_iterator(g_Dir))
        std::filesystem::remove(e.path());
    static const char kLetters[] = "CENQMTVPUIZ";
    // The decoder's buffer.
    static uint8_t record[GNM_RX_DECODE_BUF_LEN];
    while (size >= 3) {
        const uint8_t pick = data[0];
        size_t n = size_t(data[1] | data[2] << 8);
        data += 3;
        size -= 3;
        if (n > size) n = size;
        const uint8_t hdr[3] = {'X', uint8_t(kLetters[(pick & 0x3F) % (sizeof kLetters - 1)]), 0};
        g_HWStatus.u8_RevisionKnown = 1;
        g_HWStatus.revision.u32_ProductId = (pick & 0x80) ? 256 : 5;
        g_HWStatus.revision.u32_PMajor = (pick & 0x40) ? 2 : 1;
        memset(record, 0, sizeof record);
        memcpy(record, data, n < sizeof record ? n : sizeof record);
        data += n;
        size -= n;
        Gnm08_79HandleXMessages(record, hdr);
        DrainRing();
    }
    Gnm12_46ClearNvStoreData();
    return 0;
}
