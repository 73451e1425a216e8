// Position cache files: init, writing the chip's records, counting and retrieving them; called
// by the chip's class P handling and the position cache calls.
#include "gnm48PosCUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "PorticoDaemonUser.h"
#include "PorticoFile.h"
#include "PorticoMem.h"
#include "gnm32PosCacheFileSz.h"
#include "gnm43PosCache.h"

// Position and time lines carry the private flag of the trace service.
#define POSC_TRACE_PVT(severity, ...) \
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, (severity), 1, __VA_ARGS__)

uint16_t g_MaxNumPage;
uint8_t g_PageByteStream[GNM_POS_CACHE_PAGE_SIZE];
GnmPosCachePageBuff g_PageBuff;
GnmPosCacheLutHdr g_PosCacheLutHdr;
GnmPosCachePageInfo g_PosCachePageInfo;
OSA_LinuxCriticalSection g_PosCacheLock;

namespace {

// Page numbers are u16 in the look-up table.
constexpr uint32_t kMaxPagesInLut = 0xFFFF;

// Set when start-up could not make both files: the cache then works without them until the next
// start, and leaves whatever lies at their paths alone. Guarded by the cache lock.
bool s_NoFiles = false;

// Offsets of a stored record.
enum {
    REC_UTC = 0,
    REC_P1 = 4,
    REC_LAT = 8,
    REC_LON = 12,
    REC_ALT = 16,
    REC_SPEED = 18,
    REC_P2 = 20,
    REC_P3 = 22,
    REC_UNC_MAJOR = 24,
    REC_UNC_MINOR = 25,
    REC_ORIENT = 26,
    REC_UNC_ALT = 27,
    REC_P4 = 29,
    REC_P5 = 30,
};

class CacheLock {
public:
    CacheLock() { OSA_LinuxEnterCriticalSection(&g_PosCacheLock); }
    ~CacheLock() { OSA_LinuxExitCriticalSection(&g_PosCacheLock); }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;
};

long PageOffset(uint16_t page) {
    return long(page - 1) * GNM_POS_CACHE_PAGE_SIZE;
}
long InfoOffset(uint16_t page) {
    return long(page) * GNM_POS_CACHE_PAGE_INFO_SIZE - 4;
}

// "rb+", never through a link and never waiting on a FIFO: only the files made at start-up are
// the cache's.
FILE* OpenCacheFile(const char* path) {
    if (s_NoFiles) return nullptr;
    const int fd = portico_OpenRegular(path, O_RDWR | O_NOFOLLOW, 0);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb+");
    if (f == nullptr) close(fd);
    return f;
}

// Bytes read at off; 0 when the file cannot be opened or positioned.
size_t ReadAt(const char* path, long off, uint8_t* buf, size_t len) {
    FILE* f = OpenCacheFile(path);
    if (f == nullptr) return 0;
    size_t got = 0;
    if (fseek(f, off, SEEK_SET) == 0) got = fread(buf, 1, len, f);
    fclose(f);
    return got;
}

bool WriteAt(const char* path, long off, const uint8_t* buf, size_t len) {
    FILE* f = OpenCacheFile(path);
    if (f == nullptr) return false;
    bool ok = fseek(f, off, SEEK_SET) == 0 && fwrite(buf, 1, len, f) == len;
    ok = fclose(f) == 0 && ok;
    return ok;
}

void EncodeHeader(uint8_t* out, uint16_t latest, uint16_t inUse) {
    Hal_StoreLe32(out, GNM_POS_CACHE_MAGIC);
    Hal_StoreLe16(out + 4, latest);
    Hal_StoreLe16(out + 6, inUse);
    Hal_StoreLe32(out + 8, GNM_POS_CACHE_MAGIC);
}

// fopen(path, "wb+") for a cache file, which is made at start-up while the daemon may still be
// root: handed to the daemon's user. A link in the file's place is not followed.
FILE* CreateCacheFile(const char* path) {
    const int fd =
        portico_OpenForDaemon(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb+");
    if (f == nullptr) close(fd);
    return f;
}

// Creates the look-up table anew with the empty header.
bool CreateEmptyLut(void) {
    FILE* f = CreateCacheFile(GNM_POS_CACHE_LUT_FILE);
    if (f == nullptr) return false;
    uint8_t hdr[GNM_POS_CACHE_LUT_HDR_SIZE];
    EncodeHeader(hdr, 0, 0);
    bool ok = fwrite(hdr, 1, sizeof hdr, f) == sizeof hdr;
    ok = fclose(f) == 0 && ok;
    return ok;
}

void WriteHeader(void) {
    uint8_t hdr[GNM_POS_CACHE_LUT_HDR_SIZE];
    EncodeHeader(hdr, g_PosCacheLutHdr.v_LatestPage, g_PosCacheLutHdr.v_NumPages);
    WriteAt(GNM_POS_CACHE_LUT_FILE, 0, hdr, sizeof hdr);
}

void WritePageInfo(void) {
    const GnmPosCachePageInfo& i = g_PosCachePageInfo;
    uint8_t e[GNM_POS_CACHE_PAGE_INFO_SIZE] = {};
    Hal_StoreLe16(e, i.v_PageNo);
    Hal_StoreLe32(e + 4, i.v_StartTime);
    Hal_StoreLe32(e + 8, i.v_StopTime);
    Hal_StoreLe16(e + 12, i.v_NumRec);
    e[14] = i.v_IsFull;
    WriteAt(GNM_POS_CACHE_LUT_FILE, InfoOffset(i.v_PageNo), e, sizeof e);
}

void ClearPageImage(void) {
    memset(g_PageByteStream, 0, sizeof g_PageByteStream);
}

void ClearPageInfo(void) {
    memset(&g_PosCachePageInfo, 0, sizeof g_PosCachePageInfo);
}

uint16_t PageSum(void) {
    uint32_t sum = 0;
    for (size_t i = 2; i < GNM_POS_CACHE_PAGE_SIZE; ++i) sum += g_PageByteStream[i];
    return uint16_t(sum);
}

uint16_t OldestPage(void) {
    const GnmPosCacheLutHdr& h = g_PosCacheLutHdr;
    if (h.v_LatestPage == 0) return 0;
    if (h.v_NumPages < g_MaxNumPage || h.v_LatestPage == g_MaxNumPage) return 1;
    return uint16_t(h.v_LatestPage + 1);
}

// Metres of a horizontal uncertainty code; the client's field is 16 bits wide.
uint16_t HorUncertainty(uint8_t k) {
    const double m = 10.0 * (std::pow(1.1, double(k)) - 1.0);
    return m >= 65535.0 ? uint16_t(65535) : uint16_t(m);
}

// Metres of an altitude uncertainty code (below 25000 for every code).
uint16_t AltUncertainty(uint8_t k) {
    return uint16_t(45.0 * (std::pow(1.025, double(k)) - 1.0));
}

void TracePageInfo(const char* format) {
    const GnmPosCachePageInfo& i = g_PosCachePageInfo;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, format, int(i.v_PageNo), int(i.v_NumRec), int(i.v_StartTime),
              int(i.v_StopTime), int(i.v_IsFull));
}

// Fills the page image from the message, starting with record next, and writes the page and its
// entry. Returns the number of records copied.
uint16_t FillPage(const GnmPosCacheRecordMsg* p_Msg, uint16_t numRecs, uint16_t next,
                  uint16_t pageNo) {
    uint16_t inPage = Hal_LoadLe16(g_PageBuff.p_NumRec);
    GNM_TRACE(LBS_OSA_SEV_DEBUG,
              "Gnm15_16: (3)LLHU+SPDU NumRec To Copy (%d), Page #%d can store(%d) records",
              int(numRecs - next), int(pageNo), int(GNM_POS_CACHE_RECS_PER_PAGE - inPage));
    uint16_t copied = 0;
    while (inPage < GNM_POS_CACHE_RECS_PER_PAGE && next < numRecs) {
        const uint8_t* rec = p_Msg->a_Records[next];
        memcpy(g_PageBuff.p_Records + size_t(inPage) * GNM_POS_CACHE_REC_SIZE, rec,
               GNM_POS_CACHE_REC_SIZE);
        const uint32_t utc = Hal_LoadLe32(rec + REC_UTC);
        if (inPage == 0) {
            g_PosCachePageInfo.v_StartTime = utc;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_16: FreshPg #%d, StrtTime(%d)", int(pageNo),
                      int(utc));
        }
        POSC_TRACE_PVT(LBS_OSA_SEV_DEBUG,
                       "Gnm15_15: (3)LLHU+SPDU: Num(%d) NumRecInPg(%d) Lon(%d), Lat(%d), UTC(%d)",
                       int(next), int(inPage), int(Hal_LoadLeS32(rec + REC_LON)),
                       int(Hal_LoadLeS32(rec + REC_LAT)), int(utc));
        g_PosCachePageInfo.v_StopTime = utc;
        ++inPage;
        ++next;
        ++copied;
    }
    Hal_StoreLe16(g_PageBuff.p_NumRec, inPage);
    Hal_StoreLe16(g_PageBuff.p_CheckSum, PageSum());
    g_PosCachePageInfo.v_NumRec = inPage;
    g_PosCachePageInfo.v_IsFull = inPage == GNM_POS_CACHE_RECS_PER_PAGE ? 1 : 0;
    TracePageInfo("Gnm15_16: Update-PgInfo PgNo(%d) NoRec(%d) StrtTm(%d) StopTm(%d) IsFull(%d)");
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_16: Copied (%d) Records", int(copied));
    return copied;
}

