#pragma once
// The directories of the chip's non-volatile data and of the XO calibration files. Both are
// changed only from the platform configuration, on GNM's thread.
#include <cstdint>

#define GNM_NV_DIR_LEN 244u
#define GNM_DEFAULT_NV_DIR_TEXT "/var/log/gnss"
#define GNM_DEFAULT_CALIB_DIR_TEXT "/etc/gnss/nvm"

extern char g_NVDir[GNM_NV_DIR_LEN];
extern char g_CalibDir[GNM_NV_DIR_LEN];

// Creates the directory when needed and makes it current; a path of 244 characters or more, or
// one that cannot be created, leaves the current directory as it is. Null or length 0: nothing.
void Gnm12_00SetNVDir(const char* path, uint32_t length);
void Gnm12_01GetNVDir(char out[GNM_NV_DIR_LEN]);
void Gnm12_02SetCalibDir(const char* path, uint32_t length);
void Gnm12_03GetCalibDir(char out[GNM_NV_DIR_LEN]);
