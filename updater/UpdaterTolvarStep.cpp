// The depth-chip (TOLVAR) step and the check of its backup directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "TolvarBackup.h"
#include "Updater.h"
#include "UpdaterMessages.h"
#include "UserName.h"

namespace flashkit {
namespace {
// The owner of the file at path (of the link itself when its target cannot be reached) when that
// is another user, who may read it where this user may not.
bool OtherUsersFileOutOfReach(const std::string& path, uid_t* owner) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
    if (st.st_uid == geteuid()) return false;
    *owner = st.st_uid;
    return faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The owner of directory when that is another user and this user is not root: only that owner
// can move an entry out of a directory this user cannot write.
bool OtherUsersDirectory(const std::string& directory, uid_t* owner) {
    struct stat st {};
    const uid_t user = geteuid();
    if (user == 0 || directory.empty() || stat(directory.c_str(), &st) != 0) return false;
    *owner = st.st_uid;
    return st.st_uid != user;
}
}  // namespace

// The depth-chip step keeps a host copy of the camera's data while it rewrites the flash. When
// the directory for it cannot be used (no root, a read-only /var) that is said once, before any
// step writes, and the step runs without the copy instead of failing after the other steps.
// Whatever the run does with a copy left there is decided here too, before anything is written.
bool Updater::CheckBackupDirectory() {
    std::string reason;
    const bool usable =
        m_backupDirectory.empty() || CheckTolvarBackupDirectory(m_backupDirectory, &reason);
    std::string path, unreadable;
    const TolvarBackupState state = FindBackup(&path, &unreadable);
    // Only the copy tells an intact image from an update cut after it wrote the superblock, and
    // it may hold the camera's only data: nothing goes on without it, and it stays as it is. A
    // directory this user cannot look into may hold one; it is decided on before the directory's
    // other faults, which would hide it.
    if (state == TolvarBackupState::Unsearchable) {
        m_package.reset();
        QX_ERROR(m_run, Form::C, When::Always,
                 "The TOLVAR backup directory %s cannot be searched by this user (%s), so whether "
                 "it holds a copy of the camera's data cannot be told.",
                 m_backupDirectory.c_str(), unreadable.c_str());
        QX_ERROR(m_run, Form::C, When::Always,
                 "Nothing was written. Run flashkit as the owner of the directory, or make the "
                 "directory searchable, and run flashkit again.");
        m_run.SetResult(kResultParameter);
        return false;
    }
    if (state == TolvarBackupState::Unreadable || state == TolvarBackupState::Newer) {
        m_package.reset();
        QX_ERROR(m_run, Form::C, When::Always,
                 "The copy of the camera's data %s cannot be read: %s.", path.c_str(),
                 unreadable.c_str());
        if (state == TolvarBackupState::Newer) {
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. Run a flashkit that reads this format, such as the one "
                     "that wrote the file. If the file is moved away instead, a run with -force on "
                     "a camera whose TOLVAR image is erased writes the image without the camera's "
                     "data that the newer flashkit could restore from the file.");
        } else if (uid_t owner = 0; !usable && OtherUsersFileOutOfReach(path, &owner)) {
            // This user can neither read the file nor move it out of a directory it cannot
            // write; its owner can read it.
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. Run flashkit as %s, the owner of the file, or make the "
                     "file readable, and run flashkit again.",
                     UserName(owner).c_str());
        } else if (!usable && OtherUsersDirectory(m_backupDirectory, &owner)) {
            // Nothing at the name can be made a copy, and this user cannot move it away.
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. Ask %s, the owner of the directory, to move the file "
                     "away, and run flashkit again.",
                     UserName(owner).c_str());
        } else {
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. Make the file readable, or move it away, and run "
                     "flashkit again.");
        }
        m_run.SetResult(kResultParameter);
        return false;
    }
    if (m_tolvarMissing) {
        if (!CameraDataFound(usable, reason, state, path)) return false;
    } else if (usable && state == TolvarBackupState::Invalid) {
        // The image holds the camera's data; the step saves a copy of its own.
        m_unusableBackup = path;
    }
    if (usable) return true;
    QX_INFO(m_run, Form::C, When::Always,
            "Warning: the TOLVAR backup directory %s cannot be used (%s); the TOLVAR update "
            "runs without a host copy of the camera's data.",
            m_backupDirectory.c_str(), reason.c_str());
    m_backupDirectory.clear();
    return true;
}

