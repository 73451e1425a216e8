#pragma once

#include <cstdint>
#include <string>

// What a depth-chip update holds only in memory while the image replaces the flash file
// system: the device record, the routine files 204 and 11 to 13, and the saved sector. Before
// the first erase it is kept in a host-side file named by the camera's serial number, so that a
// run that finds the camera's flash left half-written by an interrupted update can restore it.
// The file also names the depth-chip version of the image that update writes: the saved sector
// alone cannot tell a completed update from one cut short on a camera updated before, whose
// saved sector already holds its final contents. Files of the first format lack that version.
// Files of the third format also keep the superblock's first page as the flash held it before
// the update began: with the saved sector, it tells an update cut before it changed anything,
// whose copy may be older than the camera's data by now, from one that began rewriting.
struct TolvarSavedData {
    static constexpr uint32_t kRecordBytes = 1024;
    static constexpr uint32_t kFileBytes = 4096;
    static constexpr uint32_t kSectorBytes = 4096;
    // Files in the order of the file table below.
    static constexpr uint32_t kFiles = 4;
    static constexpr uint32_t kFileNumbers[kFiles] = {204, 11, 12, 13};

    uint32_t serialNumber = 0;
    uint8_t deviceRecord[kRecordBytes];
    // Length in words, -1 when the camera had no such file.
    int32_t fileWords[kFiles];
    uint8_t files[kFiles][kFileBytes];
    uint8_t savedSector[kSectorBytes];
    // The version word the superblock shows once the update's image is on the flash; unknown
    // in a file of the first format.
    bool imageVersionKnown = false;
    uint32_t imageVersion = 0;
    // The superblock's first page before the update first changed the range; unknown in files
    // of the first two formats. A file that keeps it names the image version too.
    static constexpr uint32_t kSuperblockPageBytes = 256;
    bool superblockKnown = false;
    uint8_t superblockPage[kSuperblockPageBytes];

    TolvarSavedData();
};

// Invalid: the file was read but is damaged or belongs to another camera. Unreadable: it cannot
// be opened or read, is no regular file, or is a link whose target this user cannot reach; Newer:
// it was written in a format newer than this version reads. Either may hold the only copy of the
// camera's data, which this run cannot judge. Unsearchable: this user cannot look into the
// directory, so whether a copy is there is unknown.
enum class TolvarBackupState { Missing, Loaded, Invalid, Unreadable, Newer, Unsearchable };

// "<directory>/tolvar-backup-<serial>.bin", the serial in decimal.
std::string TolvarBackupPath(const std::string& directory, uint32_t serialNumber);
// Creates the directory (mode 0755 whatever the umask, so that every user of flashkit sees
// whether a copy is there; the copies keep their own modes) when it is missing, and makes and
// removes a file in it, so that a run knows before it writes anything whether a backup can be
// kept there. False, with the reason, when not. A directory that is there already keeps its mode.
bool CheckTolvarBackupDirectory(const std::string& directory, std::string* reason);
// Replaces the file atomically, creating the directory (as above) when it is missing. Data
// with the superblock page is written in the third format, else data with an image version in
// the second, else in the first.
bool SaveTolvarBackup(const std::string& path, const TolvarSavedData& data);
// Never waits, whatever is at the name. reason, when given, says why an Unreadable or Newer file
// cannot be read, or why the directory cannot be searched.
TolvarBackupState LoadTolvarBackup(const std::string& path, uint32_t serialNumber,
                                   TolvarSavedData& data, std::string* reason = nullptr);
// Parses the file's bytes; false for anything but a complete, intact record of the serial.
bool ParseTolvarBackup(const uint8_t* bytes, size_t size, uint32_t serialNumber,
                       TolvarSavedData& data);
bool RemoveTolvarBackup(const std::string& path);
// Renames a damaged file in its own directory to "<path>.damaged", or "<path>.damaged.<n>" while
// that name is taken; never over an existing file. False, with the reason, when it stays.
bool SetAsideTolvarBackup(const std::string& path, std::string* newPath, std::string* reason);
