#include "InterfaceName.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "DeviceIo.h"

namespace qx {

namespace {
constexpr const char* kSysfsPrefix = "/sys/class/video4linux/video";
constexpr const char* kSysfsInterface = "/device/interface";
constexpr size_t kReadSize = 64;
}  // namespace

InterfaceNameRead ReadInterfaceName(DeviceIo& io, int node, std::string* name) {
    const std::string path = kSysfsPrefix + std::to_string(node) + kSysfsInterface;
    const int fd = io.Open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno == ENOENT ? InterfaceNameRead::kNoFile : InterfaceNameRead::kFailed;
    char text[kReadSize] = {};
    const ssize_t got = io.Read(fd, text, sizeof text);
    io.Close(fd);
    if (got < 0) return InterfaceNameRead::kFailed;
    text[kReadSize - 1] = '\0';
    char* lineFeed = std::strchr(text, '\n');
    if (!lineFeed) return InterfaceNameRead::kFailed;
    *lineFeed = '\0';
    *name = text;
    return InterfaceNameRead::kRead;
}

}  // namespace qx
