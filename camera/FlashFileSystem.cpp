#include "FlashFileSystem.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FlashAccess.h"
#include "LittleEndian.h"

namespace {

constexpr uint32_t kRegionAddress[CFlashFileSystem::kRegions] = {
    0xA1000, 0xA2000, 0xA3000, 0xA4000, 0xA5000, 0,       0,
    0xA6000, 0xA7000, 0xA8000, 0xA9000, 0xAA000, 0xAB000, 0xAC000};
constexpr uint32_t kOldTolvarWord = 5;
constexpr uint32_t kTolvarWord = 6;
constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kTableBytes = 512;
constexpr uint32_t kMaskBytes = 128;
constexpr uint32_t kTableRecordBytes = kTableBytes + 2 * kMaskBytes;
constexpr uint32_t kSizeCodeWhole = 63;
constexpr uint32_t kPagesInArea = CFlashFileSystem::kDataSectors * 16;

bool isRegion(uint32_t index) {
    return index < CFlashFileSystem::kRegions && index != kOldTolvarWord && index != kTolvarWord;
}

bool pageInUse(uint16_t erased, uint16_t notStale, uint32_t page) {
    const uint16_t bit = uint16_t(1u << page);
    return !(erased & bit) && (notStale & bit);
}

}  // namespace

CFlashFileSystem::CFlashFileSystem(CFlashAccess* flash) : m_flash(flash) {
    for (uint32_t& word : m_superblock.words) word = kUnset;
    ResetTables();
    if (!m_flash) {
        m_flash = new CFlashAccess(nullptr, 0, nullptr);
        m_ownsFlash = true;
    }
}

CFlashFileSystem::~CFlashFileSystem() {
    if (m_ownsFlash) delete m_flash;
}

// Until a table is loaded no file exists and no page may be allocated.
void CFlashFileSystem::ResetTables() {
    for (uint16_t& entry : m_fileTable.entries) entry = kNoFile;
    for (uint32_t s = 0; s < kDataSectors; ++s) {
        m_erasedMask[s] = 0;
        m_notStaleMask[s] = 0xFFFF;
    }
}

bool CFlashFileSystem::Open(bool read, bool write) {
    m_openForRead = m_openForWrite = false;
    m_tableDirty = false;
    ResetTables();
    bool ok = true;
    if (read || write) {
        bool blank = false;
        if (!ReadSuperblock(&blank)) {
            printf("Cannot read the file system superblock\n");
            ok = false;
        } else if (m_superblock.words[0] == kUnset || m_superblock.words[1] == kUnset ||
                   m_superblock.words[2] == kUnset) {
            printf("Uninitialized file system\n");
            if (write && blank) ok = FormatOrRestore();
        }
    }
    if (ok) ok = LoadFileTable(write);
    if (write) {
        // No protected write while mounted, and no progress ticks.
        m_flash->SetWriteLatch(false);
        m_flash->SetProgress(false);
    }
    for (uint32_t i = 0; i < kRegions; ++i) {
        if (isRegion(i)) m_superblock.words[i] = kRegionAddress[i];
    }
    if (!ok) {
        ResetTables();
        m_openForRead = m_openForWrite = m_tableDirty = false;
        return false;
    }
    m_openForRead = read;
    m_openForWrite = write;
    return true;
}

// A blank superblock over a slot that still holds a file table is a superblock rewrite that
// was cut short: the files are kept and only the superblock is written again.
bool CFlashFileSystem::FormatOrRestore() {
    uint8_t tail[kPageSize];
    if (!ReadSlotTail(kTableSlot, tail)) return false;
    m_flash->SetWriteLatch(false);
    m_flash->SetProgress(false);
    bool ok;
    if (RecordCount(qx::LoadLe32(tail + 248), kTableSlot.capacity) > 0) {
        for (uint32_t i = 0; i < kRegions; ++i) {
            if (isRegion(i) && i != 11) m_superblock.words[i] = kRegionAddress[i];
        }
        ok = WriteSuperblock();
    } else {
        ok = Format();
    }
    m_flash->ClearWriteLatch();
    return ok;
}

bool CFlashFileSystem::Close() {
    bool ok = true;
    if (m_tableDirty) ok = FlushFileTable();
    if (m_openForWrite) m_flash->ClearWriteLatch();
    m_openForRead = m_openForWrite = m_tableDirty = false;
    return ok;
}

