#pragma once
// Position cache files. "/var/log/gnss/GNSS_LUT.txt" is the look-up table: a 12-byte header
// (magic, latest page, pages in use, magic) and a 16-byte information entry per page at
// 16 x page - 4. "/var/log/gnss/GNSS_PAGE.txt" is a ring of g_MaxNumPage pages of 1024 bytes:
// a u16 checksum of bytes 2 to 1023, a u16 record count and 31 records of 32 bytes. All fields
// are little-endian. Both files are opened and closed for every access and updated in place.
//
// Writing runs on GNM's thread, counting and clearing on a client's; every write, retrieval,
// count and clear holds g_PosCacheLock from its first read to its last write.
#include <cstdint>

#include "PorticoSync.h"

#define GNM_POS_CACHE_DIR "/var/log/gnss"
#define GNM_POS_CACHE_LUT_FILE GNM_POS_CACHE_DIR "/GNSS_LUT.txt"
#define GNM_POS_CACHE_PAGE_FILE GNM_POS_CACHE_DIR "/GNSS_PAGE.txt"

#define GNM_POS_CACHE_MAGIC 0xCCCCAAAAu
#define GNM_POS_CACHE_LUT_HDR_SIZE 12
#define GNM_POS_CACHE_PAGE_INFO_SIZE 16
#define GNM_POS_CACHE_PAGE_SIZE 1024
#define GNM_POS_CACHE_REC_SIZE 32
#define GNM_POS_CACHE_RECS_PER_PAGE 31
#define GNM_POS_CACHE_MSG_MAX_RECS 69   // records in one record message of the chip
#define GNM_POS_CACHE_MAX_RETRIEVE 200  // records handed out per retrieval

// Range types of a record request.
enum {
    GNM_POS_CACHE_RANGE_FROM_TIME = 1,  // from a start time on
    GNM_POS_CACHE_RANGE_RECENT = 2,     // every stored record, oldest first
};

// Results of a retrieval.
enum {
    GNM_POS_CACHE_RES_COMPLETE = 0,
    GNM_POS_CACHE_RES_LIMITED = 1,  // more than GNM_POS_CACHE_MAX_RETRIEVE were asked for
    GNM_POS_CACHE_RES_NONE = 2,     // no records, or the files are unreadable
};

typedef struct GnmPosCacheLutHdr {
    uint32_t v_Magic1;
    uint16_t v_LatestPage;  // page written last, 0 when there is none
    uint16_t v_NumPages;    // pages in use
    uint32_t v_Magic2;
} GnmPosCacheLutHdr;

typedef struct GnmPosCachePageInfo {
    uint16_t v_PageNo;
    uint32_t v_StartTime;  // UTC seconds of the page's first record
    uint32_t v_StopTime;   // UTC seconds of its last record
    uint16_t v_NumRec;
    uint8_t v_IsFull;
} GnmPosCachePageInfo;

// Places in the page image g_PageByteStream.
typedef struct GnmPosCachePageBuff {
    uint8_t* p_CheckSum;
    uint8_t* p_NumRec;
    uint8_t* p_Records;
} GnmPosCachePageBuff;

// The chip's record message (class 'P', 'R') as the Zx codec decodes it. Each record is kept in
// the page file exactly as delivered: u32 UTC seconds, u8 item P1, 3 bytes, s32 latitude
// (x 90 / 2147483647 degrees), s32 longitude (x 180 / 2^31 degrees), s16 altitude, u16 speed
// (0xFFFF not available), u8 item P2, 1 byte, u16 item P3, u8 uncertainty codes of the
// semi-major and semi-minor axes, u8 orientation (2 degrees), u8 altitude uncertainty code,
// 1 byte, u8 items P4 and P5, 1 byte.
typedef struct GnmPosCacheRecordMsg {
    uint16_t v_Status;
    uint8_t v_Reserved;
    uint8_t v_Final;  // 1 on the last message of a retrieval
    uint8_t a_Pad[3];
    uint8_t v_NumRec;
    uint8_t a_Records[GNM_POS_CACHE_MSG_MAX_RECS][GNM_POS_CACHE_REC_SIZE];
} GnmPosCacheRecordMsg;
static_assert(sizeof(GnmPosCacheRecordMsg) == 2216, "decoded record message");

