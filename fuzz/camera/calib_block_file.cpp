// Calibration block files of arbitrary content and length, loaded and written again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QXCalibFiles.h"

namespace {

// Plain storage, so that the clean-up at exit never sees a destroyed string.
char g_dir[64];

void removeWorkDir() {
    for (const char* name : {"/in.bin", "/out.bin", "/lines.tcsv", "/rows.tcsv"}) {
        unlink((std::string(g_dir) + name).c_str());
    }
    rmdir(g_dir);
}

std::string workDir() {
    if (!g_dir[0]) {
        char pattern[] = "/tmp/qxcalibfuzzXXXXXX";
        if (!mkdtemp(pattern)) abort();
        std::memcpy(g_dir, pattern, sizeof(pattern));
        atexit(removeWorkDir);
    }
    return g_dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = workDir() + "/in.bin";
    FILE* f = fopen(in.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);

    QXCalibRectParameters p;
    const bool loaded = loadCalibRectParametersBin(p, in.c_str());
    QXCalibRectParametersV0 v0;
    loadCalibRectParametersBinV0(v0, in.c_str());
    if (loaded) {
        const std::string out = workDir() + "/out.bin";
        if (!saveCalibRectParametersBin(p, out.c_str())) abort();
        QXCalibRectParameters back;
        if (!loadCalibRectParametersBin(back, out.c_str())) abort();
        saveCalibRectParametersTCSV(p, (workDir() + "/lines.tcsv").c_str(), false);
        saveCalibRectParametersTCSV(p, (workDir() + "/rows.tcsv").c_str(), true);
    }
    unlink(in.c_str());
    return 0;
}
