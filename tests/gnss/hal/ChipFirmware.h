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

// The two forms of a settings file's header: a plain one gives the download length in bytes 3-4,
// a long one the file size in 32-bit words in bytes 24-27.
enum class SettingsHeader { Plain, Long };

// Gives the settings file b a header of that form whose download length is the whole file (a
// long header needs a size that is a multiple of 4).
inline void PutSettingsHeader(std::vector<uint8_t>& b, SettingsHeader form) {
    const size_t n = b.size();
    if (form == SettingsHeader::Plain && n >= 5) {
        b[0] = 1;
        b[1] = 0;
        b[2] = 2;
        b[3] = uint8_t(n);
        b[4] = uint8_t(n >> 8);
    } else if (form == SettingsHeader::Long && n >= 28) {
        b[0] = 0x5A;  // anything that does not read as a plain header
        const size_t words = n / 4;
        for (int i = 0; i < 4; ++i) b[24 + i] = uint8_t(words >> (8 * i));
    }
}

// Writes n bytes (a pattern that depends on the file) as the file of (cpu, letter) and returns
// them; an empty vector when the chip has no such file. A settings file gets a header of the
// given form that covers the whole file.
inline std::vector<uint8_t> WriteChipFile(const gnsssim::ChipModel& m, uint8_t cpu, uint8_t letter,
                                          size_t n, SettingsHeader form = SettingsHeader::Plain) {
    const std::string name = ChipFileName(m, cpu, letter);
    if (name.empty() || name == HAL_PATCH_INPUT_ERROR) return {};
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + cpu + letter + i / 253);
    if (letter == 'f') PutSettingsHeader(b, form);
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return b;
}

}  // namespace gnsstest