bool CFlashFileSystem::Format() {
    for (uint16_t& entry : m_fileTable.entries) entry = kNoFile;
    for (uint32_t s = 0; s < kDataSectors; ++s) m_erasedMask[s] = m_notStaleMask[s] = 0xFFFF;
    m_openForRead = m_openForWrite = true;
    // Word 11 keeps what it held, as do the two version words.
    for (uint32_t i = 0; i < kRegions; ++i) {
        if (isRegion(i) && i != 11) m_superblock.words[i] = kRegionAddress[i];
    }
    m_tableDirty = true;
    return FlushFileTable() && WriteSuperblock();
}

bool CFlashFileSystem::ReadSuperblock(bool* blank) {
    uint8_t page[kPageSize];
    if (!m_flash->ReadPages(kSuperblockAddress, page, 1)) return false;
    *blank = true;
    for (uint8_t byte : page) *blank = *blank && byte == 0xFF;
    for (uint32_t i = 0; i < FlashSuperblock::kWords; ++i) {
        m_superblock.words[i] = qx::LoadLe32(page + 4 * i);
    }
    return true;
}

bool CFlashFileSystem::WriteSuperblock() {
    uint32_t counter = 0;
    if (!EraseSectorCounted(kSuperblockAddress, true, &counter)) return false;
    uint8_t page[kPageSize];
    std::memset(page, 0xFF, sizeof page);
    for (uint32_t i = 0; i < FlashSuperblock::kWords; ++i) {
        qx::StoreLe32(page + 4 * i, m_superblock.words[i]);
    }
    return m_flash->WritePages(kSuperblockAddress, page, 1);
}

bool CFlashFileSystem::EraseSectorCounted(uint32_t address, bool writeCounter, uint32_t* counter,
                                          const uint32_t* knownCounter) {
    uint32_t old = 0;
    if (knownCounter) {
        old = *knownCounter;
    } else {
        uint8_t bytes[4];
        if (!ReadBytes(address + kCounterOffset, bytes, 4)) return false;
        old = qx::LoadLe32(bytes);
    }
    if (!m_flash->EraseSector(address)) return false;
    // An erased sector reads 0xFFFFFFFF, so the first counter is 0.
    *counter = old + 1;
    if (!writeCounter) return true;
    uint8_t page[kPageSize];
    std::memset(page, 0xFF, sizeof page);
    qx::StoreLe32(page + 252, *counter);
    return m_flash->WritePages(address + kSectorSize - kPageSize, page, 1);
}

bool CFlashFileSystem::ReadBytes(uint32_t address, void* destination, uint32_t length) {
    if (length == 0) return true;
    const uint64_t end = uint64_t(address) + length;
    if (end > CFlashAccess::kFlashSize) return false;
    const uint32_t first = address & ~(kPageSize - 1);
    const uint32_t pages = uint32_t((end - first + kPageSize - 1) / kPageSize);
    std::vector<uint8_t> buffer(size_t(pages) * kPageSize);
    if (!m_flash->ReadPages(first, buffer.data(), pages)) return false;
    std::memcpy(destination, buffer.data() + (address - first), length);
    return true;
}

bool CFlashFileSystem::WriteBytes(uint32_t address, const void* source, uint32_t length) {
    if (length == 0) return true;
    const uint64_t end = uint64_t(address) + length;
    if (end > CFlashAccess::kFlashSize) return false;
    const uint32_t first = address & ~(kPageSize - 1);
    const uint32_t pages = uint32_t((end - first + kPageSize - 1) / kPageSize);
    std::vector<uint8_t> buffer(size_t(pages) * kPageSize);
    // Partial pages keep the bytes around the new ones.
    if (address != first && !m_flash->ReadPages(first, buffer.data(), 1)) return false;
    const uint32_t lastPage = first + (pages - 1) * kPageSize;
    if (end % kPageSize != 0 && (lastPage != first || address == first) &&
        !m_flash->ReadPages(lastPage, buffer.data() + size_t(pages - 1) * kPageSize, 1)) {
        return false;
    }
    std::memcpy(buffer.data() + (address - first), source, length);
    return m_flash->WritePages(first, buffer.data(), pages);
}

bool CFlashFileSystem::ReadSlotTail(const Slot& slot, uint8_t (&tail)[kPageSize]) {
    return m_flash->ReadPages(slot.address + kSectorSize - kPageSize, tail, 1);
}

int32_t CFlashFileSystem::RecordCount(uint32_t bitmap, uint32_t capacity) {
    // Records are marked from bit 0 upward, so the cleared bits must be the low ones.
    const uint32_t used = ~bitmap;
    if ((used & (used + 1)) != 0) return -1;
    uint32_t n = 0;
    for (uint32_t v = used; v; v >>= 1) ++n;
    return n > capacity ? -1 : int32_t(n);
}

