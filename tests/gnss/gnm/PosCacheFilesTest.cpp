// Position cache files "/var/log/gnss/GNSS_LUT.txt" and "/var/log/gnss/GNSS_PAGE.txt", in the
// test's private mount namespace: layout after start-up, the page ring, retrieval, counting,
// clearing, damaged files, and a link or a FIFO in a file's place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "TraceCapture.h"
#include "gnm48PosCUtils.h"

namespace {

const char* const kLut = "/var/log/gnss/GNSS_LUT.txt";
const char* const kPage = "/var/log/gnss/GNSS_PAGE.txt";

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const char* path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

uint32_t Le(const Bytes& b, size_t off, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t(b.at(off + i)) << (8 * i);
    return v;
}

void PutLe(Bytes* b, size_t off, size_t n, uint32_t v) {
    for (size_t i = 0; i < n; ++i) (*b)[off + i] = uint8_t(v >> (8 * i));
}

// One stored record in the chip's layout.
struct Rec {
    uint32_t utc = 0;
    uint8_t p1 = 0;
    int32_t lat = 0, lon = 0;
    int16_t alt = 0;
    uint16_t speed = 0;
    uint8_t p2 = 0;
    uint16_t p3 = 0;
    uint8_t kMajor = 0, kMinor = 0, orient = 0, kAlt = 0, p4 = 0, p5 = 0;

    Bytes bytes() const {
        Bytes b(32, 0);
        PutLe(&b, 0, 4, utc);
        b[4] = p1;
        PutLe(&b, 8, 4, uint32_t(lat));
        PutLe(&b, 12, 4, uint32_t(lon));
        PutLe(&b, 16, 2, uint16_t(alt));
        PutLe(&b, 18, 2, speed);
        b[20] = p2;
        PutLe(&b, 22, 2, p3);
        b[24] = kMajor;
        b[25] = kMinor;
        b[26] = orient;
        b[27] = kAlt;
        b[29] = p4;
        b[30] = p5;
        return b;
    }
};

// Record i of a test run: UTC 1000000 + 10 i, positions that tell records apart.
Rec Numbered(uint32_t i) {
    Rec r;
    r.utc = 1000000 + 10 * i;
    r.lat = int32_t(i * 1000);
    r.lon = -int32_t(i * 7);
    r.alt = int16_t(i % 500);
    r.p3 = uint16_t(i);
    return r;
}

GnmPosCacheRecordMsg Message(const std::vector<Rec>& recs) {
    GnmPosCacheRecordMsg m;
    memset(&m, 0, sizeof m);
    m.v_Final = 1;
    m.v_NumRec = uint8_t(recs.size());
    for (size_t i = 0; i < recs.size(); ++i) memcpy(m.a_Records[i], recs[i].bytes().data(), 32);
    return m;
}

uint16_t PageSum(const Bytes& page) {
    uint32_t s = 0;
    for (size_t i = 2; i < 1024; ++i) s += page[i];
    return uint16_t(s);
}

struct Retrieved {
    std::vector<GnmPosCacheAppRecord> records;
    uint32_t result = 99;
};

Retrieved Retrieve(uint32_t rangeType, uint16_t max, uint32_t start = 0) {
    const GnmPosCacheRequest req = {rangeType, max, start};
    GnmPosCacheAppRecord* arr = reinterpret_cast<GnmPosCacheAppRecord*>(1);
    uint16_t count = 999;
    Retrieved r;
    Gnm5_34RetrieveAndSendPosCacheData(&req, &arr, &count, &r.result);
    if (count > 0) {
        EXPECT_NE(arr, nullptr);
        r.records.assign(arr, arr + count);
    } else {
        EXPECT_EQ(arr, nullptr);
    }
    free(arr);
    return r;
}

uint16_t Count() {
    uint16_t n = 999;
    Gnm15_14GetNumRecords(&n);
    return n;
}

std::vector<uint32_t> Times(const Retrieved& r) {
    std::vector<uint32_t> t;
    for (const auto& rec : r.records) t.push_back(rec.v_UtcTime);
    return t;
}

std::vector<uint32_t> NumberedTimes(uint32_t from, uint32_t n) {
    std::vector<uint32_t> t;
    for (uint32_t i = from; i < from + n; ++i) t.push_back(Numbered(i).utc);
    return t;
}

std::vector<uint32_t> Concat(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PosCacheFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("position cache tests skipped: " + why);
        m_trace.reset(new qxtest::TraceCapture);
        LbsOsaTraceModuleCfg cfg;
        LbsOsaTrace_GetModuleConfig(&cfg, LBS_OSA_TRACE_MOD_GNM);
        cfg.severity = 0x0F;
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        Gnm15_00PosCacheinit();
    }
    void TearDown() override { m_trace.reset(); }