// Pages in use after each page written, for the client's notifications once the lock is left.
struct WrittenPages {
    uint16_t a_InUse[GNM_POS_CACHE_MSG_MAX_RECS / GNM_POS_CACHE_RECS_PER_PAGE + 2];
    unsigned n;
};

uint8_t WriteRecordsLocked(const GnmPosCacheRecordMsg* p_Msg, WrittenPages* p_Written) {
    GnmPosCacheLutHdr& h = g_PosCacheLutHdr;
    // Start-up has said why there are no files.
    if (s_NoFiles) return 0;
    if (!Gnm15_07RetrieveLUTHeaderfromFile() || g_MaxNumPage == 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_06: LUT File error");
        return 0;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_06: Read-LuT LatestPg(%d), TotalPgs(%d)",
              int(h.v_LatestPage), int(h.v_NumPages));
    bool fresh = true;
    if (h.v_LatestPage != 0) {
        Gnm15_09RetrievePageInfoFromFiletoRAM(h.v_LatestPage);
        TracePageInfo("Gnm15_06: Read-PgInfo PgNo(%d) NoRec(%d) StrtTm(%d) StopTm(%d) IsFull(%d)");
        if (g_PosCachePageInfo.v_IsFull == 0) {
            fresh = false;
            if (!Gnm15_10RetrievePagefromFiletoRAM(h.v_LatestPage)) {
                // A damaged page is begun afresh in its own place.
                ClearPageImage();
                ClearPageInfo();
                GNM_TRACE(LBS_OSA_SEV_WARNING, "Pg ChkSum Not matching Clear Pg details");
            }
        }
    } else {
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_06: File is empty, NO PAGE Found");
    }
    if (fresh) {
        ClearPageImage();
        ClearPageInfo();
    }

    const uint16_t numRecs = p_Msg->v_NumRec <= GNM_POS_CACHE_MSG_MAX_RECS
                                 ? p_Msg->v_NumRec
                                 : uint16_t(GNM_POS_CACHE_MSG_MAX_RECS);
    if (numRecs == 0) return 0;
    uint16_t next = 0;
    while (next < numRecs) {
        uint16_t pageNo = h.v_LatestPage;
        if (fresh) pageNo = h.v_LatestPage == g_MaxNumPage ? 1 : uint16_t(h.v_LatestPage + 1);
        const uint16_t copied = FillPage(p_Msg, numRecs, next, pageNo);
        if (copied == 0) return 0;
        next = uint16_t(next + copied);
        if (fresh) {
            // The ring overwrites its oldest page once every page is in use.
            if (h.v_LatestPage != g_MaxNumPage && h.v_LatestPage >= h.v_NumPages) ++h.v_NumPages;
            h.v_LatestPage = pageNo;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_17: Updated-LuT LatestPg(%d), TotalPgs(%d)",
                      int(h.v_LatestPage), int(h.v_NumPages));
        }
        g_PosCachePageInfo.v_PageNo = pageNo;
        WriteAt(GNM_POS_CACHE_PAGE_FILE, PageOffset(pageNo), g_PageByteStream,
                sizeof g_PageByteStream);
        WritePageInfo();
        if (p_Written->n < sizeof p_Written->a_InUse / sizeof p_Written->a_InUse[0])
            p_Written->a_InUse[p_Written->n++] = h.v_NumPages;
        TracePageInfo(
            "Gnm15_11: Write-PgInfo_File PgNo(%d) NoRec(%d) StrtTm(%d) StopTm(%d) IsFull(%d)");
        ClearPageImage();
        ClearPageInfo();
        fresh = true;
    }
    WriteHeader();
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_08: Write-LuT_File LatestPg(%d), TotalPgs(%d)",
              int(h.v_LatestPage), int(h.v_NumPages));
    return 1;
}

}  // namespace

