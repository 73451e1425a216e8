// The depth-chip (TOLVAR) step and the check of its backup directory.
#include <string>

#include "TolvarBackup.h"
#include "Updater.h"
#include "UpdaterMessages.h"

namespace flashkit {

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

// An update cut after the image's superblock was written leaves the camera showing the
// file's version; only its backup tells that the depth chip still has to be written.
bool Updater::TolvarUpdateInterrupted() {
    CTolvarImage tolvar(m_flash.get(), nullptr, m_run.options.serialNumber, m_package.get());
    tolvar.SetBackupDirectory(m_backupDirectory);
    return tolvar.InterruptedUpdatePending();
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

}  // namespace flashkit
