// The tree of the cell-ID database: finding and making nodes, evicting the least-updated cell at
// capacity, keeping the least-updated references, and taking new positions into a cell.
#include "cbrp02UpdateDb.h"

#include <cmath>
#include <cstdlib>

#include "PorticoMem.h"
#include "cbrp03Utils.h"
#include "cbrp04Index.h"

CbrpDb g_CbrpDb;
int32_t g_CbrpMaxEntriesInDb = CBRP_DEFAULT_MAX_ENTRIES;

void cbrp02_00SetMaxEntriesInDb(int32_t maxEntries) {
    if (maxEntries == 0)
        g_CbrpMaxEntriesInDb = CBRP_DEFAULT_MAX_ENTRIES;
    else if (maxEntries == -1)
        g_CbrpMaxEntriesInDb = -2;
    else
        g_CbrpMaxEntriesInDb = maxEntries;
}

namespace {

constexpr double k_EarthRadiusM = 6378000.0;
constexpr int32_t k_SameCellMaxM = 20000;
constexpr double k_Pi = 3.14159265358979323846;
// GAD codes to radians: latitude 2^23 codes per 90 degrees, longitude 2^24 per 360 degrees.
constexpr double k_CodeToRad = k_Pi / 16777216.0;
// Half the circle in longitude codes (2^23).
constexpr int64_t k_HalfCircle = 8388608;

bool AtCapacity() {
    return g_CbrpDb.v_NumEntries >= uint32_t(g_CbrpMaxEntriesInDb);
}

// The number a node made without a record of its own takes: past the highest in use and, while
// the file loads, past the file's last record.
int32_t NextRecNum() {
    int32_t n = g_CbrpDb.v_HighestRecNum;
    if (g_CbrpDb.v_LoadRecords > n) n = g_CbrpDb.v_LoadRecords;
    return n + 1;
}

// The record number of a node about to be made (wanted, or the next free one), counting the
// node; at capacity the least-updated cell gives up its number. 0 when none can be had.
int32_t TakeRecNum(int32_t wanted, const char* p_Creator) {
    if (!AtCapacity()) {
        const int32_t n = wanted != 0 ? wanted : NextRecNum();
        ++g_CbrpDb.v_NumEntries;
        cbrp_WriteLog(CBRP_LOG_DEBUG, "Cbrp NumEntriesInDB(%d)", int(g_CbrpDb.v_NumEntries));
        if (n > g_CbrpDb.v_HighestRecNum) g_CbrpDb.v_HighestRecNum = n;
        return n;
    }
    int32_t freed = 0;
    if (!cbrp02_06DeleteNodeWtLeastUpdts(&freed)) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "%s: Error in deleting node", p_Creator);
        return 0;
    }
    if (wanted == 0) return freed;
    // A node loaded from its own record keeps that record: with the evicted cell's number, its
    // updates would land there while its own record stayed, a second record of it for the next
    // start.
    if (wanted > g_CbrpDb.v_HighestRecNum) g_CbrpDb.v_HighestRecNum = wanted;
    return wanted;
}

void RescanMnc(CbrpMncNode* p_Mnc) {
    p_Mnc->p_Least = nullptr;
    p_Mnc->v_LeastCount = 0;
    if (!g_CbrpPlainSearch) {
        p_Mnc->p_Least = cbrp04_10LeastCell(p_Mnc);
        if (p_Mnc->p_Least != nullptr) p_Mnc->v_LeastCount = p_Mnc->p_Least->v_NumUpdates;
    } else {
        for (CbrpCellNode* c = p_Mnc->p_Cells; c != nullptr; c = c->p_Next) {
            if (p_Mnc->p_Least == nullptr || c->v_NumUpdates < p_Mnc->v_LeastCount) {
                p_Mnc->p_Least = c;
                p_Mnc->v_LeastCount = c->v_NumUpdates;
            }
            if (p_Mnc->v_LeastCount == 1) break;
        }
    }
    cbrp04_08RankMnc(p_Mnc);
}

