#include "UpdaterOptions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr char kDefaultDirectory[] = "../Data/QXFirmware/";
constexpr char kApplicationName[] = "QX7_1_Firmware_App.ihex";
constexpr char kRecoveryName[] = "QX7_1_Firmware_Recovery.ihex";
constexpr char kTolvarName[] = "QX7_1_Firmware_TOLVAR.ibin";
constexpr char kIspName[] = "QX7_1_Firmware_ISP.bin";
constexpr char kPackageName[] = "QX7_1_Firmware.bin";
// The longest file name a "-p" directory is later combined with.
constexpr size_t kLongestName = sizeof(kRecoveryName) - 1;

// Copies text when it fits a buffer of UpdaterOptions::kTextSize + 1 bytes; a longer text is
// refused rather than cut, so that no other file is ever opened than the one named.
bool CopyText(char* destination, const char* text) {
    const size_t length = strnlen(text, UpdaterOptions::kTextSize + 1);
    if (length > UpdaterOptions::kTextSize) return false;
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    return true;
}

bool EndsInBin(const char* text) {
    const size_t length = std::strlen(text);
    if (length <= 4) return false;
    const char* suffix = text + length - 4;
    return suffix[0] == '.' && std::tolower(static_cast<unsigned char>(suffix[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(suffix[2])) == 'i' &&
           std::tolower(static_cast<unsigned char>(suffix[3])) == 'n';
}

void PathTooLong(const char* option, UpdaterOptions* options) {
    std::printf("\nThe path given with %s is too long.\n\n", option);
    options->flags |= kFlagError;
}

}  // namespace

UpdaterOptions::UpdaterOptions() {
    FormatPath(applicationPath, kDefaultDirectory, kApplicationName);
    FormatPath(recoveryPath, kDefaultDirectory, kRecoveryName);
    FormatPath(tolvarPath, kDefaultDirectory, kTolvarName);
    FormatPath(ispPath, kDefaultDirectory, kIspName);
    FormatPath(packagePath, kDefaultDirectory, kPackageName);
}

bool FormatPath(char* destination, const char* directory, const char* name) {
    const int n =
        std::snprintf(destination, UpdaterOptions::kTextSize + 1, "%s%s", directory, name);
    if (n < 0 || static_cast<size_t>(n) > UpdaterOptions::kTextSize) {
        destination[0] = '\0';
        return false;
    }
    return true;
}

bool is_valid_serial_number(const char* text) {
    if (text == nullptr || strnlen(text, 4096) != 10) return false;
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return value <= 0xFFFFFFFEull;
}

bool BuildLogPath(const char* directory, char* destination, size_t size) {
    char stamp[20] = {};
    const time_t now = std::time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof(stamp), "%Y%m%d_%H%M%S", &local);
    }
    const size_t length = std::strlen(directory);
    const bool separator =
        length != 0 && directory[length - 1] != '/' && directory[length - 1] != '\\';
    const int n =
        std::snprintf(destination, size, "%s%s%s.log", directory, separator ? "/" : "", stamp);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        destination[0] = '\0';
        return false;
    }
    return true;
}

void PrintUsage(const char* packagePath) {
    std::printf("flashkit:\n");
    std::printf("\tExample Usage:\n");
    std::printf("\t\tflashkit -p ../Data/QXFirmware \n");
    std::printf(
        "\t\t\t--Update device with newer version of firmware at folder ../Data/QXFirmware\n\n");
    std::printf("\tDetailed Usage:\n");
    std::printf("\t\t[-force]                   -- Allow downgrade based on versions\n");
    std::printf("\t\t[-confirmed]               -- Update firmware without user confirmation\n");
    std::printf(
        "\t\t[-log:DirectoryPath]       -- Add firmware update log file to the directory "
        "specified\n");
    std::printf("\t\t[-printVer]                -- Prints the device firmware versions\n");
    std::printf("\t\t[-p <directory path>]      -- Directory path to firmware files\n");
    std::printf(
        "\t\t[-d <device-name>]         -- File path of the Pemo camera device. e.g. /dev/video1 "
        "for Linux-based systems\n");
    std::printf("\t\t[-sn <serial number>]      -- Serial number of the device to update\n");
    std::printf(
        "\t\t[-a [filepath]]            -- File path of the complete firmware file. For example, "
        "%s\n",
        packagePath);
}

