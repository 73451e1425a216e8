// The cell-ID database's interface: opening and closing, storing a cell's position, and the
// lookup that falls back from the cell to its network and its country.
#include "cbrp01Api.h"

#include <cstdio>
#include <cstring>

#include "cbrp02UpdateDb.h"
#include "cbrp03Utils.h"

namespace {

void CloseFile() {
    if (g_CbrpDb.p_File != nullptr) fclose(g_CbrpDb.p_File);
    g_CbrpDb.p_File = nullptr;
}

// The directory given when it is usable and the path in it fits; else the default one.
const char* Directory(const char* p_Dir) {
    if (p_Dir != nullptr && strlen(p_Dir) + strlen(CBRP_FILE_NAME) <= CBRP_FILE_PATH_MAX &&
        cbrp03_11CheckNVDir(p_Dir))
        return p_Dir;
    return CBRP_DEFAULT_DIR;
}

void Answer(CbrpPosition* p_Out, int32_t latitude, int32_t longitude, uint8_t uncertainty) {
    p_Out->v_3DFix = 0;
    p_Out->v_Latitude = latitude;
    p_Out->v_Longitude = longitude;
    p_Out->v_UncertaintyCode = uncertainty;
    p_Out->v_Confidence = CBRP_ANSWER_CONFIDENCE;
}

bool KnownType(uint32_t cellType) {
    return cellType >= CBRP_CELL_GSM && cellType <= CBRP_CELL_LTE;
}

// "CId(%d), Lac(%d)" for GSM and WCDMA, "CId(%d), Tac(%d)" for LTE.
void LogCell(uint8_t level, const char* p_What, uint32_t cellType, const CbrpCellKey* p_Key) {
    if (cellType == CBRP_CELL_LTE)
        cbrp_WriteLog(level, "%s MCC(%d), MNC(%d), CId(%d), Tac(%d)", p_What, int(p_Key->v_Mcc),
                      int(p_Key->v_Mnc), int(p_Key->v_LacOrCellId), int(p_Key->u.lte.v_Tac));
    else
        cbrp_WriteLog(
            level, "%s MCC(%d), MNC(%d), CId(%d), Lac(%d)", p_What, int(p_Key->v_Mcc),
            int(p_Key->v_Mnc),
            int(cellType == CBRP_CELL_GSM ? p_Key->u.v_GsmCellId : p_Key->u.v_WcdmaCellId),
            int(p_Key->v_LacOrCellId));
}

void LogStored(const CbrpCellNode* c) {
    if (c->v_CellType == CBRP_CELL_LTE)
        cbrp_WriteLog(CBRP_LOG_INFO,
                      "cbrp_StorePosInCIdNode: LTE MCC(%d) MNC(%d) TAC(%d) CId(%d) PhyCId(%d) "
                      "Lat(%d) Long(%d) NumUpdt(%d) SeqNum(%d)",
                      int(c->v_Mcc), int(c->v_Mnc), int(c->v_Tac), int(c->v_LacOrCellId),
                      int(c->v_PhyCellId), int(c->v_Latitude), int(c->v_Longitude),
                      int(c->v_NumUpdates), int(c->v_RecNum));
    else
        cbrp_WriteLog(CBRP_LOG_INFO,
                      "cbrp_StorePosInCIdNode: %s MCC(%d) MNC(%d) LAC(%d) CId(%d) Lat(%d) "
                      "Long(%d) NumUpdt(%d) SeqNum(%d)",
                      c->v_CellType == CBRP_CELL_GSM ? "GSM" : "WCDMA", int(c->v_Mcc),
                      int(c->v_Mnc), int(c->v_LacOrCellId), int(c->v_CellId), int(c->v_Latitude),
                      int(c->v_Longitude), int(c->v_NumUpdates), int(c->v_RecNum));
}

}  // namespace

int32_t cbrp_Init(const CbrpInitParams* p_Params) {
    cbrp02_35FreeAllNodes();
    CloseFile();
    memset(&g_CbrpDb, 0, sizeof g_CbrpDb);
    cbrp02_00SetMaxEntriesInDb(p_Params != nullptr ? p_Params->v_MaxEntries : 0);
    const char* dir = Directory(p_Params != nullptr ? p_Params->p_Dir : nullptr);
    snprintf(g_CbrpDb.a_FilePath, sizeof g_CbrpDb.a_FilePath, "%s%s", dir, CBRP_FILE_NAME);
    const int32_t result = cbrp03_12OpenFile() ? CBRP_SUCCESS : CBRP_FILE_ERROR;
    cbrp03_01UpdateAllMccValues();
    cbrp_WriteLog(CBRP_LOG_INFO, "Arvex CBRP version %s.%s", "1", "2");
    return result;
}

