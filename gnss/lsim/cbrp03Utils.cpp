// The file of the cell-ID database: its directory, opening and loading, single-record writes,
// and the built-in country positions applied at every start.
#include "cbrp03Utils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

#include "HalLittleEndian.h"
#include "PorticoDaemonUser.h"
#include "PorticoFile.h"
#include "cbrp04Index.h"

const CbrpMccRow g_CbrpBuiltInMcc[CBRP_NUM_BUILTIN_MCC] = {
    {404, 1970935, 3685775},  {405, 1970935, 3685775},  {406, 1970935, 3685775},
    {310, 4157202, -4853438}, {311, 4157202, -4853438}, {312, 4157202, -4853438},
    {313, 4157202, -4853438}, {314, 4157202, -4853438}, {315, 4157202, -4853438},
    {316, 4157202, -4853438}, {450, 3447604, 5941571},
};

namespace {

constexpr int32_t k_MaxLatitude = 8388607;
constexpr int32_t k_MinLongitude = -8388608;
constexpr int32_t k_MaxLongitude = 8388607;
constexpr uint16_t k_MaxMcc = 999;
constexpr uint16_t k_MaxMnc = 999;
constexpr uint16_t k_MaxLtePhyCellId = 503;
// The source a second record of the same cell is averaged as: weighted by the cell's count.
constexpr uint32_t k_LoadSource = 5;

long Offset(int32_t recNum) {
    return long(recNum - 1) * long(CBRP_RECORD_SIZE);
}

// "rb+". Never through a link, and only a regular file: whatever a link in the file's place
// leads to is not the database's to read or overwrite, and a FIFO there must not hold LSIM.
FILE* OpenExisting(const char* p_Path) {
    const int fd = portico_OpenRegular(p_Path, O_RDWR | O_NOFOLLOW, 0);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb+");
    if (f == nullptr) close(fd);
    return f;
}

// "wb+", but only where nothing is: an existing file that could not be opened for another
// reason (no descriptor left, an I/O error) holds learned cells and is not emptied. The file is
// made while the daemon may still be root, so it is handed to its user.
FILE* CreateFile(const char* p_Path) {
    const int fd =
        portico_OpenForDaemon(p_Path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb+");
    if (f == nullptr) close(fd);
    return f;
}

bool Write(int32_t recNum, const CbrpFileRecord& rec) {
    uint8_t bytes[CBRP_RECORD_SIZE];
    cbrp03_02EncodeRecord(&rec, bytes);
    return cbrp03_06WriteNodeInFile(Offset(recNum), bytes);
}

bool Skipped(const CbrpFileRecord& r) {
    // Both ends of the latitude: the most negative code has no magnitude.
    return r.v_Latitude > k_MaxLatitude || r.v_Latitude < -k_MaxLatitude ||
           r.v_Longitude < k_MinLongitude || r.v_Longitude > k_MaxLongitude ||
           r.v_CountOrFlag == 0xFFFFu;
}

bool IsCellType(uint8_t type) {
    return type >= CBRP_CELL_GSM && type <= CBRP_CELL_LTE;
}

bool Valid(const CbrpFileRecord& r) {
    if (r.v_CellType > CBRP_CELL_LTE || r.v_Mcc == 0 || r.v_Mcc > k_MaxMcc || r.v_Mnc > k_MaxMnc)
        return false;
    if (!IsCellType(r.v_CellType)) return true;
    if (r.v_CountOrFlag == 0) return false;
    switch (r.v_CellType) {
        case CBRP_CELL_GSM:
            return r.v_CellId <= 0xFFFFu && r.v_PhyCellId == 0;
        case CBRP_CELL_WCDMA:
            return r.v_PhyCellId == 0;
        default:
            return r.v_PhyCellId <= k_MaxLtePhyCellId && r.v_LacOrTac <= 0xFFFFu;
    }
}

CbrpCellKey KeyOf(const CbrpFileRecord& r) {
    CbrpCellKey k{};
    k.v_Mcc = r.v_Mcc;
    k.v_Mnc = r.v_Mnc;
    if (r.v_CellType == CBRP_CELL_LTE) {
        k.v_LacOrCellId = r.v_CellId;
        k.u.lte.v_PhyCellId = r.v_PhyCellId;
        k.u.lte.v_Tac = uint16_t(r.v_LacOrTac);
    } else {
        k.v_LacOrCellId = r.v_LacOrTac;
        if (r.v_CellType == CBRP_CELL_GSM)
            k.u.v_GsmCellId = uint16_t(r.v_CellId);
        else
            k.u.v_WcdmaCellId = r.v_CellId;
    }
    return k;
}

// The countries' and networks' own records in the file being loaded, sorted by key and, for one
// key, in file order. A record read before its country's or network's own record makes that node
// with the own record's number, so that the node is not made a second time past the file's end;
// the own record gives it its position when it is read.
struct OwnRecord {
    uint32_t v_Key;
    int32_t v_RecNum;
};
std::vector<OwnRecord> s_OwnRecords;

// In place of the MNC (at most 999): the country's own record.
constexpr uint32_t k_CountryKey = 0xFFFFu;

uint32_t OwnKey(uint16_t mcc, uint32_t mnc) {
    return uint32_t(mcc) << 16 | mnc;
}

bool ReadRecord(FILE* f, int32_t recNum, CbrpFileRecord* p_Rec, size_t* p_Got) {
    uint8_t bytes[CBRP_RECORD_SIZE];
    size_t got = 0;
    if (fseek(f, Offset(recNum), SEEK_SET) == 0) got = fread(bytes, 1, sizeof bytes, f);
    if (p_Got != nullptr) *p_Got = got;
    if (got != sizeof bytes) return false;
    cbrp03_03DecodeRecord(bytes, p_Rec);
    return true;
}

// Of the records of MNC 0 of a country, the first is the country's and the second the network
// 0's; records that are skipped or refused are nobody's. Without memory for the list, every node
// a record needs before its own record is read is implied.
void FindOwnRecords(FILE* f, int32_t records) {
    bool seen[k_MaxMcc + 1] = {};
    try {
        for (int32_t n = 1; n <= records; ++n) {
            CbrpFileRecord r;
            if (!ReadRecord(f, n, &r, nullptr)) break;
            if (Skipped(r) || !Valid(r) || IsCellType(r.v_CellType)) continue;
            const bool isCountry = r.v_Mnc == 0 && !seen[r.v_Mcc];
            if (isCountry) seen[r.v_Mcc] = true;
            s_OwnRecords.push_back({OwnKey(r.v_Mcc, isCountry ? k_CountryKey : r.v_Mnc), n});
        }
    } catch (const std::bad_alloc&) {
        std::vector<OwnRecord>().swap(s_OwnRecords);
    }
    std::sort(s_OwnRecords.begin(), s_OwnRecords.end(), [](const OwnRecord& a, const OwnRecord& b) {
        return a.v_Key != b.v_Key ? a.v_Key < b.v_Key : a.v_RecNum < b.v_RecNum;
    });
}

// 0 when the file holds no own record for the node.
int32_t OwnRecNum(uint16_t mcc, uint32_t mnc) {
    const uint32_t key = OwnKey(mcc, mnc);
    const auto it = std::lower_bound(s_OwnRecords.begin(), s_OwnRecords.end(), key,
                                     [](const OwnRecord& r, uint32_t k) { return r.v_Key < k; });
    return it != s_OwnRecords.end() && it->v_Key == key ? it->v_RecNum : 0;
}

// The country's node, made when missing: with its own record's number, else implied, past the
// file's end, and written there.
CbrpMccNode* Country(uint16_t mcc) {
    CbrpMccNode* node = cbrp02_14GetMatchingMCCNode(mcc);
    if (node != nullptr) return node;
    const int32_t own = OwnRecNum(mcc, k_CountryKey);
    node = cbrp02_09CreateNewMccNode(mcc, own);
    if (node != nullptr && node->v_RecNum != own) cbrp03_07StoreMccInfoInFile(node);
    return node;
}

// The network's node, made like its country's.
CbrpMncNode* Network(CbrpMccNode* p_Mcc, uint16_t mnc) {
    if (p_Mcc == nullptr) return nullptr;
    CbrpMncNode* node = cbrp02_13GetMatchingMNCNode(p_Mcc, mnc);
    if (node != nullptr) return node;
    const int32_t own = OwnRecNum(p_Mcc->v_Mcc, mnc);
    node = cbrp02_08CreateNewMncNode(p_Mcc, mnc, own);
    if (node != nullptr && node->v_RecNum != own) cbrp03_08StoreMncInfoInFile(node, p_Mcc->v_Mcc);
    return node;
}

void StoreCell(const CbrpFileRecord& r, int32_t recNum) {
    if (Network(Country(r.v_Mcc), r.v_Mnc) == nullptr) return;
    const CbrpCellKey key = KeyOf(r);
    CbrpMccNode* mcc = nullptr;
    CbrpMncNode* mnc = nullptr;
    CbrpCellNode* cell = cbrp02_27GetCIdNode(r.v_CellType, &key, true, recNum, &mcc, &mnc);
    if (cell == nullptr) return;
    // A cell made from this record has its number; one with another number came from an earlier
    // record.
    const bool second = cell->v_RecNum != recNum;
    // The search counted this record as one update; its own count replaces that one.
    const uint32_t before = cell->v_NumUpdates == CBRP_COUNT_SATURATED
                                ? CBRP_COUNT_SATURATED
                                : uint32_t(cell->v_NumUpdates) - 1u;
    CbrpPosition pos{};
    pos.v_Latitude = r.v_Latitude;
    pos.v_Longitude = r.v_Longitude;
    cbrp02_34UpdatePosInCIdNode(cell, k_LoadSource, &pos, mcc, mnc);
    const uint32_t count = before + r.v_CountOrFlag;
    cell->v_NumUpdates = uint16_t(count > CBRP_COUNT_SATURATED ? CBRP_COUNT_SATURATED : count);
    cbrp02_22UpdtCntOfMncNode(mnc, cell);
    cbrp02_23UpdtCntOfMccNode(mcc, cell);
    if (!second) return;
    // Merged once: the cell at its first record, and this record marked to be skipped, so that
    // the next start does not add its count and its position again.
    cbrp03_09StoreCIdInfoInFile(cell);
    CbrpFileRecord skipped = r;
    skipped.v_CountOrFlag = CBRP_COUNT_SATURATED;
    Write(recNum, skipped);
}

}  // namespace

void cbrp03_02EncodeRecord(const CbrpFileRecord* p_Rec, uint8_t out[CBRP_RECORD_SIZE]) {
    for (uint32_t i = 0; i < CBRP_RECORD_SIZE; ++i) out[i] = 0;
    Hal_StoreLeS32(out, p_Rec->v_Latitude);
    Hal_StoreLeS32(out + 4, p_Rec->v_Longitude);
    Hal_StoreLe16(out + 8, p_Rec->v_CountOrFlag);
    out[11] = p_Rec->v_CellType;
    Hal_StoreLe16(out + 12, p_Rec->v_Mcc);
    Hal_StoreLe16(out + 14, p_Rec->v_Mnc);
    Hal_StoreLe32(out + 16, p_Rec->v_LacOrTac);
    Hal_StoreLe32(out + 20, p_Rec->v_CellId);
    Hal_StoreLe16(out + 24, p_Rec->v_PhyCellId);
}

void cbrp03_03DecodeRecord(const uint8_t in[CBRP_RECORD_SIZE], CbrpFileRecord* p_Rec) {
    p_Rec->v_Latitude = Hal_LoadLeS32(in);
    p_Rec->v_Longitude = Hal_LoadLeS32(in + 4);
    p_Rec->v_CountOrFlag = Hal_LoadLe16(in + 8);
    p_Rec->v_CellType = in[11];
    p_Rec->v_Mcc = Hal_LoadLe16(in + 12);
    p_Rec->v_Mnc = Hal_LoadLe16(in + 14);
    p_Rec->v_LacOrTac = Hal_LoadLe32(in + 16);
    p_Rec->v_CellId = Hal_LoadLe32(in + 20);
    p_Rec->v_PhyCellId = Hal_LoadLe16(in + 24);
}

void cbrp03_01UpdateAllMccValues(void) {
    for (const CbrpMccRow& row : g_CbrpBuiltInMcc) cbrp02_36UpdateMccCell(&row);
}

bool cbrp03_11CheckNVDir(const char* p_Dir) {
    if (p_Dir == nullptr || p_Dir[0] == '\0') return false;
    // The daemon's user must reach and write the file once the daemon has given up root.
    const int why = portico_MakeDirForDaemon(p_Dir);
    if (why == 0) {
        cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp03_11CheckNVDir Folder created : %s", p_Dir);
        return true;
    }
    if (why == EEXIST) {
        cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp03_11CheckNVDir Folder Already exists : %s", p_Dir);
        return true;
    }
    if (why == ENOENT) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp03_11CheckNVDir: Folder Path Not Found : %s", p_Dir);
        return false;
    }
    cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp03_11CheckNVDir: Directory Path not changed:%s", p_Dir);
    return false;
}

