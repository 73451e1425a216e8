#pragma once
// Indexes of the cell-ID database's tree, so that a full file loads in time that grows with its
// size, not with its square: every cell by its key, and per network its cells and per country its
// networks, each ordered by (update count, list order). They answer what the linear walks answer:
// the cell of a key, and the first cell (network) in list order with the fewest updates.
#include <cstdint>

#include "cbrp02UpdateDb.h"

// True: the tree is searched by its linear walks alone (the indexes are still kept), so that tests
// can compare the two.
extern bool g_CbrpPlainSearch;

// Entries made ahead of a node's linking, so that linking it cannot fail for want of memory; false
// when they cannot be made. A cell's key entry goes in at once (nothing looks it up before the
// cell is linked); its rank goes in with cbrp04_03LinkCell.
bool cbrp04_01PrepareCell(CbrpCellNode* p_Cell);
bool cbrp04_02PrepareMnc(CbrpMncNode* p_Mnc);
// The prepared entries take their places, as the node is linked at the end of its list.
void cbrp04_03LinkCell(CbrpCellNode* p_Cell);
void cbrp04_04LinkMnc(CbrpMncNode* p_Mnc);
// Drops what cbrp04_01PrepareCell made for a cell that is not linked after all, or everything of a
// linked cell that leaves the tree.
void cbrp04_05DropCell(CbrpCellNode* p_Cell);
void cbrp04_06DropMnc(CbrpMncNode* p_Mnc);

// After a cell's count or a network's least reference changed.
void cbrp04_07RankCell(CbrpCellNode* p_Cell);
void cbrp04_08RankMnc(CbrpMncNode* p_Mnc);

// The cell of the key in the network, or null.
CbrpCellNode* cbrp04_09FindCell(const CbrpMncNode* p_Mnc, uint32_t cellType,
                                const CbrpCellKey* p_Key);
// The network's first cell in list order with the fewest updates; null without cells.
CbrpCellNode* cbrp04_10LeastCell(const CbrpMncNode* p_Mnc);
// The country's first network in list order whose least count is the smallest; null when none
// of its networks has cells.
CbrpMncNode* cbrp04_11LeastMnc(const CbrpMccNode* p_Mcc);

// Room for the cells of a file of that many records, so that the load does not grow the index
// step by step (bounded by the capacity; without memory for it, the index grows as it goes).
void cbrp04_14Reserve(uint32_t records);
// Empties the indexes (the tree is freed).
void cbrp04_12Clear(void);
// True when the indexes hold every linked node under its present count and list order and
// nothing else: a check for tests.
bool cbrp04_13Consistent(void);
