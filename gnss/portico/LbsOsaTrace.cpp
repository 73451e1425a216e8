// Trace service behind the trace macros of every module; configured from the trace
// configuration.
#include "LbsOsaTrace.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "PorticoClock.h"
#include "PorticoDaemonUser.h"

namespace {

const char* const v_ModuleNames[LBS_OSA_TRACE_NUM_MODULES] = {"GNB",
                                                              "NMEA",
                                                              "NAVD",
                                                              "EVENT",
                                                              "ME",
                                                              "QUILLET2SYS",
                                                              "QUILLET2HOSTIF",
                                                              "QUILLET2MEIF",
                                                              "QUILLET2ANALAOG",
                                                              "SENSOR",
                                                              "GNC",
                                                              "SLIM GNC",
                                                              "SLIM PE",
                                                              "GNM",
                                                              "LSIM",
                                                              "HAL",
                                                              "OSAL",
                                                              "SERVER",
                                                              "AMIL",
                                                              "CMCC",
                                                              "SUPL",
                                                              "POSP",
                                                              "MOD22",
                                                              "EXCEPTION"};

struct TraceFile {
    FILE* fp;
    uint64_t written;
    char* buffer;        // the stream's buffer, ours to free once it is closed
    uint32_t checkedAt;  // clock ticks when the file was last looked for in its directory
};

// A module thread's burst of lines (ten clients' fixes make some 13 KiB in the manager's file)
// goes out in one write rather than one per 4 KiB of the default buffer. Pages never written to
// stay out of the resident set.
constexpr size_t kTraceFileBuffer = 32 * 1024;

struct TraceState {
    uint8_t configured;
    uint8_t started;
    uint8_t flow;
    uint8_t allowedInfo;
    LbsOsaTraceSingleFileCfg single;
    LbsOsaTraceModuleCfg modules[LBS_OSA_TRACE_NUM_MODULES];
    char dir[LBS_OSA_TRACE_DIR_MAX];
    TraceFile files[LBS_OSA_TRACE_NUM_MODULES];
    TraceFile singleFile;
    LbsOsaTraceHook hook;
    void* hookContext;
    // The last directory a trace file was opened in ("" before the first); where losses are
    // reported.
    char lastGoodDir[LBS_OSA_TRACE_DIR_MAX];
    // Files (bit per module, kSingleFileBit) that could not be opened and have not been opened
    // since: that one of them still cannot be opened is no news.
    uint32_t lostFiles;
    // Files whose next open says that lines are written again, when that is due: those that
    // could not be opened, and those closed because they were removed or their directory left.
    uint32_t owingReturn;
    // A loss was said and no line has reached a file since: files failing now are part of it.
    uint8_t lossOpen;
    // A loss was said and its return not yet.
    uint8_t returnDue;
};

// A trace file's path: the directory and "/GNSS_<module name>.log".
constexpr size_t kTracePathMax = LBS_OSA_TRACE_DIR_MAX + 64;

pthread_mutex_t v_TraceLock = PTHREAD_MUTEX_INITIALIZER;
TraceState v_Trace;

// Lines a thread traces inside a batch (a message handler, the routing of one serial read) reach
// their files in one write at the batch's end rather than one write each. A batch that goes on
// writes what it holds once its first held line is this old, and a thread about to block writes
// first, so a line never waits in memory for long.
constexpr uint64_t kBatchHoldNs = 2000000;
constexpr uint32_t kSingleFileBit = 1u << LBS_OSA_TRACE_NUM_MODULES;
struct TraceBatch {
    uint32_t depth;
    uint32_t dirty;  // files holding this thread's lines: bit per module, kSingleFileBit
    uint64_t firstNs;
};
thread_local TraceBatch t_Batch;

// A file that is still open is looked for in its directory at most this often: one removed
// (with its directory, say) is opened again, in a directory made again if need be.
constexpr uint32_t kRemovedCheckMs = 1000;

// What the trace service says of its own losses. The thread that found a loss writes the report
// once it holds neither the trace lock nor the hand-over lock, to the file of the trace service's
// own module in the last directory that worked, or to syslog.
struct LossReport {
    char dir[LBS_OSA_TRACE_DIR_MAX];  // "" : syslog
    char fileName[32];
    char severity;
    char text[LBS_OSA_TRACE_DIR_MAX + 128];
};
constexpr uint32_t kMaxReports = 4;
struct LossReports {
    uint32_t count;
    LossReport items[kMaxReports];
};
thread_local LossReports t_Reports;

uint64_t MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Writes out the files this thread's batch holds lines of. Caller holds the lock.
void FlushBatchLocked() {
    for (uint32_t i = 0; i <= LBS_OSA_TRACE_NUM_MODULES; ++i) {
        if ((t_Batch.dirty & (1u << i)) == 0) continue;
        TraceFile& f = i < LBS_OSA_TRACE_NUM_MODULES ? v_Trace.files[i] : v_Trace.singleFile;
        if (f.fp != nullptr) fflush(f.fp);
    }
    t_Batch.dirty = 0;
}

// Caller holds the lock.
void SetDefaults() {
    v_Trace.flow = 0;
    v_Trace.allowedInfo = 0;
    v_Trace.single.enable = 0;
    v_Trace.single.fileSize = 0;
    for (LbsOsaTraceModuleCfg& m : v_Trace.modules) {
        m.destination = LBS_OSA_DEST_FILE;
        m.fileSize = LBS_OSA_TRACE_DEFAULT_FILE_KB;
        m.severity = LBS_OSA_SEV_ERROR | LBS_OSA_SEV_WARNING | LBS_OSA_SEV_INFO;
    }
    snprintf(v_Trace.dir, sizeof(v_Trace.dir), "%s", LBS_OSA_TRACE_DEFAULT_DIR);
    v_Trace.configured = 1;
}

void EnsureConfigured() {
    if (!v_Trace.configured) SetDefaults();
}

void CloseFile(TraceFile* f) {
    if (f->fp != nullptr) fclose(f->fp);
    free(f->buffer);
    f->fp = nullptr;
    f->written = 0;
    f->buffer = nullptr;
}

void CloseAllFiles() {
    for (TraceFile& f : v_Trace.files) CloseFile(&f);
    CloseFile(&v_Trace.singleFile);
}

void FilePath(char* out, size_t capacity, const char* name) {
    int n = snprintf(out, capacity, "%s/GNSS_", v_Trace.dir);
    for (const char* p = name; *p != '\0' && n >= 0 && static_cast<size_t>(n) + 1 < capacity; ++p) {
        out[n++] = (*p == ' ') ? '_' : *p;
    }
    if (n >= 0 && static_cast<size_t>(n) < capacity) {
        snprintf(out + n, capacity - static_cast<size_t>(n), ".log");
    }
}

bool OpenFile(TraceFile* f, const char* path) {
    // No following of links planted in the trace directory; the files are the daemon's own.
    // Files opened before the daemon gives up root stay its own: it rotates them afterwards.
    int fd =
        portico_OpenForDaemon(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
    if (fd < 0) return false;
    struct stat st;
    f->written = (fstat(fd, &st) == 0 && st.st_size > 0) ? static_cast<uint64_t>(st.st_size) : 0;
    f->fp = fdopen(fd, "a");
    if (f->fp == nullptr) {
        close(fd);
        return false;
    }
    // Written out after each line, or at the end of the caller's batch (see kBatchHoldNs): a
    // daemon ended by a signal keeps its trace.
    f->buffer = static_cast<char*>(malloc(kTraceFileBuffer));
    setvbuf(f->fp, f->buffer, _IOFBF, f->buffer != nullptr ? kTraceFileBuffer : 0);
    f->checkedAt = AgpsLinuxGetClockTicks();
    return true;
}

// Notes a report for the calling thread to write once it has let go of the lock. Caller holds
// the lock.
__attribute__((format(printf, 2, 3))) void QueueReport(char severity, const char* format, ...) {
    if (t_Reports.count >= kMaxReports) return;
    LossReport& r = t_Reports.items[t_Reports.count++];
    snprintf(r.dir, sizeof(r.dir), "%s", v_Trace.lastGoodDir);
    snprintf(r.fileName, sizeof(r.fileName), "GNSS_%s.log",
             v_Trace.single.enable ? "TRACE" : v_ModuleNames[LBS_OSA_TRACE_MOD_OSAL]);
    r.severity = severity;
    va_list args;
    va_start(args, format);
    vsnprintf(r.text, sizeof(r.text), format, args);
    va_end(args);
}

// A trace file could not be opened: its lines are dropped. Said by the first file that fails
// once a line has reached a file again (a directory that is gone makes every file fail in turn:
// one loss); a file that has kept failing since (a FIFO in its place) says nothing more. Caller
// holds the lock.
void NoteLost(uint32_t fileBit, const char* path, int why) {
    if ((v_Trace.lostFiles & fileBit) == 0 && !v_Trace.lossOpen) {
        QueueReport('E',
                    "Trace file %s cannot be opened (%s): its lines are dropped until it can be",
                    path, strerror(why));
        v_Trace.lossOpen = 1;
        v_Trace.returnDue = 1;
    }
    v_Trace.lostFiles |= fileBit;
    v_Trace.owingReturn |= fileBit;
}

// A trace file was opened. The first file of the loss to open again says that lines are written
// again, whichever it is; the loss is then over for all of them, so that a file that lost lines
// and stays quiet afterwards holds back neither this return nor the report of the next loss.
// Caller holds the lock.
void NoteOpened(uint32_t fileBit) {
    snprintf(v_Trace.lastGoodDir, sizeof(v_Trace.lastGoodDir), "%s", v_Trace.dir);
    if ((v_Trace.owingReturn & fileBit) != 0 && v_Trace.returnDue) {
        QueueReport('I', "Trace files are written again in %s", v_Trace.dir);
        v_Trace.returnDue = 0;
        v_Trace.lostFiles = 0;
        v_Trace.owingReturn = 0;
    }
    v_Trace.lostFiles &= ~fileBit;
    v_Trace.owingReturn &= ~fileBit;
}

// Opens the file; a trace directory that is missing is made first, when the directory above it
// exists (as the NV directories are).
bool OpenInTraceDir(TraceFile* f, uint32_t fileBit, const char* path) {
    if (!OpenFile(f, path)) {
        int why = errno;
        if (why == ENOENT && portico_MakeDirForDaemon(v_Trace.dir) == 0) {
            if (OpenFile(f, path)) {
                NoteOpened(fileBit);
                return true;
            }
            why = errno;
        }
        NoteLost(fileBit, path, why);
        return false;
    }
    NoteOpened(fileBit);
    return true;
}

bool Removed(const TraceFile* f) {
    struct stat st;
    return fstat(fileno(f->fp), &st) == 0 && st.st_nlink == 0;
}

// Closes every open file that is no longer in its directory; the next line of each opens it
// again. Said once, for all of them. Caller holds the lock.
void CloseRemovedFiles() {
    for (uint32_t i = 0; i < LBS_OSA_TRACE_NUM_MODULES; ++i) {
        TraceFile& f = v_Trace.files[i];
        if (f.fp == nullptr || !Removed(&f)) continue;
        CloseFile(&f);
        v_Trace.owingReturn |= 1u << i;
    }
    if (v_Trace.singleFile.fp != nullptr && Removed(&v_Trace.singleFile)) {
        CloseFile(&v_Trace.singleFile);
        v_Trace.owingReturn |= kSingleFileBit;
    }
    QueueReport('E', "Trace files in %s were removed: lines traced to them meanwhile are lost",
                v_Trace.dir);
}

// Writes the reports this thread noted. Called without the trace lock.
void WriteReports() {
    const uint32_t count = t_Reports.count;
    t_Reports.count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const LossReport& r = t_Reports.items[i];
        bool written = false;
        if (r.dir[0] != '\0') {
            char path[kTracePathMax];
            snprintf(path, sizeof(path), "%s/%s", r.dir, r.fileName);
            const int fd = portico_OpenForDaemon(
                path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
            if (fd >= 0) {
                char line[sizeof(r.text) + 96];
                const int n =
                    snprintf(line, sizeof(line), "%10u %-15s %c : %s\n", AgpsLinuxGetClockTicks(),
                             v_ModuleNames[LBS_OSA_TRACE_MOD_OSAL], r.severity, r.text);
                const size_t len = n < 0 ? 0 : std::min(size_t(n), sizeof(line) - 1);
                written = len > 0 && write(fd, line, len) == ssize_t(len);
                close(fd);
            }
        }
        if (!written) syslog(LOG_DAEMON | (r.severity == 'E' ? LOG_ERR : LOG_INFO), "%s", r.text);
    }
}

// Starts a new file in place of the full one, which keeps ".1" appended. When that cannot be
// done (the daemon may not rename or create files there), the open file is started again from
// its beginning with one line saying so: tracing goes on, within the size limit.
void Rotate(TraceFile* f, const char* path, const char* name) {
    char old[kTracePathMax + 2];
    snprintf(old, sizeof(old), "%s.1", path);
    int why = 0;
    if (rename(path, old) == 0) {
        TraceFile fresh = {nullptr, 0, nullptr, 0};
        if (OpenFile(&fresh, path)) {
            CloseFile(f);
            *f = fresh;
            return;
        }
        why = errno;
        rename(old, path);
    } else {
        why = errno;
    }
    fflush(f->fp);
    const bool restarted = ftruncate(fileno(f->fp), 0) == 0;
    // Also when the file cannot be cut: the next attempt comes a whole file size later.
    f->written = 0;
    const int n =
        fprintf(f->fp, "%10u %-15s %c : Trace file not rotated (%s)%s\n", AgpsLinuxGetClockTicks(),
                name, 'E', strerror(why), restarted ? ", started again" : "");
    if (n > 0) f->written += static_cast<uint64_t>(n);
}

// Appends one line to the file, starting a new file (the old one keeps ".1") when it would
// pass its size. fileBit names the file in a batch. Caller holds the lock.
void WriteFile(TraceFile* f, uint32_t fileBit, const char* name, uint16_t sizeKb,
               const char* prefix, size_t prefixLen, const char* text, size_t textLen,
               bool addNewline) {
    uint64_t limit = static_cast<uint64_t>(sizeKb ? sizeKb : LBS_OSA_TRACE_DEFAULT_FILE_KB) * 1024u;
    uint64_t lineLen = prefixLen + textLen + (addNewline ? 1 : 0);
    if (f->fp != nullptr && AgpsLinuxGetClockTicks() - f->checkedAt >= kRemovedCheckMs) {
        f->checkedAt = AgpsLinuxGetClockTicks();
        if (Removed(f)) CloseRemovedFiles();
    }
    const bool full = f->fp != nullptr && f->written > 0 && f->written + lineLen > limit;
    if (f->fp == nullptr || full) {
        char path[kTracePathMax];
        FilePath(path, sizeof(path), name);
        // A file found too large when (re)opened is rotated as well.
        if (f->fp == nullptr && !OpenInTraceDir(f, fileBit, path)) return;
        if (f->written > 0 && f->written + lineLen > limit) Rotate(f, path, name);
    }
    fwrite(prefix, 1, prefixLen, f->fp);
    fwrite(text, 1, textLen, f->fp);
    if (addNewline) fputc('\n', f->fp);
    f->written += lineLen;
    v_Trace.lossOpen = 0;
    if (t_Batch.depth == 0) {
        fflush(f->fp);
        return;
    }
    const uint64_t now = MonotonicNs();
    if (t_Batch.dirty == 0) t_Batch.firstNs = now;
    t_Batch.dirty |= fileBit;
    if (now - t_Batch.firstNs >= kBatchHoldNs) FlushBatchLocked();
}

// Routes one line after it passed the filters. Caller holds the lock.
void Emit(uint8_t module, const char* prefix, size_t prefixLen, const char* text, size_t textLen) {
    bool addNewline = textLen == 0 || text[textLen - 1] != '\n';
    switch (v_Trace.modules[module].destination) {
        case LBS_OSA_DEST_APPL:
        case LBS_OSA_DEST_INTT:
            fwrite(prefix, 1, prefixLen, stdout);
            fwrite(text, 1, textLen, stdout);
            if (addNewline) fputc('\n', stdout);
            break;
        case LBS_OSA_DEST_FILE:
            if (v_Trace.single.enable) {
                WriteFile(&v_Trace.singleFile, kSingleFileBit, "TRACE", v_Trace.single.fileSize,
                          prefix, prefixLen, text, textLen, addNewline);
            } else {
                WriteFile(&v_Trace.files[module], 1u << module, v_ModuleNames[module],
                          v_Trace.modules[module].fileSize, prefix, prefixLen, text, textLen,
                          addNewline);
            }
            break;
        default:
            break;
    }
}

// Caller holds the lock.
bool Passes(uint8_t module, uint8_t severity, uint8_t privateFlag) {
    if (!v_Trace.started || module >= LBS_OSA_TRACE_NUM_MODULES) return false;
    const LbsOsaTraceModuleCfg& cfg = v_Trace.modules[module];
    if (cfg.destination == LBS_OSA_DEST_NONE) return false;
    if ((severity & cfg.severity) == 0) return false;
    if ((severity & LBS_OSA_SEV_FLOW) != 0 && (severity & ~LBS_OSA_SEV_FLOW & cfg.severity) == 0 &&
        !v_Trace.flow) {
        return false;
    }
    if (privateFlag != 0 && v_Trace.allowedInfo == 0) return false;
    return true;
}

char SeverityLetter(uint8_t severity) {
    if (severity & LBS_OSA_SEV_ERROR) return 'E';
    if (severity & LBS_OSA_SEV_WARNING) return 'W';
    if (severity & LBS_OSA_SEV_INFO) return 'I';
    if (severity & LBS_OSA_SEV_DEBUG) return 'D';
    return 'F';
}

// The prefix of a line, as "%10u %-15s %c : " prints it (module names are at most 15 characters),
// without the formatter; out holds 64 bytes. Returns its length.
size_t LinePrefix(char* out, uint32_t ticks, const char* name, char letter) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + ticks % 10u);
        ticks /= 10u;
    } while (ticks != 0);
    size_t len = 0;
    for (int i = n; i < 10; ++i) out[len++] = ' ';
    while (n > 0) out[len++] = digits[--n];
    out[len++] = ' ';
    size_t k = 0;
    for (; name[k] != '\0' && k < 40; ++k) out[len++] = name[k];
    for (; k < 15; ++k) out[len++] = ' ';
    out[len++] = ' ';
    out[len++] = letter;
    out[len++] = ' ';
    out[len++] = ':';
    out[len++] = ' ';
    return len;
}

}  // namespace

