// Daemon user's group and the hand-over of files made before the switch to it; used by the socket
// server and GNM's directory setup.
#include "PorticoDaemonUser.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "PorticoFile.h"

gid_t portico_GetDaemonGid(void) {
    gid_t gid = PORTICO_DAEMON_UID;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[1024];
    if (getpwuid_r(PORTICO_DAEMON_UID, &pw, buf, sizeof buf, &found) == 0 && found != nullptr)
        gid = pw.pw_gid;
    return gid;
}

void portico_HandToDaemon(int fd, const char* path) {
    if (geteuid() != 0 || fd < 0 || path == nullptr) return;
    struct stat opened, named;
    if (fstat(fd, &opened) != 0 || lstat(path, &named) != 0) return;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return;
    if (!S_ISDIR(opened.st_mode) && !(S_ISREG(opened.st_mode) && opened.st_nlink == 1)) return;
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    if (slash == std::string::npos)
        parent = ".";
    else
        parent.resize(slash == 0 ? 1 : slash);
    struct stat up;
    if (stat(parent.c_str(), &up) != 0) return;
    uid_t uid = up.st_uid;
    gid_t gid = up.st_gid;
    if (uid == 0) {
        uid = PORTICO_DAEMON_UID;
        gid = portico_GetDaemonGid();
    }
    if (fchown(fd, uid, gid) != 0) {
    }
}

namespace {
pthread_mutex_t v_HandOver = PTHREAD_MUTEX_INITIALIZER;
}

void portico_HandOverLock(void) {
    pthread_mutex_lock(&v_HandOver);
}

void portico_HandOverUnlock(void) {
    pthread_mutex_unlock(&v_HandOver);
}

int portico_OpenForDaemon(const char* path, int flags, mode_t mode) {
    portico_HandOverLock();
    const int fd = portico_OpenRegular(path, flags, mode);
    if (fd >= 0) portico_HandToDaemon(fd, path);
    portico_HandOverUnlock();
    return fd;
}

int portico_MakeDirForDaemon(const char* path) {
    if (path == nullptr) return EINVAL;
    portico_HandOverLock();
    int why = 0;
    if (mkdir(path, 0770) == 0) {
        // The mode is set through a descriptor that cannot have followed a link swapped in since
        // the mkdir, so that nothing but the new directory is changed.
        const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            fchmod(fd, 0770);
            portico_HandToDaemon(fd, path);
            close(fd);
        }
    } else {
        why = errno;
    }
    portico_HandOverUnlock();
    return why;
}
