#pragma once

#include <cstddef>
#include <cstdint>

// Run flags of flashkit, built by the option parser and narrowed by the rules as the run goes.
enum UpdaterFlag : uint32_t {
    kFlagError = 0x1,
    kFlagAskConfirmation = 0x2,
    kFlagPrintVersions = 0x10,
    kFlagUpdateFirmware = 0x40,
    kFlagUpdateTolvar = 0x100,
    kFlagForce = 0x800,
    kFlagLogToFile = 0x8000,
    kFlagUpdateIsp = 0x20000,
    kFlagUsePackage = 0x80000,
    kFlagHelp = 0x200000,
};
// The three update steps.
constexpr uint32_t kActions = kFlagUpdateFirmware | kFlagUpdateTolvar | kFlagUpdateIsp;
// Clearing the actions also leaves package mode.
constexpr uint32_t kActionsAndPackage = kActions | kFlagUsePackage;
constexpr uint32_t kSourceAll = 0x10;
constexpr uint32_t kSourceDirectory = 0x20;
constexpr uint32_t kNoSerialNumber = 0xFFFFFFFF;

// Everything the command line of flashkit sets.
struct UpdaterOptions {
    static constexpr size_t kTextSize = 4096;
    static constexpr size_t kLogPathSize = kTextSize + 32;

    uint32_t flags = kFlagAskConfirmation;
    uint32_t sources = 0;
    uint32_t serialNumber = kNoSerialNumber;
    bool skipFile204 = true;
    char deviceName[kTextSize + 1] = {};
    char directory[kTextSize + 1] = {};
    char applicationPath[kTextSize + 1] = {};
    char recoveryPath[kTextSize + 1] = {};
    char tolvarPath[kTextSize + 1] = {};
    char ispPath[kTextSize + 1] = {};
    char packagePath[kTextSize + 1] = {};
    char logPath[kLogPathSize] = {};

    UpdaterOptions();
    bool HasActions() const { return (flags & kActions) != 0; }
    void ClearActions() { flags &= ~kActionsAndPackage; }
};

// Reads the arguments (argv[1] to argv[argc - 1]) into options, printing the option errors on
// standard output. Parameter errors set kFlagError.
void ParseUpdaterOptions(int argc, const char* const* argv, UpdaterOptions* options);

// Ten decimal digits of a value that is no more than 0xFFFFFFFE.
bool is_valid_serial_number(const char* text);

// The log file of "-log:": the directory, a separator unless it is empty or ends in one, the
// local start time and ".log". False when it does not fit.
bool BuildLogPath(const char* directory, char* destination, size_t size);

// The usage text with the package path.
void PrintUsage(const char* packagePath);

// Formats "%s<name>" into a path buffer of UpdaterOptions::kTextSize + 1 bytes; false (and the
// buffer emptied) when the result would not fit.
bool FormatPath(char* destination, const char* directory, const char* name);