void Gnm15_00PosCacheinit(void) {
    CacheLock lock;
    const uint32_t pages = Gnm32_22GetPosCacheFileSz() / GNM_POS_CACHE_PAGE_SIZE;
    g_MaxNumPage = uint16_t(pages < kMaxPagesInLut ? pages : kMaxPagesInLut);
    g_PageBuff.p_CheckSum = g_PageByteStream;
    g_PageBuff.p_NumRec = g_PageByteStream + 2;
    g_PageBuff.p_Records = g_PageByteStream + 4;
    ClearPageImage();
    ClearPageInfo();
    s_NoFiles = false;
    bool made = CreateEmptyLut();
    if (!made) GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_00PosCacheinit: File open failed for LUT");
    FILE* f = CreateCacheFile(GNM_POS_CACHE_PAGE_FILE);
    if (f == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm15_00PosCacheinit: File open failed for PAGE");
        made = false;
    } else {
        fclose(f);
    }
    // Without both files the cache holds nothing this start; a link or a FIFO found in a file's
    // place is left as it is.
    s_NoFiles = !made;
}

uint8_t Gnm15_06WriteRecords(const GnmPosCacheRecordMsg* p_Msg) {
    WrittenPages written{};
    uint8_t done;
    {
        CacheLock lock;
        done = WriteRecordsLocked(p_Msg, &written);
    }
    // The client may count or clear the cache from its callback.
    for (unsigned i = 0; i < written.n; ++i) Gnm15_30SendNotification(written.a_InUse[i]);
    return done;
}

