// Arbitrary decoded class 'X' records through the dispatcher, as the receive path hands them on.
// An input is a series of records, each a byte that picks the message letter and the chip, a u16
// length and that many bytes of the record; they are handled in turn, starting from an empty NV
// directory and no restore, so that backups can find the files earlier ones left.
//
// Every frame the handlers put on ring 1 must decode as the chip decodes it. At the end the chip
// asks for its GNC sectors and ME variable data back (acknowledging each sector), and what comes
// back must be what a model of the two files says the backups left: each stored sector, in
// sector order, with its data, and the ME variable data with its bytes.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GnmChipMsgHandlers.h"
#include "GnmNvRecords.h"
#include "gnm03HwStatus.h"
#include "gnm08RxData.h"
#include "gnm12NvDir.h"
#include "gnm12NvStore.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

std::string g_Dir;

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_Dir, ec);
}

struct SentFrame {
    uint8_t hdr[3];
    std::vector<uint8_t> record;  // the host record, as the chip decodes the frame
};

// Takes everything on ring 1; each frame there must decode.
std::vector<SentFrame> DrainRing() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
    std::vector<SentFrame> out;
    for (size_t off = 0; off < b.size();) {
        if (b.size() - off < PLC_ZX_HDR_LEN) __builtin_trap();
        const size_t len = PLC_ZX_HDR_LEN + size_t(b[off + 5] | b[off + 6] << 8) + 1;
        if (b.size() - off < len) __builtin_trap();
        SentFrame f;
        f.record.assign(PLC_HOST_REC_MAX, 0);
        uint16_t pos = 0;
        PlcResult res;
        if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, b.data() + off, uint16_t(len), f.record.data(),
                              &pos, &res, f.hdr) != E_PLC_NO_ERR)
            __builtin_trap();
        out.push_back(f);
        off += len;
    }
    return out;
}

// What the backups must have left in the NV directory.
struct NvModel {
    // "GNSS_PNV.bin": header and the data of each stored sector by id.
    bool pnv = false;
    uint32_t version = 0;
    uint16_t totalSize = 0;
    uint8_t count = 0;
    std::map<uint8_t, std::vector<uint8_t>> sectors;
    // "GNSS_MNV.bin".
    bool mnv = false;
    std::vector<uint8_t> me;

    void sector(const GnmNvSector& s) {
        // Sectors the table or the sector record cannot hold are dropped.
        if (s.u8_NumSectors > GNM_NV_MAX_SECTORS || s.u8_SectorId >= s.u8_NumSectors ||
            s.u16_SectorSize > GNM_NV_SECTOR_MAX)
            return;
        const std::vector<uint8_t> data(s.a_Data, s.a_Data + s.u16_SectorSize);
        const auto it = sectors.find(s.u8_SectorId);
        const bool sameFile = pnv && version == s.u32_Version && totalSize == s.u16_TotalSize &&
                              count == s.u8_NumSectors;
        if (sameFile && (it == sectors.end() || it->second.size() == data.size())) {
            sectors[s.u8_SectorId] = data;  // in place, or appended
            return;
        }
        // The file is started again with this sector alone.
        pnv = true;
        version = s.u32_Version;
        totalSize = s.u16_TotalSize;
        count = s.u8_NumSectors;
        sectors.clear();
        sectors[s.u8_SectorId] = data;
    }
    void meData(uint32_t offset, const uint8_t* data, uint32_t length) {
        // Pieces beyond what a restore can send back are refused whole.
        if (offset > GNM_ME_VAR_MAX || length > GNM_ME_VAR_MAX - offset) return;
        mnv = true;
        if (length == 0) return;
        if (me.size() < offset + length) me.resize(offset + length, 0);
        memcpy(me.data() + offset, data, length);
    }
};

uint32_t U32(const std::vector<uint8_t>& r, size_t at) {
    uint32_t v;
    memcpy(&v, r.data() + at, sizeof v);
    return v;
}