bool CFlashFileSystem::AppendRecord(const Slot& slot, const uint8_t* record) {
    uint8_t tail[kPageSize];
    if (!ReadSlotTail(slot, tail)) return false;
    uint32_t bitmap = qx::LoadLe32(tail + 248);
    const int32_t n = RecordCount(bitmap, slot.capacity);
    uint32_t offset = 0;
    if (n <= 0 || (uint32_t(n) + 1) * slot.recordSize + 8 > kSectorSize) {
        // Full, empty or unreadable bookkeeping: start the slot again on an erased sector. The
        // new counter goes out with the bitmap in one page write below.
        const uint32_t oldCounter = qx::LoadLe32(tail + 252);
        uint32_t counter = 0;
        if (!EraseSectorCounted(slot.address, false, &counter, &oldCounter)) return false;
        std::memset(tail, 0xFF, sizeof tail);
        qx::StoreLe32(tail + 252, counter);
        bitmap = kUnset;
    } else {
        offset = uint32_t(n) * slot.recordSize;
    }
    bitmap <<= 1;
    if (!WriteBytes(slot.address + offset, record, slot.recordSize)) return false;
    qx::StoreLe32(tail + 248, bitmap);
    return m_flash->WritePages(slot.address + kSectorSize - kPageSize, tail, 1);
}

bool CFlashFileSystem::ReadRecord(const Slot& slot, uint32_t offset, void* destination,
                                  uint32_t length) {
    uint8_t tail[kPageSize];
    if (!ReadSlotTail(slot, tail)) return false;
    const int32_t n = RecordCount(qx::LoadLe32(tail + 248), slot.capacity);
    if (n < 0) printf("Invalid record count in slot %u\n", slot.number);
    if (n <= 0) return false;
    return ReadBytes(slot.address + slot.recordSize * uint32_t(n - 1) + offset, destination,
                     length);
}

bool CFlashFileSystem::FlushFileTable() {
    uint8_t record[kTableRecordBytes];
    for (uint32_t i = 0; i < FlashFileTable::kFiles; ++i) {
        qx::StoreLe16(record + 2 * i, m_fileTable.entries[i]);
    }
    for (uint32_t s = 0; s < kDataSectors; ++s) {
        qx::StoreLe16(record + kTableBytes + 2 * s, m_erasedMask[s]);
        qx::StoreLe16(record + kTableBytes + kMaskBytes + 2 * s, m_notStaleMask[s]);
    }
    if (!AppendRecord(kTableSlot, record)) return false;
    m_tableDirty = false;
    return true;
}

bool CFlashFileSystem::LoadFileTable(bool write) {
    uint8_t tail[kPageSize];
    if (!ReadSlotTail(kTableSlot, tail)) {
        printf("Cannot read the file table\n");
        return false;
    }
    const int32_t n = RecordCount(qx::LoadLe32(tail + 248), kTableSlot.capacity);
    if (n < 0) printf("Invalid record count in slot %u\n", kTableSlot.number);
    if (n <= 0) {
        // No table to trust: no file, and nothing in the data area is known to be erased.
        for (uint32_t s = 0; s < kDataSectors; ++s) m_erasedMask[s] = m_notStaleMask[s] = 0;
        return true;
    }
    uint8_t record[kTableRecordBytes];
    const uint32_t length = write ? kTableRecordBytes : kTableBytes;
    if (!ReadBytes(kTableSlot.address + kTableSlot.recordSize * uint32_t(n - 1), record, length)) {
        printf("Cannot read the file table\n");
        return false;
    }
    for (uint32_t i = 0; i < FlashFileTable::kFiles; ++i) {
        m_fileTable.entries[i] = qx::LoadLe16(record + 2 * i);
    }
    ValidateFileTable();
    if (write) {
        for (uint32_t s = 0; s < kDataSectors; ++s) {
            m_erasedMask[s] = qx::LoadLe16(record + kTableBytes + 2 * s);
            m_notStaleMask[s] = qx::LoadLe16(record + kTableBytes + kMaskBytes + 2 * s);
        }
        RepairMasks();
    }
    return true;
}

// Entries come from the flash: one that is not aligned to its extent or overlaps an earlier
// file is reported and dropped, so it is never read, rewritten or freed.
void CFlashFileSystem::ValidateFileTable() {
    std::bitset<kPagesInArea> taken;
    for (uint32_t file = 0; file < FlashFileTable::kFiles; ++file) {
        const uint16_t entry = m_fileTable.entries[file];
        if (entry == 0 || entry == kNoFile) continue;
        const Extent extent = ExtentOf(entry);
        bool valid = extent.offset % extent.bytes == 0 &&
                     extent.offset + extent.bytes <= kDataSectors * kSectorSize;
        const uint32_t firstPage = extent.offset / kPageSize;
        const uint32_t pages = extent.bytes / kPageSize;
        for (uint32_t p = 0; valid && p < pages; ++p) valid = !taken[firstPage + p];
        if (!valid) {
            printf("Invalid file table entry %u: 0x%04X\n", file, entry);
            m_fileTable.entries[file] = kNoFile;
            continue;
        }
        for (uint32_t p = 0; p < pages; ++p) taken[firstPage + p] = true;
    }
}

