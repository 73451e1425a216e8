// Complete firmware package: entry list, image references and the version texts taken from it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "FirmwarePackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFirmwarePackage package(nullptr, 0);
    if (!package.LoadPackageData(data, size)) return 0;
    char version[32];
    for (bool versionOnly : {false, true}) {
        if (!package.ReadHexFileHeader("", version, sizeof(version), versionOnly)) __builtin_trap();
    }
    package.ReadTolvarFileVersion("", version, sizeof(version));
    package.ReadIspFileVersion("", version, sizeof(version));
    // References point into the package's own copy; their lengths must fit inside it.
    const auto app = package.GetApplicationImage();
    const auto tolvar = package.GetTolvarImage();
    const auto isp = package.GetIspImage();
    const auto recovery = package.GetRecoveryImage();
    if (isp.length < CFirmwarePackage::kIspImageSize) __builtin_trap();
    for (const auto& ref : {app, tolvar, isp, recovery}) {
        if (ref.length > size) __builtin_trap();
        volatile uint8_t last = ref.length ? ref.data[ref.length - 1] : 0;
        (void)last;
    }
    return 0;
}