void ParseUpdaterOptions(int argc, const char* const* argv, UpdaterOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) break;
        const size_t length = strnlen(arg, 8);
        const char letter = length >= 2 ? arg[1] : '\0';
        const bool last = i + 1 >= argc || argv[i + 1] == nullptr;
        switch (letter) {
            case 'a':
                if (last) {
                    options->flags |= kActionsAndPackage;
                    return;
                }
                options->sources |= kSourceAll;
                if (EndsInBin(argv[i + 1])) {
                    if (!CopyText(options->packagePath, argv[i + 1])) {
                        PathTooLong("-a", options);
                    } else {
                        options->flags |= kActionsAndPackage;
                    }
                    ++i;
                } else if (argv[i + 1][0] == '-') {
                    options->flags |= kActionsAndPackage;
                } else {
                    std::printf("Invalid firmware file!\n\n");
                    options->flags |= kFlagError;
                    ++i;
                }
                break;
            case 'c':
                if (std::strcmp(arg + 1, "confirmed") == 0) {
                    options->flags &= ~kFlagAskConfirmation;
                } else {
                    std::printf("\nUnknown option '%s'\n\n", arg);
                    options->flags |= kFlagError;
                }
                break;
            case 'd':
                if (!last) {
                    if (!CopyText(options->deviceName, argv[i + 1])) PathTooLong("-d", options);
                }
                ++i;
                break;
            case 'f':
                if (std::strcmp(arg + 1, "force") == 0) {
                    options->flags |= kFlagForce;
                } else {
                    std::printf("\nUnknown option '%s'\n\n", arg);
                    options->flags |= kFlagError;
                }
                break;
            case 'h':
                if (length == 2 || std::strcmp(arg + 1, "help") == 0) {
                    options->flags |= kFlagHelp;
                } else {
                    options->flags |= kFlagError;
                }
                break;
            case 'l':
                if (std::strncmp(arg + 1, "log:", 4) == 0) {
                    if (!BuildLogPath(arg + 5, options->logPath, sizeof(options->logPath))) {
                        PathTooLong("-log:", options);
                    }
                    options->flags |= kFlagLogToFile;
                } else {
                    options->flags |= kFlagError;
                }
                break;
            case 'p':
                if (length == 2) {
                    if (last) {
                        std::printf("Use -p <custom firmware files path>\n");
                        options->flags |= kFlagError;
                        return;
                    }
                    options->sources |= kSourceDirectory;
                    options->flags |= kFlagUpdateFirmware | kFlagUpdateTolvar;
                    const char* value = argv[i + 1];
                    const size_t valueLength = strnlen(value, UpdaterOptions::kTextSize + 1);
                    if (valueLength != 0) {
                        const bool slash = value[valueLength - 1] == '/';
                        // Room for the separator and the longest file name the directory
                        // is combined with.
                        if (valueLength + (slash ? 0 : 1) + kLongestName >
                            UpdaterOptions::kTextSize) {
                            PathTooLong("-p", options);
                        } else {
                            std::memcpy(options->directory, value, valueLength);
                            options->directory[valueLength] = '\0';
                            if (!slash) std::strcat(options->directory, "/");
                        }
                    }
                    ++i;
                } else if (std::strcmp(arg + 1, "printVer") == 0) {
                    options->flags |= kFlagPrintVersions;
                } else {
                    std::printf("\nUnknown option '%s'\n\n", arg);
                    options->flags |= kFlagError;
                }
                break;
            case 's':
                if (length == 2) {
                    options->skipFile204 = false;
                } else if (std::strcmp(arg + 1, "sn") == 0) {
                    if (last) {
                        std::printf("Use -sn <serial number>\n");
                        options->flags |= kFlagError;
                        return;
                    }
                    const char* value = argv[i + 1];
                    if (is_valid_serial_number(value)) {
                        uint32_t serial = 0;
                        for (int k = 0; k < 10; ++k)
                            serial = serial * 10 + uint32_t(value[k] - '0');
                        options->serialNumber = serial;
                    } else {
                        std::printf(
                            "Error: the serial number provided is not valid. Please check the "
                            "number and try again.\n\n");
                        options->flags |= kFlagError;
                    }
                    ++i;
                }
                break;
            default:
                options->flags |= kFlagError;
                break;
        }
    }
}