// The masks must agree with the table: pages of a live file are in use whatever the masks
// say, and a page marked in use or in an unknown state without a file behind it is stale, so
// it is only used again after its sector is erased.
void CFlashFileSystem::RepairMasks() {
    std::bitset<kPagesInArea> live;
    for (uint32_t file = 0; file < FlashFileTable::kFiles; ++file) {
        if (!EntryUsable(file)) continue;
        const Extent extent = ExtentOf(m_fileTable.entries[file]);
        for (uint32_t p = 0; p < extent.bytes / kPageSize; ++p) {
            live[extent.offset / kPageSize + p] = true;
        }
    }
    for (uint32_t s = 0; s < kDataSectors; ++s) {
        for (uint32_t p = 0; p < kPagesPerSector; ++p) {
            const uint16_t bit = uint16_t(1u << p);
            const bool erased = m_erasedMask[s] & bit;
            const bool notStale = m_notStaleMask[s] & bit;
            if (live[s * kPagesPerSector + p]) {
                m_erasedMask[s] &= uint16_t(~bit);
                m_notStaleMask[s] |= bit;
            } else if (erased != notStale || !erased) {
                m_erasedMask[s] &= uint16_t(~bit);
                m_notStaleMask[s] &= uint16_t(~bit);
            }
        }
    }
}

bool CFlashFileSystem::ReadRegion(void* destination, uint32_t index) {
    if (!isRegion(index) || !destination) return false;
    return m_flash->ReadPages(m_superblock.words[index], destination, kPagesPerSector);
}

bool CFlashFileSystem::WriteRegion(void* buffer, uint32_t index) {
    if (!isRegion(index) || !buffer) return false;
    const uint32_t address = m_superblock.words[index];
    uint32_t counter = 0;
    // Writing over a sector that was not erased would merge old and new bits.
    if (!EraseSectorCounted(address, false, &counter)) return false;
    qx::StoreLe32(static_cast<uint8_t*>(buffer) + kCounterOffset, counter);
    return m_flash->WritePages(address, buffer, kPagesPerSector);
}

bool CFlashFileSystem::ClearSavedSector() {
    uint8_t zeros[kSectorSize] = {};
    return WriteRegion(zeros, 10);
}

bool CFlashFileSystem::ReadSlotRecord(void* destination) {
    if (!destination) return false;
    return ReadRecord(kDeviceSlot, 0, destination, kDeviceSlot.recordSize);
}

bool CFlashFileSystem::ReadSlotRecord(void* destination, bool* found) {
    if (!destination || !found) return false;
    uint8_t tail[kPageSize];
    if (!ReadSlotTail(kDeviceSlot, tail)) return false;
    const int32_t n = RecordCount(qx::LoadLe32(tail + 248), kDeviceSlot.capacity);
    if (n < 0) printf("Invalid record count in slot %u\n", kDeviceSlot.number);
    *found = n > 0;
    if (n <= 0) {
        // The next append starts the slot afresh, so there is nothing to keep.
        std::memset(destination, 0xFF, kDeviceSlot.recordSize);
        return true;
    }
    return ReadBytes(kDeviceSlot.address + kDeviceSlot.recordSize * uint32_t(n - 1), destination,
                     kDeviceSlot.recordSize);
}

bool CFlashFileSystem::WriteSlotRecord(const void* source) {
    if (!source) return false;
    return AppendRecord(kDeviceSlot, static_cast<const uint8_t*>(source));
}

bool CFlashFileSystem::ReadOldTolvarVersion(uint32_t* version) {
    if (!m_openForRead) {
        printf("Needs to be open for reading.\n");
        return false;
    }
    if (version) *version = m_superblock.words[kOldTolvarWord];
    return version != nullptr;
}

bool CFlashFileSystem::ReadTolvarVersion(uint32_t* version) {
    if (!m_openForRead) {
        printf("Needs to be open for reading.\n");
        return false;
    }
    if (version) *version = m_superblock.words[kTolvarWord];
    return version != nullptr;
}

bool CFlashFileSystem::WriteVersionWord(uint32_t word, uint32_t version) {
    if (!m_openForWrite) {
        printf("Needs to be open for Writing.\n");
        return false;
    }
    if (m_superblock.words[word] == version) return true;
    m_superblock.words[word] = version;
    return WriteSuperblock();
}