// The restores the chip asks for at the end, against the model.
void CheckRestores(const NvModel& model, uint8_t* record) {
    Gnm12_46ClearNvStoreData();
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision.u32_ProductId = 256;
    memset(record, 0, GNM_RX_DECODE_BUF_LEN);
    record[0] = GNM_X_RESTORE_GNC | GNM_X_RESTORE_ME_VAR;
    const uint8_t q[3] = {'X', 'Q', 0};
    Gnm08_79HandleXMessages(record, q);
    std::vector<SentFrame> sent = DrainRing();
    std::vector<GnmXGncData> sectors;
    bool meSeen = false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentFrame& f = sent[i];
        if (f.hdr[1] == 'v') {
            // Two zero bytes lead the data, and the length counts them.
            if (meSeen) __builtin_trap();
            meSeen = true;
            const size_t n = model.mnv ? model.me.size() : 0;
            const bool restorable = n >= 1 && n <= GNM_ME_VAR_RESTORE_MAX;
            const uint32_t length = U32(f.record, offsetof(GnmXRestoreData, u32_Length));
            if (length != (restorable ? n + 2 : 0)) __builtin_trap();
            const size_t data = offsetof(GnmXRestoreData, a_Data);
            if (restorable && (f.record[data] != 0 || f.record[data + 1] != 0 ||
                               memcmp(f.record.data() + data + 2, model.me.data(), n) != 0))
                __builtin_trap();
        }
        if (f.hdr[1] != 'c') continue;
        GnmXGncData c;
        memcpy(&c, f.record.data(), sizeof c);
        if (c.u8_Content != GNM_X_CONTENT_SECTOR) continue;
        sectors.push_back(c);
        // The chip acknowledges each sector; the next follows.
        memset(record, 0, GNM_RX_DECODE_BUF_LEN);
        record[0] = ' ';
        record[1] = c.u8_SeqNum;
        const uint8_t ack[3] = {'X', 'C', 0};
        Gnm08_79HandleXMessages(record, ack);
        const std::vector<SentFrame> more = DrainRing();
        sent.insert(sent.end(), more.begin(), more.end());
    }
    if (!meSeen) __builtin_trap();
    // Every stored sector with data, in sector order, each once.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> want;
    for (const auto& s : model.sectors)
        if (!s.second.empty()) want.push_back(s);
    if (!model.pnv) want.clear();
    if (sectors.size() != want.size()) __builtin_trap();
    for (size_t i = 0; i < sectors.size(); ++i) {
        const GnmNvSector& s = sectors[i].u.sector;
        if (sectors[i].u8_SeqNum != i + 1 || s.u8_SectorId != want[i].first ||
            s.u32_Version != model.version || s.u16_TotalSize != model.totalSize ||
            s.u8_NumSectors != model.count || s.u16_SectorSize != want[i].second.size() ||
            memcmp(s.a_Data, want[i].second.data(), want[i].second.size()) != 0)
            __builtin_trap();
    }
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
    Gnm12_46ClearNvStoreData();
    DrainRing();
    static const char kLetters[] = "CENQMTVPUIZ";
    // The decoder's buffer.
    static uint8_t record[GNM_RX_DECODE_BUF_LEN];
    NvModel model;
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
        if (Gnm12_70IsNvChip()) {
            if (hdr[1] == 'N') {
                GnmXGncData gnc;
                memcpy(&gnc, record, sizeof gnc);
                if (gnc.u8_Content != GNM_X_CONTENT_RTC) model.sector(gnc.u.sector);
            } else if (hdr[1] == 'E') {
                const GnmXMeBackup* me = reinterpret_cast<const GnmXMeBackup*>(record);
                model.meData(me->u16_Offset, me->a_Data, me->u32_Length);
            }
        }
        Gnm08_79HandleXMessages(record, hdr);
        DrainRing();
    }
    CheckRestores(model, record);
    Gnm12_46ClearNvStoreData();
    return 0;
}
