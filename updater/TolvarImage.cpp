#include "TolvarImage.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "ErasedBytes.h"
#include "FirmwarePackage.h"
#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "LittleEndian.h"
#include "QXCalibRectParameters.h"
#include "QXDevice.h"
#include "QXDeviceCallback.h"
#include "StdioFile.h"
#include "TolvarBackup.h"

namespace {
constexpr uint32_t kSectorSize = CFlashAccess::kSectorSize;
constexpr uint32_t kPageSize = CFlashAccess::kPageSize;
constexpr uint32_t kPagesPerSector = kSectorSize / kPageSize;
constexpr uint32_t kImageEnd = CTolvarImage::kImageAddress + CTolvarImage::kImageSize;
// Calibration regions 0 and 7, signatures, key block, region 11, lens-shading backup, region 13.
constexpr uint32_t kKeptSectors[] = {0xA1000, 0xA6000, 0xA7000, 0xA8000, 0xAA000, 0xAB000, 0xAC000};
constexpr uint32_t kSerialOffset = 2048;
constexpr uint32_t kRectificationValue = 3;
// Words of the device record that carry the camera's rectification set-up.
constexpr uint32_t kFirstKeptWord = 1;
constexpr uint32_t kLastKeptWord = 10;
constexpr uint32_t kUnsetWord = 0xFFFFFFFF;
// Blank pages between written ones are programmed along when the gap is shorter than this: a
// separate page write costs three commands.
constexpr uint32_t kBridgedGap = 3;

// The saved sector as a completed update leaves it.
void CompletedSavedSector(const TolvarSavedData& saved, uint8_t* sector) {
    std::memcpy(sector, saved.savedSector, TolvarSavedData::kSectorBytes);
    sector[0] = 0;
}

// The depth-chip version a superblock shows: word 6, or word 5 while word 6 is unset.
uint32_t ShownVersion(const uint8_t* superblock) {
    constexpr uint32_t kOldVersionOffset = 4 * 5;
    constexpr uint32_t kVersionOffset = 4 * 6;
    const uint32_t version = qx::LoadLe32(superblock + kVersionOffset);
    return version != kUnsetWord ? version : qx::LoadLe32(superblock + kOldVersionOffset);
}
}  // namespace

CTolvarImage::CTolvarImage(CFlashAccess* flash, QXDeviceCallback* callback, uint32_t serialNumber,
                           CFirmwarePackage* package)
    : m_flash(flash),
      m_image(new uint8_t[kImageSize]),
      m_serialNumber(serialNumber),
      m_callback(callback),
      m_package(package) {
    std::memset(m_image.get(), 0xFF, kImageSize);
}

CTolvarImage::~CTolvarImage() = default;

bool CTolvarImage::IsKeptSector(uint32_t address) {
    const uint32_t sector = address & ~(kSectorSize - 1);
    for (uint32_t kept : kKeptSectors) {
        if (sector == kept) return true;
    }
    return false;
}

bool CTolvarImage::LoadFromFile(const char* path) {
    if (m_package && m_package->IsPackageLoaded()) return LoadFromPackage();
    m_loaded = false;
    std::memset(m_versionText, 0, sizeof m_versionText);
    StdioFile file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return false;
    std::vector<uint8_t> bytes(TolvarImageFile::kMaxFileBytes);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    m_loaded = ParseTolvarImageFile(bytes.data(), got, m_versionText, m_image.get());
    return m_loaded;
}

bool CTolvarImage::LoadFromPackage() {
    m_loaded = false;
    std::memset(m_versionText, 0, sizeof m_versionText);
    if (!m_package) return false;
    const CFirmwarePackage::ImageReference entry = m_package->GetTolvarImage();
    if (!entry.data) return false;
    m_loaded = ParseTolvarImageFile(entry.data, entry.length, m_versionText, m_image.get());
    return m_loaded;
}

const char* CTolvarImage::GetVersionText() const {
    for (char c : m_versionText) {
        if (c != 0) return m_versionText;
    }
    return nullptr;
}

void CTolvarImage::Tick() {
    if (m_callback) m_callback->tick(0);
}

bool CTolvarImage::Update(bool rectify, bool skipFile204) {
    if (!m_loaded || !m_flash) return false;
    // Mounting for writing turns progress off; the caller's choice is restored at the end.
    const bool progress = m_flash->Progress();
    CFlashFileSystem fs(m_flash);
    bool ok;
    {
        QXDevice device(m_flash, &fs, int32_t(m_serialNumber), true);
        ok = RunUpdate(device, fs, rectify, skipFile204);
    }
    // Nothing is left to flush after a completed update; after a failed one the flash is
    // already inconsistent and the backup stays for the next run.
    fs.Close();
    m_flash->SetProgress(progress);
    return ok;
}

