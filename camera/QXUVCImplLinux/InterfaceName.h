#pragma once

#include <string>

namespace qx {

class DeviceIo;

enum class InterfaceNameRead {
    kRead,
    kNoFile,  // the node has no interface file
    kFailed,  // the file cannot be opened or read, or has no line break in its first 63 bytes
};

// The USB interface name of video node n: the first line of
// "/sys/class/video4linux/video<n>/device/interface", read through io.
InterfaceNameRead ReadInterfaceName(DeviceIo& io, int node, std::string* name);

}  // namespace qx