// cbrp02_21GetNodeWtLeastUpdtsInMCC: the first smallest among the MNC nodes' references.
void RescanMcc(CbrpMccNode* p_Mcc) {
    p_Mcc->p_Least = nullptr;
    p_Mcc->v_LeastCount = 0;
    if (p_Mcc->p_Mncs == nullptr) {
        cbrp_WriteLog(CBRP_LOG_WARNING,
                      "cbrp02_21GetNodeWtLeastUpdtsInMCC: No MNC nodes in MCC tree (%d)",
                      int(p_Mcc->v_Mcc));
        return;
    }
    if (!g_CbrpPlainSearch) {
        const CbrpMncNode* m = cbrp04_11LeastMnc(p_Mcc);
        if (m != nullptr) {
            p_Mcc->p_Least = m->p_Least;
            p_Mcc->v_LeastCount = m->v_LeastCount;
        }
        return;
    }
    for (CbrpMncNode* m = p_Mcc->p_Mncs; m != nullptr; m = m->p_Next) {
        if (m->p_Least == nullptr) continue;
        if (p_Mcc->p_Least == nullptr || m->v_LeastCount < p_Mcc->v_LeastCount) {
            p_Mcc->p_Least = m->p_Least;
            p_Mcc->v_LeastCount = m->v_LeastCount;
        }
        if (p_Mcc->v_LeastCount == 1) break;
    }
}

bool Unlink(CbrpMncNode* p_Mnc, CbrpCellNode* p_Cell) {
    CbrpCellNode* prev = p_Cell->p_Prev;
    if (p_Cell->p_Mnc != p_Mnc || (prev != nullptr ? prev->p_Next : p_Mnc->p_Cells) != p_Cell)
        return false;
    if (prev == nullptr)
        p_Mnc->p_Cells = p_Cell->p_Next;
    else
        prev->p_Next = p_Cell->p_Next;
    if (p_Cell->p_Next != nullptr) p_Cell->p_Next->p_Prev = prev;
    if (p_Mnc->p_LastCell == p_Cell) p_Mnc->p_LastCell = prev;
    return true;
}

bool Matches(const CbrpCellNode* c, uint32_t cellType, const CbrpCellKey* k) {
    if (c->v_CellType != cellType) return false;
    switch (cellType) {
        case CBRP_CELL_GSM:
            return c->v_LacOrCellId == k->v_LacOrCellId && c->v_CellId == k->u.v_GsmCellId;
        case CBRP_CELL_WCDMA:
            return c->v_LacOrCellId == k->v_LacOrCellId && c->v_CellId == k->u.v_WcdmaCellId;
        case CBRP_CELL_LTE:
            return c->v_LacOrCellId == k->v_LacOrCellId && c->v_Tac == k->u.lte.v_Tac &&
                   c->v_PhyCellId == k->u.lte.v_PhyCellId;
        default:
            return false;
    }
}

CbrpCellNode* FindCell(const char* p_Fn, uint8_t missingMccLevel, uint32_t cellType,
                       const CbrpCellKey* p_Key, bool create, int32_t recNum, CbrpMccNode** pp_Mcc,
                       CbrpMncNode** pp_Mnc) {
    if (pp_Mcc != nullptr) *pp_Mcc = nullptr;
    if (pp_Mnc != nullptr) *pp_Mnc = nullptr;
    if (p_Key == nullptr) return nullptr;
    CbrpMccNode* mcc = cbrp02_14GetMatchingMCCNode(p_Key->v_Mcc);
    if (mcc == nullptr) {
        if (!create) {
            cbrp_WriteLog(missingMccLevel, "%s: Matching MCC(%d) node not found.", p_Fn,
                          int(p_Key->v_Mcc));
            return nullptr;
        }
        mcc = cbrp02_09CreateNewMccNode(p_Key->v_Mcc, 0);
        if (mcc == nullptr) return nullptr;
        cbrp03_07StoreMccInfoInFile(mcc);
    }
    if (pp_Mcc != nullptr) *pp_Mcc = mcc;
    CbrpMncNode* mnc = cbrp02_13GetMatchingMNCNode(mcc, p_Key->v_Mnc);
    if (mnc == nullptr) {
        if (!create) return nullptr;
        mnc = cbrp02_08CreateNewMncNode(mcc, p_Key->v_Mnc, 0);
        if (mnc == nullptr) return nullptr;
        cbrp03_08StoreMncInfoInFile(mnc, mcc->v_Mcc);
    }
    if (pp_Mnc != nullptr) *pp_Mnc = mnc;
    CbrpCellNode* cell = nullptr;
    if (!g_CbrpPlainSearch) {
        cell = cbrp04_09FindCell(mnc, cellType, p_Key);
    } else {
        cell = mnc->p_Cells;
        while (cell != nullptr && !Matches(cell, cellType, p_Key)) cell = cell->p_Next;
    }
    if (!create) return cell;
    if (cell == nullptr) {
        cell = cbrp02_07CreateNewCIdNode(mnc, cellType, p_Key, recNum);
        if (cell == nullptr) return nullptr;
    }
    if (cell->v_NumUpdates != CBRP_COUNT_SATURATED) ++cell->v_NumUpdates;
    cbrp02_22UpdtCntOfMncNode(mnc, cell);
    cbrp02_23UpdtCntOfMccNode(mcc, cell);
    return cell;
}

