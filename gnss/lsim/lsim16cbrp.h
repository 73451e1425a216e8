#pragma once
// LSIM's adapter to the cell-ID reference-position database.

// Opens the database in the NV directory given; ignored while it is open.
void lsim16_01CbrpInit(const char* p_NvDir);
// Closes the database if it is open.
void lsim16_02CbrpDeInit(void);
// True while the database is open.
bool lsim16_03CbrpIsOpen(void);