void Gnm5_34RetrieveAndSendPosCacheData(const GnmPosCacheRequest* p_Req,
                                        GnmPosCacheAppRecord** pp_Records, uint16_t* p_Count,
                                        uint32_t* p_Result) {
    *pp_Records = nullptr;
    *p_Count = 0;
    uint16_t wanted = p_Req->v_MaxRecords;
    uint32_t result = GNM_POS_CACHE_RES_COMPLETE;
    if (wanted == 0) {
        wanted = GNM_POS_CACHE_MAX_RETRIEVE;
    } else if (wanted > GNM_POS_CACHE_MAX_RETRIEVE) {
        wanted = GNM_POS_CACHE_MAX_RETRIEVE;
        result = GNM_POS_CACHE_RES_LIMITED;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm5_34: Requested by App(%d), MaxRec(%d)",
              int(p_Req->v_MaxRecords), GNM_POS_CACHE_MAX_RETRIEVE);
    CacheLock lock;
    if (!Gnm15_07RetrieveLUTHeaderfromFile()) {
        *p_Result = GNM_POS_CACHE_RES_NONE;
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm5_34: Read-LuT LatestPg(%d), TotalPgs(%d)",
              int(g_PosCacheLutHdr.v_LatestPage), int(g_PosCacheLutHdr.v_NumPages));
    if (p_Req->v_RangeType == GNM_POS_CACHE_RANGE_RECENT)
        Gnm15_22GetRecords_RECENT(wanted, pp_Records, p_Count, &result);
    else if (p_Req->v_RangeType == GNM_POS_CACHE_RANGE_FROM_TIME)
        Gnm15_19GetNRecords_FROM_START(p_Req->v_StartTime, wanted, pp_Records, p_Count, &result);
    if (*p_Count == 0) result = GNM_POS_CACHE_RES_NONE;
    *p_Result = result;
}