int32_t cbrp_DeInit(void) {
    cbrp02_35FreeAllNodes();
    CloseFile();
    memset(&g_CbrpDb, 0, sizeof g_CbrpDb);
    return CBRP_SUCCESS;
}

int32_t cbrp_UpdateRefPos(uint32_t source, uint32_t cellType, const CbrpCellKey* p_Key,
                          const CbrpPosition* p_Pos) {
    if (p_Key == nullptr || !cbrp03_10CheckValOfRefPosInput(p_Pos)) return CBRP_FAILURE;
    if (!KnownType(cellType)) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp_UpdateRefPos: Unknown CellType received (%d)",
                      int(cellType));
        return CBRP_FAILURE;
    }
    cbrp03_13ReloadReopenedFile();
    CbrpMccNode* mcc = nullptr;
    CbrpMncNode* mnc = nullptr;
    CbrpCellNode* cell = cbrp02_27GetCIdNode(cellType, p_Key, true, 0, &mcc, &mnc);
    if (cell == nullptr) {
        LogCell(CBRP_LOG_INFO, "cbrp_UpdateRefPos: NOT storing", cellType, p_Key);
        return CBRP_FAILURE;
    }
    cbrp02_34UpdatePosInCIdNode(cell, source > 5 ? 5 : source, p_Pos, mcc, mnc);
    LogStored(cell);
    cbrp03_09StoreCIdInfoInFile(cell);
    return CBRP_SUCCESS;
}

int32_t cbrp_GetRefPos(uint32_t cellType, const CbrpCellKey* p_Key, CbrpPosition* p_Out) {
    if (!KnownType(cellType)) {
        cbrp_WriteLog(CBRP_LOG_WARNING, "cbrp_GetRefPos: Unknown CellType received (%d)",
                      int(cellType));
        return CBRP_FAILURE;
    }
    if (p_Key == nullptr || p_Out == nullptr) return CBRP_FAILURE;
    CbrpMccNode* mcc = nullptr;
    CbrpMncNode* mnc = nullptr;
    const CbrpCellNode* cell = cbrp02_27GetCIdNode(cellType, p_Key, false, 0, &mcc, &mnc);
    if (cell != nullptr && cell->v_NumUpdates != 0) {
        Answer(p_Out, cell->v_Latitude, cell->v_Longitude, CBRP_CELL_UNCERTAINTY);
        p_Out->v_NumUpdates = cell->v_NumUpdates;
        cbrp_WriteLog(CBRP_LOG_DEBUG,
                      "cbrp_GetRefPos: CID Pos: Lat %d, Long %d, UncertMaj %d, Confidence %d",
                      int(p_Out->v_Latitude), int(p_Out->v_Longitude),
                      int(p_Out->v_UncertaintyCode), int(p_Out->v_Confidence));
        return CBRP_SUCCESS;
    }
    LogCell(CBRP_LOG_INFO, "cbrp_GetRefPos: NOT available", cellType, p_Key);
    if (mcc == nullptr) return CBRP_NOT_AVAILABLE;
    const char* p_Kind = nullptr;
    if (mnc != nullptr && mnc->v_PosFlag != 0) {
        Answer(p_Out, mnc->v_Latitude, mnc->v_Longitude, CBRP_MNC_UNCERTAINTY);
        p_Kind = "MNC";
    } else if (mcc->v_PosFlag != 0) {
        Answer(p_Out, mcc->v_Latitude, mcc->v_Longitude, CBRP_MCC_UNCERTAINTY);
        p_Kind = "MCC";
    } else {
        return CBRP_NOT_AVAILABLE;
    }
    cbrp_WriteLog(CBRP_LOG_DEBUG,
                  "cbrp_GetRefPos: %s Pos: Lat %d, Long %d, UncertMaj %d, Confidence %d", p_Kind,
                  int(p_Out->v_Latitude), int(p_Out->v_Longitude), int(p_Out->v_UncertaintyCode),
                  int(p_Out->v_Confidence));
    return CBRP_SUCCESS;
}