    // Writes records numbered from..from+n-1 in messages of at most per records.
    void WriteNumbered(uint32_t from, uint32_t n, uint32_t per = GNM_POS_CACHE_MSG_MAX_RECS) {
        for (uint32_t i = from; i < from + n;) {
            std::vector<Rec> recs;
            for (; i < from + n && recs.size() < per; ++i) recs.push_back(Numbered(i));
            const GnmPosCacheRecordMsg m = Message(recs);
            ASSERT_EQ(Gnm15_06WriteRecords(&m), 1);
        }
    }

    bool Traced(const std::string& text) const {
        for (const auto& l : m_trace->lines())
            if (l.text == text) return true;
        return false;
    }

    std::unique_ptr<qxtest::TraceCapture> m_trace;
};

// Header fields of the look-up table on disk.
struct Header {
    uint32_t magic1, latest, inUse, magic2;
};
Header ReadHeader() {
    const Bytes b = ReadFile(kLut);
    return {Le(b, 0, 4), Le(b, 4, 2), Le(b, 6, 2), Le(b, 8, 4)};
}

struct Entry {
    uint32_t pageNo, zero, start, stop, numRec, full, pad;
};
Entry ReadEntry(uint32_t page) {
    const Bytes b = ReadFile(kLut);
    const size_t o = 16 * page - 4;
    return {Le(b, o, 2),      Le(b, o + 2, 2), Le(b, o + 4, 4), Le(b, o + 8, 4),
            Le(b, o + 12, 2), b.at(o + 14),    b.at(o + 15)};
}

Bytes ReadPage(uint32_t page) {
    const Bytes b = ReadFile(kPage);
    const size_t o = size_t(page - 1) * 1024;
    return Bytes(b.begin() + long(o), b.begin() + long(o + 1024));
}

}  // namespace

TEST_F(PosCacheFilesTest, AfterStartUpTheFilesAreEmpty) {
    EXPECT_EQ(g_MaxNumPage, 200);
    EXPECT_EQ(ReadFile(kLut), (Bytes{0xAA, 0xAA, 0xCC, 0xCC, 0, 0, 0, 0, 0xAA, 0xAA, 0xCC, 0xCC}));
    EXPECT_TRUE(ReadFile(kPage).empty());
    EXPECT_EQ(Count(), 0);
    for (uint32_t range : {1u, 2u}) {
        const Retrieved r = Retrieve(range, 0, 0);
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.result, 2u);
    }

    // A start-up empties whatever an earlier run left.
    WriteNumbered(0, 40);
    Gnm15_00PosCacheinit();
    EXPECT_EQ(ReadFile(kLut).size(), 12u);
    EXPECT_TRUE(ReadFile(kPage).empty());
    EXPECT_EQ(Count(), 0);
}

