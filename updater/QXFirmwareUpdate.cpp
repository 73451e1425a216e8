#include "QXFirmwareUpdate.h"

#include <fcntl.h>
#include <log4cxx/logger.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "FirmwarePackage.h"
#include "FlashAccess.h"
#include "FlashPackageDevice.h"
#include "IspImage.h"
#include "QX7Firmware.h"
#include "QXDeviceMgr.h"
#include "QXLogging.h"
#include "QXUVC.h"
#include "TolvarBackup.h"
#include "TolvarImage.h"
#include "UpdaterOptions.h"

namespace {

log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

constexpr int kMinimumFirmware[2] = {70, 21};
constexpr int kMinimumTolvar[2] = {70, 10};
constexpr uint32_t kLscSize = CQX7Firmware::kLscSize;
constexpr size_t kMessageSize = 1024;

enum class Form { A, B, C, D, E };
enum class When { Always, Interactive, LogOnly };

struct Version {
    int f[4] = {0, 0, 0, 0};
    bool operator==(const Version& o) const {
        return f[0] == o.f[0] && f[1] == o.f[1] && f[2] == o.f[2] && f[3] == o.f[3];
    }
    // (field 3, field 4) when field 3 is set, else (field 4, 0).
    void Pair(int* a, int* b) const {
        if (f[2] != 0) {
            *a = f[2];
            *b = f[3];
        } else {
            *a = f[3];
            *b = 0;
        }
    }
};

Version ParseVersion(const char* text) {
    Version v;
    parse_version_text(text, &v.f[0], &v.f[1], &v.f[2], &v.f[3]);
    return v;
}

int ComparePairs(const Version& x, const Version& y) {
    int xa, xb, ya, yb;
    x.Pair(&xa, &xb);
    y.Pair(&ya, &yb);
    if (xa != ya) return xa < ya ? -1 : 1;
    if (xb != yb) return xb < yb ? -1 : 1;
    return 0;
}

bool PairBelow(const Version& v, const int (&minimum)[2]) {
    int a, b;
    v.Pair(&a, &b);
    return a < minimum[0] || (a == minimum[0] && b < minimum[1]);
}

struct TransportDeleter {
    void operator()(QXUVC* transport) const { DeleteQXUVC(transport); }
};

// The run's state: flags, texts, result code and the objects it owns.
struct Run {
    UpdaterOptions options;
    char message[kMessageSize] = {};
    int result = 0;
    // A step has failed: later successes no longer replace the code.
    bool failed = false;
    // Something on the camera may have been changed.
    bool written = false;

    bool Interactive() const { return (options.flags & kFlagAskConfirmation) != 0; }

    void SetResult(int code) {
        if (failed) return;
        result = code;
        if (code < 0 && code != kResultNothingToUpdate) failed = true;
    }
};

// Messages longer than the message text are cut.
__attribute__((format(printf, 2, 3))) void FormatMessage(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kMessageSize, format, args);
    va_end(args);
}

void Print(const char* message, Form form, When when, bool interactive) {
    if (when == When::LogOnly || (when == When::Interactive && !interactive)) return;
    switch (form) {
        case Form::A:
            std::printf("%s\n", message);
            break;
        case Form::B:
            std::printf("%s\n\n", message);
            break;
        case Form::C:
            std::printf("\n%s\n", message);
            break;
        case Form::D:
            std::printf("\n\n%s\n", message);
            break;
        case Form::E:
            std::printf("\n%s", message);
            break;
    }
}

}  // namespace

// Formats a message of the run into its message text, logs it with the caller's source
// location and prints it in the form and mode given.
#define QX_REPORT_TEXT(text, interactive, level, form, when, ...) \
    do {                                                          \
        FormatMessage((text), __VA_ARGS__);                       \
        LOG4CXX_LOG(logger, log4cxx::Level::level(), (text));     \
        Print((text), (form), (when), (interactive));             \
    } while (0)
#define QX_INFO(run, form, when, ...) \
    QX_REPORT_TEXT((run).message, (run).Interactive(), getInfo, form, when, __VA_ARGS__)
#define QX_ERROR(run, form, when, ...) \
    QX_REPORT_TEXT((run).message, (run).Interactive(), getError, form, when, __VA_ARGS__)
// The lens-shading backup prints in every mode.
#define QX_LSC_INFO(text, ...) \
    QX_REPORT_TEXT(text, true, getInfo, Form::E, When::Always, __VA_ARGS__)

void QXFirmwareUpdateCallback::tick(int /*unused*/) {
    std::printf(".");
}

QXFirmwareUpdateCallback::~QXFirmwareUpdateCallback() = default;

void parse_version_text(const char* text, int* field1, int* field2, int* field3, int* field4) {
    int* fields[4] = {field1, field2, field3, field4};
    for (int* f : fields) *f = 0;
    if (text == nullptr) return;
    std::string copy(text, strnlen(text, 4096));
    for (char& c : copy) {
        if (c == '.') c = ' ';
    }
    std::istringstream in(copy);
    for (int* f : fields) {
        int value = 0;
        if (!(in >> value)) break;
        *f = value;
    }
}