TolvarBackupState Updater::FindBackup(std::string* path, std::string* reason) {
    CTolvarImage tolvar(m_flash.get(), nullptr, m_run.options.serialNumber, m_package.get());
    tolvar.SetBackupDirectory(m_backupDirectory);
    // A look, not a flash transfer: no progress dots.
    const bool progress = m_flash->Progress();
    m_flash->SetProgress(false);
    const TolvarBackupState state = tolvar.FindBackup(path, reason);
    m_flash->SetProgress(progress);
    return state;
}

// An image that is missing or half written no longer holds the camera's own data (device record,
// routine files): only the backup of the update that erased it does. Without a usable one a
// plain run writes nothing; "-force" writes the image without the data. A whole one that this
// user cannot keep ends every run. False when the run ends.
bool Updater::CameraDataFound(bool directoryUsable, const std::string& reason,
                              TolvarBackupState state, const std::string& path) {
    if (directoryUsable && state == TolvarBackupState::Loaded) return true;
    // The copy is whole, but a run that cannot write its directory could neither replace it with
    // its own nor remove it once the update completed, and a later run would restore old data
    // over the camera's. It is left for a run that can keep it, "-force" or not.
    if (state == TolvarBackupState::Loaded) {
        m_package.reset();
        QX_ERROR(m_run, Form::C, When::Always,
                 "The camera's data are in %s, which this user cannot replace or remove once the "
                 "update completes: its directory cannot be written (%s).",
                 path.c_str(), reason.c_str());
        if (uid_t owner = 0; OtherUsersDirectory(m_backupDirectory, &owner)) {
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. A run of flashkit as %s, the owner of the directory, "
                     "restores them.",
                     UserName(owner).c_str());
        } else {
            // The directory is this user's, or this user is root: its own run restores them
            // once the directory can be written.
            QX_ERROR(m_run, Form::C, When::Always,
                     "Nothing was written. Make the directory writable and run flashkit again to "
                     "restore them.");
        }
        m_run.SetResult(kResultParameter);
        return false;
    }

    std::string why;
    if (m_backupDirectory.empty())
        why = "this run keeps no copy of them";
    else if (path.empty())
        why = "the calibration region, which names the copy, cannot be read";
    else if (!directoryUsable)
        why = "the directory of " + path + " cannot be used (" + reason + ")";
    else if (state == TolvarBackupState::Missing)
        why = path + " is missing";
    else
        why = path + " is damaged";
    if (m_run.options.flags & kFlagForce) {
        m_tolvarDataLost = why;
        if (directoryUsable && state == TolvarBackupState::Invalid) m_unusableBackup = path;
        return true;
    }
    m_package.reset();
    QX_ERROR(m_run, Form::C, When::Always, "No usable copy of the camera's data was found: %s.",
             why.c_str());
    QX_ERROR(m_run, Form::C, When::Always,
             "The camera's own data may be lost. Use -force to write the TOLVAR image without "
             "them.");
    m_run.SetResult(kResultParameter);
    return false;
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
    // The step saves its own backup in place of a damaged one, which is kept under a name that
    // says so.
    if (!m_unusableBackup.empty()) {
        std::string setAside, reason;
        if (SetAsideTolvarBackup(m_unusableBackup, &setAside, &reason)) {
            QX_INFO(m_run, Form::C, When::Always,
                    "Warning: %s is damaged; the camera's data of an interrupted TOLVAR update "
                    "cannot be restored from it. It was renamed to %s.",
                    m_unusableBackup.c_str(), setAside.c_str());
            // The run's last line names where the copy is now.
            if (!m_tolvarDataLost.empty()) m_tolvarDataLost += "; it was renamed to " + setAside;
        } else {
            QX_INFO(m_run, Form::C, When::Always,
                    "Warning: %s is damaged; the camera's data of an interrupted TOLVAR update "
                    "cannot be restored from it. It cannot be renamed (%s); the TOLVAR update "
                    "runs without a host copy of the camera's data.",
                    m_unusableBackup.c_str(), reason.c_str());
            m_tolvar->SetBackupDirectory("");
        }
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
    if (!m_tolvarDataLost.empty()) {
        QX_INFO(m_run, Form::C, When::Always, "The camera's data were not restored: %s.",
                m_tolvarDataLost.c_str());
    }
    m_tolvar.reset();
}

}  // namespace flashkit