bool CFlashFileSystem::WriteOldTolvarVersion(uint32_t version) {
    return WriteVersionWord(kOldTolvarWord, version);
}

bool CFlashFileSystem::WriteTolvarVersion(uint32_t version) {
    return WriteVersionWord(kTolvarWord, version);
}

uint32_t CFlashFileSystem::GetSuperblockWord(uint32_t index) const {
    return index < FlashSuperblock::kWords ? m_superblock.words[index] : 0;
}

bool CFlashFileSystem::IsAccessOpened() const {
    return m_flash && m_flash->Opened();
}

bool CFlashFileSystem::EraseSectorByIndex(uint32_t sector) {
    if (sector < 160 || sector > 255) return false;
    uint32_t counter = 0;
    return EraseSectorCounted(sector * kSectorSize, true, &counter);
}

bool CFlashFileSystem::ReadVersions(CFlashAccess::VersionText& text, uint32_t* ispVersion) {
    return m_flash->ReadVersions(text, ispVersion);
}

// Files and the page allocator.

uint32_t CFlashFileSystem::ExtentBytes(uint32_t bytes) {
    uint32_t extent = kPageSize;
    while (extent < bytes) extent <<= 1;
    return extent;
}

uint32_t CFlashFileSystem::SizeCode(uint32_t bytes) {
    return bytes > 4032 ? kSizeCodeWhole : (bytes + 63) / 64;
}

uint32_t CFlashFileSystem::LengthOfCode(uint32_t code) {
    return code == kSizeCodeWhole ? kMaxFileBytes : code * 64;
}

CFlashFileSystem::Extent CFlashFileSystem::ExtentOf(uint16_t entry) {
    return {uint32_t(entry & 0x3FF) * kPageSize, ExtentBytes(LengthOfCode(entry >> 10))};
}

uint16_t CFlashFileSystem::MakeEntry(const Extent& extent, uint32_t bytes) const {
    return uint16_t(SizeCode(bytes) << 10 | (extent.offset / kPageSize));
}

bool CFlashFileSystem::EntryUsable(uint32_t file) const {
    if (file >= FlashFileTable::kFiles) return false;
    const uint16_t entry = m_fileTable.entries[file];
    return entry != 0 && entry != kNoFile;
}

CFlashFileSystem::Fit CFlashFileSystem::FindBestFit(uint32_t level, uint32_t currentLevel,
                                                    uint32_t available, uint32_t stale,
                                                    bool touchesEnd, uint32_t firstPage) {
    constexpr Fit kNone{255, 0};
    if (currentLevel == level && touchesEnd) return kNone;
    const uint32_t pages = 1u << currentLevel;
    const uint32_t mask = (1u << pages) - 1;
    if ((available & mask) == mask) {
        return {16 * currentLevel + 16 + ((stale & mask) ? 1u : 0u), firstPage};
    }
    if (currentLevel <= level) return kNone;
    const uint32_t half = pages / 2;
    const Fit lower = FindBestFit(level, currentLevel - 1, available, stale, false, firstPage);
    const Fit upper = FindBestFit(level, currentLevel - 1, available >> half, stale >> half,
                                  touchesEnd, firstPage + half);
    return lower.score < upper.score ? lower : upper;
}

int32_t CFlashFileSystem::Allocate(uint32_t bytes) const {
    const uint32_t extent = ExtentBytes(bytes);
    uint32_t level = 0;
    while ((kPageSize << level) < extent) ++level;
    // A file that would reach the erase counter must not sit at the top of its sector.
    const bool touchesEnd = uint64_t(bytes) + 4 > extent;
    Fit best{255, 0};
    uint32_t bestSector = 0;
    for (uint32_t s = 0; s < kDataSectors; ++s) {
        const uint32_t available = uint16_t(m_erasedMask[s] | ~m_notStaleMask[s]);
        const uint32_t stale = uint16_t(~(m_erasedMask[s] | m_notStaleMask[s]));
        const Fit fit = FindBestFit(level, 4, available, stale, touchesEnd, 0);
        if (fit.score < best.score) {
            best = fit;
            bestSector = s;
        }
    }
    if (best.score >= 255) return -1;
    return int32_t(bestSector * kSectorSize + best.page * kPageSize);
}

void CFlashFileSystem::MarkStale(const Extent& extent) {
    const uint32_t s = extent.offset / kSectorSize;
    const uint32_t first = (extent.offset % kSectorSize) / kPageSize;
    for (uint32_t p = first; p < first + extent.bytes / kPageSize; ++p) {
        if (pageInUse(m_erasedMask[s], m_notStaleMask[s], p)) {
            m_notStaleMask[s] &= uint16_t(~(1u << p));
        }
    }
}