int32_t SignExtend24(int32_t code) {
    return int32_t(uint32_t(code) << 8) >> 8;
}

// A GAD code in radians, reduced to single precision.
float LatitudeRad(int32_t code) {
    return float(double(code) * k_CodeToRad);
}
float LongitudeRad(int32_t code) {
    return float(double(SignExtend24(code)) * 2.0 * k_CodeToRad);
}

// (w x old + new) / (w + 1), truncated towards zero; w x old needs more than 32 bits.
int32_t Average(int32_t old, int32_t now, int64_t weight) {
    return int32_t((weight * int64_t(old) + int64_t(now)) / (weight + 1));
}

// The average of two longitudes the short way round: codes more than half the circle apart lie
// on either side of the 180th meridian, and their plain average would land on the far side of the
// Earth. The new code is moved by a whole circle next to the old one, and the mean brought back
// into the code range.
int32_t AverageLongitude(int32_t old, int32_t now, int64_t weight) {
    const int64_t a = SignExtend24(old), b = SignExtend24(now);
    if (a - b <= k_HalfCircle && b - a <= k_HalfCircle) return Average(old, now, weight);
    const int64_t moved = a > b ? b + 2 * k_HalfCircle : b - 2 * k_HalfCircle;
    int64_t mean = (weight * a + moved) / (weight + 1);
    if (mean >= k_HalfCircle) mean -= 2 * k_HalfCircle;
    if (mean < -k_HalfCircle) mean += 2 * k_HalfCircle;
    return int32_t(mean);
}

}  // namespace

CbrpMccNode* cbrp02_14GetMatchingMCCNode(uint16_t mcc) {
    for (CbrpMccNode* m = g_CbrpDb.p_Mccs; m != nullptr; m = m->p_Next)
        if (m->v_Mcc == mcc) return m;
    return nullptr;
}

CbrpMncNode* cbrp02_13GetMatchingMNCNode(const CbrpMccNode* p_Mcc, uint16_t mnc) {
    if (p_Mcc == nullptr) return nullptr;
    for (CbrpMncNode* m = p_Mcc->p_Mncs; m != nullptr; m = m->p_Next)
        if (m->v_Mnc == mnc) return m;
    return nullptr;
}

CbrpMccNode* cbrp02_09CreateNewMccNode(uint16_t mcc, int32_t recNum) {
    CbrpMccNode* n = static_cast<CbrpMccNode*>(PORTICO_CALLOC(1, sizeof(CbrpMccNode)));
    if (n == nullptr) return nullptr;
    n->v_RecNum = TakeRecNum(recNum, __func__);
    if (n->v_RecNum == 0) {
        free(n);
        return nullptr;
    }
    n->v_Mcc = mcc;
    if (g_CbrpDb.p_LastMcc == nullptr)
        g_CbrpDb.p_Mccs = n;
    else
        g_CbrpDb.p_LastMcc->p_Next = n;
    g_CbrpDb.p_LastMcc = n;
    return n;
}

