#pragma once

#include <sys/types.h>

// The log file's name is predictable (the "-log:" directory and the start time), so whoever can
// write in that directory can place something there first, or swap the name between our open and
// the logging library's. The file is opened here without following a link and without waiting on
// a FIFO, and held while the logging library opens the path again; the path must then still lead
// to the file held.
class LogFileGuard {
public:
    enum class Prepared {
        // A regular file, created when missing, is held.
        File,
        // Something other than a regular file lies at the name: a link, a FIFO, a directory, a
        // device or a socket.
        NotAFile,
        // Nothing could be opened for another reason; that is left to the logging library,
        // which reports it and logs nowhere.
        Failed,
    };

    LogFileGuard() = default;
    ~LogFileGuard();
    LogFileGuard(const LogFileGuard&) = delete;
    LogFileGuard& operator=(const LogFileGuard&) = delete;

    // Makes the file's missing directories and opens the file for appending, as the logging
    // library would.
    Prepared Prepare(const char* path);
    // False when a file is held and path no longer names that very file (a link or another
    // file put in its place, or nothing there). True when nothing is held.
    bool StillLeadsToTheFile(const char* path) const;

private:
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