TEST_F(PosCacheFilesTest, ThirtyOneRecordsFillPageOneAndTheNextOpensPageTwo) {
    WriteNumbered(0, 31, 31);
    Header h = ReadHeader();
    EXPECT_EQ(h.magic1, 0xCCCCAAAAu);
    EXPECT_EQ(h.magic2, 0xCCCCAAAAu);
    EXPECT_EQ(h.latest, 1u);
    EXPECT_EQ(h.inUse, 1u);
    Entry e = ReadEntry(1);
    EXPECT_EQ(e.pageNo, 1u);
    EXPECT_EQ(e.start, Numbered(0).utc);
    EXPECT_EQ(e.stop, Numbered(30).utc);
    EXPECT_EQ(e.numRec, 31u);
    EXPECT_EQ(e.full, 1u);
    EXPECT_EQ(e.zero | e.pad, 0u);

    const Bytes page = ReadPage(1);
    EXPECT_EQ(Le(page, 0, 2), PageSum(page));
    EXPECT_EQ(Le(page, 2, 2), 31u);
    for (uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(Bytes(page.begin() + 4 + 32 * i, page.begin() + 36 + 32 * i), Numbered(i).bytes())
            << i;
    EXPECT_EQ(Bytes(page.begin() + 996, page.end()), Bytes(28, 0));
    EXPECT_EQ(Count(), 31);

    WriteNumbered(31, 1);
    h = ReadHeader();
    EXPECT_EQ(h.latest, 2u);
    EXPECT_EQ(h.inUse, 2u);
    e = ReadEntry(2);
    EXPECT_EQ(e.pageNo, 2u);
    EXPECT_EQ(e.numRec, 1u);
    EXPECT_EQ(e.full, 0u);
    EXPECT_EQ(e.start, Numbered(31).utc);
    EXPECT_EQ(e.stop, Numbered(31).utc);
    EXPECT_EQ(ReadFile(kPage).size(), 2048u);
    EXPECT_EQ(ReadFile(kLut).size(), 12u + 2 * 16);
    EXPECT_EQ(Count(), 32);
}

TEST_F(PosCacheFilesTest, OneMessageOf69FillsTwoPagesAndStartsAThirdWhichTheNextMessageTops) {
    WriteNumbered(0, 69);
    Header h = ReadHeader();
    EXPECT_EQ(h.latest, 3u);
    EXPECT_EQ(h.inUse, 3u);
    EXPECT_EQ(ReadEntry(1).numRec, 31u);
    EXPECT_EQ(ReadEntry(2).numRec, 31u);
    EXPECT_EQ(ReadEntry(2).start, Numbered(31).utc);
    EXPECT_EQ(ReadEntry(3).numRec, 7u);
    EXPECT_EQ(ReadEntry(3).full, 0u);
    EXPECT_EQ(Le(ReadPage(3), 2, 2), 7u);
    EXPECT_EQ(Count(), 69);

    // The latest page is not full: the next records go into it, in place.
    WriteNumbered(69, 5);
    h = ReadHeader();
    EXPECT_EQ(h.latest, 3u);
    EXPECT_EQ(h.inUse, 3u);
    const Entry e = ReadEntry(3);
    EXPECT_EQ(e.numRec, 12u);
    EXPECT_EQ(e.start, Numbered(62).utc);
    EXPECT_EQ(e.stop, Numbered(73).utc);
    const Bytes page = ReadPage(3);
    EXPECT_EQ(Le(page, 0, 2), PageSum(page));
    EXPECT_EQ(Bytes(page.begin() + 4 + 32 * 7, page.begin() + 4 + 32 * 8), Numbered(69).bytes());
    EXPECT_EQ(Count(), 74);
    EXPECT_EQ(Times(Retrieve(2, 0)), NumberedTimes(0, 74));
}

TEST_F(PosCacheFilesTest, PastTwoHundredPagesTheRingOverwritesPageOne) {
    WriteNumbered(0, 200 * 31, 62);
    Header h = ReadHeader();
    EXPECT_EQ(h.latest, 200u);
    EXPECT_EQ(h.inUse, 200u);
    EXPECT_EQ(ReadFile(kPage).size(), 204800u);
    const Bytes all = ReadFile(kPage);
    // Page 200 lies at byte 203776.
    EXPECT_EQ(Le(all, 203776 + 2, 2), 31u);
    EXPECT_EQ(Bytes(all.begin() + 203776 + 4, all.begin() + 203776 + 36),
              Numbered(199 * 31).bytes());
    EXPECT_EQ(Count(), 6200);

    WriteNumbered(6200, 1);
    h = ReadHeader();
    EXPECT_EQ(h.latest, 1u);
    EXPECT_EQ(h.inUse, 200u);
    const Bytes page1 = ReadFile(kPage);
    EXPECT_EQ(page1.size(), 204800u);
    EXPECT_EQ(Le(page1, 2, 2), 1u);
    EXPECT_EQ(Bytes(page1.begin() + 4, page1.begin() + 36), Numbered(6200).bytes());
    // The overwritten page is begun afresh: its old records are gone.
    EXPECT_EQ(Bytes(page1.begin() + 36, page1.begin() + 1024), Bytes(988, 0));
    EXPECT_EQ(ReadEntry(1).numRec, 1u);
    EXPECT_EQ(ReadEntry(1).start, Numbered(6200).utc);
    EXPECT_EQ(Count(), 199 * 31 + 1);

    // Oldest first: page 2 on, then the new page 1.
    EXPECT_EQ(Times(Retrieve(2, 200)), NumberedTimes(31, 200));
    const Retrieved fromTime = Retrieve(1, 40, Numbered(6180).utc);
    EXPECT_EQ(Times(fromTime), NumberedTimes(6180, 21));

    // Writing on wraps the ring again: page 2 goes next.
    WriteNumbered(6201, 31);
    h = ReadHeader();
    EXPECT_EQ(h.latest, 2u);
    EXPECT_EQ(h.inUse, 200u);
    EXPECT_EQ(ReadEntry(1).numRec, 31u);
    EXPECT_EQ(ReadEntry(2).numRec, 1u);
    EXPECT_EQ(ReadEntry(2).start, Numbered(6231).utc);
}

TEST_F(PosCacheFilesTest, PageOrderOfTheRing) {
    g_PosCacheLutHdr.v_LatestPage = 5;
    g_PosCacheLutHdr.v_NumPages = 5;
    EXPECT_EQ(Gnm15_24IncrementPageNo(3), 4);
    EXPECT_EQ(Gnm15_24IncrementPageNo(5), 0);
    EXPECT_EQ(Gnm15_25DecrementPageNo(3), 2);
    EXPECT_EQ(Gnm15_25DecrementPageNo(1), 0);
    g_PosCacheLutHdr.v_LatestPage = 7;
    g_PosCacheLutHdr.v_NumPages = 200;
    EXPECT_EQ(Gnm15_24IncrementPageNo(200), 1);
    EXPECT_EQ(Gnm15_24IncrementPageNo(8), 9);
    EXPECT_EQ(Gnm15_24IncrementPageNo(7), 0);
    EXPECT_EQ(Gnm15_25DecrementPageNo(1), 200);
}

TEST_F(PosCacheFilesTest, RecordsAreConvertedForTheClient) {
    Rec a;
    a.utc = 1500000000;
    a.p1 = 0x11;
    a.lat = 1073741824;   // 45 degrees
    a.lon = -1073741824;  // -90 degrees
    a.alt = -123;
    a.speed = 3600;
    a.p2 = 0x22;
    a.p3 = 0x3344;
    a.kMajor = 10;  // 15 m
    a.kMinor = 92;  // 64277 m
    a.orient = 45;
    a.kAlt = 20;  // 28 m
    a.p4 = 0x55;
    a.p5 = 0x66;
    Rec b;
    b.utc = 1500000001;
    b.speed = 0xFFFF;
    b.kMajor = 93;  // beyond 65535 m
    b.kMinor = 255;
    b.kAlt = 255;  // 24377 m
    Rec c;
    c.utc = 1500000002;
    c.speed = 1;
    c.lat = 2147483647;
    c.lon = INT32_MIN;
    const GnmPosCacheRecordMsg m = Message({a, b, c});
    ASSERT_EQ(Gnm15_06WriteRecords(&m), 1);
    const Retrieved r = Retrieve(2, 0);
    EXPECT_EQ(r.result, 0u);
    ASSERT_EQ(r.records.size(), 3u);
    const GnmPosCacheAppRecord& x = r.records[0];
    EXPECT_EQ(x.v_Tag, 0x3F);
    EXPECT_EQ(x.v_ItemP1, 0x11);
    EXPECT_EQ(x.v_Altitude, -123);
    EXPECT_EQ(x.v_UtcTime, 1500000000u);
    EXPECT_FLOAT_EQ(x.v_Latitude, 45.0f);
    EXPECT_FLOAT_EQ(x.v_Longitude, -90.0f);
    EXPECT_EQ(x.v_Speed, 1000);
    EXPECT_EQ(x.v_ItemP3, 0x3344);
    EXPECT_EQ(x.v_SemiMajorUnc, 15);
    EXPECT_EQ(x.v_SemiMinorUnc, 64277);
    EXPECT_EQ(x.v_ItemP2, 0x22);
    EXPECT_EQ(x.v_Orientation, 90);
    EXPECT_EQ(x.v_AltUnc, 28);
    EXPECT_EQ(x.v_ItemP4, 0x55);
    EXPECT_EQ(x.v_ItemP5, 0x66);
    EXPECT_EQ(x.v_Zero, 0);
    const GnmPosCacheAppRecord& y = r.records[1];
    EXPECT_EQ(y.v_Speed, 0xFFFF);
    EXPECT_EQ(y.v_SemiMajorUnc, 65535);
    EXPECT_EQ(y.v_SemiMinorUnc, 65535);
    EXPECT_EQ(y.v_AltUnc, 24377);
    const GnmPosCacheAppRecord& z = r.records[2];
    EXPECT_EQ(z.v_Speed, 0);
    EXPECT_FLOAT_EQ(z.v_Latitude, 90.0f);
    EXPECT_FLOAT_EQ(z.v_Longitude, -180.0f);
}

TEST_F(PosCacheFilesTest, RangeFromAStartTime) {
    // Page 1: records 0-30; page 2: 31-61; page 3: 100-104 after a gap in time.
    WriteNumbered(0, 62);
    WriteNumbered(100, 5);
    const struct {
        uint32_t start;
        uint16_t max;
        std::vector<uint32_t> times;
        uint32_t result;
        const char* what;
    } rows[] = {
        {1, 10, NumberedTimes(0, 10), 0, "before the oldest record"},
        {Numbered(0).utc, 3, NumberedTimes(0, 3), 0, "at the oldest record"},
        {Numbered(40).utc, 0, Concat(NumberedTimes(40, 22), NumberedTimes(100, 5)), 0,
         "inside page 2, on through page 3"},
        {Numbered(40).utc - 5, 4, NumberedTimes(40, 4), 0, "between two records"},
        {Numbered(30).utc, 3, NumberedTimes(30, 3), 0, "last record of page 1"},
        {Numbered(102).utc, 0, NumberedTimes(102, 3), 0, "inside the latest page"},
        {Numbered(104).utc + 1, 0, {}, 2, "after the latest record"},
        {Numbered(80).utc, 0, {}, 2, "in the gap between pages 2 and 3"},
    };
    for (const auto& r : rows) {
        const Retrieved got = Retrieve(1, r.max, r.start);
        EXPECT_EQ(Times(got), r.times) << r.what;
        EXPECT_EQ(got.result, r.result) << r.what;
    }
}

TEST_F(PosCacheFilesTest, MaximumOfARetrieval) {
    WriteNumbered(0, 250);
    const struct {
        uint32_t range;
        uint16_t max;
        size_t count;
        uint32_t result;
    } rows[] = {
        {2, 0, 200, 0}, {2, 250, 200, 1}, {2, 201, 200, 1}, {2, 200, 200, 0},
        {2, 7, 7, 0},   {1, 0, 200, 0},   {1, 250, 200, 1},
    };
    for (const auto& r : rows) {
        const Retrieved got = Retrieve(r.range, r.max, 1);
        EXPECT_EQ(got.records.size(), r.count) << r.range << " " << r.max;
        EXPECT_EQ(got.result, r.result) << r.range << " " << r.max;
        EXPECT_EQ(Times(got), NumberedTimes(0, uint32_t(r.count)));
    }
    Gnm15_00PosCacheinit();
    WriteNumbered(0, 150);
    const Retrieved all = Retrieve(2, 0);
    EXPECT_EQ(all.records.size(), 150u);
    EXPECT_EQ(all.result, 0u);
}

TEST_F(PosCacheFilesTest, ABrokenPageSumHidesItsRecords) {
    WriteNumbered(0, 62);
    Bytes pages = ReadFile(kPage);
    pages[4 + 32 * 5 + 8] ^= 0x40;  // a latitude byte of page 1, checksum left alone
    WriteFile(kPage, pages);
    const Retrieved r = Retrieve(2, 0);
    EXPECT_EQ(Times(r), NumberedTimes(31, 31));
    EXPECT_TRUE(
        Traced("Checksum not matching for the Page retreived. Discard the records of the Page"));
    // The count reads the look-up table only.
    EXPECT_EQ(Count(), 62);

    // A damaged page that is not full is begun afresh by the writer. Page 2 is full, so break
    // a third one.
    WriteNumbered(62, 3);
    pages = ReadFile(kPage);
    pages[2048 + 4] ^= 1;
    WriteFile(kPage, pages);
    WriteNumbered(65, 2);
    EXPECT_TRUE(Traced("Pg ChkSum Not matching Clear Pg details"));
    const Bytes page3 = ReadPage(3);
    EXPECT_EQ(Le(page3, 0, 2), PageSum(page3));
    EXPECT_EQ(Le(page3, 2, 2), 2u);
    EXPECT_EQ(Bytes(page3.begin() + 4, page3.begin() + 36), Numbered(65).bytes());
    EXPECT_EQ(ReadEntry(3).numRec, 2u);
    EXPECT_EQ(ReadEntry(3).start, Numbered(65).utc);
    EXPECT_EQ(ReadHeader().latest, 3u);
    EXPECT_EQ(ReadHeader().inUse, 3u);
}

TEST_F(PosCacheFilesTest, APageCountAbove31MakesThePageDamaged) {
    WriteNumbered(0, 62);
    WriteNumbered(62, 4);
    // Page 1 claims 40 records and page 3 claims 200, both with a matching checksum.
    Bytes pages = ReadFile(kPage);
    for (const auto& [page, count] : {std::pair<size_t, uint16_t>{1, 40}, {3, 200}}) {
        Bytes p(pages.begin() + long((page - 1) * 1024), pages.begin() + long(page * 1024));
        PutLe(&p, 2, 2, count);
        PutLe(&p, 0, 2, PageSum(p));
        std::copy(p.begin(), p.end(), pages.begin() + long((page - 1) * 1024));
    }
    WriteFile(kPage, pages);
    // Readers skip both pages.
    EXPECT_EQ(Times(Retrieve(2, 0)), NumberedTimes(31, 31));
    EXPECT_EQ(Times(Retrieve(1, 0, Numbered(63).utc)), std::vector<uint32_t>{});

    // The writer begins page 3 afresh.
    WriteNumbered(70, 1);
    const Bytes page3 = ReadPage(3);
    EXPECT_EQ(Le(page3, 2, 2), 1u);
    EXPECT_EQ(Bytes(page3.begin() + 4, page3.begin() + 36), Numbered(70).bytes());
    EXPECT_EQ(ReadEntry(3).numRec, 1u);
    std::vector<uint32_t> want = NumberedTimes(31, 31);
    want.push_back(Numbered(70).utc);
    EXPECT_EQ(Times(Retrieve(2, 0)), want);

    // An information entry with more than 31 records counts as empty.
    Bytes lut = ReadFile(kLut);
    PutLe(&lut, 16 * 2 - 4 + 12, 2, 32);
    WriteFile(kLut, lut);
    EXPECT_EQ(Count(), 31 + 1);
}

TEST_F(PosCacheFilesTest, AnInvalidHeaderStopsWritingAndReading) {
    WriteNumbered(0, 40);
    const Bytes good = ReadFile(kLut);
    const struct {
        size_t off, n;
        uint32_t value;
        const char* what;
    } rows[] = {
        {0, 4, 0xCCCCAAAB, "first magic"},          {8, 4, 0, "second magic"},
        {4, 2, 201, "latest page beyond the ring"}, {6, 2, 201, "pages in use beyond the ring"},
        {4, 2, 0xFFFF, "latest page 65535"},
    };
    for (const auto& r : rows) {
        Bytes lut = good;
        PutLe(&lut, r.off, r.n, r.value);
        WriteFile(kLut, lut);
        m_trace->clear();
        EXPECT_EQ(Count(), 0) << r.what;
        const Retrieved got = Retrieve(2, 0);
        EXPECT_TRUE(got.records.empty()) << r.what;
        EXPECT_EQ(got.result, 2u) << r.what;
        const GnmPosCacheRecordMsg m = Message({Numbered(99)});
        EXPECT_EQ(Gnm15_06WriteRecords(&m), 0) << r.what;
        EXPECT_TRUE(Traced("Gnm15_06: LUT File error")) << r.what;
        EXPECT_EQ(ReadFile(kLut), lut) << r.what;
    }
    // A short or missing table is invalid too.
    WriteFile(kLut, Bytes(good.begin(), good.begin() + 11));
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(unlink(kLut), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Retrieve(1, 0, 1).result, 2u);
}

// Runs fn on a thread of its own, left behind should it wait for ever; false when it has not
// ended within the bound.
template <typename Fn>
bool EndsWithin(Fn fn, std::chrono::seconds bound) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([fn, done] {
        fn();
        done->set_value();
    }).detach();
    return ended.wait_for(bound) == std::future_status::ready;
}

