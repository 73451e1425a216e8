#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TolvarImageFile.h"

class CFlashAccess;
class CFlashFileSystem;
class CFirmwarePackage;
class QXDevice;
class QXDeviceCallback;
struct QXCalibRectParameters;
struct TolvarSavedData;
enum class TolvarBackupState;

// The depth-chip image: the upper 384 KB of the camera's SPI flash (0xA0000 to 0xFFFFF), which
// also holds the flash file system and the camera's own data. Loaded from an .ibin file or from
// the complete package, it replaces that range while keeping what belongs to the camera: the
// sectors that are never erased (calibration regions, signatures, key block, region 11, the
// lens-shading backup, region 13), the rectification words of the device record, the saved
// sector and, on request, file 204; the rectification routines are computed afresh.
class CTolvarImage {
public:
    static constexpr uint32_t kImageAddress = 0xA0000;
    static constexpr uint32_t kImageSize = TolvarImageFile::kImageSize;
    static constexpr uint32_t kSavedSectorAddress = 0xA9000;
    static constexpr uint32_t kCalibrationAddress = 0xA1000;
    // Where a run keeps the camera's data while the image is written (see TolvarBackup.h).
    static constexpr const char* kDefaultBackupDirectory = "/var/lib/flashkit";

    // Neither the flash access, the callback nor the package is owned; the package may be null.
    CTolvarImage(CFlashAccess* flash, QXDeviceCallback* callback, uint32_t serialNumber,
                 CFirmwarePackage* package);
    ~CTolvarImage();
    CTolvarImage(const CTolvarImage&) = delete;
    CTolvarImage& operator=(const CTolvarImage&) = delete;

    // With a loaded package the image comes from it. False for a missing or short file, a
    // version text above 31 characters or a digest mismatch; nothing can be written then.
    bool LoadFromFile(const char* path);
    bool LoadFromPackage();
    // Null until an image with a version text was loaded.
    const char* GetVersionText() const;

    // Rewrites the range from the loaded image. rectify: set the rectification up again from
    // the camera's calibration (else the routine files 11 to 13 are written back); skipFile204:
    // drop the camera's file 204 in favour of the image's. True only when every erase and
    // write succeeded and read back as written.
    bool Update(bool rectify, bool skipFile204);
    // Erases and writes the whole range, keeping nothing of the camera's; false on any failure.
    bool WriteWholeRegion();

    // A backup of this camera's data waits for the next update: an earlier update was cut
    // short after it began changing the flash, which does not hold it completed. False when the
    // flash cannot be read.
    bool InterruptedUpdatePending();
    // Where the update looks for this camera's backup (empty without a backup directory or when
    // the calibration region, which names the camera, cannot be read) and what is found there;
    // why it cannot be read when it cannot.
    TolvarBackupState FindBackup(std::string* path, std::string* reason);

    // An empty directory: the update keeps no host copy of the camera's data.
    void SetBackupDirectory(const std::string& directory) { m_backupDirectory = directory; }
    const std::string& BackupDirectory() const { return m_backupDirectory; }
    // Sectors the update never erases nor programs.
    static bool IsKeptSector(uint32_t address);

private:
    bool RunUpdate(QXDevice& device, CFlashFileSystem& fs, bool rectify, bool skipFile204);
    // The serial number the calibration region holds; false when it cannot be read.
    bool ReadCameraSerial(uint32_t* serial);
    // The camera's data: from the backup of an interrupted update, else from the flash. restored
    // tells which.
    bool GatherSavedData(CFlashFileSystem& fs, uint32_t serial, const std::string& backup,
                         TolvarSavedData& saved, bool* restored);
    // Whether the backup's data go back on the flash: the update that left it began changing
    // the range and did not complete. False when the flash cannot be read.
    bool BackupToRestore(const TolvarSavedData& saved, bool* restore);
    // This camera's backup, loaded into saved when there is one (see FindBackup).
    TolvarBackupState LoadBackup(std::string* path, TolvarSavedData& saved,
                                 std::string* reason = nullptr);
    bool ReadSavedData(CFlashFileSystem& fs, TolvarSavedData& saved);
    bool EraseRange();
    bool WriteImageRun(uint32_t address, uint32_t pages);
    // Programs pages and reads them back; blank pages are read back but not programmed.
    bool WriteVerified(uint32_t address, const uint8_t* data, uint32_t pages);
    bool MergeDeviceRecord(CFlashFileSystem& fs, const TolvarSavedData& saved);
    bool WriteBackFiles(CFlashFileSystem& fs, const TolvarSavedData& saved, bool rectify,
                        bool skipFile204);
    void SetUpRectification(QXDevice& device, const QXCalibRectParameters& calibration);
    void Tick();

    CFlashAccess* m_flash;
    char m_versionText[TolvarImageFile::kVersionTextSize] = {};
    std::unique_ptr<uint8_t[]> m_image;
    uint32_t m_serialNumber;
    QXDeviceCallback* m_callback;
    CFirmwarePackage* m_package;
    bool m_loaded = false;
    std::string m_backupDirectory = kDefaultBackupDirectory;
};
