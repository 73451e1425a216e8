// Position cache files through write, retrieval, count and clear, in a private mount namespace
// ("/var/log/gnss" on a tmpfs; needs root). Two kinds of input, chosen by bit 4 of the first
// byte:
//
// Files of any content. Input: u8 options, u16 table length, u16 page-file length, u8 records in
// the message, u8 range type, u16 maximum, u32 start time, then the table bytes, the page-file
// bytes and the records. Options: bit 0 puts both magics in the header and the page numbers into
// the ring, bit 1 gives every whole page its right checksum, bit 2 leaves the page file out,
// bit 3 the table.
//
// A sealed cache (header, entries and page checksums all as the writer leaves them) against a
// model of its ring of 200 pages of 31 records. Input: u8 options, u16 records already stored
// (modulo 6400, so that the ring can have wrapped), then up to 16 messages of u8 n (modulo 70),
// u8 time step, u16 how far back a start time lies, and n records of 32 bytes. Every record gets a
// later time than the one before. After each message: the count is the model's (growing by n until
// the ring wraps), the stored records come back in order, a request from the first new record's
// time gives exactly the new records, and one from the start time given gives the model's records
// from there on, none before it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GnssSandbox.h"
#include "LbsOsaTrace.h"
#include "gnm48PosCUtils.h"

namespace {

bool g_Ready = false;
// Every trace line of the manager, formatted and dropped (standard output is /dev/null).
const LbsOsaTraceModuleCfg kGnmTraces{LBS_OSA_DEST_APPL, 0, 0x1F};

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

// One stored record as the model keeps it: its 32 bytes.
typedef std::array<uint8_t, GNM_POS_CACHE_REC_SIZE> Rec;

uint32_t TimeOf(const Rec& r) {
    return uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
}

// The ring as the writer must leave it: pages 1 to 200 of up to 31 records, the page written
// last and the pages in use.
struct Model {
    static constexpr uint16_t kPages = 200;
    static constexpr size_t kPerPage = 31;
    std::vector<std::vector<Rec>> pages = std::vector<std::vector<Rec>>(kPages + 1);
    uint16_t latest = 0, inUse = 0;
    bool wrapped = false;  // a page has been written over