bool CTolvarImage::RunUpdate(QXDevice& device, CFlashFileSystem& fs, bool rectify,
                             bool skipFile204) {
    m_flash->SetProgress(true);

    uint32_t serial = 0;
    if (!ReadCameraSerial(&serial)) {
        std::printf("\nCannot read the camera's calibration region\n");
        return false;
    }
    const bool hostCopy = !m_backupDirectory.empty();
    const std::string backup = hostCopy ? TolvarBackupPath(m_backupDirectory, serial) : "";

    std::unique_ptr<TolvarSavedData> saved(new TolvarSavedData);
    bool restored = false;
    if (!GatherSavedData(fs, serial, backup, *saved, &restored)) return false;

    QXCalibRectParameters calibration{};
    if (rectify && !device.readCalibRectParameters(calibration, false)) {
        std::printf("\nCannot read the camera's calibration\n");
        return false;
    }
    // A restored backup is saved again with this run's image, so that a cut of this run is
    // judged against what this run writes; it keeps the superblock of the flash before the
    // first update, which this run's erases cannot bring back.
    saved->imageVersionKnown = true;
    saved->imageVersion = ShownVersion(m_image.get());
    if (hostCopy && !SaveTolvarBackup(backup, *saved)) {
        std::printf("\nCannot save the camera's data to %s\n", backup.c_str());
        return false;
    }

    // From here on the flash holds a mix of old and new contents until the saved sector is
    // written last; the backup file covers what is only in memory.
    if (!EraseRange()) return false;
    for (uint32_t address = kImageAddress; address < kImageEnd;) {
        if (IsKeptSector(address) || address == kSavedSectorAddress) {
            address += kSectorSize;
            continue;
        }
        uint32_t end = address + kSectorSize;
        while (end < kImageEnd && !IsKeptSector(end) && end != kSavedSectorAddress) {
            end += kSectorSize;
        }
        if (!WriteImageRun(address, (end - address) / kPageSize)) return false;
        Tick();
        address = end;
    }

    // The image's own file system from here on.
    fs.Close();
    if (!fs.Open(true, true)) {
        std::printf("\nCannot mount the file system of the new image\n");
        return false;
    }
    m_flash->SetProgress(true);

    if (!MergeDeviceRecord(fs, *saved)) return false;
    if (rectify) SetUpRectification(device, calibration);
    if (!WriteBackFiles(fs, *saved, rectify, skipFile204)) return false;

    uint8_t sector[kSectorSize];
    CompletedSavedSector(*saved, sector);
    if (!WriteVerified(kSavedSectorAddress, sector, kPagesPerSector)) return false;
    if (hostCopy && !RemoveTolvarBackup(backup)) {
        std::printf("\nCannot remove %s; the next update removes it\n", backup.c_str());
    }
    return true;
}

bool CTolvarImage::GatherSavedData(CFlashFileSystem& fs, uint32_t serial, const std::string& backup,
                                   TolvarSavedData& saved, bool* restored) {
    *restored = false;
    const TolvarBackupState state =
        backup.empty() ? TolvarBackupState::Missing : LoadTolvarBackup(backup, serial, saved);
    switch (state) {
        case TolvarBackupState::Invalid:
        case TolvarBackupState::Unreadable:
        case TolvarBackupState::Newer:
        case TolvarBackupState::Unsearchable:
            std::printf("\nCannot use %s, left by an earlier depth-chip update of this camera\n",
                        backup.c_str());
            return false;
        case TolvarBackupState::Loaded: {
            bool restore = false;
            if (!BackupToRestore(saved, &restore)) return false;
            if (restore) {
                std::printf("\nRestoring the camera's data of an interrupted update from %s\n",
                            backup.c_str());
                *restored = true;
                return true;
            }
            if (!RemoveTolvarBackup(backup)) {
                std::printf("\nCannot remove %s\n", backup.c_str());
                return false;
            }
            saved = TolvarSavedData();
            break;
        }
        case TolvarBackupState::Missing:
            break;
    }
    saved.serialNumber = serial;
    return ReadSavedData(fs, saved);
}

