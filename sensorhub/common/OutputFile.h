#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// A file an operator names as output (an EEPROM dump), written where it is named: created or
// truncated in place, symbolic links followed and devices left devices, as any command-line tool
// does. Each step returns 0 or the errno value of its failure; a file still open is closed by the
// destructor.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // mode is the creation mode before the umask.
    int Open(const std::string& path, mode_t mode);
    // Writes all bytes, retrying short and interrupted writes.
    int Write(const void* data, size_t length);
    // Closing can be where a deferred write error shows, so it is a step of its own.
    int Close();

private:
    int fd = -1;
};