bool cbrp03_12OpenFile(void) {
    g_CbrpDb.p_File = OpenExisting(g_CbrpDb.a_FilePath);
    if (g_CbrpDb.p_File != nullptr) {
        cbrp03_05UpdateDBFromFile();
        return true;
    }
    if (errno == ELOOP) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp_Init: Not opening a link: %s", g_CbrpDb.a_FilePath);
        g_CbrpDb.v_FileRefused = 1;
        return false;
    }
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp_Init: Creating new file.");
    g_CbrpDb.p_File = CreateFile(g_CbrpDb.a_FilePath);
    // Something is in the file's place (a FIFO, a directory, a file that did not open): the
    // database works in memory this start, as with a link.
    if (g_CbrpDb.p_File == nullptr && errno == EEXIST) g_CbrpDb.v_FileRefused = 1;
    return g_CbrpDb.p_File != nullptr;
}

void cbrp03_05UpdateDBFromFile(void) {
    FILE* f = g_CbrpDb.p_File;
    if (f == nullptr) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp03_05UpdateDBFromFile: Cell ID File not found !");
        return;
    }
    struct stat st;
    const off_t size = fstat(fileno(f), &st) == 0 ? st.st_size : 0;
    off_t records = size / off_t(CBRP_RECORD_SIZE);
    // Record numbers are 32-bit.
    if (records > 0x7FFFFFFF / 2) records = 0x7FFFFFFF / 2;
    cbrp_WriteLog(CBRP_LOG_INFO, "cbrp_SizeofFile = %d, NumOfRecords = %d", int(size),
                  int(records));
    g_CbrpDb.v_LoadRecords = int32_t(records);
    cbrp04_14Reserve(uint32_t(records));
    FindOwnRecords(f, int32_t(records));
    for (int32_t n = 1; n <= int32_t(records); ++n) {
        // Nodes a record implies are written while the file loads: read from the record's place.
        CbrpFileRecord rec;
        size_t got = 0;
        if (!ReadRecord(f, n, &rec, &got)) {
            cbrp_WriteLog(CBRP_LOG_WARNING, "%s: File Read failed: ReadCount:%d", __func__,
                          int(got));
            break;
        }
        cbrp03_04StoreRecFromFileInDB(&rec, n);
    }
    std::vector<OwnRecord>().swap(s_OwnRecords);
    g_CbrpDb.v_LoadRecords = 0;
}