bool CTolvarImage::BackupToRestore(const TolvarSavedData& saved, bool* restore) {
    uint8_t superblock[kPageSize], found[kSectorSize];
    if (!m_flash->ReadPages(kImageAddress, superblock, 1)) {
        std::printf("\nCannot read the superblock\n");
        return false;
    }
    if (!m_flash->ReadPages(kSavedSectorAddress, found, kPagesPerSector)) {
        std::printf("\nCannot read the saved sector\n");
        return false;
    }
    // The saved sector is written last, but a camera updated before holds its final contents
    // already while the update erases the sectors in front of it: the update completed, and
    // the flash is the truth, only when the superblock also shows the image it wrote. A backup
    // of the first format names no image: any version will do, but an erased superblock, which
    // shows none, is an update cut short.
    uint8_t expected[kSectorSize];
    CompletedSavedSector(saved, expected);
    const uint32_t shown = ShownVersion(superblock);
    const bool imageWritten =
        saved.imageVersionKnown ? shown == saved.imageVersion : shown != kUnsetWord;
    const bool completed = imageWritten && std::memcmp(expected, found, kSectorSize) == 0;
    // The update erases the superblock first and the saved sector before it writes any of the
    // image, and writes the saved sector last; nothing else writes that sector (a recalibration
    // rewrites files and the device record). While both are as they were when the update began,
    // it changed nothing, and the copy may be older than what the camera holds now. An erased
    // saved sector tells nothing: erasing it changes nothing.
    const bool untouched = saved.superblockKnown && !IsErased(saved.savedSector, kSectorSize) &&
                           std::memcmp(superblock, saved.superblockPage, kPageSize) == 0 &&
                           std::memcmp(found, saved.savedSector, kSectorSize) == 0;
    *restore = !completed && !untouched;
    return true;
}

bool CTolvarImage::ReadCameraSerial(uint32_t* serial) {
    // The calibration region is never erased, so it names the camera also after an
    // interrupted update.
    uint8_t region[kSectorSize];
    if (!m_flash->ReadPages(kCalibrationAddress, region, kPagesPerSector)) return false;
    *serial = qx::LoadLe32(region + kSerialOffset);
    return true;
}

bool CTolvarImage::InterruptedUpdatePending() {
    std::string path;
    std::unique_ptr<TolvarSavedData> saved(new TolvarSavedData);
    if (LoadBackup(&path, *saved) != TolvarBackupState::Loaded) return false;
    bool restore = false;
    return BackupToRestore(*saved, &restore) && restore;
}

TolvarBackupState CTolvarImage::FindBackup(std::string* path, std::string* reason) {
    std::unique_ptr<TolvarSavedData> saved(new TolvarSavedData);
    return LoadBackup(path, *saved, reason);
}

TolvarBackupState CTolvarImage::LoadBackup(std::string* path, TolvarSavedData& saved,
                                           std::string* reason) {
    path->clear();
    uint32_t serial = 0;
    if (m_backupDirectory.empty()) return TolvarBackupState::Missing;
    if (!m_flash || !ReadCameraSerial(&serial)) return TolvarBackupState::Invalid;
    *path = TolvarBackupPath(m_backupDirectory, serial);
    return LoadTolvarBackup(*path, serial, saved, reason);
}

bool CTolvarImage::ReadSavedData(CFlashFileSystem& fs, TolvarSavedData& saved) {
    // Without a mounted file system its files would look absent and be lost.
    if (!fs.OpenForWrite()) {
        std::printf("\nCannot mount the camera's file system\n");
        return false;
    }
    bool found = false;
    if (!fs.ReadSlotRecord(saved.deviceRecord, &found)) {
        std::printf("\nCannot read the device record\n");
        return false;
    }
    for (uint32_t i = 0; i < TolvarSavedData::kFiles; ++i) {
        const uint32_t number = TolvarSavedData::kFileNumbers[i];
        if (!fs.FileExists(uint16_t(number))) continue;
        const int32_t words = fs.ReadFile(number, saved.files[i], TolvarSavedData::kFileBytes / 4);
        if (words < 0) {
            std::printf("\nCannot read file %u\n", number);
            return false;
        }
        saved.fileWords[i] = words;
    }
    if (!m_flash->ReadPages(kSavedSectorAddress, saved.savedSector, kPagesPerSector)) {
        std::printf("\nCannot read the saved sector\n");
        return false;
    }
    if (!m_flash->ReadPages(kImageAddress, saved.superblockPage, 1)) {
        std::printf("\nCannot read the superblock\n");
        return false;
    }
    saved.superblockKnown = true;
    return true;
}