    void write(const std::vector<Rec>& recs) {
        // A latest page with room is filled first; every other page is begun afresh.
        bool fresh = latest == 0 || pages[latest].size() == kPerPage;
        size_t i = 0;
        while (i < recs.size()) {
            if (fresh) {
                if (latest == kPages) {
                    latest = 1;
                } else {
                    if (latest >= inUse) ++inUse;
                    ++latest;
                }
                wrapped = wrapped || !pages[latest].empty();
                pages[latest].clear();
            }
            while (pages[latest].size() < kPerPage && i < recs.size())
                pages[latest].push_back(recs[i++]);
            fresh = true;
        }
    }
    uint16_t oldest() const {
        return inUse < kPages || latest == kPages ? 1 : uint16_t(latest + 1);
    }
    // Pages in ring order, oldest first.
    std::vector<uint16_t> order() const {
        std::vector<uint16_t> v;
        if (latest == 0) return v;
        for (uint16_t p = oldest();; p = p == kPages ? 1 : uint16_t(p + 1)) {
            v.push_back(p);
            if (p == latest) break;
        }
        return v;
    }
    // The stored records from the oldest on, at most 200.
    std::vector<Rec> recent() const { return fromTime(0); }
    size_t count() const {
        size_t n = 0;
        for (uint16_t p = 1; p <= inUse; ++p) n += pages[p].size();
        return n;
    }
    // Records from start time t on, at most 200: from the oldest when t is not after the oldest
    // page's start, else from the first record not before t in the first page whose stop time is
    // not before t (or the latest page), when t lies within that page; else none.
    std::vector<Rec> fromTime(uint32_t t) const {
        const std::vector<uint16_t> ring = order();
        if (ring.empty() || pages[ring.front()].empty()) return {};
        size_t at = 0;  // position of the first page to read in the ring
        size_t slot = 0;
        if (t > TimeOf(pages[ring.front()].front())) {
            while (at + 1 < ring.size() && TimeOf(pages[ring[at]].back()) < t) ++at;
            const std::vector<Rec>& recs = pages[ring[at]];
            if (t < TimeOf(recs.front()) || t > TimeOf(recs.back())) return {};
            while (TimeOf(recs[slot]) < t) ++slot;
        }
        std::vector<Rec> v;
        for (; at < ring.size() && v.size() < GNM_POS_CACHE_MAX_RETRIEVE; ++at, slot = 0) {
            const std::vector<Rec>& recs = pages[ring[at]];
            for (; slot < recs.size() && v.size() < GNM_POS_CACHE_MAX_RETRIEVE; ++slot)
                v.push_back(recs[slot]);
        }
        return v;
    }
};

// What the client must get for a stored record: the fields that pass unchanged or by an integer
// rule (the time, items P1 to P5, the altitude and the speed in km/h x 1000 / 3600).
bool SameRecord(const GnmPosCacheAppRecord& got, const Rec& r) {
    const uint16_t speed = uint16_t(r[18] | r[19] << 8);
    return got.v_Tag == 0x3F && got.v_UtcTime == TimeOf(r) && got.v_ItemP1 == r[4] &&
           got.v_Altitude == int16_t(uint16_t(r[16] | r[17] << 8)) &&
           got.v_Speed == (speed == 0xFFFF ? 0xFFFF : uint16_t(uint32_t(speed) * 1000 / 3600)) &&
           got.v_ItemP2 == r[20] && got.v_ItemP3 == uint16_t(r[22] | r[23] << 8) &&
           got.v_ItemP4 == r[29] && got.v_ItemP5 == r[30];
}

void CheckRetrieval(uint32_t rangeType, uint32_t start, const std::vector<Rec>& want,
                    const char* what) {
    const GnmPosCacheRequest req = {rangeType, 0, start};
    GnmPosCacheAppRecord* recs = nullptr;
    uint16_t count = 0;
    uint32_t result = 99;
    Gnm5_34RetrieveAndSendPosCacheData(&req, &recs, &count, &result);
    std::string w = what;
    Check(count == want.size(), (w + ": number of records").c_str());
    Check(result == (want.empty() ? GNM_POS_CACHE_RES_NONE : GNM_POS_CACHE_RES_COMPLETE),
          (w + ": result").c_str());
    for (uint16_t i = 0; i < count; ++i) {
        Check(SameRecord(recs[i], want[i]), (w + ": record content or order").c_str());
        if (rangeType == GNM_POS_CACHE_RANGE_FROM_TIME && start > 0)
            Check(recs[i].v_UtcTime >= start, (w + ": record before the start time").c_str());
    }
    free(recs);
}

// Writes both files for the model's ring: the header, an entry per page in use and the pages
// with their checksums.
void Seal(const Model& m) {
    std::vector<uint8_t> lut(
        GNM_POS_CACHE_LUT_HDR_SIZE + GNM_POS_CACHE_PAGE_INFO_SIZE * Model::kPages, 0);
    PutLe(&lut, 0, 4, GNM_POS_CACHE_MAGIC);
    PutLe(&lut, 4, 2, m.latest);
    PutLe(&lut, 6, 2, m.inUse);
    PutLe(&lut, 8, 4, GNM_POS_CACHE_MAGIC);
    std::vector<uint8_t> pages(size_t(GNM_POS_CACHE_PAGE_SIZE) * Model::kPages, 0);
    for (uint16_t p = 1; p <= m.inUse; ++p) {
        const std::vector<Rec>& recs = m.pages[p];
        const size_t e = 16 * size_t(p) - 4;
        PutLe(&lut, e, 2, p);
        PutLe(&lut, e + 4, 4, TimeOf(recs.front()));
        PutLe(&lut, e + 8, 4, TimeOf(recs.back()));
        PutLe(&lut, e + 12, 2, uint32_t(recs.size()));
        lut[e + 14] = recs.size() == Model::kPerPage ? 1 : 0;
        uint8_t* page = pages.data() + size_t(p - 1) * GNM_POS_CACHE_PAGE_SIZE;
        page[2] = uint8_t(recs.size());
        for (size_t i = 0; i < recs.size(); ++i)
            memcpy(page + 4 + GNM_POS_CACHE_REC_SIZE * i, recs[i].data(), GNM_POS_CACHE_REC_SIZE);
        uint32_t sum = 0;
        for (size_t i = 2; i < GNM_POS_CACHE_PAGE_SIZE; ++i) sum += page[i];
        page[0] = uint8_t(sum);
        page[1] = uint8_t(sum >> 8);
    }
    Put(GNM_POS_CACHE_LUT_FILE, lut);
    Put(GNM_POS_CACHE_PAGE_FILE, pages);
}

void RunModel(Reader in) {
    // Trace lines would only cost time here (inputs of files of any content format them all).
    const LbsOsaTraceModuleCfg quiet{LBS_OSA_DEST_NONE, 0, 0};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &quiet);
    Model model;
    uint32_t t = 1000000000u;
    auto fill = [&](const std::vector<uint8_t>& bytes, uint8_t step) {
        Rec r{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), r.size()), r.begin());
        t += 1u + step;
        for (int i = 0; i < 4; ++i) r[size_t(i)] = uint8_t(t >> (8 * i));
        return r;
    };
    auto write = [&](const std::vector<Rec>& recs) {
        GnmPosCacheRecordMsg msg;
        memset(&msg, 0, sizeof msg);
        msg.v_NumRec = uint8_t(recs.size());
        for (size_t i = 0; i < recs.size(); ++i)
            memcpy(msg.a_Records[i], recs[i].data(), GNM_POS_CACHE_REC_SIZE);
        Check(Gnm15_06WriteRecords(&msg) == (recs.empty() ? 0 : 1), "write result");
        model.write(recs);
    };
    // The records before: up to a little more than the ring holds, so that the messages after
    // them meet the wrap. Their files are laid out here as the writer leaves them.
    const uint16_t stored = in.take<uint16_t>() % 6400;
    std::vector<Rec> old;
    for (uint16_t i = 0; i < stored; ++i)
        old.push_back(fill({uint8_t(i), uint8_t(i >> 8), 0, 0, 7}, 0));
    model.write(old);
    Seal(model);
    uint16_t count = 0;
    Gnm15_14GetNumRecords(&count);
    Check(count == model.count(), "count of the sealed cache");
    for (int messages = 0; in.left > 0 && messages < 16; ++messages) {
        const uint8_t n = in.take<uint8_t>() % (GNM_POS_CACHE_MSG_MAX_RECS + 1);
        const uint8_t step = in.take<uint8_t>();
        const uint16_t back = in.take<uint16_t>();
        std::vector<Rec> recs;
        for (uint8_t i = 0; i < n; ++i)
            recs.push_back(fill(in.bytes(GNM_POS_CACHE_REC_SIZE), step));
        const size_t before = model.count();
        write(recs);
        Gnm15_14GetNumRecords(&count);
        Check(count == model.count(), "count");
        if (!model.wrapped) Check(count == before + n, "count not grown by the records written");
        CheckRetrieval(GNM_POS_CACHE_RANGE_RECENT, 0, model.recent(), "stored records");
        if (n > 0)
            CheckRetrieval(GNM_POS_CACHE_RANGE_FROM_TIME, TimeOf(recs[0]), recs, "new records");
        const uint32_t start = t > back ? t - back : 1;
        CheckRetrieval(GNM_POS_CACHE_RANGE_FROM_TIME, start, model.fromTime(start),
                       "records from a start time");
    }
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
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &kGnmTraces);
    LbsOsaTrace_UpdateAllowedInfo(1);
    Gnm15_00PosCacheinit();
    g_Ready = g_MaxNumPage == 200;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_Ready) return 0;
    Reader in{data, size};
    const uint8_t options = in.take<uint8_t>();
    if ((options & 0x10) != 0) {
        RunModel(in);
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &kGnmTraces);
        return 0;
    }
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
