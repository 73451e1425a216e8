#pragma once
// The one way the daemon opens a regular file in its own directories (traces, NV and calibration
// data, configuration, the position cache, the cell-ID database).
#include <sys/types.h>

// open(2) with O_NONBLOCK added, so that a FIFO or a device planted at path cannot hold the
// caller; anything fstat does not show as a regular file is closed and the call fails with errno
// EINVAL, as a file that cannot be opened. O_NONBLOCK is cleared again on what is returned.
// O_CLOEXEC is always added; O_NOFOLLOW is the caller's to give.
int portico_OpenRegular(const char* path, int flags, mode_t mode);