// A link or a FIFO in a file's place at start-up: the cache goes without its files for this
// start, says so once, and leaves the planted entry, and what a link leads to, as they were;
// nothing waits on the FIFO.
TEST_F(PosCacheFilesTest, ALinkOrAFifoAtAFileLeavesTheCacheWithoutFilesThisStart) {
    const char* const target = "/var/log/gnss/elsewhere";
    const Bytes held(64, 0x5A);
    const char* const lutFailed = "Gnm15_00PosCacheinit: File open failed for LUT";
    const char* const pageFailed = "Gnm15_00PosCacheinit: File open failed for PAGE";
    const struct {
        const char* what;
        const char* path;
        bool fifo;
        const char* said;
    } rows[] = {
        {"a link at the table", kLut, false, lutFailed},
        {"a link at the pages", kPage, false, pageFailed},
        {"a FIFO at the table", kLut, true, lutFailed},
        {"a FIFO at the pages", kPage, true, pageFailed},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        unlink(kLut);
        unlink(kPage);
        WriteFile(target, held);
        if (r.fifo) {
            ASSERT_EQ(mkfifo(r.path, 0666), 0);
        } else {
            ASSERT_EQ(symlink(target, r.path), 0);
        }
        m_trace->clear();
        uint8_t written = 9;
        uint16_t count = 999;
        Retrieved got;
        ASSERT_TRUE(EndsWithin(
            [&] {
                Gnm15_00PosCacheinit();
                const GnmPosCacheRecordMsg m = Message({Numbered(1), Numbered(2)});
                written = Gnm15_06WriteRecords(&m);
                count = Count();
                got = Retrieve(2, 0);
                Gnm15_32ClearRecords();
            },
            std::chrono::seconds(30)))
            << "the cache waits on what lies at the path";
        EXPECT_EQ(written, 0);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(got.records.empty());
        EXPECT_EQ(got.result, 2u);
        const auto t = m_trace->texts(LBS_OSA_TRACE_MOD_GNM);
        EXPECT_EQ(std::count(t.begin(), t.end(), std::string(r.said)), 1);
        EXPECT_FALSE(Traced("Gnm15_06: LUT File error")) << "said more than once";
        struct stat st;
        ASSERT_EQ(lstat(r.path, &st), 0);
        EXPECT_TRUE(r.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode)) << "the entry is replaced";
        EXPECT_EQ(ReadFile(target), held);
    }
    // The next start has its files again.
    unlink(kLut);
    unlink(kPage);
    Gnm15_00PosCacheinit();
    WriteNumbered(0, 3);
    EXPECT_EQ(Count(), 3);
}