void CFlashFileSystem::MarkInUse(const Extent& extent) {
    const uint32_t s = extent.offset / kSectorSize;
    const uint32_t first = (extent.offset % kSectorSize) / kPageSize;
    for (uint32_t p = first; p < first + extent.bytes / kPageSize; ++p) {
        m_erasedMask[s] &= uint16_t(~(1u << p));
        m_notStaleMask[s] |= uint16_t(1u << p);
    }
}

bool CFlashFileSystem::ExtentPlaceable(const Extent& extent) const {
    if (extent.bytes < kPageSize || extent.bytes > kSectorSize ||
        (extent.bytes & (extent.bytes - 1)) != 0 || extent.offset % extent.bytes != 0 ||
        extent.offset + extent.bytes > kDataSectors * kSectorSize) {
        return false;
    }
    const uint32_t s = extent.offset / kSectorSize;
    const uint32_t first = (extent.offset % kSectorSize) / kPageSize;
    for (uint32_t p = first; p < first + extent.bytes / kPageSize; ++p) {
        if (pageInUse(m_erasedMask[s], m_notStaleMask[s], p)) return false;
    }
    return true;
}

bool CFlashFileSystem::ExtentHasStale(const Extent& extent) const {
    const uint32_t s = extent.offset / kSectorSize;
    const uint32_t first = (extent.offset % kSectorSize) / kPageSize;
    for (uint32_t p = first; p < first + extent.bytes / kPageSize; ++p) {
        const uint16_t bit = uint16_t(1u << p);
        if (!(m_erasedMask[s] & bit) && !(m_notStaleMask[s] & bit)) return true;
    }
    return false;
}

// After a failed erase or page write nothing in the sector outside live files is known to be
// erased any more.
void CFlashFileSystem::SpoilSector(uint32_t sector) {
    for (uint32_t p = 0; p < kPagesPerSector; ++p) {
        if (pageInUse(m_erasedMask[sector], m_notStaleMask[sector], p)) continue;
        m_erasedMask[sector] &= uint16_t(~(1u << p));
        m_notStaleMask[sector] &= uint16_t(~(1u << p));
    }
}

template <typename Run>
bool CFlashFileSystem::ForEachRun(uint16_t pages, uint32_t maxGap, Run run) {
    uint32_t p = 0;
    while (p < kPagesPerSector) {
        if (!(pages & (1u << p))) {
            ++p;
            continue;
        }
        uint32_t last = p;
        for (uint32_t q = p + 1; q < kPagesPerSector; ++q) {
            if (!(pages & (1u << q))) continue;
            if (q - last - 1 > maxGap) break;
            last = q;
        }
        if (!run(p, last - p + 1)) return false;
        p = last + 1;
    }
    return true;
}

// Only what must survive is read (pages of other files, and the erase counter), and only
// pages that are not blank afterwards are written: every command run costs its framing, so
// short gaps are bridged and long ones skipped.
bool CFlashFileSystem::RewriteSector(uint32_t sector, const Extent& extent, const uint8_t* data,
                                     uint32_t bytes, bool* touched) {
    constexpr uint32_t kReadGap = 2, kWriteGap = 6;
    constexpr uint16_t kCounterPage = 1u << 15;
    const uint32_t address = kDataStart + sector * kSectorSize;
    uint8_t buffer[kSectorSize];
    std::memset(buffer, 0xFF, sizeof buffer);
    uint16_t live = 0;
    for (uint32_t p = 0; p < kPagesPerSector; ++p) {
        if (pageInUse(m_erasedMask[sector], m_notStaleMask[sector], p)) live |= uint16_t(1u << p);
    }
    bool ok =
        ForEachRun(uint16_t(live | kCounterPage), kReadGap, [&](uint32_t first, uint32_t pages) {
            return m_flash->ReadPages(address + first * kPageSize, buffer + first * kPageSize,
                                      pages);
        });
    if (!ok) return false;
    const uint32_t oldCounter = qx::LoadLe32(buffer + kCounterOffset);
    // The counter page and the bridged gaps bring in bytes of pages no file holds; written
    // back, they would sit under pages marked free and spoil the next file programmed there.
    for (uint32_t p = 0; p < kPagesPerSector; ++p) {
        if (!(live & (1u << p))) {
            std::memset(buffer + p * kPageSize, 0xFF, kPageSize);
        }
    }
    *touched = true;
    uint32_t counter = 0;
    if (!EraseSectorCounted(address, false, &counter, &oldCounter)) {
        SpoilSector(sector);
        return false;
    }
    // Stale pages are erased now, and blank in the buffer.
    for (uint32_t p = 0; p < kPagesPerSector; ++p) {
        const uint16_t bit = uint16_t(1u << p);
        if ((m_erasedMask[sector] & bit) || (m_notStaleMask[sector] & bit)) continue;
        m_erasedMask[sector] |= bit;
        m_notStaleMask[sector] |= bit;
    }
    const uint32_t offset = extent.offset % kSectorSize;
    std::memset(buffer + offset, 0xFF, std::min(extent.bytes, kSectorSize - offset));
    if (bytes) std::memcpy(buffer + offset, data, bytes);
    qx::StoreLe32(buffer + kCounterOffset, counter);
    uint16_t written = 0;
    for (uint32_t p = 0; p < kPagesPerSector; ++p) {
        const uint8_t* page = buffer + p * kPageSize;
        for (uint32_t i = 0; i < kPageSize; ++i) {
            if (page[i] != 0xFF) {
                written |= uint16_t(1u << p);
                break;
            }
        }
    }
    ok = ForEachRun(written, kWriteGap, [&](uint32_t first, uint32_t pages) {
        return m_flash->WritePages(address + first * kPageSize, buffer + first * kPageSize, pages);
    });
    if (!ok) {
        SpoilSector(sector);
        return false;
    }
    MarkInUse(extent);
    return true;
}

