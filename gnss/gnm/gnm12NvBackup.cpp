// Backups the chip sends: GNC sectors into "GNSS_PNV.bin", its time into "GNSS_RTC.bin" and the
// ME variable data into "GNSS_MNV.bin".
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "GnmTrace.h"
#include "PorticoClock.h"
#include "PorticoDaemonUser.h"
#include "PorticoFile.h"
#include "gnm05UtcDate.h"
#include "gnm12NvFile.h"
#include "gnm12NvStore.h"

namespace {

// Why the sector file is started again.
enum {
    RESET_NONE = 0,
    RESET_NO_HEADER = 1,
    RESET_MISMATCH = 2,
    RESET_NO_TABLE = 3,
    RESET_SIZE_CHANGED = 4,
    RESET_NO_FILE = 5,
    RESET_FILE_FULL = 6,  // the file has grown past what a u16 offset can name
};

bool ReadAt(int fd, void* buf, uint32_t length, off_t at) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = pread(fd, p + done, length - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += uint32_t(n);
    }
    return true;
}

uint32_t WriteAt(int fd, const void* buf, uint32_t length, off_t at) {
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = pwrite(fd, p + done, length - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += uint32_t(n);
    }
    return done;
}

// Whether the stored file can take the sector in place; its entry for the sector on RESET_NONE.
int CheckSectorFile(const char* path, const GnmNvSector* s, GnmNvSectorEntry* p_Entry) {
    // A link or anything but a regular file in the file's place counts as no file: the sector
    // file is then started again beside it and takes its name.
    const int fd = portico_OpenRegular(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd < 0) return RESET_NO_FILE;
    int reason = RESET_NONE;
    GnmNvFileHeader h;
    GnmNvSectorEntry table[GNM_NV_MAX_SECTORS];
    if (!ReadAt(fd, &h, sizeof h, 0)) {
        reason = RESET_NO_HEADER;
    } else if (h.u8_NumSectors != s->u8_NumSectors || h.u16_TotalSize != s->u16_TotalSize ||
               h.u32_Version != s->u32_Version) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_02: ERR V %d %d S %d %d N %d %d", int(h.u32_Version),
                  int(s->u32_Version), int(h.u16_TotalSize), int(s->u16_TotalSize),
                  int(h.u8_NumSectors), int(s->u8_NumSectors));
        reason = RESET_MISMATCH;
    } else if (!ReadAt(fd, table, uint32_t(h.u8_NumSectors) * sizeof(GnmNvSectorEntry),
                       off_t(sizeof h))) {
        reason = RESET_NO_TABLE;
    } else {
        *p_Entry = table[s->u8_SectorId];
        if (p_Entry->u16_Offset != 0 && p_Entry->u16_Size != s->u16_SectorSize)
            reason = RESET_SIZE_CHANGED;
    }
    close(fd);
    return reason;
}

// Updates the stored file in place; RESET_FILE_FULL when it must be started again instead.
int UpdateSectorInPlace(const char* path, const GnmNvSector* s, const GnmNvSectorEntry& entry) {
    const bool overwrite = entry.u16_Offset != 0;
    const int fd = portico_OpenRegular(path, O_WRONLY | O_NOFOLLOW, 0);
    if (fd < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  overwrite ? "Gnm12_02 : File Open failed 3" : "Gnm12_02 : File Open failed 2");
        return RESET_NONE;
    }
    if (overwrite) {
        WriteAt(fd, s->a_Data, s->u16_SectorSize, off_t(entry.u16_Offset));
        close(fd);
        return RESET_NONE;
    }
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0 || end > off_t(UINT16_MAX)) {
        close(fd);
        return RESET_FILE_FULL;
    }
    // The entry names the data only once all of it is there.
    if (WriteAt(fd, s->a_Data, s->u16_SectorSize, end) == s->u16_SectorSize) {
        const GnmNvSectorEntry filled = {s->u16_SectorSize, uint16_t(end)};
        WriteAt(fd, &filled, sizeof filled,
                off_t(sizeof(GnmNvFileHeader) + size_t(s->u8_SectorId) * sizeof filled));
    }
    close(fd);
    return RESET_NONE;
}