TEST_F(PosCacheFilesTest, ClearingEmptiesTheTableAndLeavesThePages) {
    WriteNumbered(0, 100);
    const Bytes pages = ReadFile(kPage);
    Gnm15_32ClearRecords();
    EXPECT_EQ(ReadFile(kLut), (Bytes{0xAA, 0xAA, 0xCC, 0xCC, 0, 0, 0, 0, 0xAA, 0xAA, 0xCC, 0xCC}));
    EXPECT_EQ(ReadFile(kPage), pages);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Retrieve(2, 0).result, 2u);
    // Writing starts again at page 1.
    WriteNumbered(500, 2);
    EXPECT_EQ(ReadHeader().latest, 1u);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Times(Retrieve(2, 0)), NumberedTimes(500, 2));
}

TEST_F(PosCacheFilesTest, CountAndClearOnAnotherThreadAgainstWrites) {
    std::atomic<uint32_t> started{0};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> bad{0};
    std::thread client([&] {
        for (int i = 0; !done.load(); ++i) {
            if (i % 50 == 49) {
                Gnm15_32ClearRecords();
                continue;
            }
            const uint16_t n = Count();
            // A count sees whole writes only, never more than has been handed to the writer.
            if (n > started.load() || n % 3 != 0) bad.fetch_add(1);
        }
    });
    for (uint32_t i = 0; i < 300; ++i) {
        started.fetch_add(3);
        std::vector<Rec> recs = {Numbered(3 * i), Numbered(3 * i + 1), Numbered(3 * i + 2)};
        const GnmPosCacheRecordMsg m = Message(recs);
        Gnm15_06WriteRecords(&m);
    }
    done.store(true);
    client.join();
    EXPECT_EQ(bad.load(), 0u);
    const Header h = ReadHeader();
    EXPECT_EQ(h.magic1, 0xCCCCAAAAu);
    EXPECT_EQ(h.magic2, 0xCCCCAAAAu);
    EXPECT_LE(Count(), 900);
}