CbrpMncNode* cbrp02_08CreateNewMncNode(CbrpMccNode* p_Mcc, uint16_t mnc, int32_t recNum) {
    if (p_Mcc == nullptr) return nullptr;
    CbrpMncNode* n = static_cast<CbrpMncNode*>(PORTICO_CALLOC(1, sizeof(CbrpMncNode)));
    if (n == nullptr) return nullptr;
    n->v_Mnc = mnc;
    n->p_Mcc = p_Mcc;
    if (!cbrp04_02PrepareMnc(n)) {
        free(n);
        return nullptr;
    }
    n->v_RecNum = TakeRecNum(recNum, __func__);
    if (n->v_RecNum == 0) {
        cbrp04_06DropMnc(n);
        free(n);
        return nullptr;
    }
    if (p_Mcc->p_LastMnc == nullptr)
        p_Mcc->p_Mncs = n;
    else
        p_Mcc->p_LastMnc->p_Next = n;
    p_Mcc->p_LastMnc = n;
    cbrp04_04LinkMnc(n);
    return n;
}

CbrpCellNode* cbrp02_07CreateNewCIdNode(CbrpMncNode* p_Mnc, uint32_t cellType,
                                        const CbrpCellKey* p_Key, int32_t recNum) {
    if (p_Mnc == nullptr || p_Key == nullptr) return nullptr;
    CbrpCellNode* n = static_cast<CbrpCellNode*>(PORTICO_CALLOC(1, sizeof(CbrpCellNode)));
    if (n == nullptr) return nullptr;
    n->p_Mnc = p_Mnc;
    n->v_CellType = cellType;
    n->v_Mcc = p_Key->v_Mcc;
    n->v_Mnc = p_Key->v_Mnc;
    n->v_LacOrCellId = p_Key->v_LacOrCellId;
    if (cellType == CBRP_CELL_GSM) {
        n->v_CellId = p_Key->u.v_GsmCellId;
    } else if (cellType == CBRP_CELL_WCDMA) {
        n->v_CellId = p_Key->u.v_WcdmaCellId;
    } else {
        n->v_PhyCellId = p_Key->u.lte.v_PhyCellId;
        n->v_Tac = p_Key->u.lte.v_Tac;
    }
    if (!cbrp04_01PrepareCell(n)) {
        free(n);
        return nullptr;
    }
    n->v_RecNum = TakeRecNum(recNum, __func__);
    if (n->v_RecNum == 0) {
        cbrp04_05DropCell(n);
        free(n);
        return nullptr;
    }
    n->p_Prev = p_Mnc->p_LastCell;
    if (p_Mnc->p_LastCell == nullptr)
        p_Mnc->p_Cells = n;
    else
        p_Mnc->p_LastCell->p_Next = n;
    p_Mnc->p_LastCell = n;
    cbrp04_03LinkCell(n);
    return n;
}

bool cbrp02_06DeleteNodeWtLeastUpdts(int32_t* p_RecNum) {
    CbrpMccNode* best = nullptr;
    for (CbrpMccNode* m = g_CbrpDb.p_Mccs; m != nullptr; m = m->p_Next) {
        if (m->p_Least == nullptr) continue;
        if (best == nullptr || m->v_LeastCount < best->v_LeastCount) best = m;
        if (best->v_LeastCount == 1) break;
    }
    if (best == nullptr) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp02_06DeleteNodeWtLeastUpdts: Node found is NULL");
        return false;
    }
    CbrpCellNode* cell = best->p_Least;
    CbrpMccNode* mcc = cbrp02_14GetMatchingMCCNode(cell->v_Mcc);
    CbrpMncNode* mnc = cbrp02_13GetMatchingMNCNode(mcc, cell->v_Mnc);
    if (mnc == nullptr || !Unlink(mnc, cell)) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp02_06DeleteNodeWtLeastUpdts: Error in searching");
        return false;
    }
    if (p_RecNum != nullptr) *p_RecNum = cell->v_RecNum;
    cbrp04_05DropCell(cell);
    free(cell);
    RescanMnc(mnc);
    RescanMcc(mcc);
    return true;
}