// A new file holding only this sector, in place of the old one.
void StartSectorFileAgain(const char* path, const GnmNvSector* s) {
    uint8_t image[sizeof(GnmNvFileHeader) + sizeof(GnmNvSectorEntry) * GNM_NV_MAX_SECTORS +
                  GNM_NV_SECTOR_MAX];
    const uint32_t tableLen = uint32_t(s->u8_NumSectors) * sizeof(GnmNvSectorEntry);
    const uint32_t dataAt = uint32_t(sizeof(GnmNvFileHeader)) + tableLen;
    memset(image, 0, dataAt);
    const GnmNvFileHeader h = {s->u32_Version, s->u16_TotalSize, s->u8_NumSectors, 0};
    memcpy(image, &h, sizeof h);
    const GnmNvSectorEntry entry = {s->u16_SectorSize, uint16_t(dataAt)};
    memcpy(image + sizeof h + size_t(s->u8_SectorId) * sizeof entry, &entry, sizeof entry);
    memcpy(image + dataAt, s->a_Data, s->u16_SectorSize);
    switch (Gnm12_94ReplaceFile(path, image, dataAt + s->u16_SectorSize, nullptr)) {
        case GNM_NV_WRITE_OK:
            break;
        case GNM_NV_WRITE_OPEN_FAILED:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_02 : File Open failed 1");
            break;
        case GNM_NV_WRITE_FAILED:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_02 : File write failed");
            break;
    }
}

void TraceTime(const char* fmt, unsigned day, unsigned month, unsigned year, unsigned hour,
               unsigned minute, unsigned second, unsigned ms, uint64_t utcMs) {
    GNM_TRACE(LBS_OSA_SEV_INFO, fmt, int(day), int(month), int(year), int(hour), int(minute),
              int(second), int(ms), (unsigned long long)utcMs);
}

}  // namespace

void Gnm12_10BackupGncNvData(const GnmNvSector* p_Sector) {
    if (p_Sector == nullptr) return;
    if (!Gnm12_70IsNvChip()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_05 : HW version Unknown");
        return;
    }
    const GnmNvSector* s = p_Sector;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              " Gnm12_02 NV Sector Update Ver:%d Size:%d NumSect:%d SectId:%d SectSize:%d",
              int(s->u32_Version), int(s->u16_TotalSize), int(s->u8_NumSectors),
              int(s->u8_SectorId), int(s->u16_SectorSize));
    // The table has one entry per sector of the count, at most 64, and a sector at most 1024
    // bytes: anything else would be written outside them.
    if (s->u8_NumSectors > GNM_NV_MAX_SECTORS || s->u8_SectorId >= s->u8_NumSectors ||
        s->u16_SectorSize > GNM_NV_SECTOR_MAX) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "Gnm12_02 : Sector %d of %d with %d bytes out of bounds, dropped",
                  int(s->u8_SectorId), int(s->u8_NumSectors), int(s->u16_SectorSize));
        return;
    }
    char path[GNM_NV_FILE_PATH_LEN];
    memcpy(path, Gnm12_03GetNVFilePath(GNM_NV_FILE_PNV), sizeof path);
    GnmNvSectorEntry entry = {0, 0};
    int reason = CheckSectorFile(path, s, &entry);
    if (reason == RESET_NONE) reason = UpdateSectorInPlace(path, s, entry);
    if (reason == RESET_NONE) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_02: Reset %d", reason);
    StartSectorFileAgain(path, s);
}