bool CFlashFileSystem::ProgramFile(const Extent& extent, const uint8_t* data, uint32_t bytes,
                                   bool* touched) {
    if (bytes == 0) {
        MarkInUse(extent);  // an erased page already reads as the empty file
        return true;
    }
    const uint32_t pages = (bytes + kPageSize - 1) / kPageSize;
    const uint32_t sectorAddress = kDataStart + extent.offset / kSectorSize * kSectorSize;
    const uint32_t firstPage = (extent.offset % kSectorSize) / kPageSize;
    uint8_t buffer[kSectorSize];
    std::memset(buffer, 0xFF, size_t(pages) * kPageSize);
    std::memcpy(buffer, data, bytes);
    if (firstPage + pages == kPagesPerSector) {
        // The last page carries the sector's erase counter; program it with the same value.
        uint8_t counter[4];
        if (!ReadBytes(sectorAddress + kCounterOffset, counter, 4)) return false;
        std::memcpy(buffer + pages * kPageSize - 4, counter, 4);
    }
    *touched = true;
    if (!m_flash->WritePages(kDataStart + extent.offset, buffer, pages)) {
        SpoilSector(extent.offset / kSectorSize);
        return false;
    }
    MarkInUse(extent);
    return true;
}

int32_t CFlashFileSystem::ReadFile(uint32_t file, void* destination, uint32_t capacityWords) {
    if (!EntryUsable(file)) return -1;
    const uint32_t code = m_fileTable.entries[file] >> 10;
    const uint32_t words = code == kSizeCodeWhole ? kMaxFileWords : code * 16;
    if (capacityWords < words) return -1;
    if (words == 0) return 0;
    if (!destination) return -1;
    const Extent extent = ExtentOf(m_fileTable.entries[file]);
    if (!ReadBytes(kDataStart + extent.offset, destination, words * 4)) return -1;
    return int32_t(words);
}