void cbrp03_04StoreRecFromFileInDB(const CbrpFileRecord* p_Rec, int32_t recNum) {
    if (p_Rec == nullptr || Skipped(*p_Rec)) return;
    if (!Valid(*p_Rec)) {
        cbrp_WriteLog(CBRP_LOG_WARNING,
                      "cbrp03_04StoreRecFromFileInDB: NOT Stored, data invalid! ");
        return;
    }
    // A cell of MNC 0 is a cell: only its type byte tells it from its country.
    if (IsCellType(p_Rec->v_CellType)) {
        StoreCell(*p_Rec, recNum);
        return;
    }
    CbrpMccNode* mcc = cbrp02_14GetMatchingMCCNode(p_Rec->v_Mcc);
    // A record of MNC 0 is the country's, unless the country holds a record of this file before
    // it: then it is the node of network 0, which the country's cells hang on.
    const bool country = p_Rec->v_Mnc == 0 && !(mcc != nullptr && mcc->v_RecNum < recNum);
    if (country) {
        if (mcc == nullptr) mcc = cbrp02_09CreateNewMccNode(p_Rec->v_Mcc, recNum);
        if (mcc == nullptr) return;
        mcc->v_Latitude = p_Rec->v_Latitude;
        mcc->v_Longitude = p_Rec->v_Longitude;
        mcc->v_PosFlag = p_Rec->v_CountOrFlag;
        return;
    }
    mcc = Country(p_Rec->v_Mcc);
    if (mcc == nullptr) return;
    CbrpMncNode* mnc = cbrp02_13GetMatchingMNCNode(mcc, p_Rec->v_Mnc);
    if (mnc == nullptr) mnc = cbrp02_08CreateNewMncNode(mcc, p_Rec->v_Mnc, recNum);
    if (mnc == nullptr) return;
    mnc->v_Latitude = p_Rec->v_Latitude;
    mnc->v_Longitude = p_Rec->v_Longitude;
    mnc->v_PosFlag = p_Rec->v_CountOrFlag;
}

