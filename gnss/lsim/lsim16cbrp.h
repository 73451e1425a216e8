#pragma once
// LSIM's adapter to the cell-ID reference-position database.
#include <cstdint>

#include "GnmLsimInterface.h"

// 1 while the database is open through the adapter (LSIM's thread alone uses it).
extern uint8_t g_LsimCbrpInit;

// Opens the database in the NV directory given; ignored while it is open.
void lsim16_01CbrpInit(const char* p_NvDir);
// Closes the database if it is open.
void lsim16_02CbrpDeInit(void);

// Feeds a reference position with its source to the database (a hook until the database is
// built).
void lsim16_05CbrpUpdateGnssRefPos(uint32_t source, const GnssRefPosition* p_Pos);
// Asks the database for the serving cell's reference position, which it forwards to GNM when it
// has one (a hook until the database is built: it has none).
void lsim16_06GetCbrpRefPos(void);
