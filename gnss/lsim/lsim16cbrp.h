#pragma once
// LSIM's adapter to the cell-ID reference-position database.
#include <cstdint>

// 1 while the database is open through the adapter (LSIM's thread alone uses it).
extern uint8_t g_LsimCbrpInit;

// Opens the database in the NV directory given; ignored while it is open.
void lsim16_01CbrpInit(const char* p_NvDir);
// Closes the database if it is open.
void lsim16_02CbrpDeInit(void);