void cbrp03_13ReloadReopenedFile(void) {
    if (g_CbrpDb.p_File != nullptr) return;
    FILE* f = OpenExisting(g_CbrpDb.a_FilePath);
    if (f == nullptr) return;
    cbrp02_35FreeAllNodes();
    g_CbrpDb.p_File = f;
    cbrp03_05UpdateDBFromFile();
    cbrp03_01UpdateAllMccValues();
}

bool cbrp03_06WriteNodeInFile(long offset, const uint8_t record[CBRP_RECORD_SIZE]) {
    if (g_CbrpDb.p_File == nullptr) {
        FILE* existing = OpenExisting(g_CbrpDb.a_FilePath);
        if (existing != nullptr) {
            // A file whose records the tree does not hold: the tree numbers its nodes on its own
            // and would overwrite them. It is taken up before the next update.
            fclose(existing);
            return false;
        }
        // What the start found in the file's place was said then; the tries go on quietly
        // while it stays, and a file made once it has gone is said.
        const bool quiet = g_CbrpDb.v_FileRefused != 0;
        if (!quiet) cbrp_WriteLog(CBRP_LOG_INFO, "cbrp03_06WriteNodeInFile: Creating new file.");
        g_CbrpDb.p_File = CreateFile(g_CbrpDb.a_FilePath);
        if (g_CbrpDb.p_File == nullptr) {
            if (!quiet)
                cbrp_WriteLog(CBRP_LOG_INFO, "cbrp03_06WriteNodeInFile: Create File failed.");
            return false;
        }
        if (quiet) {
            g_CbrpDb.v_FileRefused = 0;
            cbrp_WriteLog(CBRP_LOG_INFO, "cbrp03_06WriteNodeInFile: Creating new file.");
        }
    }
    FILE* f = g_CbrpDb.p_File;
    if (fseek(f, offset, SEEK_SET) != 0) return false;
    if (fwrite(record, 1, CBRP_RECORD_SIZE, f) != CBRP_RECORD_SIZE) return false;
    // LSIM keeps the database open for the daemon's life: a record left in the stream's buffer
    // would be lost when the daemon ends.
    return fflush(f) == 0;
}

