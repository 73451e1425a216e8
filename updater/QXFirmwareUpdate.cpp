// The flashkit run: options, log set-up, camera lookup and file checks, the order of the steps,
// and the result code. The message forms (UpdaterMessages), the version rules and confirmation
// (UpdaterVersionRules) and each step (UpdaterIspStep, UpdaterFirmwareStep with the restart,
// UpdaterTolvarStep) have files of their own.
#include "QXFirmwareUpdate.h"

#include <log4cxx/logger.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "LogFileGuard.h"
#include "QXDeviceMgr.h"
#include "QXLogging.h"
#include "Updater.h"
#include "UpdaterMessages.h"
#include "UpdaterOptions.h"
#include "UpdaterRun.h"

namespace {

log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

bool FileReadable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// Anything but a regular file at the log file's name, or a name that changed while it was
// opened, ends the run with the usage text, as a parameter error; the line says which.
void RefuseLogFile(UpdaterOptions* o) {
    struct stat st;
    const bool present = lstat(o->logPath, &st) == 0;
    if (present && S_ISLNK(st.st_mode))
        std::printf("\nThe log file %s is a symbolic link, which is not followed.\n\n", o->logPath);
    else if (present && !S_ISREG(st.st_mode))
        std::printf("\nThe log file %s is not a regular file, which is not written.\n\n",
                    o->logPath);
    else
        std::printf("\nThe log file %s was replaced while it was opened.\n\n", o->logPath);
    o->flags |= kFlagError;
}

}  // namespace

namespace flashkit {

const log4cxx::LoggerPtr& RunLogger() {
    return logger;
}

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

void Updater::Go() {
    if (!FindAndOpen()) return;
    if (!CheckFiles()) return;
    if (!Versions()) return;
    m_flash->SetProgress(true);
    if (!Admission()) return;

    m_writer = std::make_unique<CQX7Firmware>(m_flash.get(), true, &m_callback, m_package.get());
    UpdaterOptions& o = m_run.options;
    if (o.flags & kFlagUpdateFirmware) ChooseRoad();
    if (m_hasIsp && (o.flags & kFlagUpdateIsp)) IspStep();
    if (o.flags & kFlagUpdateFirmware) FirmwareStep();
    // Without a firmware step the restart hint stays 1.
    if (o.flags & kFlagUpdateTolvar) TolvarStep();
    Restart();
    DisarmLatch();
}

}  // namespace flashkit

using flashkit::Run;
using flashkit::Updater;

void QXFirmwareUpdateCallback::tick(int /*unused*/) {
    std::printf(".");
}

QXFirmwareUpdateCallback::~QXFirmwareUpdateCallback() = default;

int RunFirmwareUpdate(int argc, const char* const* argv, const KeyBlock& key,
                      const char* backupDirectory) {
    std::unique_ptr<Run> run(new Run());
    try {
        UpdaterOptions& o = run->options;
        ParseUpdaterOptions(argc, argv, &o);

        bool logFile = (o.flags & kFlagLogToFile) && o.logPath[0] != '\0';
        LogFileGuard held;
        if (logFile && held.Prepare(o.logPath) == LogFileGuard::Prepared::NotAFile) {
            RefuseLogFile(&o);
            logFile = false;
        }
        configureLogging(4, logFile ? o.logPath : "");
        if (logFile && !held.StillLeadsToTheFile(o.logPath)) {
            // The library opened whatever was put at the name meanwhile: it gets nothing.
            configureLogging(4, "");
            logger->removeAllAppenders();
            RefuseLogFile(&o);
        }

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