void LbsOsaTrace_Init(void) {
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    v_Trace.started = 1;
    pthread_mutex_unlock(&v_TraceLock);
}

void LbsOsaTrace_DeInit(void) {
    pthread_mutex_lock(&v_TraceLock);
    v_Trace.started = 0;
    CloseAllFiles();
    fflush(stdout);
    pthread_mutex_unlock(&v_TraceLock);
}

void LbsOsaTrace_FlushLogFiles(void) {
    pthread_mutex_lock(&v_TraceLock);
    for (TraceFile& f : v_Trace.files) {
        if (f.fp != nullptr) fflush(f.fp);
    }
    if (v_Trace.singleFile.fp != nullptr) fflush(v_Trace.singleFile.fp);
    fflush(stdout);
    pthread_mutex_unlock(&v_TraceLock);
}

void LbsOsaTrace_BeginBatch(void) {
    ++t_Batch.depth;
}

void LbsOsaTrace_EndBatch(void) {
    if (t_Batch.depth == 0 || --t_Batch.depth != 0) return;
    LbsOsaTrace_FlushBatch();
}

void LbsOsaTrace_FlushBatch(void) {
    if (t_Batch.dirty == 0) return;
    pthread_mutex_lock(&v_TraceLock);
    FlushBatchLocked();
    pthread_mutex_unlock(&v_TraceLock);
}

