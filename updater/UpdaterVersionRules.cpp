// The version rules and the confirmation: which files are newer, what is printed, and whether the
// run may go on.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "QXFirmwareUpdate.h"
#include "Updater.h"
#include "UpdaterMessages.h"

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

namespace flashkit {

namespace {

constexpr int kMinimumFirmware[2] = {70, 21};
constexpr int kMinimumTolvar[2] = {70, 10};
constexpr char kTolvarMissing[] =
    "The TOLVAR image on the device is missing or its update was interrupted.";
constexpr char kFirmwareInterrupted[] =
    "The firmware update on the device was interrupted: its signatures are missing.";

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

// Reads one answer character after the prompt; anything read before is dropped when standard
// input is a terminal. End of input counts as no answer.
int ReadAnswer() {
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
    return std::getc(stdin);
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

}  // namespace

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

    // An erased superblock reads as 255.255.255.255, which would pass for the newest version
    // and leave the depth chip without an image until "-force".
    m_tolvarMissing =
        m_package->TolvarVersionErased() || (o.HasActions() && TolvarUpdateInterrupted());

    m_firmwareInterrupted =
        (o.flags & kFlagUpdateFirmware) && m_f == m_d && FirmwareUpdateInterrupted();
    const bool tolvarNewer = !m_tolvarMissing && ComparePairs(m_e, m_t) > 0;
    if (m_f == m_d && !m_firmwareInterrupted && m_t == m_e && !m_tolvarMissing &&
        m_fileIspVersion == m_deviceIspVersion) {
        m_comparison = 0;
    } else if (ComparePairs(m_d, m_f) > 0 || tolvarNewer || m_fileIspVersion < m_deviceIspVersion) {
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
    if (o.HasActions()) {
        if (m_firmwareInterrupted)
            QX_INFO(m_run, Form::C, When::Always, "%s", kFirmwareInterrupted);
        if (m_tolvarMissing) QX_INFO(m_run, Form::C, When::Always, "%s", kTolvarMissing);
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
    if ((o.flags & kFlagUpdateTolvar) && !CheckBackupDirectory()) return false;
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

}  // namespace flashkit
