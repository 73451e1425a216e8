#pragma once
// Files of the chip's non-volatile data (NV directory) and of the XO calibration (calibration
// directory): their paths, and the reads and writes the stores make of them. GNM's thread only.
#include <cstdint>

#define GNM_NV_FILE_PATH_LEN 260u

enum { GNM_NV_FILE_PNV = 0, GNM_NV_FILE_RTC = 1, GNM_NV_FILE_MNV = 2 };
enum { GNM_CALIB_FILE_WP = 0, GNM_CALIB_FILE_ME = 1 };

// The one path buffer: each path built stays valid until the next one is.
extern char g_NVFilePath[GNM_NV_FILE_PATH_LEN];

// The directory followed by "/GNSS_PNV.bin", "/GNSS_RTC.bin" or "/GNSS_MNV.bin"; another type
// gives "INVALID_FILE" as the name (traced).
const char* Gnm12_03GetNVFilePath(uint32_t type);
// The calibration directory followed by "/GNSS_WPC.bin" or "/GNSS_MEC.bin".
const char* Gnm12_05GetCalibFilePath(uint32_t type);

// Reads at most max bytes from the start of a file: the count read, -1 when it cannot be opened.
int32_t Gnm12_90ReadFile(const char* path, void* buf, uint32_t max);
// The same from an offset on; 0 when the file ends before it.
int32_t Gnm12_95ReadFileAt(const char* path, uint32_t offset, void* buf, uint32_t max);

// A file written whole beside the one it replaces, made durable before it takes that one's name:
// a failure or a kill at any point leaves the old file as it was.
typedef struct GnmNvNewFile {
    char a_Path[GNM_NV_FILE_PATH_LEN];
    char a_TempPath[GNM_NV_FILE_PATH_LEN + 8];
    uint8_t u8_Ready;  // written and synced, waiting for Gnm12_92
} GnmNvNewFile;

enum GnmNvWriteResult {
    GNM_NV_WRITE_OK = 0,
    GNM_NV_WRITE_OPEN_FAILED = 1,  // the new file could not be created
    GNM_NV_WRITE_FAILED = 2,       // written short, or not made durable
};

// Writes the new content of path into a file of its own; *p_Written (may be null) gets the
// bytes written. Nothing is replaced yet.
GnmNvWriteResult Gnm12_91WriteNewFile(const char* path, const void* data, uint32_t length,
                                      GnmNvNewFile* p_File, uint32_t* p_Written);
// The new files take the names of the ones they replace; false when a rename failed.
bool Gnm12_92CommitNewFiles(GnmNvNewFile* p_Files, uint32_t count);
// Removes a new file that will not be committed.
void Gnm12_93DropNewFile(GnmNvNewFile* p_File);
// Write, then commit, of one file.
GnmNvWriteResult Gnm12_94ReplaceFile(const char* path, const void* data, uint32_t length,
                                     uint32_t* p_Written);