bool parse_oem_id_list(const char* text, std::vector<int>* ids) {
    if (text == nullptr || ids == nullptr) return false;
    if (strnlen(text, 7) <= 6 || std::strncmp(text, "oemId", 5) != 0) return false;
    const char* p = text + 6;
    while (*p != '\0') {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) break;
        ids->push_back(static_cast<int>(value));
        p = end;
        if (*p != ',') break;
        ++p;
    }
    return !ids->empty();
}

namespace {

// Reads one answer character after the prompt; anything read before is dropped when standard
// input is a terminal. End of input counts as no answer.
int ReadAnswer() {
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
    return std::getc(stdin);
}

bool FileReadable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// Makes the directories of the log file and opens the file for appending, as the logging
// library would, but never through a symbolic link at the file's own name: false, with errno,
// only for such a link. Any other failure is left to the logging library, which reports it and
// logs nowhere.
bool PrepareLogFile(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr && slash != path) {
        std::error_code ignored;
        std::filesystem::create_directories(std::string(path, slash), ignored);
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return errno != ELOOP;
}

const char* Prompt(uint32_t actions) {
    switch (actions) {
        case kActions:
            return "\n\nDo you like proceed to update firmware, TOLVAR, and ISP Firmware (Y or N)?";
        case kFlagUpdateFirmware | kFlagUpdateTolvar:
            return "\n\nDo you like proceed to update firmware and TOLVAR (Y or N)?";
        case kFlagUpdateFirmware | kFlagUpdateIsp:
            return "\n\nDo you like proceed to update firmware and ISP Firmware (Y or N)?";
        case kFlagUpdateTolvar | kFlagUpdateIsp:
            return "\n\nDo you like proceed to update TOLVAR and ISP Firmware (Y or N)?";
        case kFlagUpdateFirmware:
            return "\n\nDo you like proceed to update Firmware (Y or N)?";
        case kFlagUpdateTolvar:
            return "\n\nDo you like proceed to update TOLVAR (Y or N)?";
        default:
            return "\n\nDo you like proceed to update ISP Firmware (Y or N)?";
    }
}

enum class Road { None, Refused, Signed, Plain, Migration };

bool lsc_backup_isp_to_spi(CQX7Firmware* writer, unsigned char* table, char* message);

// Everything after the options and the log set-up.
class Updater {
public:
    Updater(Run& run, const KeyBlock& key, const char* backupDirectory)
        : m_run(run), m_key(key), m_backupDirectory(backupDirectory ? backupDirectory : "") {}
    ~Updater() {
        // Released in the order the run made them, last first.
        m_tolvar.reset();
        m_recovery.reset();
        m_isp.reset();
        m_writer.reset();
        m_package.reset();
        m_device.reset();
        m_flash.reset();
        m_transport.reset();
    }
    void Go();

private:
    bool FindAndOpen();
    bool CheckFiles();
    bool Versions();
    bool Admission();
    bool ChooseRoad();
    void CheckBackupDirectory();
    void IspStep();
    void FirmwareStep();
    bool SignedRoad();
    bool MigrationRoad();
    bool PlainRoad();
    // The migration road's check of the application image's signatures.
    bool SignaturesMatch();
    bool WriteApplication();
    void TolvarStep();
    void Restart();
    void Release() {
        m_package.reset();
        m_device.reset();
        m_flash.reset();
        m_transport.reset();
    }
    void DisarmLatch() {
        if (m_flash) m_flash->ClearWriteLatch();
    }
    // Loads the application image into the application writer; failure is the road's message.
    bool LoadApplication(bool uncommitted, const char* failure);

    Run& m_run;
    const KeyBlock& m_key;
    std::string m_backupDirectory;
    QXFirmwareUpdateCallback m_callback;
    std::unique_ptr<QXUVC, TransportDeleter> m_transport;
    std::unique_ptr<CFlashAccess> m_flash;
    std::unique_ptr<FlashPackageDevice> m_device;
    std::unique_ptr<CFirmwarePackage> m_package;
    std::unique_ptr<CQX7Firmware> m_writer;
    std::unique_ptr<CIspImage> m_isp;
    std::unique_ptr<CQX7Firmware> m_recovery;
    std::unique_ptr<CTolvarImage> m_tolvar;