void cbrp02_22UpdtCntOfMncNode(CbrpMncNode* p_Mnc, CbrpCellNode* p_Cell) {
    if (p_Cell != nullptr) cbrp04_07RankCell(p_Cell);
    if (p_Mnc == nullptr || p_Cell == nullptr) return;
    if (p_Mnc->p_Least == nullptr ||
        (p_Cell != p_Mnc->p_Least && p_Cell->v_NumUpdates < p_Mnc->v_LeastCount)) {
        p_Mnc->p_Least = p_Cell;
        p_Mnc->v_LeastCount = p_Cell->v_NumUpdates;
    } else if (p_Cell == p_Mnc->p_Least) {
        // A count that fell (a cell that moved starts again at 1) stays the smallest.
        if (p_Cell->v_NumUpdates > p_Mnc->v_LeastCount)
            RescanMnc(p_Mnc);
        else
            p_Mnc->v_LeastCount = p_Cell->v_NumUpdates;
    }
    cbrp04_08RankMnc(p_Mnc);
}

void cbrp02_23UpdtCntOfMccNode(CbrpMccNode* p_Mcc, CbrpCellNode* p_Cell) {
    if (p_Mcc == nullptr || p_Cell == nullptr) return;
    if (p_Mcc->p_Least == nullptr ||
        (p_Cell != p_Mcc->p_Least && p_Cell->v_NumUpdates < p_Mcc->v_LeastCount)) {
        p_Mcc->p_Least = p_Cell;
        p_Mcc->v_LeastCount = p_Cell->v_NumUpdates;
    } else if (p_Cell == p_Mcc->p_Least) {
        if (p_Cell->v_NumUpdates > p_Mcc->v_LeastCount)
            RescanMcc(p_Mcc);
        else
            p_Mcc->v_LeastCount = p_Cell->v_NumUpdates;
    }
}

CbrpCellNode* cbrp02_24GetGSMCIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                     CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc) {
    return FindCell(__func__, CBRP_LOG_INFO, CBRP_CELL_GSM, p_Key, create, recNum, pp_Mcc, pp_Mnc);
}

CbrpCellNode* cbrp02_25GetWCDMACIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                       CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc) {
    return FindCell(__func__, CBRP_LOG_WARNING, CBRP_CELL_WCDMA, p_Key, create, recNum, pp_Mcc,
                    pp_Mnc);
}

CbrpCellNode* cbrp02_26GetLTECIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                     CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc) {
    return FindCell(__func__, CBRP_LOG_WARNING, CBRP_CELL_LTE, p_Key, create, recNum, pp_Mcc,
                    pp_Mnc);
}

CbrpCellNode* cbrp02_27GetCIdNode(uint32_t cellType, const CbrpCellKey* p_Key, bool create,
                                  int32_t recNum, CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc) {
    switch (cellType) {
        case CBRP_CELL_GSM:
            return cbrp02_24GetGSMCIdNode(p_Key, create, recNum, pp_Mcc, pp_Mnc);
        case CBRP_CELL_WCDMA:
            return cbrp02_25GetWCDMACIdNode(p_Key, create, recNum, pp_Mcc, pp_Mnc);
        case CBRP_CELL_LTE:
            return cbrp02_26GetLTECIdNode(p_Key, create, recNum, pp_Mcc, pp_Mnc);
        default:
            return nullptr;
    }
}

int32_t cbrp02_33Distance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
    // The latitude keeps its sign: a position in the other hemisphere is far away.
    const double la1 = LatitudeRad(lat1), lo1 = LongitudeRad(lon1);
    const double la2 = LatitudeRad(lat2), lo2 = LongitudeRad(lon2);
    const double c = cos(lo1) * cos(la1) * cos(la2) * cos(lo2) +
                     sin(lo1) * cos(la1) * cos(la2) * sin(lo2) + sin(la1) * sin(la2);
    const double d = k_EarthRadiusM * acos(c);
    if (std::isnan(d)) return 0;
    return int32_t(d);
}

