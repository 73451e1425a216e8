#pragma once
// Trace service of locatord: one line per call, routed per trace module to the application's
// standard output, a file of its own in the trace directory, or nowhere, and filtered by severity.
// Thread-safe; the filters are checked before anything is formatted.
#include <cstddef>
#include <cstdint>

// Trace modules 0 to 21 are configurable from the trace configuration file; 22 is unused and 23
// carries the chip exception report.
enum {
    LBS_OSA_TRACE_MOD_GNM = 13,
    LBS_OSA_TRACE_MOD_LSIM = 14,
    LBS_OSA_TRACE_MOD_HAL = 15,
    LBS_OSA_TRACE_MOD_OSAL = 16,
    LBS_OSA_TRACE_MOD_SERVER = 17,
    LBS_OSA_TRACE_MOD_EXCEPTION = 23,
    LBS_OSA_TRACE_NUM_CFG_MODULES = 22,
    LBS_OSA_TRACE_NUM_MODULES = 24,
};

// Severity bits; a line passes when its bit is in the module's mask.
enum {
    LBS_OSA_SEV_ERROR = 1,
    LBS_OSA_SEV_WARNING = 2,
    LBS_OSA_SEV_INFO = 4,
    LBS_OSA_SEV_DEBUG = 8,
    LBS_OSA_SEV_FLOW = 16,  // function entry and exit, also gated by the flow-trace setting
};

// Destinations. There is no trace tool on this board, so "InTT" lines go where "APPL" lines go.
enum {
    LBS_OSA_DEST_APPL = 0,
    LBS_OSA_DEST_INTT = 1,
    LBS_OSA_DEST_FILE = 2,
    LBS_OSA_DEST_NONE = 3,
};

typedef struct LbsOsaTraceModuleCfg {
    uint8_t destination;
    uint16_t fileSize;  // KiB before the file is rotated; 0 takes the default size
    uint8_t severity;   // mask of LBS_OSA_SEV_* bits
} LbsOsaTraceModuleCfg;

typedef struct LbsOsaTraceSingleFileCfg {
    uint8_t enable;     // non-zero: every file-bound line goes to one file
    uint16_t fileSize;  // KiB, 0 takes the default size
} LbsOsaTraceSingleFileCfg;

// Start-up settings: destination FILE, 1024 KiB, severities error, warning and info for every
// module; flow traces off; private information kept out ("PVT ONLY"); single file off; trace
// directory "/var/log/gnss". Files are named "GNSS_<module name>.log" ("GNSS_TRACE.log" in
// single-file mode); a full file is renamed with ".1" appended and a new one started, or, when
// that cannot be done, started again from its beginning with a line saying so. Files made while
// the process is root are handed to the daemon's user (PorticoDaemonUser.h).
#define LBS_OSA_TRACE_DEFAULT_DIR "/var/log/gnss"
#define LBS_OSA_TRACE_DEFAULT_FILE_KB 1024
#define LBS_OSA_TRACE_DIR_MAX 256

void LbsOsaTrace_Init(void);    // starts tracing with the current settings
void LbsOsaTrace_DeInit(void);  // flushes and closes the files; later lines are dropped
void LbsOsaTrace_FlushLogFiles(void);

// One printf-style line. privateFlag 1 marks position or cell data, which is dropped unless the
// allowed-information setting is non-zero.
void LbsOsaTrace_Print(uint8_t module, uint8_t severity, uint8_t privateFlag, const char* format,
                       ...) __attribute__((format(printf, 4, 5)));

// 1 when a Print line of that module, severity and private flag would pass the filters now:
// lets a caller skip building the arguments of a line that would be dropped.
int LbsOsaTrace_LinePasses(uint8_t module, uint8_t severity, uint8_t privateFlag);

// The length bytes of text, unchanged (a line end is added when the text has none). Passes when
// the module's destination is not NONE and its severity mask is not 0.
void LbsOsaTrace_PrintString(uint8_t module, uint8_t privateFlag, const char* text,
                             uint32_t length);

// Lines traced by this thread between Begin and End (nested pairs count as one) reach their files
// together at the End, or once the first of them is 2 ms old; outside a batch each line is
// written at once. FlushBatch writes what this thread holds now: called before it blocks.
void LbsOsaTrace_BeginBatch(void);
void LbsOsaTrace_EndBatch(void);
void LbsOsaTrace_FlushBatch(void);

// Settings. Each returns 0 on success, 1 for a null pointer or a module above 23.
int LbsOsaTrace_GetFlwConfig(uint8_t* out);
int LbsOsaTrace_UpdateFlwConfig(uint8_t flow);
int LbsOsaTrace_GetAllowedInfo(uint8_t* out);
int LbsOsaTrace_UpdateAllowedInfo(uint8_t allowed);
int LbsOsaTrace_GetSingleFileConfig(LbsOsaTraceSingleFileCfg* out);
int LbsOsaTrace_UpdateSingleFileConfig(const LbsOsaTraceSingleFileCfg* cfg);
int LbsOsaTrace_GetModuleConfig(LbsOsaTraceModuleCfg* out, uint8_t module);
int LbsOsaTrace_UpdateModuleConfig(uint8_t module, const LbsOsaTraceModuleCfg* cfg);
// Copies the directory into out (capacity bytes, terminated); 1 when it does not fit.
int LbsOsaTrace_GetTraceDir(char* out, size_t capacity);
// Sets the directory of the trace files; 1 for null, empty or LBS_OSA_TRACE_DIR_MAX or longer.
int LbsOsaTrace_UpdateTraceDir(const char* dir);

// Name of a trace module as its file and its lines show it ("GNM"); "" for a module above 23.
const char* LbsOsaTrace_GetModuleName(uint8_t module);

// Restores the start-up settings (used by tests).
void LbsOsaTrace_ResetConfig(void);

// Test seam: when set, every line that passes the filters is also handed to the hook (text
// without the line prefix; severity 0 for PrintString). The hook runs inside the trace lock, so
// it must not trace; once SetHook returns, the previous hook is no longer called.
typedef void (*LbsOsaTraceHook)(void* context, uint8_t module, uint8_t severity, const char* text,
                                uint32_t length);
void LbsOsaTrace_SetHook(LbsOsaTraceHook hook, void* context);
