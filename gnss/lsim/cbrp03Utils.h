#pragma once
// The file of the cell-ID database, "GNSSCbrp.bin": 28-byte little-endian records without a
// header, the node of record number n at byte (n - 1) x 28; its directory, its loading, the
// writing of single records and the built-in country positions.
#include <cstdint>

#include "cbrp02UpdateDb.h"

#define CBRP_FILE_NAME "/GNSSCbrp.bin"
// The directory taken when the one given is refused.
#define CBRP_DEFAULT_DIR "/var/log/gnss"
#define CBRP_RECORD_SIZE 28u
// A cell's count as the file holds it: 0xFFFF marks a record to skip, so a saturated count is
// written as the highest count that reloads.
#define CBRP_FILE_MAX_COUNT 65534u
#define CBRP_NUM_BUILTIN_MCC 11u

typedef struct CbrpFileRecord {
    int32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_CountOrFlag;  // cells: update count; MCC and MNC: position flag
    uint8_t v_CellType;      // 0 MCC or MNC, 1 GSM, 2 WCDMA, 3 LTE
    uint16_t v_Mcc;
    uint16_t v_Mnc;
    uint32_t v_LacOrTac;
    uint32_t v_CellId;
    uint16_t v_PhyCellId;
} CbrpFileRecord;

void cbrp03_02EncodeRecord(const CbrpFileRecord* p_Rec, uint8_t out[CBRP_RECORD_SIZE]);
void cbrp03_03DecodeRecord(const uint8_t in[CBRP_RECORD_SIZE], CbrpFileRecord* p_Rec);

extern const CbrpMccRow g_CbrpBuiltInMcc[CBRP_NUM_BUILTIN_MCC];
// Applies the 11 built-in country positions.
void cbrp03_01UpdateAllMccValues(void);

// Accepts the directory when it exists or is made now (for the daemon's user); false for a
// missing or empty text, a missing parent or any other failure.
bool cbrp03_11CheckNVDir(const char* p_Dir);
// Opens the file of g_CbrpDb's path ("rb+", a regular file only) and loads it, else creates it
// empty ("wb+") where nothing is; false when neither works. A link, or anything else in the
// file's place that does not open, is neither opened nor replaced, and said once.
bool cbrp03_12OpenFile(void);
// Loads the open file into the tree, record by record; a country or network that a record needs
// before the node's own record is read takes that record's number.
void cbrp03_05UpdateDBFromFile(void);
// Takes one record read from the file, whose record number it is.
void cbrp03_04StoreRecFromFileInDB(const CbrpFileRecord* p_Rec, int32_t recNum);

// With no file open: a file that opens now (after a start that could not open it) is loaded as a
// start loads it (the tree emptied, the file loaded, the built-in countries set), so that the
// update about to be stored writes around its records.
void cbrp03_13ReloadReopenedFile(void);

// Writes 28 bytes at the offset, creating the file when none is open (an existing one that opens
// now is left untouched until it is loaded; what the start found in its place is not said again),
// and flushes them; false when no file can be had, the write fails or the file is not loaded.
bool cbrp03_06WriteNodeInFile(long offset, const uint8_t record[CBRP_RECORD_SIZE]);
void cbrp03_07StoreMccInfoInFile(const CbrpMccNode* p_Mcc);
void cbrp03_08StoreMncInfoInFile(const CbrpMncNode* p_Mnc, uint16_t mcc);
void cbrp03_09StoreCIdInfoInFile(const CbrpCellNode* p_Cell);

// True when the position is accurate enough to store: confidence neither 255 nor below 30,
// uncertainty code at most 60.
bool cbrp03_10CheckValOfRefPosInput(const CbrpPosition* p_Pos);