bool CFlashFileSystem::WriteFile(uint32_t file, const void* source, uint32_t words, bool flush) {
    if (file >= FlashFileTable::kFiles || words > kMaxFileWords || (!source && words)) {
        return false;
    }
    // The page masks are only known after a writing mount.
    if (!m_openForWrite) return false;
    const uint32_t bytes = words * 4;
    const uint8_t* data = static_cast<const uint8_t*>(source);
    const uint32_t extentBytes = ExtentBytes(bytes);

    uint16_t savedErased[kDataSectors], savedNotStale[kDataSectors];
    std::memcpy(savedErased, m_erasedMask, sizeof savedErased);
    std::memcpy(savedNotStale, m_notStaleMask, sizeof savedNotStale);
    auto restoreMasks = [&] {
        std::memcpy(m_erasedMask, savedErased, sizeof savedErased);
        std::memcpy(m_notStaleMask, savedNotStale, sizeof savedNotStale);
    };

    const bool hadOld = EntryUsable(file);
    Extent old{0, 0};
    bool inPlace = false;
    if (hadOld) {
        old = ExtentOf(m_fileTable.entries[file]);
        const uint32_t offset = old.offset % kSectorSize;
        // In place only when the new contents keep clear of the sector's erase counter.
        inPlace = old.bytes == extentBytes &&
                  (offset + old.bytes < kSectorSize || offset + bytes <= kCounterOffset);
        MarkStale(old);
    }

    Extent target{0, extentBytes};
    bool rewrite = true;
    if (inPlace) {
        target.offset = old.offset;
    } else {
        const int32_t at = Allocate(bytes);
        if (at < 0) {
            // No room: the file keeps its old contents.
            restoreMasks();
            return false;
        }
        target.offset = uint32_t(at);
        rewrite = ExtentHasStale(target);
    }
    if (!ExtentPlaceable(target)) {
        fprintf(stderr, "Bomb: Really bogus\n");
        restoreMasks();
        return false;
    }

    const uint32_t sector = target.offset / kSectorSize;
    bool touched = false;
    if (hadOld && !(rewrite && old.offset / kSectorSize == sector)) {
        // The old extent stays behind as stale pages; its first page is cleared.
        uint8_t zeros[kPageSize] = {};
        touched = true;
        if (!m_flash->WritePages(kDataStart + old.offset, zeros, 1)) {
            m_fileTable.entries[file] = kNoFile;
            m_tableDirty = true;
            return false;
        }
    }
    const bool done = rewrite ? RewriteSector(sector, target, data, bytes, &touched)
                              : ProgramFile(target, data, bytes, &touched);
    if (!done) {
        if (!touched) {
            restoreMasks();
        } else {
            m_fileTable.entries[file] = kNoFile;
            m_tableDirty = true;
        }
        return false;
    }
    m_fileTable.entries[file] = MakeEntry(target, bytes);
    m_tableDirty = true;
    return flush ? FlushFileTable() : true;
}

bool CFlashFileSystem::DeleteFile(uint32_t file, bool flush) {
    if (file >= FlashFileTable::kFiles || !m_openForWrite) return false;
    bool ok = true;
    if (EntryUsable(file)) {
        const Extent extent = ExtentOf(m_fileTable.entries[file]);
        m_fileTable.entries[file] = kNoFile;
        MarkStale(extent);
        m_tableDirty = true;
        uint8_t zeros[kPageSize] = {};
        ok = m_flash->WritePages(kDataStart + extent.offset, zeros, 1);
    }
    if (flush && m_tableDirty) ok = FlushFileTable() && ok;
    return ok;
}

bool CFlashFileSystem::FlushTable() {
    if (!m_openForWrite) return false;
    return !m_tableDirty || FlushFileTable();
}

bool CFlashFileSystem::FileExists(uint16_t file) const {
    return EntryUsable(file);
}

uint16_t CFlashFileSystem::GetFileEntry(uint32_t file) const {
    return file < FlashFileTable::kFiles ? m_fileTable.entries[file] : kNoFile;
}

uint32_t CFlashFileSystem::ReadFileTag(uint32_t file) {
    if (!EntryUsable(file)) return 0;
    uint8_t bytes[4];
    const Extent extent = ExtentOf(m_fileTable.entries[file]);
    if (!ReadBytes(kDataStart + extent.offset, bytes, 4)) return 0;
    return qx::LoadLe32(bytes) & 0xFFFFFF;
}

uint16_t CFlashFileSystem::GetErasedMask(uint32_t sector) const {
    return sector < kDataSectors ? m_erasedMask[sector] : 0;
}

uint16_t CFlashFileSystem::GetNotStaleMask(uint32_t sector) const {
    return sector < kDataSectors ? m_notStaleMask[sector] : 0;
}

void CFlashFileSystem::GetUsage(uint32_t* extents, uint32_t* lengths, uint32_t* usedBytes) const {
    uint32_t extentSum = 0, lengthSum = 0, pages = 0;
    for (uint32_t file = 0; file < FlashFileTable::kFiles; ++file) {
        if (!EntryUsable(file)) continue;
        extentSum += ExtentOf(m_fileTable.entries[file]).bytes;
        lengthSum += LengthOfCode(m_fileTable.entries[file] >> 10);
    }
    for (uint32_t s = 0; s < kDataSectors; ++s) {
        for (uint32_t p = 0; p < kPagesPerSector; ++p) {
            if (pageInUse(m_erasedMask[s], m_notStaleMask[s], p)) ++pages;
        }
    }
    if (extents) *extents = extentSum;
    if (lengths) *lengths = lengthSum;
    if (usedBytes) *usedBytes = pages * kPageSize;
}

const char* FormatVersion(uint32_t version) {
    static char text[16];
    snprintf(text, sizeof text, "%d.%d.%d.%d", int(version >> 24 & 0xFF), int(version >> 16 & 0xFF),
             int(version >> 8 & 0xFF), int(version & 0xFF));
    return text;
}

uint32_t PackVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
}