void Gnm12_09BackupGncRTCCalib(const GnmNvRtcTime* p_Time) {
    if (p_Time == nullptr) return;
    if (!Gnm12_70IsNvChip()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_06 : HW version Unknown");
        return;
    }
    AgpsLinuxUtcTime now;
    if (!AgpsLinuxGetUtcTime(&now)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_12: Not implemented on this platfrom");
        return;
    }
    const GnmNvRtcTime* t = p_Time;
    if (t->u32_Uncertainty == 0) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_12: Request to delete UTC Time");
        unlink(Gnm12_03GetNVFilePath(GNM_NV_FILE_RTC));
        return;
    }
    if (t->u32_Uncertainty > GNM_RTC_RMS_MAX) return;
    const uint64_t hostMs = Gnm05_03ConvertToUtcTimeMs(now.year, now.month, now.day, now.hour,
                                                       now.minute, now.second, now.millisecond);
    const uint64_t chipMs =
        Gnm05_03ConvertToUtcTimeMs(t->u16_Year, t->u8_Month, t->u8_Day, t->u8_Hour, t->u8_Minute,
                                   t->u8_Second, t->u16_Millisecond);
    TraceTime("Gnm12_12: RTC %2d:%2d:%4d %02d:%02d:%02d:%03d, %llu", now.day, now.month, now.year,
              now.hour, now.minute, now.second, now.millisecond, hostMs);
    TraceTime("Gnm12_12: GPS %2d:%2d:%4d %02d:%02d:%02d:%03d, %llu", t->u8_Day, t->u8_Month,
              t->u16_Year, t->u8_Hour, t->u8_Minute, t->u8_Second, t->u16_Millisecond, chipMs);
    // The difference is taken in 64 bits; its seconds do not always fit the file's 32 (a host
    // clock far from the chip's, one never set), and such an offset is not kept.
    const int64_t offset = int64_t(chipMs) - int64_t(hostMs);
    const int64_t offsetSec = offset / 1000;
    if (offsetSec > INT32_MAX || offsetSec < INT32_MIN) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_12: RTC offset %lld s out of range, not stored",
                  (long long)offsetSec);
        return;
    }
    GnmRtcFile f;
    f.u32_HostMark = uint32_t(hostMs % 65536u / 1000u);
    f.s32_OffsetSec = int32_t(offsetSec);
    f.s32_OffsetMs = int32_t(offset % 1000);
    f.u32_Rms = t->u32_Uncertainty;
    f.u32_Check = f.u32_HostMark + uint32_t(f.s32_OffsetSec) + uint32_t(f.s32_OffsetMs) +
                  f.u32_Rms + GNM_RTC_CHECK_SEED;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_12: RTC Calibration   %d  %d s  %d ms  RMS=%d  0x%08X",
              int(f.u32_HostMark), int(f.s32_OffsetSec), int(f.s32_OffsetMs), int(f.u32_Rms),
              unsigned(f.u32_Check));
    const char* path = Gnm12_03GetNVFilePath(GNM_NV_FILE_RTC);
    uint32_t written = 0;
    switch (Gnm12_94ReplaceFile(path, &f, sizeof f, &written)) {
        case GNM_NV_WRITE_OK:
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_12: RTC Calibration Data written OK.");
            break;
        case GNM_NV_WRITE_OPEN_FAILED:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_12: Could not open file %s", path);
            break;
        case GNM_NV_WRITE_FAILED:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_12: Only wrote %d of %d bytes in %s", int(written),
                      int(sizeof f), path);
            break;
    }
}

bool Gnm12_60BackupPG2MENv(uint32_t offset, const uint8_t* p_Data, uint32_t length) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_60 : Request to backup ME data Offset %d, Len %d bytes",
              int(offset), int(length));
    // The restore can send back no more than this: a piece beyond it is refused whole.
    if (offset > GNM_ME_VAR_MAX || length > GNM_ME_VAR_MAX - offset ||
        (p_Data == nullptr && length != 0)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_60 : ME NV Data beyond %d bytes refused",
                  int(GNM_ME_VAR_MAX));
        return false;
    }
    const char* path = Gnm12_03GetNVFilePath(GNM_NV_FILE_MNV);
    // A file made before the daemon gave up root must stay writable afterwards.
    const int fd = portico_OpenForDaemon(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_60 : Could not open file %s.", path);
        return false;
    }
    const uint32_t written = length == 0 ? 0 : WriteAt(fd, p_Data, length, off_t(offset));
    close(fd);
    if (written != length) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "Gnm12_60 : Back up ME NV Data failed, only %d bytes written of requested %d "
                  "bytes",
                  int(written), int(length));
        return false;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_60 : Succesfully backed up ME NV Data of length %d bytes",
              int(length));
    return true;
}