void Gnm15_14GetNumRecords(uint16_t* p_Count) {
    CacheLock lock;
    uint32_t count = 0;
    if (Gnm15_07RetrieveLUTHeaderfromFile()) {
        for (uint32_t p = 1; p <= g_PosCacheLutHdr.v_NumPages; ++p) {
            Gnm15_09RetrievePageInfoFromFiletoRAM(uint16_t(p));
            count += g_PosCachePageInfo.v_NumRec;
        }
    }
    // A ring of more than 2114 pages can hold more records than the count can say.
    *p_Count = count < 0xFFFF ? uint16_t(count) : uint16_t(0xFFFF);
}

void Gnm15_32ClearRecords(void) {
    CacheLock lock;
    if (!s_NoFiles) CreateEmptyLut();
    ClearPageImage();
}

bool Gnm15_07RetrieveLUTHeaderfromFile(void) {
    uint8_t hdr[GNM_POS_CACHE_LUT_HDR_SIZE] = {};
    const size_t got = ReadAt(GNM_POS_CACHE_LUT_FILE, 0, hdr, sizeof hdr);
    GnmPosCacheLutHdr& h = g_PosCacheLutHdr;
    h.v_Magic1 = Hal_LoadLe32(hdr);
    h.v_LatestPage = Hal_LoadLe16(hdr + 4);
    h.v_NumPages = Hal_LoadLe16(hdr + 6);
    h.v_Magic2 = Hal_LoadLe32(hdr + 8);
    // Page numbers beyond the ring would put pages and entries outside the cache's files.
    return got == sizeof hdr && h.v_Magic1 == GNM_POS_CACHE_MAGIC &&
           h.v_Magic2 == GNM_POS_CACHE_MAGIC && h.v_LatestPage <= g_MaxNumPage &&
           h.v_NumPages <= g_MaxNumPage;
}

void Gnm15_09RetrievePageInfoFromFiletoRAM(uint16_t page) {
    uint8_t e[GNM_POS_CACHE_PAGE_INFO_SIZE] = {};
    ClearPageInfo();
    if (ReadAt(GNM_POS_CACHE_LUT_FILE, InfoOffset(page), e, sizeof e) != sizeof e) return;
    if (Hal_LoadLe16(e + 12) > GNM_POS_CACHE_RECS_PER_PAGE) return;
    GnmPosCachePageInfo& i = g_PosCachePageInfo;
    i.v_PageNo = Hal_LoadLe16(e);
    i.v_StartTime = Hal_LoadLe32(e + 4);
    i.v_StopTime = Hal_LoadLe32(e + 8);
    i.v_NumRec = Hal_LoadLe16(e + 12);
    i.v_IsFull = e[14];
}

bool Gnm15_10RetrievePagefromFiletoRAM(uint16_t page) {
    ClearPageImage();
    ReadAt(GNM_POS_CACHE_PAGE_FILE, PageOffset(page), g_PageByteStream, sizeof g_PageByteStream);
    return Hal_LoadLe16(g_PageBuff.p_CheckSum) == PageSum() &&
           Hal_LoadLe16(g_PageBuff.p_NumRec) <= GNM_POS_CACHE_RECS_PER_PAGE;
}

uint32_t Gnm15_12GetStartTime(void) {
    const uint16_t oldest = OldestPage();
    if (oldest == 0) return 0;
    Gnm15_09RetrievePageInfoFromFiletoRAM(oldest);
    return g_PosCachePageInfo.v_StartTime;
}