void cbrp03_07StoreMccInfoInFile(const CbrpMccNode* p_Mcc) {
    if (p_Mcc == nullptr) return;
    CbrpFileRecord r{};
    r.v_Latitude = p_Mcc->v_Latitude;
    r.v_Longitude = p_Mcc->v_Longitude;
    r.v_CountOrFlag = p_Mcc->v_PosFlag;
    r.v_Mcc = p_Mcc->v_Mcc;
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp03_07StoreMccInfoInFile: MCC Node SeqNum(%d), OffSet(%d)",
                  int(p_Mcc->v_RecNum), int(Offset(p_Mcc->v_RecNum)));
    Write(p_Mcc->v_RecNum, r);
}

void cbrp03_08StoreMncInfoInFile(const CbrpMncNode* p_Mnc, uint16_t mcc) {
    if (p_Mnc == nullptr) return;
    CbrpFileRecord r{};
    r.v_Latitude = p_Mnc->v_Latitude;
    r.v_Longitude = p_Mnc->v_Longitude;
    r.v_CountOrFlag = p_Mnc->v_PosFlag;
    r.v_Mcc = mcc;
    r.v_Mnc = p_Mnc->v_Mnc;
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp03_08StoreMncInfoInFile: MNC Node SeqNum(%d), OffSet(%d)",
                  int(p_Mnc->v_RecNum), int(Offset(p_Mnc->v_RecNum)));
    Write(p_Mnc->v_RecNum, r);
}

