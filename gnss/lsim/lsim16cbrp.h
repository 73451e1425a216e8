#pragma once
// LSIM's adapter to the cell-ID reference-position database: opened with the platform
// configuration, fed with every good position LSIM sees for the serving cell of each SIM, and
// asked for GNM's outside reference position. LSIM's thread alone calls it.
#include <cstdint>

#include "GnmLsimInterface.h"
#include "cbrp01Api.h"
#include "lsim15mobinfo.h"

// 1 while the database is open through the adapter.
extern uint8_t g_LsimCbrpInit;

// Opens the database in the NV directory with room for 20000 nodes and asks GNM for unsolicited
// positions (at most one each 5 s); once per LSIM life. Nothing is asked when the database
// cannot create its file.
void lsim16_01CbrpInit(const char* p_NvDir);
// Closes the database if it is open.
void lsim16_02CbrpDeInit(void);

// The database's cell type and key of a SIM's serving cell; false without a usable one
// (no serving cell, an unknown type, or the simulated network's MCC or MNC 1).
bool lsim16_03GetValidCellInfo(uint32_t* p_CellType, CbrpCellKey* p_Key,
                               const GnsCellInfoRecord* p_Entry);

// Stores a position for the serving cell of every SIM: an MO-LR position (GAD record) and a
// reference or network position with its source (sources above 5 count as 5).
void lsim16_04CbrpUpdateGpsRefPos(uint32_t source, const GadPosition* p_Pos);
void lsim16_05CbrpUpdateGnssRefPos(uint32_t source, const GnssRefPosition* p_Pos);

// Sends GNM the first serving cell's own stored position as reference position (source 3);
// nothing when no SIM's serving cell is known to the database itself.
void lsim16_06GetCbrpRefPos(void);
