// Reading, checking and storing the four configuration files.
#include "gnm36CfgFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "PorticoDaemonUser.h"
#include "PorticoFile.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm33TraceCfg.h"
#include "gnm34TaTraceCfg.h"

const char g_Config_Ver[GNM_CFG_VERSION_LEN] = "v.2.4.7";

const GnmCfgFile g_GnmUserCfgFile = {GNM_USER_CFG_FILE, "GNSSUser.cfg", "GNSSUsr.cfg",
                                     "GNSSUser.cfg File Not Found", GNM_USER_CFG_SIZE};
const GnmCfgFile g_GnmPltfmCfgFile = {GNM_PLTFM_CFG_FILE, "GNSSPltf.cfg", "GNSSPlt.cfg",
                                      "GNSSPltf.cfg File Not Found", GNM_PLTFM_CFG_SIZE};
const GnmCfgFile g_GnmTraceCfgFile = {GNM_TRACE_CFG_FILE, "GNSSLog.cfg", "GNSSLog.cfg",
                                      "GNSSLog.cfg File Not Found !!!", GNM_TRACE_CFG_SIZE};
const GnmCfgFile g_GnmTaCfgFile = {GNM_TA_CFG_FILE, "GNSSTA.cfg", "GNSSTA.cfg",
                                   "GNSSTA.cfg File Not Found !!!", GNM_TA_CFG_SIZE};

namespace {

const char k_Dashes[] = "------------------------------------------------------------";

// Reads the file's first file.size bytes and, when they are a valid image, copies them to out.
GnmCfgRead ReadCfgFile(const GnmCfgFile& file, void* out) {
    // A link is followed (an administrator may link the file); a FIFO or a device in its place
    // is not waited on, and counts as a file that cannot be opened.
    const int fd = portico_OpenRegular(file.path, O_RDONLY, 0);
    if (fd < 0) {
        const int err = errno;
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s File Not Found !!!", file.name);
        // Only a missing file is replaced; one that exists but cannot be opened now (no
        // permission, no descriptors left, not a regular file) may well be valid and is kept.
        return err == ENOENT ? GNM_CFG_READ_INVALID : GNM_CFG_READ_FAILED;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s File Found for reading", file.name);
    uint8_t* buf = static_cast<uint8_t*>(malloc(file.size));
    if (buf == nullptr) {
        close(fd);
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s File read failed", file.name);
        return GNM_CFG_READ_FAILED;
    }
    size_t got = 0;
    bool ioError = false;
    while (got < file.size) {
        const ssize_t n = read(fd, buf + got, file.size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ioError = true;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    GnmCfgRead result;
    if (ioError) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s File read failed", file.name);
        result = GNM_CFG_READ_FAILED;
    } else {
        result = Gnm36_03CheckCfgImage(&file, buf, got);
        if (result == GNM_CFG_READ_OK) memcpy(out, buf, file.size);
    }
    free(buf);
    return result;
}

// Puts the checksum into the image's last word and replaces the file with the image: written to
// a temporary file beside it, flushed to the disk, then renamed over it.
void StoreCfgFile(const GnmCfgFile& file, uint8_t* image) {
    const std::string tmp = std::string(file.path) + ".tmp";
    // The missing files are written at start-up, while the daemon is still root.
    const int fd = portico_OpenForDaemon(
        tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s", file.storeOpenText);
        return;
    }
    Hal_StoreLe32(image + file.size - 4, Gnm36_01CalcChecksum(image, file.size));
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s File Found for Updating", file.name);
    size_t done = 0;
    while (done < file.size) {
        const ssize_t n = write(fd, image + done, file.size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == file.size && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), file.path) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s File write failed", file.name);
        return;
    }
    // The rename itself reaches the disk with the directory.
    const std::string path = file.path;
    const int dir =
        open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace

uint32_t Gnm36_01CalcChecksum(const uint8_t* p_Image, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 4 < size; ++i) sum += p_Image[i];
    return ~sum;
}

bool Gnm36_02IsCfgCSCorrect(const uint8_t* p_Image, uint32_t length, uint32_t received) {
    const uint32_t calculated = Gnm36_01CalcChecksum(p_Image, length);
    if (calculated == received) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm36_02IsCfgCSCorrect: Calculated Checksum is %lu, Validated",
                  (unsigned long)calculated);
        return true;
    }
    GNM_TRACE(LBS_OSA_SEV_ERROR,
              "Gnm36_02IsCfgCSCorrect: Checksum calculated is %lu, Rcvd Checksum %lu",
              (unsigned long)calculated, (unsigned long)received);
    return false;
}

GnmCfgRead Gnm36_03CheckCfgImage(const GnmCfgFile* p_File, const uint8_t* p_Image, size_t length) {
    const GnmCfgFile& file = *p_File;
    if (length < file.size) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s File read failed", file.name);
        return GNM_CFG_READ_INVALID;
    }
    const uint32_t received = Hal_LoadLe32(p_Image + file.size - 4);
    if (!Gnm36_02IsCfgCSCorrect(p_Image, file.size, received)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", k_Dashes);
        GNM_TRACE(LBS_OSA_SEV_ERROR, "InValid Checksum %d for %s", int(received),
                  file.checksumName);
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", k_Dashes);
        return GNM_CFG_READ_INVALID;
    }
    // The version text must end within its 12 bytes.
    const bool terminated = memchr(p_Image, 0, GNM_CFG_VERSION_LEN) != nullptr;
    if (!terminated || strcmp(reinterpret_cast<const char*>(p_Image), g_Config_Ver) != 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", k_Dashes);
        GNM_TRACE(LBS_OSA_SEV_ERROR, "InValid %s tool version - Please use the tool version: %s",
                  file.name, g_Config_Ver);
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", k_Dashes);
        return GNM_CFG_READ_INVALID;
    }
    return GNM_CFG_READ_OK;
}

GnmCfgRead Gnm36_10ReadUserCfg(void) {
    return ReadCfgFile(g_GnmUserCfgFile, &g_UsrConfig);
}

void Gnm36_11StoreUserCfg(void) {
    StoreCfgFile(g_GnmUserCfgFile, reinterpret_cast<uint8_t*>(&g_UsrConfig));
}

GnmCfgRead Gnm36_12ReadPltfmCfg(void) {
    return ReadCfgFile(g_GnmPltfmCfgFile, &g_PltfmConfig);
}

void Gnm36_13StorePltfmCfg(void) {
    StoreCfgFile(g_GnmPltfmCfgFile, reinterpret_cast<uint8_t*>(&g_PltfmConfig));
}

GnmCfgRead Gnm36_14ReadTraceCfg(uint8_t* p_Buf) {
    if (p_Buf == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm36_14 : NULL Input");
        return GNM_CFG_READ_FAILED;
    }
    return ReadCfgFile(g_GnmTraceCfgFile, p_Buf);
}

void Gnm36_15StoreTraceCfg(void) {
    GnmTraceCfgImage image;
    Gnm33_01BuildTraceCfgImage(&image);
    StoreCfgFile(g_GnmTraceCfgFile, reinterpret_cast<uint8_t*>(&image));
}

GnmCfgRead Gnm36_16ReadTaTraceCfg(void) {
    return ReadCfgFile(g_GnmTaCfgFile, &g_TaLogConfig);
}

void Gnm36_17StoreTaTraceCfg(void) {
    StoreCfgFile(g_GnmTaCfgFile, reinterpret_cast<uint8_t*>(&g_TaLogConfig));
}
