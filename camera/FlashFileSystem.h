#pragma once

#include <cstddef>
#include <cstdint>

#include "FlashAccess.h"

// Superblock of the flash file system: 14 little-endian words at 0xA0000. Words 5 and 6 hold
// the previous and the current depth-chip version; the others are region addresses.
struct FlashSuperblock {
    static constexpr size_t kWords = 14;
    uint32_t words[kWords];
};

// One u16 per file number: page index in bits 0..9, size code in bits 10..15.
struct FlashFileTable {
    static constexpr size_t kFiles = 256;
    uint16_t entries[kFiles];
};

// The small file system in the upper part of the camera's SPI flash: the superblock, 14 fixed
// 4 KB regions, two append-only record slots (the file table and the device record) and 256
// numbered files of up to 4092 bytes in the data area 0xC0000..0xFFFFF. Every sector erased
// here carries its erase counter in its last 4 bytes.
class CFlashFileSystem {
public:
    static constexpr uint32_t kSuperblockAddress = 0xA0000;
    static constexpr uint32_t kDataStart = 0xC0000;
    static constexpr uint32_t kDataSectors = 64;
    static constexpr uint32_t kSectorSize = 0x1000;
    static constexpr uint32_t kPageSize = 256;
    static constexpr uint32_t kPagesPerSector = 16;
    static constexpr uint32_t kRegions = 14;
    static constexpr uint32_t kMaxFileBytes = 4092;
    static constexpr uint32_t kMaxFileWords = kMaxFileBytes / 4;
    static constexpr uint16_t kNoFile = 0xFFFF;
    static constexpr uint32_t kSlotRecordBytes = 1024;
    // Offsets inside a sector of the used-record bitmap and the erase counter.
    static constexpr uint32_t kBitmapOffset = 4088;
    static constexpr uint32_t kCounterOffset = 4092;

    // With a null flash access one is created on a new transport and owned.
    explicit CFlashFileSystem(CFlashAccess* flash);
    ~CFlashFileSystem();
    CFlashFileSystem(const CFlashFileSystem&) = delete;
    CFlashFileSystem& operator=(const CFlashFileSystem&) = delete;

    // Mounts. Only a read-write mount of a blank superblock formats; a failed read mounts
    // nothing and returns false.
    bool Open(bool read, bool write);
    bool Close();
    bool Format();

    bool ReadRegion(void* destination, uint32_t index);
    // Erases the region and writes the 4096 bytes; the new erase counter goes into bytes
    // 4092..4095 of the buffer. Words 5 and 6 hold versions, not regions: refused.
    bool WriteRegion(void* buffer, uint32_t index);
    bool ReadCalibrationA(void* destination) { return ReadRegion(destination, 0); }
    bool ReadCalibrationB(void* destination) { return ReadRegion(destination, 7); }
    bool ReadSignatureRegion(void* destination) { return ReadRegion(destination, 8); }
    bool ReadRegion3(void* destination) { return ReadRegion(destination, 3); }
    bool ReadRegion11(void* destination) { return ReadRegion(destination, 11); }
    bool WriteCalibrationA(void* buffer) { return WriteRegion(buffer, 0); }
    bool WriteCalibrationB(void* buffer) { return WriteRegion(buffer, 7); }
    bool WriteSignatureRegion(void* buffer) { return WriteRegion(buffer, 8); }
    bool WriteRegion3(void* buffer) { return WriteRegion(buffer, 3); }
    bool WriteRegion11(void* buffer) { return WriteRegion(buffer, 11); }
    bool ClearSavedSector();

    // The 1024-byte device record of slot 2.
    bool ReadSlotRecord(void* destination);
    // The same, telling a slot without a record (found false, the record all 0xFF, as an erased
    // one) from a read that failed (false).
    bool ReadSlotRecord(void* destination, bool* found);
    bool WriteSlotRecord(const void* source);

    bool ReadOldTolvarVersion(uint32_t* version);
    bool ReadTolvarVersion(uint32_t* version);
    bool WriteOldTolvarVersion(uint32_t version);
    bool WriteTolvarVersion(uint32_t version);

    uint32_t GetRegionAddress(uint32_t index) const { return GetSuperblockWord(index); }
    uint32_t GetSuperblockWord(uint32_t index) const;
    bool IsAccessOpened() const;
    // Sector numbers 160..255 (0xA0000..0xFF000); other numbers do nothing.
    bool EraseSectorByIndex(uint32_t sector);
    bool ReadVersions(CFlashAccess::VersionText& text, uint32_t* ispVersion);