bool CTolvarImage::EraseRange() {
    for (uint32_t address = kImageAddress; address < kImageEnd; address += kSectorSize) {
        Tick();
        if (IsKeptSector(address)) continue;
        if (!m_flash->EraseSector(address)) {
            std::printf("\nCannot erase the sector at 0x%X\n", address);
            return false;
        }
    }
    return true;
}

bool CTolvarImage::WriteImageRun(uint32_t address, uint32_t pages) {
    return WriteVerified(address, m_image.get() + (address - kImageAddress), pages);
}

bool CTolvarImage::WriteVerified(uint32_t address, const uint8_t* data, uint32_t pages) {
    auto blank = [data](uint32_t page) {
        return IsErased(data + size_t(page) * kPageSize, kPageSize);
    };
    // The range was erased: blank pages already hold what they should.
    for (uint32_t page = 0; page < pages;) {
        if (blank(page)) {
            ++page;
            continue;
        }
        uint32_t end = page + 1;
        while (end < pages) {
            if (!blank(end)) {
                ++end;
                continue;
            }
            uint32_t gap = 1;
            while (end + gap < pages && gap < kBridgedGap && blank(end + gap)) ++gap;
            if (end + gap >= pages || blank(end + gap)) break;
            end += gap;
        }
        if (!m_flash->WritePages(address + page * kPageSize, data + size_t(page) * kPageSize,
                                 end - page)) {
            std::printf("\nCannot write the flash at 0x%X\n", address + page * kPageSize);
            return false;
        }
        page = end;
    }
    std::vector<uint8_t> back(size_t(pages) * kPageSize);
    if (!m_flash->ReadPages(address, back.data(), pages)) {
        std::printf("\nCannot read back the flash at 0x%X\n", address);
        return false;
    }
    if (std::memcmp(back.data(), data, back.size()) != 0) {
        std::printf("\nThe flash at 0x%X does not hold what was written\n", address);
        return false;
    }
    return true;
}

bool CTolvarImage::MergeDeviceRecord(CFlashFileSystem& fs, const TolvarSavedData& saved) {
    uint8_t record[TolvarSavedData::kRecordBytes];
    std::memset(record, 0xFF, sizeof record);
    bool found = false;
    if (!fs.ReadSlotRecord(record, &found)) {
        std::printf("\nCannot read the device record of the new image\n");
        return false;
    }
    for (uint32_t word = kFirstKeptWord; word <= kLastKeptWord; ++word) {
        const uint8_t* old = saved.deviceRecord + 4 * word;
        if (qx::LoadLe32(old) != kUnsetWord) std::memcpy(record + 4 * word, old, 4);
    }
    if (!fs.WriteSlotRecord(record)) {
        std::printf("\nCannot write the device record\n");
        return false;
    }
    Tick();
    return true;
}

void CTolvarImage::SetUpRectification(QXDevice& device, const QXCalibRectParameters& calibration) {
    // A camera without rectification routines still works; the update goes on.
    try {
        if (device.setUpRectification(calibration, kRectificationValue)) return;
    } catch (const std::exception& e) {
        std::printf("\n%s", e.what());
        return;
    } catch (...) {
    }
    std::printf("\nFailed to set up the rectification routine(s)\n");
}

bool CTolvarImage::WriteBackFiles(CFlashFileSystem& fs, const TolvarSavedData& saved, bool rectify,
                                  bool skipFile204) {
    for (uint32_t i = 0; i < TolvarSavedData::kFiles; ++i) {
        const uint32_t number = TolvarSavedData::kFileNumbers[i];
        const int32_t words = saved.fileWords[i];
        const bool apga = i == 0;
        if (apga ? (skipFile204 || words <= 0) : (rectify || words < 0)) continue;
        if (!fs.WriteFile(number, saved.files[i], uint32_t(words), false)) {
            std::printf("\nCannot write file %u\n", number);
            return false;
        }
        if (!apga) Tick();
    }
    // The table goes out before the saved sector, which marks the update complete.
    if (!fs.FlushTable()) {
        std::printf("\nCannot write the file table\n");
        return false;
    }
    return true;
}

bool CTolvarImage::WriteWholeRegion() {
    if (!m_loaded || !m_flash) return false;
    for (uint32_t address = kImageAddress; address < kImageEnd; address += kSectorSize) {
        Tick();
        if (!m_flash->EraseSector(address)) return false;
    }
    return m_flash->WritePages(kImageAddress, m_image.get(), kImageSize / kPageSize);
}
