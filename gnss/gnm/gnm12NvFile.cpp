// Paths of the NV and calibration files, and their reads and atomic replacements.
#include "gnm12NvFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "GnmTrace.h"
#include "PorticoDaemonUser.h"
#include "PorticoFile.h"
#include "gnm12NvDir.h"

char g_NVFilePath[GNM_NV_FILE_PATH_LEN];

namespace {

const char* BuildPath(const char* dir, const char* const* names, uint32_t count, uint32_t type) {
    const char* name = "INVALID_FILE";
    if (type < count) {
        name = names[type];
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_01: INVALID v_NVType %d", int(type));
    }
    // The directory is at most 243 characters: every path fits.
    snprintf(g_NVFilePath, sizeof g_NVFilePath, "%.*s%s", int(GNM_NV_DIR_LEN - 1), dir, name);
    return g_NVFilePath;
}

void CopyPath(char* out, size_t size, const char* path) {
    snprintf(out, size, "%s", path);
}

bool WriteAll(int fd, const uint8_t* p, uint32_t length, uint32_t* written) {
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, p + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += uint32_t(n);
    }
    *written = done;
    return done == length;
}

// Makes the renames in a directory durable.
void SyncDirOf(const char* path) {
    char dir[GNM_NV_FILE_PATH_LEN];
    CopyPath(dir, sizeof dir, path);
    char* slash = strrchr(dir, '/');
    if (slash == nullptr) return;
    if (slash == dir)
        slash[1] = '\0';
    else
        *slash = '\0';
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

const char* Gnm12_03GetNVFilePath(uint32_t type) {
    static const char* const names[] = {"/GNSS_PNV.bin", "/GNSS_RTC.bin", "/GNSS_MNV.bin"};
    return BuildPath(g_NVDir, names, 3, type);
}

const char* Gnm12_05GetCalibFilePath(uint32_t type) {
    static const char* const names[] = {"/GNSS_WPC.bin", "/GNSS_MEC.bin"};
    return BuildPath(g_CalibDir, names, 2, type);
}

int32_t Gnm12_90ReadFile(const char* path, void* buf, uint32_t max) {
    return Gnm12_95ReadFileAt(path, 0, buf, max);
}

int32_t Gnm12_95ReadFileAt(const char* path, uint32_t offset, void* buf, uint32_t max) {
    // Whatever a link or a FIFO in the file's place leads to is not the daemon's data.
    const int fd = portico_OpenRegular(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd < 0) return -1;
    uint8_t* p = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    while (done < max) {
        const ssize_t n = pread(fd, p + done, max - done, off_t(offset) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += uint32_t(n);
    }
    close(fd);
    return int32_t(done);
}

GnmNvWriteResult Gnm12_91WriteNewFile(const char* path, const void* data, uint32_t length,
                                      GnmNvNewFile* p_File, uint32_t* p_Written) {
    uint32_t written = 0;
    if (p_Written != nullptr) *p_Written = 0;
    p_File->u8_Ready = 0;
    CopyPath(p_File->a_Path, sizeof p_File->a_Path, path);
    snprintf(p_File->a_TempPath, sizeof p_File->a_TempPath, "%s.tmp", p_File->a_Path);
    // A new file left by a write that was cut short is of no use.
    unlink(p_File->a_TempPath);
    // A file made before the daemon gave up root must stay replaceable afterwards.
    const int fd = portico_OpenForDaemon(
        p_File->a_TempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return GNM_NV_WRITE_OPEN_FAILED;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), length, &written);
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (p_Written != nullptr) *p_Written = written;
    if (!ok) {
        unlink(p_File->a_TempPath);
        return GNM_NV_WRITE_FAILED;
    }
    p_File->u8_Ready = 1;
    return GNM_NV_WRITE_OK;
}

bool Gnm12_92CommitNewFiles(GnmNvNewFile* p_Files, uint32_t count) {
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        GnmNvNewFile& f = p_Files[i];
        if (!f.u8_Ready) {
            ok = false;
            continue;
        }
        f.u8_Ready = 0;
        if (rename(f.a_TempPath, f.a_Path) != 0) {
            unlink(f.a_TempPath);
            ok = false;
        }
    }
    if (count > 0) SyncDirOf(p_Files[0].a_Path);
    return ok;
}

void Gnm12_93DropNewFile(GnmNvNewFile* p_File) {
    if (!p_File->u8_Ready) return;
    p_File->u8_Ready = 0;
    unlink(p_File->a_TempPath);
}

GnmNvWriteResult Gnm12_94ReplaceFile(const char* path, const void* data, uint32_t length,
                                     uint32_t* p_Written) {
    GnmNvNewFile file;
    const GnmNvWriteResult r = Gnm12_91WriteNewFile(path, data, length, &file, p_Written);
    if (r != GNM_NV_WRITE_OK) return r;
    if (!Gnm12_92CommitNewFiles(&file, 1)) {
        if (p_Written != nullptr) *p_Written = 0;
        return GNM_NV_WRITE_FAILED;
    }
    return GNM_NV_WRITE_OK;
}
