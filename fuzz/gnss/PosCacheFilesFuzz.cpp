// Position cache files of any content through write, retrieval, count and clear, in a private
// mount namespace ("/var/log/gnss" on a tmpfs; needs root).
//
// Input: u8 options, u16 table length, u16 page-file length, u8 records in the message, u8 range
// type, u16 maximum, u32 start time, then the table bytes, the page-file bytes and the records.
// Options: bit 0 puts both magics in the header and the page numbers into the ring, bit 1 gives
// every whole page its right checksum, bit 2 leaves the page file out, bit 3 the table.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GnssSandbox.h"
#include "LbsOsaTrace.h"
#include "gnm48PosCUtils.h"

namespace {

bool g_Ready = false;

struct Reader {
    const uint8_t* p;
    size_t left;
    template <typename T>
    T take() {
        T v{};
        const size_t n = left < sizeof v ? left : sizeof v;
        memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
    std::vector<uint8_t> bytes(size_t n) {
        if (n > left) n = left;
        std::vector<uint8_t> v(p, p + n);
        p += n;
        left -= n;
        return v;
    }
};

void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "position cache invariant broken: %s\n", what);
        abort();
    }
}

void Put(const char* path, const std::vector<uint8_t>& data) {
    FILE* f = fopen(path, "wb");
    if (f == nullptr) abort();
    if (!data.empty() && fwrite(data.data(), 1, data.size(), f) != data.size()) abort();
    fclose(f);
}

void PutLe(std::vector<uint8_t>* b, size_t off, size_t n, uint32_t v) {
    for (size_t i = 0; i < n; ++i) (*b)[off + i] = uint8_t(v >> (8 * i));
}

// Every check of one retrieval; returns the number of records.
uint16_t Retrieve(uint32_t rangeType, uint16_t max, uint32_t start) {
    const GnmPosCacheRequest req = {rangeType, max, start};
    GnmPosCacheAppRecord* recs = nullptr;
    uint16_t count = 0;
    uint32_t result = 99;
    Gnm5_34RetrieveAndSendPosCacheData(&req, &recs, &count, &result);
    Check(result <= GNM_POS_CACHE_RES_NONE, "retrieval result");
    Check(count <= GNM_POS_CACHE_MAX_RETRIEVE, "retrieval count");
    Check((count == 0) == (recs == nullptr), "records array");
    Check(count > 0 || result == GNM_POS_CACHE_RES_NONE, "no records but no result 2");
    if (max != 0) Check(count <= max, "more records than asked for");
    for (uint16_t i = 0; i < count; ++i) Check(recs[i].v_Tag == 0x3F, "record tag");
    free(recs);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) {
        fprintf(stderr, "position cache fuzzing needs its namespace: %s\n", why.c_str());
        if (getenv("CI") != nullptr) abort();
        return 0;
    }
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    LbsOsaTrace_Init();
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_APPL, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    LbsOsaTrace_UpdateAllowedInfo(1);
    Gnm15_00PosCacheinit();
    g_Ready = g_MaxNumPage == 200;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_Ready) return 0;
    Reader in{data, size};
    const uint8_t options = in.take<uint8_t>();
    const size_t lutLen = in.take<uint16_t>() % (12 + 16 * 200 + 1);
    const size_t pageLen = in.take<uint16_t>() % (8 * 1024 + 1);
    const uint8_t numRec = in.take<uint8_t>();
    const uint32_t rangeType = in.take<uint8_t>() % 4;
    const uint16_t max = in.take<uint16_t>();
    const uint32_t start = in.take<uint32_t>();
    std::vector<uint8_t> lut = in.bytes(lutLen);
    std::vector<uint8_t> pages = in.bytes(pageLen);

    if ((options & 1) != 0 && lut.size() >= 12) {
        PutLe(&lut, 0, 4, GNM_POS_CACHE_MAGIC);
        PutLe(&lut, 8, 4, GNM_POS_CACHE_MAGIC);
        PutLe(&lut, 4, 2, (lut[4] | lut[5] << 8) % 201);
        PutLe(&lut, 6, 2, (lut[6] | lut[7] << 8) % 201);
    }
    if ((options & 2) != 0) {
        for (size_t off = 0; off + 1024 <= pages.size(); off += 1024) {
            uint32_t sum = 0;
            for (size_t i = 2; i < 1024; ++i) sum += pages[off + i];
            PutLe(&pages, off, 2, uint16_t(sum));
        }
    }
    unlink(GNM_POS_CACHE_LUT_FILE);
    unlink(GNM_POS_CACHE_PAGE_FILE);
    if ((options & 8) == 0) Put(GNM_POS_CACHE_LUT_FILE, lut);
    if ((options & 4) == 0) Put(GNM_POS_CACHE_PAGE_FILE, pages);

    GnmPosCacheRecordMsg msg;
    memset(&msg, 0, sizeof msg);
    msg.v_NumRec = numRec;  // the codec keeps it to 69; more must not be read either
    const std::vector<uint8_t> recs = in.bytes(sizeof msg.a_Records);
    if (!recs.empty()) memcpy(msg.a_Records, recs.data(), recs.size());

    uint16_t count = 0;
    Gnm15_14GetNumRecords(&count);
    Check(count <= 200 * 31, "count beyond the ring");
    Retrieve(rangeType, max, start);

    const uint8_t written = Gnm15_06WriteRecords(&msg);
    Check(written <= 1, "write result");
    if (written == 1) {
        Check(Gnm15_07RetrieveLUTHeaderfromFile(), "header after a write");
        Check(g_PosCacheLutHdr.v_LatestPage >= 1, "latest page after a write");
    }
    Gnm15_14GetNumRecords(&count);
    Check(count <= 200 * 31, "count beyond the ring after a write");
    const uint16_t got = Retrieve(GNM_POS_CACHE_RANGE_RECENT, 0, 0);
    if (written == 1 && numRec > 0) Check(got > 0 || (options & 4) != 0, "written records lost");
    Retrieve(GNM_POS_CACHE_RANGE_FROM_TIME, max, start);

    Gnm15_32ClearRecords();
    Gnm15_14GetNumRecords(&count);
    Check(count == 0, "count after clearing");
    return 0;
}
