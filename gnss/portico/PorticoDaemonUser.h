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
