#pragma once
// The user locatord runs as once its client socket is set up, and the hand-over of what it makes
// in its own directories before then.
#include <sys/types.h>

#define PORTICO_DAEMON_UID 1001u

// The daemon user's group: the group of its passwd entry, else the group of the same number.
gid_t portico_GetDaemonGid(void);

// While the process is root: hands the file or directory open as fd, which lies at path, to the
// owner of the directory it lies in, or to the daemon's user and group when root owns that
// directory, so that the daemon can still write, rename and replace it once it has given up
// root. Only the object at path itself is handed over (not one reached through a link or with a
// second name); otherwise, and when not root, nothing changes.
void portico_HandToDaemon(int fd, const char* path);

// The switch of user and every make-and-hand-over hold this lock, so that nothing made as root is
// left root's because the process switched users between its creation and its hand-over. Trace
// nothing while holding it: the trace service makes its files under its own lock.
void portico_HandOverLock(void);
void portico_HandOverUnlock(void);

// portico_OpenRegular, then portico_HandToDaemon on what it opened, under the hand-over lock.
int portico_OpenForDaemon(const char* path, int flags, mode_t mode);

// Makes the directory, mode 0770 whatever the umask (its owner and group need the search bit to
// reach the files), and hands it over as portico_HandToDaemon does, under the hand-over lock. Only
// the last part of the path is made, never a missing parent. 0 when made, else the errno of
// mkdir (EEXIST when it is there already).
int portico_MakeDirForDaemon(const char* path);