uint16_t Gnm15_18RetrieveRecNoFromTime(uint16_t page, uint32_t t) {
    if (!Gnm15_10RetrievePagefromFiletoRAM(page))
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Checksum not matching for the Page retreived");
    uint16_t count = Hal_LoadLe16(g_PageBuff.p_NumRec);
    if (count > GNM_POS_CACHE_RECS_PER_PAGE) count = GNM_POS_CACHE_RECS_PER_PAGE;
    for (uint16_t i = 0; i < count; ++i) {
        if (Hal_LoadLe32(g_PageBuff.p_Records + size_t(i) * GNM_POS_CACHE_REC_SIZE + REC_UTC) >= t)
            return i;
    }
    return count;
}

void Gnm15_19GetNRecords_FROM_START(uint32_t t, uint16_t wanted, GnmPosCacheAppRecord** pp_Records,
                                    uint16_t* p_Count, uint32_t* p_Result) {
    const uint16_t latest = g_PosCacheLutHdr.v_LatestPage;
    const uint32_t start = Gnm15_12GetStartTime();
    if (start == 0) {
        *p_Result = GNM_POS_CACHE_RES_NONE;
        return;
    }
    const uint16_t oldest = OldestPage();
    Gnm15_09RetrievePageInfoFromFiletoRAM(latest);
    const int32_t stopRec = int32_t(g_PosCachePageInfo.v_NumRec) - 1;
    if (t <= start) {
        Gnm15_23RetrieveRecFromFile(oldest, 0, latest, stopRec, wanted, pp_Records, p_Count,
                                    p_Result);
        return;
    }
    uint16_t page = oldest, hit = 0;
    for (uint32_t steps = 0; page != 0 && steps < g_MaxNumPage; ++steps) {
        Gnm15_09RetrievePageInfoFromFiletoRAM(page);
        if (g_PosCachePageInfo.v_StopTime >= t || page == latest) {
            hit = page;
            break;
        }
        page = Gnm15_24IncrementPageNo(page);
    }
    if (hit == 0 || t < g_PosCachePageInfo.v_StartTime || t > g_PosCachePageInfo.v_StopTime) {
        *p_Result = GNM_POS_CACHE_RES_NONE;
        return;
    }
    const uint16_t rec = Gnm15_18RetrieveRecNoFromTime(hit, t);
    Gnm15_23RetrieveRecFromFile(hit, rec, latest, stopRec, wanted, pp_Records, p_Count, p_Result);
}

void Gnm15_22GetRecords_RECENT(uint16_t wanted, GnmPosCacheAppRecord** pp_Records,
                               uint16_t* p_Count, uint32_t* p_Result) {
    const uint16_t latest = g_PosCacheLutHdr.v_LatestPage;
    const uint16_t oldest = OldestPage();
    if (oldest == 0) {
        *p_Result = GNM_POS_CACHE_RES_NONE;
        return;
    }
    Gnm15_09RetrievePageInfoFromFiletoRAM(latest);
    Gnm15_23RetrieveRecFromFile(oldest, 0, latest, int32_t(g_PosCachePageInfo.v_NumRec) - 1, wanted,
                                pp_Records, p_Count, p_Result);
}