    uint8_t m_moduleType = 0;
    bool m_hasIsp = false;
    int m_ispStatus = -1;
    char m_fileFirmware[32] = {};
    char m_fileRecovery[32] = {};
    char m_fileTolvar[32] = {};
    char m_fileIsp[32] = {};
    Version m_f, m_t, m_i, m_d, m_e;
    uint32_t m_fileIspVersion = 0;
    uint32_t m_deviceIspVersion = 0;
    int m_comparison = 0;
    Road m_road = Road::None;
    int m_restartHint = 1;
    uint8_t m_dataDigest[32] = {};
    uint8_t m_codeDigest[32] = {};
};

bool Updater::FindAndOpen() {
    UpdaterOptions& o = m_run.options;
    int32_t depthNode = -1, lrNode = -1, thirdNode = -1;
    const bool found = g_deviceMgr && g_deviceMgr->findCamera(static_cast<int32_t>(o.serialNumber),
                                                              &depthNode, &lrNode, &thirdNode);
    if (!found && o.serialNumber != kNoSerialNumber) {
        QX_ERROR(m_run, Form::B, When::Interactive,
                 "The device with specified serial number cannot be found. Please check the "
                 "number and try again.");
        m_run.SetResult(kResultNoSuchSerial);
        return false;
    }
    m_transport.reset(CreateQXUVC());
    if (!m_transport || !m_transport->OpenNodes(lrNode, kNodeNone)) {
        QX_INFO(m_run, Form::B, When::Interactive, "Failed to initialize the camera.");
        m_transport.reset();
        m_run.SetResult(kResultCamera);
        return false;
    }
    m_flash = std::make_unique<CFlashAccess>(m_transport.get(), 0, &m_callback);
    m_device = std::make_unique<FlashPackageDevice>(m_flash.get());
    m_package = std::make_unique<CFirmwarePackage>(m_device.get(), o.serialNumber, m_key);
    QX_INFO(m_run, Form::A, When::Always, "Firmware Update: checking device ...");

    m_moduleType = m_package->GetModuleType();
    if (m_moduleType != 0 && m_moduleType != 1 && m_moduleType != 4) {
        QX_ERROR(m_run, Form::B, When::Interactive,
                 "Firmware Update: unsupported device - Module ID %d.", m_moduleType);
        Release();
        m_run.SetResult(kResultUnsupported);
        return false;
    }

    if (o.sources & kSourceDirectory) {
        bool fits = true;
        if (m_moduleType == 0) {
            o.flags |= kFlagUpdateFirmware | kFlagUpdateTolvar;
            fits = FormatPath(o.applicationPath, o.directory, "QX7_Firmware.ihex") &&
                   FormatPath(o.recoveryPath, o.directory, "QX7_Firmware_Recovery.ihex") &&
                   FormatPath(o.tolvarPath, o.directory, "QX7_Firmware.ibin");
        } else {
            o.flags |= kActionsAndPackage;
            fits = FormatPath(o.packagePath, o.directory, "QX7_1_Firmware.bin");
        }
        // The directory was measured against these names when it was read.
        if (!fits) {
            m_run.SetResult(kResultParameter);
            return false;
        }
    }
    if (o.flags & kFlagPrintVersions) o.ClearActions();
    QX_INFO(m_run, Form::A, When::LogOnly, "%d", static_cast<int>(o.flags));

    m_hasIsp = CFirmwarePackage::HasIsp(m_moduleType);
    if (m_hasIsp) {
        uint32_t status = 0xFFFFFFFF;
        if (m_package->ReadIspRegister(&status)) {
            m_ispStatus = static_cast<int>(status);
            QX_INFO(m_run, Form::A, When::LogOnly, "ISP register 0x000C=%x\n", status);
        } else {
            m_ispStatus = -1;
            QX_ERROR(m_run, Form::A, When::LogOnly, "ISP register 0x000C reading failed\n");
        }
    }
    return true;
}

bool Updater::CheckFiles() {
    UpdaterOptions& o = m_run.options;
    const uint32_t flags = o.flags;
    const bool package = (flags & kFlagUsePackage) != 0;
    struct Check {
        bool wanted;
        const char* path;
        const char* text;
    } checks[] = {
        {(flags & kFlagUpdateFirmware) && !package, o.applicationPath,
         "Invalid firmware file: %s."},
        {(flags & kFlagUpdateTolvar) && !package, o.tolvarPath, "Invalid tolvar file: %s."},
        {(flags & kFlagUpdateIsp) && !package, o.ispPath, "Invalid ISP firmware file: %s."},
        {package, o.packagePath, "Invalid firmware file: %s."},
    };
    for (const Check& c : checks) {
        if (!c.wanted) continue;
        if (!FileReadable(c.path)) {
            QX_INFO(m_run, Form::B, When::Interactive, c.text, c.path);
            m_run.SetResult(kResultFile);
            return false;
        }
    }
    if (package) {
        std::memcpy(o.recoveryPath, o.packagePath, sizeof(o.recoveryPath));
        if (!m_package->LoadPackage(o.packagePath)) {
            QX_INFO(m_run, Form::B, When::Interactive, "Invalid firmware file: %s.", o.packagePath);
            Release();
            m_run.SetResult(kResultFile);
            return false;
        }
    }
    return true;
}

bool Updater::Versions() {
    UpdaterOptions& o = m_run.options;
    const bool package = (o.flags & kFlagUsePackage) != 0;
    const char* appShown = package ? o.packagePath : o.applicationPath;
    const char* tolvarShown = package ? o.packagePath : o.tolvarPath;
    const char* ispShown = package ? o.packagePath : o.ispPath;

    if (o.HasActions() || package) {
        if (m_package->ReadHexFileHeader(o.applicationPath, m_fileFirmware, 32, false)) {
            QX_INFO(m_run, Form::A, When::LogOnly, "Firmware version in file: %s is %s.", appShown,
                    m_fileFirmware);
        } else {
            QX_ERROR(m_run, Form::B, When::Always, "No version information in firmware file: %s.",
                     o.applicationPath);
        }
        m_f = ParseVersion(m_fileFirmware);
        if (m_package->ReadHexFileHeader(o.recoveryPath, m_fileRecovery, 32, true)) {
            QX_INFO(m_run, Form::A, When::LogOnly, "Recovery firmware version in file: %s is %s.",
                    o.recoveryPath, m_fileRecovery);
        } else {
            QX_ERROR(m_run, Form::B, When::Always,
                     "No version information in recovery firmware file: %s.", o.recoveryPath);
        }
        if (m_package->ReadTolvarFileVersion(o.tolvarPath, m_fileTolvar, 32)) {
            QX_INFO(m_run, Form::A, When::LogOnly, "TOLVAR version in file: %s is %s.", tolvarShown,
                    m_fileTolvar);
        } else {
            QX_ERROR(m_run, Form::B, When::Always, "No version information in TOLVAR file: %s.",
                     o.tolvarPath);
        }
        m_t = ParseVersion(m_fileTolvar);
        if (m_hasIsp) {
            if (m_package->ReadIspFileVersion(o.ispPath, m_fileIsp, 32)) {
                QX_INFO(m_run, Form::A, When::LogOnly, "ISP version in file: %s is %s.", ispShown,
                        m_fileIsp);
            } else {
                QX_ERROR(m_run, Form::B, When::Always, "No version information in ISP file: %s.",
                         o.ispPath);
            }
            m_i = ParseVersion(m_fileIsp);
            m_fileIspVersion =
                (static_cast<uint32_t>(m_i.f[2]) << 8) | static_cast<uint32_t>(m_i.f[3]);
        }
    }

    const char* deviceFirmware = m_package->GetFirmwareVersion();
    QX_INFO(m_run, Form::A, When::LogOnly, "Firmware version: %s.", deviceFirmware);
    m_d = ParseVersion(deviceFirmware);
    const char* deviceTolvar = m_package->GetTolvarVersion();
    QX_INFO(m_run, Form::A, When::LogOnly, "Tolvar version: %s.", deviceTolvar);
    m_e = ParseVersion(deviceTolvar);
    const bool ispRunning = m_ispStatus == 1 || m_ispStatus == 2;
    if (m_hasIsp) {
        if (ispRunning) {
            m_deviceIspVersion = m_package->GetIspVersion();
            QX_INFO(m_run, Form::A, When::LogOnly, "ISP version: %#x.", m_deviceIspVersion);
        } else {
            QX_INFO(m_run, Form::A, When::LogOnly,
                    "ISP version: %#x. ISP device status is %d. It's likely corrupted. Require ISP "
                    "FW update.",
                    0u, m_ispStatus);
        }
    }

    if (m_f == m_d && m_t == m_e && m_fileIspVersion == m_deviceIspVersion) {
        m_comparison = 0;
    } else if (ComparePairs(m_d, m_f) > 0 || ComparePairs(m_e, m_t) > 0 ||
               m_fileIspVersion < m_deviceIspVersion) {
        m_comparison = -1;
    } else {
        m_comparison = 1;
    }
    const bool knownOld = m_d.f[0] == 2 && m_d.f[1] == 0 &&
                          ((m_d.f[2] == 68 && m_d.f[3] == 8) || (m_d.f[2] == 71 && m_d.f[3] == 4));
    if (knownOld || (m_hasIsp && m_ispStatus == 0)) m_comparison = 1;

    if (o.HasActions()) {
        FormatMessage(m_run.message, "Firmware version is %s in file: %s", m_fileFirmware,
                      appShown);
        std::printf("%s\n\n", m_run.message);
        FormatMessage(m_run.message, "TOLVAR version is %s in the file: %s", m_fileTolvar,
                      tolvarShown);
        std::printf("%s\n\n", m_run.message);
        if (m_hasIsp) {
            FormatMessage(m_run.message, "ISP version is %s (%#x) in the file : %s", m_fileIsp,
                          m_fileIspVersion, ispShown);
            std::printf("%s\n\n", m_run.message);
        }
    }
    if (o.HasActions() || (o.flags & kFlagPrintVersions)) {
        QX_INFO(m_run, Form::B, When::Always, "Current Firmware Revision is: %s", deviceFirmware);
        QX_INFO(m_run, Form::B, When::Always, "Current TOLVAR Revision is: %s", deviceTolvar);
        if (m_hasIsp) {
            if (ispRunning) {
                QX_INFO(m_run, Form::B, When::Always, "Current ISP Revision is: %#x",
                        m_deviceIspVersion);
            } else {
                QX_INFO(m_run, Form::B, When::Always,
                        "Current ISP Revision is: %#x (ISP device status is %d. It's likely "
                        "corrupted. Require ISP FW update.)",
                        0u, m_ispStatus);
            }
        }
    }
    if (o.flags & kFlagPrintVersions) {
        Release();
        m_run.SetResult(kResultSuccess);
        return false;
    }

    if (m_fileIspVersion == m_deviceIspVersion ||
        (m_fileIspVersion < m_deviceIspVersion && !(o.flags & kFlagForce))) {
        o.flags &= ~kFlagUpdateIsp;
    }

    const bool tooOld = PairBelow(m_f, kMinimumFirmware) ||
                        ((o.flags & kFlagUpdateTolvar) && PairBelow(m_t, kMinimumTolvar));
    if (tooOld && (o.flags & kActions) != kFlagUpdateIsp) {
        Release();
        QX_INFO(m_run, Form::B, When::Always,
                "Firmware file version must be 1.0.%d.%d or later and TOLVAR file version must be "
                "0.0.%d.%d or later.",
                kMinimumFirmware[0], kMinimumFirmware[1], kMinimumTolvar[0], kMinimumTolvar[1]);
        m_run.SetResult(kResultParameter);
        return false;
    }
    return true;
}

bool Updater::Admission() {
    UpdaterOptions& o = m_run.options;
    std::vector<int> allowed;
    if (allowed.empty()) allowed.push_back(0);
    std::vector<uint32_t> ids(allowed.begin(), allowed.end());
    if (!m_package->IsModuleIdAllowed(ids.data(), ids.size())) {
        m_package.reset();
        QX_ERROR(m_run, Form::C, When::Always, "Invalid OEM ID.");
        m_run.SetResult(kResultModuleId);
        return false;
    }
    m_run.SetResult(m_comparison == 0 ? kResultNothingToUpdate : kResultSuccess);
    if (o.HasActions() && !(o.flags & kFlagForce) && m_comparison != 1) {
        m_package.reset();
        QX_INFO(m_run, Form::C, When::Always,
                "Firmware in the file is lower than or equal to the version on the device. No "
                "upgrade is required.");
        m_run.SetResult(kResultNotNewer);
        return false;
    }
    if (m_package->IsCameraBusy()) {
        m_package.reset();
        QX_INFO(m_run, Form::C, When::Always,
                "Firmware or TOLVAR cannot be updated while camera is up running.");
        if (m_run.Interactive()) {
            std::printf("\nHit enter key to exit...\n");
            ReadAnswer();
        }
        m_run.SetResult(kResultCamera);
        return false;
    }
    if (m_run.Interactive() && o.HasActions()) {
        std::printf("%s", Prompt(o.flags & kActions));
        const int answer = ReadAnswer();
        if (answer != 'Y' && answer != 'y') {
            QX_INFO(m_run, Form::D, When::Always, "Update aborted.");
            o.ClearActions();
        }
    }
    return true;
}

bool Updater::LoadApplication(bool uncommitted, const char* failure) {
    const int loaded =
        m_writer->LoadHexFile(m_run.options.applicationPath, 3, 4, uncommitted, false);
    if (loaded == CQX7Firmware::kLoaded) return true;
    QX_ERROR(m_run, Form::C, When::Always, failure, m_run.options.applicationPath);
    m_run.SetResult(kResultFile);
    return false;
}

// The road depends only on what the camera runs and what the image carries, both known before
// any step; a refused road is refused before the ISP step, so that it writes nothing at all.
bool Updater::ChooseRoad() {
    const bool safe = m_writer->SafeFirmware();
    const bool signatures = m_package->SignaturesPresent();
    m_road = safe ? (signatures ? Road::Signed : Road::Refused)
                  : (signatures ? Road::Migration : Road::Plain);
    if (m_road != Road::Refused) return true;
    QX_ERROR(m_run, Form::C, When::Always,
             "Downgrade firmware from safe version to pre-safe version is not allowed.\n");
    m_run.SetResult(kResultParameter);
    m_run.options.ClearActions();
    return false;
}

// The depth-chip step keeps a host copy of the camera's data while it rewrites the flash. When
// the directory for it cannot be used (no root, a read-only /var) that is said once, before any
// step writes, and the step runs without the copy instead of failing after the other steps.
void Updater::CheckBackupDirectory() {
    if (m_backupDirectory.empty()) return;
    std::string reason;
    if (CheckTolvarBackupDirectory(m_backupDirectory, &reason)) return;
    QX_INFO(m_run, Form::C, When::Always,
            "Warning: the TOLVAR backup directory %s cannot be used (%s); the TOLVAR update "
            "runs without a host copy of the camera's data.",
            m_backupDirectory.c_str(), reason.c_str());
    m_backupDirectory.clear();
}

void Updater::IspStep() {
    QX_INFO(m_run, Form::D, When::Always, "Starting ISP firmware update.");
    m_isp = std::make_unique<CIspImage>(m_transport.get(), &m_callback, m_package.get());
    if (!m_isp->LoadFromFile(m_run.options.ispPath)) {
        QX_ERROR(m_run, Form::C, When::Always, "Failed to create ISP firmware image.");
        m_run.SetResult(kResultFile);
        m_isp.reset();
        return;
    }
    uint8_t device[kLscSize] = {};
    uint8_t backup[kLscSize] = {};
    bool uploaded = false;
    const auto usable = [](const uint8_t* t) {
        return CQX7Firmware::IsLscValid(t) && !CQX7Firmware::IsLscUncalibrated(t) &&
               !CQX7Firmware::IsLscBlank(t);
    };
    m_run.written = true;
    if (m_ispStatus == 1 || m_ispStatus == 2) {
        // The camera's own table must be known before its flash is erased: without it the
        // calibration would be lost with the upload.
        const bool read = m_isp->ReadLsc(device);
        QX_INFO(m_run, Form::E, When::Always, "LSC on ISP device: %x,%x,%x,%x\n", device[0],
                device[1], device[2], device[3]);
        if (!read) {
            QX_ERROR(m_run, Form::E, When::Always,
                     "LSC on ISP device could not be read; the ISP is left as it is.\n");
        } else if (CQX7Firmware::IsLscValid(device)) {
            if (lsc_backup_isp_to_spi(m_writer.get(), device, m_run.message)) {
                uploaded = m_isp->Upload(device);
            } else {
                QX_ERROR(m_run, Form::E, When::Always,
                         "LSC backup could not be written; the ISP is left as it is.\n");
            }
        } else {
            m_writer->ReadLscBackup(backup);
            if (CQX7Firmware::IsLscBlank(device)) {
                QX_INFO(
                    m_run, Form::E, When::Always,
                    "LSC on ISP device is not calibrated, checking backup on SPI: %x,%x,%x,%x\n",
                    backup[0], backup[1], backup[2], backup[3]);
            } else {
                QX_INFO(m_run, Form::E, When::Always,
                        "LSC on ISP device is invalid, checking backup on SPI: %x,%x,%x,%x\n",
                        backup[0], backup[1], backup[2], backup[3]);
            }
            if (usable(backup)) {
                QX_INFO(m_run, Form::E, When::Always,
                        "ISP LSC backup from SPI looks valid, uploading FW and LSC to ISP ...\n");
                uploaded = m_isp->Upload(backup);
            } else {
                QX_INFO(m_run, Form::E, When::Always,
                        "No valid ISP LSC backup found on SPI, uploading FW to ISP with LSC as is. "
                        "Please redo LSC calibration for better performance.\n");
                uploaded = m_isp->Upload(device);
            }
        }
    } else if (m_ispStatus == 0) {
        QX_INFO(m_run, Form::E, When::Always,
                "ISP in initializing state, FW/LSC likely corrupted, restoring from backup ...\n");
        m_writer->ReadLscBackup(backup);
        QX_INFO(m_run, Form::E, When::Always, "LSC backup on SPI: %x,%x,%x,%x\n", backup[0],
                backup[1], backup[2], backup[3]);
        if (usable(backup)) {
            QX_INFO(m_run, Form::E, When::Always,
                    "ISP LSC backup from SPI looks valid, uploading FW and LSC to ISP ...\n");
            uploaded = m_isp->Upload(backup);
        } else {
            QX_INFO(m_run, Form::E, When::Always,
                    "No valid ISP LSC backup found on SPI, uploading FW to ISP. The web cam will "
                    "run with default LSC. Please redo LSC calibration for better performance.\n");
            uploaded = m_isp->Upload(nullptr);
        }
    }
    DisarmLatch();
    if (uploaded) {
        QX_INFO(m_run, Form::C, When::Always, "ISP firmware update succeeded.");
        m_run.SetResult(kResultSuccess);
    } else {
        QX_ERROR(m_run, Form::C, When::Always, "ISP firmware update failed.");
        m_run.SetResult(kResultFailed);
    }
    m_isp.reset();
}

int WriteFailureCode(int write) {
    return (write == 0 || write == 1 || write == 2 || write == 9) ? kResultFile : kResultFailed;
}

void Updater::FirmwareStep() {
    QX_INFO(m_run, Form::A, When::LogOnly, "Update Firmware...");
    std::printf(
        "\n\nStarting firmware update.  DO NOT DISCONNECT OR INTERRUPT UNTIL FULLY COMPLETED!\n");
    std::memset(m_dataDigest, 0, sizeof(m_dataDigest));
    std::memset(m_codeDigest, 0, sizeof(m_codeDigest));
    const bool written = m_road == Road::Signed      ? SignedRoad()
                         : m_road == Road::Migration ? MigrationRoad()
                                                     : PlainRoad();
    DisarmLatch();
    // Every failure on a road cancels the depth-chip step and the restart.
    if (!written) m_run.options.ClearActions();
}

bool Updater::SignedRoad() {
    if (!LoadApplication(false,
                         "Firmware update Failed. Because firmware image could not be created "
                         "from '%s'.\n")) {
        return false;
    }
    // The write compares the image with these digests before it erases anything.
    m_restartHint = m_package->CheckSignatures(m_dataDigest, m_codeDigest);
    m_run.written = true;
    const int write = m_writer->WriteImage(m_dataDigest, m_codeDigest, m_restartHint,
                                           m_package->SignaturesPresent(), false);
    if (write == CQX7Firmware::kWritten) {
        QX_INFO(m_run, Form::C, When::Always, "Firmware update succeeded.");
        m_run.SetResult(kResultSuccess);
        return true;
    }
    QX_ERROR(m_run, Form::C, When::Always,
             "Firmware update failed (error %d).\nNote: Under Linux, this program must run "
             "from the /qxroot/Bin directory\n",
             write);
    m_run.SetResult(WriteFailureCode(write));
    return false;
}

bool Updater::MigrationRoad() {
    UpdaterOptions& o = m_run.options;
    std::printf("\nRecovery firmware version is %s in file: %s\n", m_fileRecovery, o.recoveryPath);
    m_recovery = std::make_unique<CQX7Firmware>(m_flash.get(), false, &m_callback, m_package.get());
    if (m_fileRecovery[0] != '2' ||
        m_recovery->LoadHexFile(o.recoveryPath, 1, 4, true, true) != CQX7Firmware::kLoaded) {
        QX_ERROR(m_run, Form::C, When::Always,
                 "Bad Recovery firmware image or failed to create recovery firmware image "
                 "from '%s'.\n",
                 o.recoveryPath);
        m_run.SetResult(kResultFile);
        m_recovery.reset();
        return false;
    }
    // The application image and its signatures are checked before the recovery image is
    // written, so that a bad application image leaves both partitions as they were.
    if (!LoadApplication(true, "Failed to create firmware image from '%s'.\n") ||
        !SignaturesMatch()) {
        m_recovery.reset();
        return false;
    }
    m_restartHint = 1;

    m_run.written = true;
    const uint8_t zero[32] = {};
    const int write = m_recovery->WriteImage(zero, zero, 1, false, true);
    const bool done = write == CQX7Firmware::kWritten && m_recovery->VerifyImage() &&
                      m_recovery->CommitBootManifest();
    m_recovery.reset();
    if (!done) {
        QX_ERROR(m_run, Form::C, When::Always, "Recovery firmware upload failed.\n");
        m_run.SetResult(write == CQX7Firmware::kWritten ? kResultFailed : WriteFailureCode(write));
        return false;
    }
    QX_ERROR(m_run, Form::C, When::Always, "Recovery firmware upload succeeded.\n");
    return WriteApplication();
}

bool Updater::SignaturesMatch() {
    uint8_t data[32] = {};
    uint8_t code[32] = {};
    const int check = m_package->CheckSignatures(data, code);
    const FirmwareImageHeader& header = m_writer->Header();
    const bool mismatch =
        check < 0 || (check == 0 && (std::memcmp(data, header.dataDigest, 32) != 0 ||
                                     std::memcmp(code, header.codeDigest, 32) != 0));
    if (!mismatch) return true;
    QX_ERROR(m_run, Form::C, When::Always,
             "Firmware update failed (error %d).\nNote: Under Linux, this program must "
             "run from the /qxroot/Bin directory\n",
             static_cast<int>(CQX7Firmware::kDigestMismatch));
    m_run.SetResult(kResultFile);
    return false;
}

bool Updater::PlainRoad() {
    m_restartHint = 1;
    if (!LoadApplication(true, "Failed to create firmware image from '%s'.\n")) return false;
    return WriteApplication();
}

bool Updater::WriteApplication() {
    m_run.written = true;
    const uint8_t zero[32] = {};
    const int write = m_writer->WriteImage(zero, zero, 1, m_package->SignaturesPresent(), false);
    const bool done = write == CQX7Firmware::kWritten && m_writer->VerifyImage() &&
                      m_writer->CommitBootManifest();
    if (done) {
        QX_ERROR(m_run, Form::C, When::Always, "Firmware upload succeeded.\n");
        return true;
    }
    QX_ERROR(m_run, Form::C, When::Always, "Firmware upload failed.\n");
    m_run.SetResult(write == CQX7Firmware::kWritten ? kResultFailed : WriteFailureCode(write));
    return false;
}

void Updater::TolvarStep() {
    QX_INFO(m_run, Form::D, When::Always, "Starting TOLVAR update.");
    UpdaterOptions& o = m_run.options;
    m_tolvar =
        std::make_unique<CTolvarImage>(m_flash.get(), &m_callback, o.serialNumber, m_package.get());
    m_tolvar->SetBackupDirectory(m_backupDirectory);
    if (!m_tolvar->LoadFromFile(o.tolvarPath)) {
        QX_ERROR(m_run, Form::C, When::Always, "Failed to create TOLVAR image.");
        m_run.SetResult(kResultFile);
        m_tolvar.reset();
        return;
    }
    m_run.written = true;
    const bool updated = m_tolvar->Update(true, o.skipFile204);
    DisarmLatch();
    if (updated) {
        QX_INFO(m_run, Form::C, When::Always, "TOLVAR update succeeded.");
        m_run.SetResult(kResultSuccess);
    } else {
        QX_ERROR(m_run, Form::C, When::Always, "TOLVAR update failed.");
        m_run.SetResult(kResultFailed);
    }
    m_tolvar.reset();
}

void Updater::Restart() {
    const uint32_t flags = m_run.options.flags;
    if (flags & kFlagUpdateFirmware) {
        if (m_restartHint != 0 && m_d.f[0] != 2) {
            m_writer->Reset();
        } else if (m_writer->SafeFirmware()) {
            m_writer->SendRestartCommand();
        } else {
            m_writer->Reset();
        }
    } else if (flags & (kFlagUpdateTolvar | kFlagUpdateIsp)) {
        m_writer->Reset();
    }
}

void Updater::Go() {
    if (!FindAndOpen()) return;
    if (!CheckFiles()) return;
    if (!Versions()) return;
    m_flash->SetProgress(true);
    if (!Admission()) return;

    m_writer = std::make_unique<CQX7Firmware>(m_flash.get(), true, &m_callback, m_package.get());
    UpdaterOptions& o = m_run.options;
    if (o.flags & kFlagUpdateFirmware) ChooseRoad();
    if (o.flags & kFlagUpdateTolvar) CheckBackupDirectory();
    if (m_hasIsp && (o.flags & kFlagUpdateIsp)) IspStep();
    if (o.flags & kFlagUpdateFirmware) FirmwareStep();
    // Without a firmware step the restart hint stays 1.
    if (o.flags & kFlagUpdateTolvar) TolvarStep();
    Restart();
    DisarmLatch();
}

bool lsc_backup_isp_to_spi(CQX7Firmware* writer, unsigned char* table, char* message) {
    uint8_t backup[kLscSize] = {};
    writer->ReadLscBackup(backup);
    QX_LSC_INFO(message, "LSC on ISP device is valid, checking backup on SPI: %x,%x,%x,%x\n",
                backup[0], backup[1], backup[2], backup[3]);
    if (std::memcmp(table, backup, kLscSize) == 0) {
        QX_LSC_INFO(message,
                    "LSC on ISP and its backup on SPI are same. No backup change is required.\n");
        return true;
    }
    QX_LSC_INFO(message,
                "LSC on ISP and its backup on SPI are out of sync. Making backup to SPI ...\n");
    if (writer->WriteLscBackup(table)) {
        QX_LSC_INFO(message, "ISP LSC backup to SPI succeeded.\n");
        return true;
    }
    QX_LSC_INFO(message, "ISP LSC backup to SPI failed.\n");
    return false;
}

}  // namespace

