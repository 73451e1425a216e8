// The command line of flashkit: arguments of any text (split at zero bytes), parsed as the run
// parses them. The paths built must stay terminated inside their buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QXFirmwareUpdate.h"
#include "UpdaterOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    std::vector<std::string> args{"flashkit"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    auto options = std::make_unique<UpdaterOptions>();
    ParseUpdaterOptions(static_cast<int>(args.size()), argv.data(), options.get());
    const char* texts[] = {options->deviceName,   options->directory,  options->applicationPath,
                           options->recoveryPath, options->tolvarPath, options->ispPath,
                           options->packagePath};
    for (const char* t : texts) {
        if (strnlen(t, UpdaterOptions::kTextSize + 1) > UpdaterOptions::kTextSize) __builtin_trap();
    }
    if (strnlen(options->logPath, sizeof(options->logPath)) >= sizeof(options->logPath)) {
        __builtin_trap();
    }
    for (const auto& a : args) {
        int f[4];
        parse_version_text(a.c_str(), &f[0], &f[1], &f[2], &f[3]);
        std::vector<int> ids;
        parse_oem_id_list(a.c_str(), &ids);
    }
    return 0;
}
