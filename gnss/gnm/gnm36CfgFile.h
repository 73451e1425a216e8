#pragma once
// The four configuration files under "/etc/gnss". Each is the byte image of one fixed-size
// record: a version text in its first 12 bytes, the body, and in its last 4 bytes the bitwise NOT
// of the 32-bit sum of all bytes before them. A file is taken whole or not at all. Stores replace
// the file atomically (temporary file, fsync, rename), so that no reader, and no start after a
// power cut, sees part of an image. GNM's thread only.
#include <cstddef>
#include <cstdint>

#define GNM_CFG_VERSION_LEN 12u
extern const char g_Config_Ver[GNM_CFG_VERSION_LEN];  // "v.2.4.7"

#define GNM_USER_CFG_FILE "/etc/gnss/GNSSUser.cfg"
#define GNM_PLTFM_CFG_FILE "/etc/gnss/GNSSPltf.cfg"
#define GNM_TRACE_CFG_FILE "/etc/gnss/GNSSLog.cfg"
#define GNM_TA_CFG_FILE "/etc/gnss/GNSSTA.cfg"

#define GNM_USER_CFG_SIZE 14292u
#define GNM_PLTFM_CFG_SIZE 1172u
#define GNM_TRACE_CFG_SIZE 156u
#define GNM_TA_CFG_SIZE 24u

// What a read found.
typedef enum GnmCfgRead {
    GNM_CFG_READ_OK = 0,   // taken into the record
    GNM_CFG_READ_INVALID,  // missing, short, wrong checksum or version: to be replaced
    GNM_CFG_READ_FAILED,   // could not be opened or read for another reason: left as it is
} GnmCfgRead;

// One file and the names its traces use.
typedef struct GnmCfgFile {
    const char* path;
    const char* name;           // "GNSSUser.cfg"
    const char* checksumName;   // "GNSSUsr.cfg" in the checksum message
    const char* storeOpenText;  // trace when the file cannot be opened for writing
    uint32_t size;
} GnmCfgFile;

extern const GnmCfgFile g_GnmUserCfgFile;
extern const GnmCfgFile g_GnmPltfmCfgFile;
extern const GnmCfgFile g_GnmTraceCfgFile;
extern const GnmCfgFile g_GnmTaCfgFile;

// The checksum word of an image of size bytes: NOT of the sum of its first size - 4 bytes.
uint32_t Gnm36_01CalcChecksum(const uint8_t* p_Image, uint32_t size);
// True when received is the checksum of the image of length bytes.
bool Gnm36_02IsCfgCSCorrect(const uint8_t* p_Image, uint32_t length, uint32_t received);
// Checks length bytes read from the file (only the first file.size count): long enough, checksum,
// version. OK or INVALID, with the file's traces.
GnmCfgRead Gnm36_03CheckCfgImage(const GnmCfgFile* p_File, const uint8_t* p_Image, size_t length);

GnmCfgRead Gnm36_10ReadUserCfg(void);
void Gnm36_11StoreUserCfg(void);
GnmCfgRead Gnm36_12ReadPltfmCfg(void);
void Gnm36_13StorePltfmCfg(void);
// Reads into the caller's buffer of GNM_TRACE_CFG_SIZE bytes.
GnmCfgRead Gnm36_14ReadTraceCfg(uint8_t* p_Buf);
// Stores the trace service's current settings.
void Gnm36_15StoreTraceCfg(void);
GnmCfgRead Gnm36_16ReadTaTraceCfg(void);
void Gnm36_17StoreTaTraceCfg(void);