void lsc_dump(char* message, const unsigned char* table) {
    for (uint32_t i = 0; i < kLscSize; ++i) {
        if (i % 16 == 0) {
            FormatMessage(message, "\n");
            LOG4CXX_INFO(logger, message);
            std::printf("%s", message);
        }
        FormatMessage(message, "%02hhX ", table[i]);
        LOG4CXX_INFO(logger, message);
        std::printf("%s", message);
    }
}

int RunFirmwareUpdate(int argc, const char* const* argv, const KeyBlock& key,
                      const char* backupDirectory) {
    std::unique_ptr<Run> run(new Run());
    try {
        UpdaterOptions& o = run->options;
        ParseUpdaterOptions(argc, argv, &o);

        bool logFile = (o.flags & kFlagLogToFile) && o.logPath[0] != '\0';
        if (logFile && !PrepareLogFile(o.logPath)) {
            std::printf("\nThe log file %s is a symbolic link, which is not followed.\n\n",
                        o.logPath);
            o.flags |= kFlagError;
            logFile = false;
        }
        configureLogging(4, logFile ? o.logPath : "");

        const uint32_t steps = o.flags & ~(kFlagAskConfirmation | kFlagForce | kFlagLogToFile);
        if ((o.flags & (kFlagError | kFlagHelp)) || steps == 0) {
            PrintUsage(o.packagePath);
            if (o.flags & kFlagError) {
                std::snprintf(run->message, sizeof(run->message), "Bad parameters");
                LOG4CXX_ERROR(logger, run->message);
                return kResultParameter;
            }
            return kResultSuccess;
        }
        if ((o.sources & kSourceAll) && (o.sources & kSourceDirectory)) {
            std::snprintf(run->message, sizeof(run->message),
                          "-p option cannot be used with any one of the -f, -y, -g, and -a "
                          "options.");
            LOG4CXX_ERROR(logger, run->message);
            if (run->Interactive()) {
                std::printf(
                    "-p option cannot be used with any one of the -f, -y, and -g options.\n");
            }
            return kResultParameter;
        }

        Updater updater(*run, key, backupDirectory);
        updater.Go();
    } catch (const std::exception& e) {
        std::snprintf(run->message, sizeof(run->message), "Exception caught: %s", e.what());
        LOG4CXX_ERROR(logger, run->message);
        std::printf("\n%s\n", e.what());
        if (run->written && run->result >= 0) run->result = kResultFailed;
    } catch (...) {
        std::snprintf(run->message, sizeof(run->message), "Internal Error!");
        LOG4CXX_ERROR(logger, run->message);
        std::printf("\n%s\n", run->message);
        if (run->written && run->result >= 0) run->result = kResultFailed;
    }
    std::fflush(stdout);
    return run->result;
}