int LbsOsaTrace_LinePasses(uint8_t module, uint8_t severity, uint8_t privateFlag) {
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    const bool passes = Passes(module, severity, privateFlag);
    pthread_mutex_unlock(&v_TraceLock);
    return passes ? 1 : 0;
}

void LbsOsaTrace_Print(uint8_t module, uint8_t severity, uint8_t privateFlag, const char* format,
                       ...) {
    if (format == nullptr) return;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    const bool passes = Passes(module, severity, privateFlag);
    pthread_mutex_unlock(&v_TraceLock);
    if (!passes) return;
    // The line is built outside the lock, so that threads tracing at once wait for each other
    // only while a line is copied out.
    char text[2304];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0) n = 0;
    size_t textLen =
        static_cast<size_t>(n) < sizeof(text) ? static_cast<size_t>(n) : sizeof(text) - 1;
    char prefix[64];
    const size_t prefixLen = LinePrefix(prefix, AgpsLinuxGetClockTicks(), v_ModuleNames[module],
                                        SeverityLetter(severity));
    pthread_mutex_lock(&v_TraceLock);
    // The settings may have changed meanwhile; they hold as they are now.
    if (!Passes(module, severity, privateFlag)) {
        pthread_mutex_unlock(&v_TraceLock);
        return;
    }
    Emit(module, prefix, prefixLen, text, textLen);
    if (v_Trace.hook != nullptr) {
        v_Trace.hook(v_Trace.hookContext, module, severity, text, static_cast<uint32_t>(textLen));
    }
    pthread_mutex_unlock(&v_TraceLock);
    if (t_Reports.count != 0) WriteReports();
}