    // Files. Lengths are in u32 words.
    int32_t ReadFile(uint32_t file, void* destination, uint32_t capacityWords);
    bool WriteFile(uint32_t file, const void* source, uint32_t words, bool flush);
    bool DeleteFile(uint32_t file, bool flush);
    // Writes the file table when files changed since it was last written.
    bool FlushTable();
    bool FileExists(uint16_t file) const;
    uint16_t GetFileEntry(uint32_t file) const;
    uint32_t ReadFileTag(uint32_t file);
    uint16_t GetErasedMask(uint32_t sector) const;
    uint16_t GetNotStaleMask(uint32_t sector) const;
    void GetUsage(uint32_t* extents, uint32_t* lengths, uint32_t* usedBytes) const;

    bool OpenForRead() const { return m_openForRead; }
    bool OpenForWrite() const { return m_openForWrite; }
    bool TableDirty() const { return m_tableDirty; }
    CFlashAccess* Flash() const { return m_flash; }

    // Best fit of an extent of 2^level pages inside one sector; score 255 when none fits.
    struct Fit {
        uint32_t score;
        uint32_t page;
    };
    static Fit FindBestFit(uint32_t level, uint32_t currentLevel, uint32_t available,
                           uint32_t stale, bool touchesEnd, uint32_t firstPage);
    // Data-area offset of the best extent for a file of bytes, or -1.
    int32_t Allocate(uint32_t bytes) const;

private:
    struct Slot {
        uint32_t number;
        uint32_t address;
        uint32_t recordSize;
        uint32_t capacity;  // records per erase
    };
    static constexpr Slot kTableSlot{1, 0xA2000, 768, 5};
    static constexpr Slot kDeviceSlot{2, 0xA3000, kSlotRecordBytes, 3};
    struct Extent {
        uint32_t offset;  // in the data area
        uint32_t bytes;   // reserved, a power of two from 256 to 4096
    };

    void ResetTables();
    bool ReadSuperblock(bool* blank);
    bool FormatOrRestore();
    bool WriteVersionWord(uint32_t word, uint32_t version);
    bool WriteSuperblock();
    bool FlushFileTable();
    bool LoadFileTable(bool write);
    void ValidateFileTable();
    void RepairMasks();

    // Erases with the counter bumped; knownCounter saves reading the old one again.
    bool EraseSectorCounted(uint32_t address, bool writeCounter, uint32_t* counter,
                            const uint32_t* knownCounter = nullptr);
    bool ReadBytes(uint32_t address, void* destination, uint32_t length);
    bool WriteBytes(uint32_t address, const void* source, uint32_t length);
    // Reads the last page of a slot sector; false when it cannot be read.
    bool ReadSlotTail(const Slot& slot, uint8_t (&tail)[256]);
    // Number of records the bitmap shows, or -1 when it is no count the slot can hold.
    static int32_t RecordCount(uint32_t bitmap, uint32_t capacity);
    bool AppendRecord(const Slot& slot, const uint8_t* record);
    bool ReadRecord(const Slot& slot, uint32_t offset, void* destination, uint32_t length);

    bool EntryUsable(uint32_t file) const;
    static Extent ExtentOf(uint16_t entry);
    static uint32_t ExtentBytes(uint32_t bytes);
    static uint32_t SizeCode(uint32_t bytes);
    static uint32_t LengthOfCode(uint32_t code);
    void MarkStale(const Extent& extent);
    void MarkInUse(const Extent& extent);
    bool ExtentPlaceable(const Extent& extent) const;
    bool ExtentHasStale(const Extent& extent) const;
    // touched tells whether the flash may have changed before a failure.
    bool RewriteSector(uint32_t sector, const Extent& extent, const uint8_t* data, uint32_t bytes,
                       bool* touched);
    // Calls run(first page, page count) for each run of set bits of pages, bridging gaps of at
    // most maxGap pages; stops at the first failed run.
    template <typename Run>
    static bool ForEachRun(uint16_t pages, uint32_t maxGap, Run run);
    bool ProgramFile(const Extent& extent, const uint8_t* data, uint32_t bytes, bool* touched);
    void SpoilSector(uint32_t sector);
    uint16_t MakeEntry(const Extent& extent, uint32_t bytes) const;

    bool m_openForRead = false;
    bool m_openForWrite = false;
    bool m_tableDirty = false;
    FlashSuperblock m_superblock;
    FlashFileTable m_fileTable;
    uint16_t m_erasedMask[kDataSectors];
    uint16_t m_notStaleMask[kDataSectors];
    CFlashAccess* m_flash;
    bool m_ownsFlash = false;
};

// "%d.%d.%d.%d" of a version word, first field in the top byte, into one static buffer that
// each call overwrites.
const char* FormatVersion(uint32_t version);
uint32_t PackVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
