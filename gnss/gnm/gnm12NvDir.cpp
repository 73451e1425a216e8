// Directories of the chip's non-volatile data and the XO calibration files, set and read by the
// platform configuration.
#include "gnm12NvDir.h"

#include <errno.h>

#include <cstring>
#include <string>

#include "GnmTrace.h"
#include "PorticoDaemonUser.h"

char g_NVDir[GNM_NV_DIR_LEN] = GNM_DEFAULT_NV_DIR_TEXT;
char g_CalibDir[GNM_NV_DIR_LEN] = GNM_DEFAULT_CALIB_DIR_TEXT;

namespace {

struct DirTexts {
    const char* created;
    const char* exists;
    const char* noParent;
};

void SetDir(char* current, const char* path, uint32_t length, const DirTexts& t) {
    if (path == nullptr || length == 0) return;
    const std::string dir(path, strnlen(path, length));
    // The daemon gives up root for its own user once its client socket is set up, which may be
    // after this: a directory made as root is handed over, so that the daemon can still write
    // into it then.
    const int why = portico_MakeDirForDaemon(dir.c_str());
    if (why == 0) {
        GNM_TRACE(LBS_OSA_SEV_INFO, t.created, dir.c_str());
    } else if (why == EEXIST) {
        GNM_TRACE(LBS_OSA_SEV_INFO, t.exists, dir.c_str());
    } else {
        if (why == ENOENT)
            GNM_TRACE(LBS_OSA_SEV_WARNING, t.noParent, dir.c_str());
        else
            GNM_TRACE(LBS_OSA_SEV_WARNING, "ERROR : Directory Path not changed");
        return;
    }
    if (dir.size() < GNM_NV_DIR_LEN) {
        memset(current, 0, GNM_NV_DIR_LEN);
        memcpy(current, dir.data(), dir.size());
    }
}

void GetDir(const char* current, char* out) {
    memcpy(out, current, GNM_NV_DIR_LEN);
    out[GNM_NV_DIR_LEN - 1] = '\0';
}

}  // namespace

void Gnm12_00SetNVDir(const char* path, uint32_t length) {
    SetDir(g_NVDir, path, length,
           {"NV Store Folder created : %s", "NV Store Folder Already exists : %s",
            "NV Store Folder Path Not Found : %s"});
}

void Gnm12_01GetNVDir(char out[GNM_NV_DIR_LEN]) {
    GetDir(g_NVDir, out);
}

void Gnm12_02SetCalibDir(const char* path, uint32_t length) {
    SetDir(g_CalibDir, path, length,
           {"Calib Store Folder created : %s", "Calib Folder Already exists : %s",
            "Calib Folder Path Not Found : %s"});
}

void Gnm12_03GetCalibDir(char out[GNM_NV_DIR_LEN]) {
    GetDir(g_CalibDir, out);
}