void cbrp02_34UpdatePosInCIdNode(CbrpCellNode* p_Cell, uint32_t source, const CbrpPosition* p_Pos,
                                 CbrpMccNode* p_Mcc, CbrpMncNode* p_Mnc) {
    if (p_Cell == nullptr || p_Pos == nullptr) return;
    if (p_Cell->v_NumUpdates == 1) {
        p_Cell->v_Latitude = p_Pos->v_Latitude;
        p_Cell->v_Longitude = p_Pos->v_Longitude;
        return;
    }
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp02_34UpdatePosInCIdNode: Stored Lat(%d)(%f) Long(%d)(%f)",
                  int(p_Cell->v_Latitude), double(LatitudeRad(p_Cell->v_Latitude)),
                  int(p_Cell->v_Longitude), double(LongitudeRad(p_Cell->v_Longitude)));
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp02_34UpdatePosInCIdNode: New    Lat(%d)(%f) Long(%d)(%f)",
                  int(p_Pos->v_Latitude), double(LatitudeRad(p_Pos->v_Latitude)),
                  int(p_Pos->v_Longitude), double(LongitudeRad(p_Pos->v_Longitude)));
    const int32_t d = cbrp02_33Distance(p_Cell->v_Latitude, p_Cell->v_Longitude, p_Pos->v_Latitude,
                                        p_Pos->v_Longitude);
    cbrp_WriteLog(CBRP_LOG_DEBUG, "cbrp02_34UpdatePosInCIdNode: Distance Between 2 positions (%d)",
                  int(d));
    if (d > k_SameCellMaxM) {
        p_Cell->v_NumUpdates = 1;
        p_Cell->v_Latitude = p_Pos->v_Latitude;
        p_Cell->v_Longitude = p_Pos->v_Longitude;
        cbrp02_22UpdtCntOfMncNode(p_Mnc, p_Cell);
        cbrp02_23UpdtCntOfMccNode(p_Mcc, p_Cell);
        return;
    }
    const int64_t w = source <= 1 ? 1 : int64_t(p_Cell->v_NumUpdates);
    p_Cell->v_Latitude = Average(p_Cell->v_Latitude, p_Pos->v_Latitude, w);
    p_Cell->v_Longitude = AverageLongitude(p_Cell->v_Longitude, p_Pos->v_Longitude, w);
}

void cbrp02_35FreeAllNodes(void) {
    CbrpMccNode* mcc = g_CbrpDb.p_Mccs;
    while (mcc != nullptr) {
        CbrpMncNode* mnc = mcc->p_Mncs;
        while (mnc != nullptr) {
            CbrpCellNode* cell = mnc->p_Cells;
            while (cell != nullptr) {
                CbrpCellNode* next = cell->p_Next;
                free(cell);
                --g_CbrpDb.v_NumEntries;
                cbrp_WriteLog(CBRP_LOG_DEBUG, "Cbrp NumEntriesInDB(%d)",
                              int(g_CbrpDb.v_NumEntries));
                cell = next;
            }
            CbrpMncNode* next = mnc->p_Next;
            free(mnc);
            --g_CbrpDb.v_NumEntries;
            cbrp_WriteLog(CBRP_LOG_DEBUG, "Cbrp NumEntriesInDB(%d)", int(g_CbrpDb.v_NumEntries));
            mnc = next;
        }
        CbrpMccNode* next = mcc->p_Next;
        free(mcc);
        --g_CbrpDb.v_NumEntries;
        cbrp_WriteLog(CBRP_LOG_DEBUG, "Cbrp NumEntriesInDB(%d)", int(g_CbrpDb.v_NumEntries));
        mcc = next;
    }
    cbrp04_12Clear();
    g_CbrpDb.p_Mccs = nullptr;
    g_CbrpDb.p_LastMcc = nullptr;
    g_CbrpDb.v_NumEntries = 0;
    g_CbrpDb.v_HighestRecNum = 0;
}

void cbrp02_36UpdateMccCell(const CbrpMccRow* p_Row) {
    if (p_Row == nullptr) return;
    CbrpMccNode* mcc = cbrp02_14GetMatchingMCCNode(p_Row->v_Mcc);
    if (mcc == nullptr) mcc = cbrp02_09CreateNewMccNode(p_Row->v_Mcc, 0);
    if (mcc == nullptr) return;
    mcc->v_Latitude = p_Row->v_Latitude;
    mcc->v_Longitude = p_Row->v_Longitude;
    mcc->v_PosFlag = 1;
    cbrp_WriteLog(CBRP_LOG_DEBUG, "NewMCC(%d) Lat(%d) Long(%d)", int(p_Row->v_Mcc),
                  int(p_Row->v_Latitude), int(p_Row->v_Longitude));
    cbrp03_07StoreMccInfoInFile(mcc);
}