void Gnm15_23RetrieveRecFromFile(uint16_t startPg, uint16_t startRec, uint16_t stopPg,
                                 int32_t stopRec, uint16_t wanted,
                                 GnmPosCacheAppRecord** pp_Records, uint16_t* p_Count,
                                 uint32_t* p_Result) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG,
              "Gnm15_23RetrieveRecFromFile StartPg(%d) StartRec(%d) StopPg(%d) StopRec(%d)",
              int(startPg), int(startRec), int(stopPg), int(stopRec));
    GnmPosCacheAppRecord* out =
        static_cast<GnmPosCacheAppRecord*>(PORTICO_CALLOC(wanted, sizeof(GnmPosCacheAppRecord)));
    if (out == nullptr) {
        *p_Result = GNM_POS_CACHE_RES_NONE;
        return;
    }
    uint16_t n = 0;
    uint16_t page = startPg;
    // At most one lap of the ring, whatever the header says.
    for (uint32_t steps = 0; page != 0 && steps < g_MaxNumPage && n < wanted; ++steps) {
        if (!Gnm15_10RetrievePagefromFiletoRAM(page)) {
            GNM_TRACE(LBS_OSA_SEV_ERROR,
                      "Checksum not matching for the Page retreived. Discard the records of the "
                      "Page");
        } else {
            const uint16_t count = Hal_LoadLe16(g_PageBuff.p_NumRec);
            if (count == 0) *p_Result = GNM_POS_CACHE_RES_NONE;
            for (uint16_t i = page == startPg ? startRec : 0; i < count && n < wanted; ++i) {
                Gnm15_29ConvertPosCacheRecord(
                    g_PageBuff.p_Records + size_t(i) * GNM_POS_CACHE_REC_SIZE, n, &out[n]);
                ++n;
            }
        }
        if (page == stopPg) break;
        page = Gnm15_24IncrementPageNo(page);
    }
    if (n == 0) {
        free(out);
        return;
    }
    *pp_Records = out;
    *p_Count = n;
}

uint16_t Gnm15_24IncrementPageNo(uint16_t p) {
    if (p == g_PosCacheLutHdr.v_LatestPage) return 0;
    if (p == g_MaxNumPage) return 1;
    return uint16_t(p + 1);
}

uint16_t Gnm15_25DecrementPageNo(uint16_t p) {
    if (p > 1) return uint16_t(p - 1);
    return g_PosCacheLutHdr.v_NumPages == g_MaxNumPage ? g_MaxNumPage : 0;
}

void Gnm15_29ConvertPosCacheRecord(const uint8_t* p_Stored, uint16_t num,
                                   GnmPosCacheAppRecord* p_Out) {
    const int32_t lat = Hal_LoadLeS32(p_Stored + REC_LAT);
    const int32_t lon = Hal_LoadLeS32(p_Stored + REC_LON);
    const int16_t alt = Hal_LoadLeS16(p_Stored + REC_ALT);
    const uint32_t utc = Hal_LoadLe32(p_Stored + REC_UTC);
    POSC_TRACE_PVT(LBS_OSA_SEV_DEBUG,
                   "Gnm15_29:(3)LLHU+SPDU: Num(%d) Lon(%d), Lat(%d), Alt(%d), UTC(%d)", int(num),
                   int(lon), int(lat), int(alt), int(utc));
    memset(p_Out, 0, sizeof *p_Out);
    p_Out->v_Tag = 0x3F;
    p_Out->v_ItemP1 = p_Stored[REC_P1];
    p_Out->v_Altitude = alt;
    p_Out->v_UtcTime = utc;
    p_Out->v_Latitude = float(double(lat) * 90.0 / 2147483647.0);
    p_Out->v_Longitude = float(double(lon) * 180.0 / 2147483648.0);
    const uint16_t speed = Hal_LoadLe16(p_Stored + REC_SPEED);
    p_Out->v_Speed = speed == 0xFFFF ? speed : uint16_t(uint32_t(speed) * 1000u / 3600u);
    p_Out->v_ItemP3 = Hal_LoadLe16(p_Stored + REC_P3);
    p_Out->v_SemiMajorUnc = HorUncertainty(p_Stored[REC_UNC_MAJOR]);
    p_Out->v_SemiMinorUnc = HorUncertainty(p_Stored[REC_UNC_MINOR]);
    p_Out->v_ItemP2 = p_Stored[REC_P2];
    p_Out->v_Orientation = uint8_t(p_Stored[REC_ORIENT] * 2);
    p_Out->v_AltUnc = AltUncertainty(p_Stored[REC_UNC_ALT]);
    p_Out->v_ItemP4 = p_Stored[REC_P4];
    p_Out->v_ItemP5 = p_Stored[REC_P5];
    POSC_TRACE_PVT(LBS_OSA_SEV_DEBUG,
                   "Gnm15_29:(3)LLHU+SPDU: Num(%d) Lon(%f), Lat(%f), Alt(%d), UTC(%d)", int(num),
                   double(p_Out->v_Longitude), double(p_Out->v_Latitude), int(alt), int(utc));
}