void LbsOsaTrace_PrintString(uint8_t module, uint8_t privateFlag, const char* text,
                             uint32_t length) {
    if (text == nullptr) return;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    bool passes = v_Trace.started && module < LBS_OSA_TRACE_NUM_MODULES &&
                  v_Trace.modules[module].destination != LBS_OSA_DEST_NONE &&
                  v_Trace.modules[module].severity != 0 &&
                  (privateFlag == 0 || v_Trace.allowedInfo != 0);
    if (!passes) {
        pthread_mutex_unlock(&v_TraceLock);
        return;
    }
    Emit(module, "", 0, text, length);
    if (v_Trace.hook != nullptr) v_Trace.hook(v_Trace.hookContext, module, 0, text, length);
    pthread_mutex_unlock(&v_TraceLock);
    if (t_Reports.count != 0) WriteReports();
}

int LbsOsaTrace_GetFlwConfig(uint8_t* out) {
    if (out == nullptr) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    *out = v_Trace.flow;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_UpdateFlwConfig(uint8_t flow) {
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    v_Trace.flow = flow;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_GetAllowedInfo(uint8_t* out) {
    if (out == nullptr) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    *out = v_Trace.allowedInfo;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_UpdateAllowedInfo(uint8_t allowed) {
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    v_Trace.allowedInfo = allowed;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_GetSingleFileConfig(LbsOsaTraceSingleFileCfg* out) {
    if (out == nullptr) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    *out = v_Trace.single;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_UpdateSingleFileConfig(const LbsOsaTraceSingleFileCfg* cfg) {
    if (cfg == nullptr) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    v_Trace.single = *cfg;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_GetModuleConfig(LbsOsaTraceModuleCfg* out, uint8_t module) {
    if (out == nullptr || module >= LBS_OSA_TRACE_NUM_MODULES) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    *out = v_Trace.modules[module];
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_UpdateModuleConfig(uint8_t module, const LbsOsaTraceModuleCfg* cfg) {
    if (cfg == nullptr || module >= LBS_OSA_TRACE_NUM_MODULES) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    v_Trace.modules[module] = *cfg;
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

int LbsOsaTrace_GetTraceDir(char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    size_t len = strlen(v_Trace.dir);
    int rc = 1;
    if (len < capacity) {
        memcpy(out, v_Trace.dir, len + 1);
        rc = 0;
    }
    pthread_mutex_unlock(&v_TraceLock);
    return rc;
}

int LbsOsaTrace_UpdateTraceDir(const char* dir) {
    if (dir == nullptr) return 1;
    size_t len = strnlen(dir, LBS_OSA_TRACE_DIR_MAX);
    if (len == 0 || len >= LBS_OSA_TRACE_DIR_MAX) return 1;
    pthread_mutex_lock(&v_TraceLock);
    EnsureConfigured();
    // Only a new directory closes the files: the next line opens its file there. The files stay
    // open otherwise, since once the daemon runs as its service user it may not reopen them.
    if (strcmp(v_Trace.dir, dir) != 0) {
        CloseAllFiles();
        memcpy(v_Trace.dir, dir, len + 1);
        // Files lost in the old directory are not looked for there again: a file that fails in
        // the new one is a new loss, and the first one opened there says the return of the old.
        v_Trace.lostFiles = 0;
        v_Trace.lossOpen = 0;
        v_Trace.owingReturn = v_Trace.returnDue ? ~0u : 0u;
    }
    pthread_mutex_unlock(&v_TraceLock);
    return 0;
}

const char* LbsOsaTrace_GetModuleName(uint8_t module) {
    return module < LBS_OSA_TRACE_NUM_MODULES ? v_ModuleNames[module] : "";
}

void LbsOsaTrace_ResetConfig(void) {
    pthread_mutex_lock(&v_TraceLock);
    CloseAllFiles();
    SetDefaults();
    v_Trace.lastGoodDir[0] = '\0';
    v_Trace.lostFiles = 0;
    v_Trace.owingReturn = 0;
    v_Trace.lossOpen = 0;
    v_Trace.returnDue = 0;
    pthread_mutex_unlock(&v_TraceLock);
}

void LbsOsaTrace_SetHook(LbsOsaTraceHook hook, void* context) {
    pthread_mutex_lock(&v_TraceLock);
    v_Trace.hook = hook;
    v_Trace.hookContext = context;
    pthread_mutex_unlock(&v_TraceLock);
}