void cbrp03_09StoreCIdInfoInFile(const CbrpCellNode* p_Cell) {
    if (p_Cell == nullptr) return;
    CbrpFileRecord r{};
    r.v_Latitude = p_Cell->v_Latitude;
    r.v_Longitude = p_Cell->v_Longitude;
    r.v_CountOrFlag = p_Cell->v_NumUpdates == CBRP_COUNT_SATURATED ? uint16_t(CBRP_FILE_MAX_COUNT)
                                                                   : p_Cell->v_NumUpdates;
    r.v_CellType = uint8_t(p_Cell->v_CellType);
    r.v_Mcc = p_Cell->v_Mcc;
    r.v_Mnc = p_Cell->v_Mnc;
    switch (p_Cell->v_CellType) {
        case CBRP_CELL_GSM:
        case CBRP_CELL_WCDMA:
            r.v_LacOrTac = p_Cell->v_LacOrCellId;
            r.v_CellId = p_Cell->v_CellId;
            break;
        case CBRP_CELL_LTE:
            r.v_LacOrTac = p_Cell->v_Tac;
            r.v_CellId = p_Cell->v_LacOrCellId;
            r.v_PhyCellId = p_Cell->v_PhyCellId;
            break;
        default:
            cbrp_WriteLog(CBRP_LOG_WARNING,
                          "cbrp03_09StoreCIdInfoInFile: Invalid CellType received from File (%d)",
                          int(p_Cell->v_CellType));
            return;
    }
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp03_09StoreCIdInfoInFile: CId Node SeqNum(%d), OffSet(%d)",
                  int(p_Cell->v_RecNum), int(Offset(p_Cell->v_RecNum)));
    Write(p_Cell->v_RecNum, r);
}

bool cbrp03_10CheckValOfRefPosInput(const CbrpPosition* p_Pos) {
    if (p_Pos != nullptr && p_Pos->v_Confidence != 255 && p_Pos->v_Confidence >= 30 &&
        p_Pos->v_UncertaintyCode <= 60)
        return true;
    cbrp_WriteLog(CBRP_LOG_INFO,
                  "cbrp03_10CheckValOfRefPosInput: Position does not meet required "
                  "accuracy.Confidence %d, UncertMaj %d",
                  p_Pos != nullptr ? int(p_Pos->v_Confidence) : 0,
                  p_Pos != nullptr ? int(p_Pos->v_UncertaintyCode) : 0);
    return false;
}
