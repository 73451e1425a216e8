#pragma once
// The cell-ID reference-position database: remembers where the device was while camped on a
// mobile-network cell and answers with that position, or its network's or country's, the next
// time the cell is seen. A tree in memory (MCC, MNC, cell) backed by "GNSSCbrp.bin". LSIM's
// thread alone calls it; it has no lock.
#include <cstdint>

// Cell types of the keys.
enum {
    CBRP_CELL_GSM = 1,
    CBRP_CELL_WCDMA = 2,
    CBRP_CELL_LTE = 3,
};

// Levels of cbrp_WriteLog (the trace severities of the same value).
enum {
    CBRP_LOG_ERROR = 1,
    CBRP_LOG_WARNING = 2,
    CBRP_LOG_INFO = 4,
    CBRP_LOG_DEBUG = 8,
};

// Results.
enum {
    CBRP_SUCCESS = 0,
    CBRP_NOT_AVAILABLE = 1,  // lookup: neither the cell nor its network or country known
    CBRP_FAILURE = 2,        // update refused; lookup of an unknown cell type
    CBRP_FILE_ERROR = 3,     // init: the file could be neither opened nor created
};

#define CBRP_DEFAULT_MAX_ENTRIES 20000
// Uncertainty codes of the answers: from the cell, its network, its country.
#define CBRP_CELL_UNCERTAINTY 77u
#define CBRP_MNC_UNCERTAINTY 125u
#define CBRP_MCC_UNCERTAINTY 127u
#define CBRP_ANSWER_CONFIDENCE 67u

// The cell's identity. GSM: LAC and a 16-bit cell id; WCDMA: LAC and a 32-bit cell id; LTE:
// cell id, physical cell id and TAC.
typedef struct CbrpCellKey {
    uint16_t v_Mcc;
    uint16_t v_Mnc;
    uint32_t v_LacOrCellId;  // GSM, WCDMA: LAC; LTE: cell id
    union {
        uint16_t v_GsmCellId;
        uint32_t v_WcdmaCellId;
        struct {
            uint16_t v_PhyCellId;
            uint16_t v_Tac;
        } lte;
    } u;
} CbrpCellKey;
static_assert(sizeof(CbrpCellKey) == 12, "CbrpCellKey");

// Latitude: sign and 23-bit GAD magnitude; longitude: 24-bit GAD code, sign-extended.
typedef struct CbrpPosition {
    uint8_t v_3DFix;  // not used by the database; 0 in answers
    int32_t v_Latitude;
    int32_t v_Longitude;
    uint8_t v_UncertaintyCode;  // GAD code K of the horizontal uncertainty
    uint8_t v_Confidence;       // percent
    uint16_t v_NumUpdates;      // answers from a cell only
} CbrpPosition;
static_assert(sizeof(CbrpPosition) == 16, "CbrpPosition");

typedef struct CbrpInitParams {
    const char* p_Dir;     // directory of the file; null or empty takes the default
    int32_t v_MaxEntries;  // nodes of all kinds; 0 takes 20000
} CbrpInitParams;

// Empties the tree, sets the capacity, opens or creates the file and loads it, then sets the
// built-in country positions. 0, or 3 when the file can be neither opened nor created (the
// database then works in memory; each write tries to create the file again).
int32_t cbrp_Init(const CbrpInitParams* p_Params);
// Frees every node and closes the file; 0.
int32_t cbrp_DeInit(void);
// Stores a position of the cell seen from the source (0 to 5; 0 and 1 average with weight 1):
// 0 stored, 2 refused (accuracy, cell type, or no node could be made).
int32_t cbrp_UpdateRefPos(uint32_t source, uint32_t cellType, const CbrpCellKey* p_Key,
                          const CbrpPosition* p_Pos);
// The cell's position, else its network's, else its country's: 0 found, 1 none, 2 unknown type.
// Creates nothing and counts nothing.
int32_t cbrp_GetRefPos(uint32_t cellType, const CbrpCellKey* p_Key, CbrpPosition* p_Out);

// The database's log sink (LSIM's trace module): "CBRP:" and at most 979 characters.
void cbrp_WriteLog(uint8_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
