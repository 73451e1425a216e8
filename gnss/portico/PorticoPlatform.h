#pragma once
// File length and platform settings for locatord.
#include <cstdint>
#include <cstdio>

// Size of an open file in bytes, without moving its position; 0 on failure (null, not a regular
// file, or larger than 4 GiB).
uint32_t portico_GetFileLen(FILE* file);

// Platform settings. They are read from the daemon's environment at every call, so that the
// board's start script sets them; a missing or malformed value gives the default (and a warning
// on the OSAL trace module when malformed).
//   PORTICO_GNSS_HW_CLK_TYPE  0 no choice (default), 1 TSXO, 2 TCXO
//   PORTICO_PROD_BOOT_MODE    0 (default) or 1: the platform booted in production mode
//   PORTICO_FW_PROD_KEY       0 (default) or 1: the chip firmware uses the production key
#define PORTICO_ENV_HW_CLK_TYPE "PORTICO_GNSS_HW_CLK_TYPE"
#define PORTICO_ENV_PROD_BOOT_MODE "PORTICO_PROD_BOOT_MODE"
#define PORTICO_ENV_FW_PROD_KEY "PORTICO_FW_PROD_KEY"

uint8_t portico_GetGnssHwClkType(void);
bool AgpsLinuxIsProdBootMode(void);
bool portico_IsFwProdKey(void);