// A record as handed to the client (32 bytes).
typedef struct GnmPosCacheAppRecord {
    uint8_t v_Tag;  // 0x3F
    uint8_t v_ItemP1;
    int16_t v_Altitude;  // metres
    uint32_t v_UtcTime;  // seconds since 1970-01-01
    float v_Latitude;    // degrees
    float v_Longitude;   // degrees
    uint16_t v_Speed;    // stored value x 1000 / 3600, or 0xFFFF
    uint16_t v_ItemP3;
    uint16_t v_SemiMajorUnc;  // metres, 65535 at most
    uint16_t v_SemiMinorUnc;
    uint8_t v_ItemP2;
    uint8_t v_Orientation;  // degrees
    uint16_t v_AltUnc;      // metres
    uint8_t v_ItemP4;
    uint8_t v_ItemP5;
    uint16_t v_Zero;
} GnmPosCacheAppRecord;
static_assert(sizeof(GnmPosCacheAppRecord) == 32, "application cache record");

// A client's record request.
typedef struct GnmPosCacheRequest {
    uint32_t v_RangeType;   // GNM_POS_CACHE_RANGE_*
    uint16_t v_MaxRecords;  // 0 for GNM_POS_CACHE_MAX_RETRIEVE
    uint32_t v_StartTime;   // UTC seconds, range type 1
} GnmPosCacheRequest;

extern uint16_t g_MaxNumPage;
extern uint8_t g_PageByteStream[GNM_POS_CACHE_PAGE_SIZE];
extern GnmPosCachePageBuff g_PageBuff;
extern GnmPosCacheLutHdr g_PosCacheLutHdr;
extern GnmPosCachePageInfo g_PosCachePageInfo;
extern OSA_LinuxCriticalSection g_PosCacheLock;

// At GNM start-up: takes the number of pages from the platform configuration and creates both
// files anew and empty.
void Gnm15_00PosCacheinit(void);

// Stores the message's records in ring order. Returns 1 when records were written, else 0.
uint8_t Gnm15_06WriteRecords(const GnmPosCacheRecordMsg* p_Msg);

// Reads the records of a request, oldest first, into a new array (*pp_Records, to be released
// with free; null when there are none).
void Gnm5_34RetrieveAndSendPosCacheData(const GnmPosCacheRequest* p_Req,
                                        GnmPosCacheAppRecord** pp_Records, uint16_t* p_Count,
                                        uint32_t* p_Result);

// Number of stored records (0 when the look-up table is missing or invalid).
void Gnm15_14GetNumRecords(uint16_t* p_Count);

// Empties the cache: the look-up table is created anew with the empty header.
void Gnm15_32ClearRecords(void);

// The steps below expect g_PosCacheLock to be held.

// Reads the header into g_PosCacheLutHdr. Valid only with both magics and with the latest page
// and the pages in use within g_MaxNumPage.
bool Gnm15_07RetrieveLUTHeaderfromFile(void);
// Reads the information entry of a page into g_PosCachePageInfo; an entry with more than 31
// records, or one that cannot be read, is all zero.
void Gnm15_09RetrievePageInfoFromFiletoRAM(uint16_t page);
// Reads a page into the zeroed page image. Returns whether the page is sound: checksum right and
// at most 31 records.
bool Gnm15_10RetrievePagefromFiletoRAM(uint16_t page);
// Start time of the oldest page, 0 when there is no page.
uint32_t Gnm15_12GetStartTime(void);
// Slot of the first record of a page whose UTC time is not before t (the record count when none
// is).
uint16_t Gnm15_18RetrieveRecNoFromTime(uint16_t page, uint32_t t);
void Gnm15_19GetNRecords_FROM_START(uint32_t t, uint16_t wanted, GnmPosCacheAppRecord** pp_Records,
                                    uint16_t* p_Count, uint32_t* p_Result);
void Gnm15_22GetRecords_RECENT(uint16_t wanted, GnmPosCacheAppRecord** pp_Records,
                               uint16_t* p_Count, uint32_t* p_Result);
// Copies the records from (startPg, startRec) through the stop page in ring order, at most
// wanted, skipping pages that are not sound.
void Gnm15_23RetrieveRecFromFile(uint16_t startPg, uint16_t startRec, uint16_t stopPg,
                                 int32_t stopRec, uint16_t wanted,
                                 GnmPosCacheAppRecord** pp_Records, uint16_t* p_Count,
                                 uint32_t* p_Result);
// Page after p in ring order: 0 after the latest page, 1 after the last page of the ring.
uint16_t Gnm15_24IncrementPageNo(uint16_t p);
// Page before p: g_MaxNumPage before page 1 once the ring has wrapped, else 0 before page 1.
uint16_t Gnm15_25DecrementPageNo(uint16_t p);
// A stored record as the client gets it; num only names it in the trace.
void Gnm15_29ConvertPosCacheRecord(const uint8_t* p_Stored, uint16_t num,
                                   GnmPosCacheAppRecord* p_Out);
