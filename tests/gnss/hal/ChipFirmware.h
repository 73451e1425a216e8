#pragma once
// Firmware files of a simulated chip under "/etc/gnss/firmware/" inside the test namespace,
// named as the chip link names them for the model's revision and product.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GnssChipSim.h"
#include "Hal04_PatchFile.h"

namespace gnsstest {

inline std::string ChipFileName(const gnsssim::ChipModel& m, uint8_t cpu, uint8_t letter) {
    char name[HAL_PATCH_NAME_LEN] = "";
    const bool p = cpu == 'P';
    Hal04_00GetPatchFile(name, cpu, letter, p ? m.pMajor : m.mMajor, p ? m.pMinor : m.mMinor,
                         m.productId);
    return name;
}

// Removes every firmware file.
inline void ClearChipFiles() {
    if (system("rm -rf " HAL_FIRMWARE_DIR) != 0) {
    }
    mkdir("/etc/gnss", 0755);
    mkdir(HAL_FIRMWARE_DIR, 0755);
}

// Writes n bytes (a pattern that depends on the file) as the file of (cpu, letter) and returns
// them; an empty vector when the chip has no such file.
inline std::vector<uint8_t> WriteChipFile(const gnsssim::ChipModel& m, uint8_t cpu, uint8_t letter,
                                          size_t n) {
    const std::string name = ChipFileName(m, cpu, letter);
    if (name.empty() || name == HAL_PATCH_INPUT_ERROR) return {};
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + cpu + letter + i / 253);
    if (letter == 'f' && n >= 5) {
        // A settings file with a plain header whose download length is the whole file.
        b[0] = 1;
        b[1] = 0;
        b[2] = 2;
        b[3] = uint8_t(n);
        b[4] = uint8_t(n >> 8);
    }
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return b;
}

}  // namespace gnsstest
