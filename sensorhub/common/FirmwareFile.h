#pragma once

#include <string>
#include <vector>

#include "FileDescriptor.h"

// A hub firmware image file: opened, sized and read whole. Each tool prints its own messages
// between the steps; the size limit keeps a wrong file (a disk image, a device) from being
// loaded into memory and sent to the driver.
class FirmwareFile {
public:
    static constexpr long long kMaxSize = 1024 * 1024;

    enum Status { Loaded, CannotOpen, NotRegular, BadSize, ReadFailed };

    FirmwareFile() = default;

    // Opens the file and takes its size; CannotOpen (see Error) or NotRegular otherwise.
    Status Open(const std::string& path);
    // Size of the opened file in bytes.
    long long Size() const { return size; }
    // Reads the whole file: BadSize unless 1 to kMaxSize bytes, ReadFailed when fewer bytes come.
    Status Read(std::vector<unsigned char>& image);
    // errno value of the failed open or read (0 for a read that ended early).
    int Error() const { return error; }

private:
    FileDescriptor fd{-1};
    long long size = 0;
    int error = 0;
};
