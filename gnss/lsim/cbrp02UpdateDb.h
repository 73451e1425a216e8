#pragma once
// The tree of the cell-ID database: MCC nodes, their MNC nodes, their cells; creation with
// eviction at capacity, the least-updated references, and the averaging of positions.
#include <cstdint>
#include <cstdio>

#include "cbrp01Api.h"

#define CBRP_FILE_PATH_MAX 259
#define CBRP_COUNT_SATURATED 0xFFFFu

struct CbrpCellNode;
struct CbrpMncNode;
struct CbrpMccNode;

typedef struct CbrpCellNode {
    int32_t v_RecNum;
    uint32_t v_CellType;
    uint16_t v_Mcc;
    uint16_t v_Mnc;
    uint32_t v_LacOrCellId;  // GSM, WCDMA: LAC; LTE: cell id
    uint32_t v_CellId;       // GSM (16 bits), WCDMA
    uint16_t v_PhyCellId;    // LTE
    uint16_t v_Tac;          // LTE
    int32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_NumUpdates;  // 0xFFFF: saturated
    CbrpCellNode* p_Next;
    CbrpCellNode* p_Prev;
    CbrpMncNode* p_Mnc;      // the network whose list holds it
    uint64_t v_ListOrder;    // rises along the list
    uint16_t v_RankedCount;  // the count its index entry is ordered by
} CbrpCellNode;

typedef struct CbrpMncNode {
    int32_t v_RecNum;
    uint16_t v_Mnc;
    int32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_PosFlag;  // non-zero: the node has a position
    uint16_t v_LeastCount;
    CbrpCellNode* p_Least;  // first cell with the fewest updates; null without cells
    CbrpCellNode* p_Cells;
    CbrpCellNode* p_LastCell;
    CbrpMncNode* p_Next;
    CbrpMccNode* p_Mcc;      // the country whose list holds it
    uint64_t v_ListOrder;    // rises along the list
    uint32_t v_RankedLeast;  // the least count its index entry is ordered by
} CbrpMncNode;

typedef struct CbrpMccNode {
    int32_t v_RecNum;
    uint16_t v_Mcc;
    int32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_PosFlag;
    uint16_t v_LeastCount;
    CbrpCellNode* p_Least;  // the fewest-updated among its MNC nodes' references
    CbrpMncNode* p_Mncs;
    CbrpMncNode* p_LastMnc;
    CbrpMccNode* p_Next;
} CbrpMccNode;

typedef struct CbrpDb {
    uint32_t v_NumEntries;
    CbrpMccNode* p_Mccs;
    CbrpMccNode* p_LastMcc;
    char a_FilePath[CBRP_FILE_PATH_MAX + 1];
    FILE* p_File;
    // The highest record number in use; a new node takes the next one.
    int32_t v_HighestRecNum;
    // While the file loads: its number of records, so that a node made without a record of its
    // own is numbered past them and overwrites no record still to be read; 0 otherwise.
    int32_t v_LoadRecords;
    // Set when the start found something in the file's place that it did not open (a link,
    // anything but a regular file, a file it could not open): said once then, so that the writes
    // that try the file again stay quiet about it.
    uint8_t v_FileRefused;
} CbrpDb;

extern CbrpDb g_CbrpDb;
extern int32_t g_CbrpMaxEntriesInDb;

// 0 gives 20000, -1 gives -2 (taken as unsigned: no practical bound), any other is taken.
void cbrp02_00SetMaxEntriesInDb(int32_t maxEntries);

CbrpMccNode* cbrp02_14GetMatchingMCCNode(uint16_t mcc);
CbrpMncNode* cbrp02_13GetMatchingMNCNode(const CbrpMccNode* p_Mcc, uint16_t mnc);

// New nodes, appended to their list. recNum 0: the next free record number; else that number
// (a node loaded from its own record). At capacity a cell is evicted and its number taken over.
// Null when nothing could be evicted or allocated.
CbrpMccNode* cbrp02_09CreateNewMccNode(uint16_t mcc, int32_t recNum);
CbrpMncNode* cbrp02_08CreateNewMncNode(CbrpMccNode* p_Mcc, uint16_t mnc, int32_t recNum);
CbrpCellNode* cbrp02_07CreateNewCIdNode(CbrpMncNode* p_Mnc, uint32_t cellType,
                                        const CbrpCellKey* p_Key, int32_t recNum);

// Evicts the least-updated cell; its record number in *p_RecNum. False when there is none.
bool cbrp02_06DeleteNodeWtLeastUpdts(int32_t* p_RecNum);

// The least references after the cell's count changed or the cell was added.
void cbrp02_22UpdtCntOfMncNode(CbrpMncNode* p_Mnc, CbrpCellNode* p_Cell);
void cbrp02_23UpdtCntOfMccNode(CbrpMccNode* p_Mcc, CbrpCellNode* p_Cell);

// Finds the cell of the key. create: MCC and MNC nodes are made (and written) on the way, the
// cell is made (numbered recNum, see above), and its update count rises by one. Without create
// nothing is made or counted. The parents found, when asked for.
CbrpCellNode* cbrp02_24GetGSMCIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                     CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc);
CbrpCellNode* cbrp02_25GetWCDMACIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                       CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc);
CbrpCellNode* cbrp02_26GetLTECIdNode(const CbrpCellKey* p_Key, bool create, int32_t recNum,
                                     CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc);
// The one of the three for the cell type; null for another type.
CbrpCellNode* cbrp02_27GetCIdNode(uint32_t cellType, const CbrpCellKey* p_Key, bool create,
                                  int32_t recNum, CbrpMccNode** pp_Mcc, CbrpMncNode** pp_Mnc);

// Takes a new position into the cell, whose count already includes it: stored as it is for a
// first position or one more than 20 km away (the count restarts at 1), else averaged.
void cbrp02_34UpdatePosInCIdNode(CbrpCellNode* p_Cell, uint32_t source, const CbrpPosition* p_Pos,
                                 CbrpMccNode* p_Mcc, CbrpMncNode* p_Mnc);

// Distance in whole metres on a 6378000 m sphere between two GAD positions; NaN gives 0.
int32_t cbrp02_33Distance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2);

// Frees every node (each free logged with the count left).
void cbrp02_35FreeAllNodes(void);

typedef struct CbrpMccRow {
    uint16_t v_Mcc;
    int32_t v_Latitude;
    int32_t v_Longitude;
} CbrpMccRow;
// Sets a built-in country position, making the MCC node when missing, and writes its record.
void cbrp02_36UpdateMccCell(const CbrpMccRow* p_Row);
