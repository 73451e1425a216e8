#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimStream.h"

namespace qxsim {

class SimCameraDevice;
struct SimRequest;

// One picture control of a node, as VIDIOC_QUERYCTRL describes it.
struct SimControl {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    int32_t value = 0;
    uint32_t flags = 0;
};

// A video format the node offers: fourcc, size and frame rates.
struct SimFormat {
    uint32_t fourcc;
    uint32_t width;
    uint32_t height;
};

// One /dev/videoN entry with its sysfs interface file and the V4L2 side of its node. A node of a
// camera belongs to a SimCameraDevice and one stream; a foreign node belongs to none.
class SimVideoNode {
public:
    SimVideoNode(int index, std::string interfaceName, std::shared_ptr<SimCameraDevice> device,
                 int stream);

    int index;
    // Exactly what the sysfs file holds; the constructor adds the kernel's line feed.
    std::string interfaceText;
    bool exists = true;        // /dev/videoN is there
    bool charDevice = true;    // and is a character device
    bool hasInterface = true;  // the sysfs interface file is there
    int interfaceOpenErrno = 0;
    int interfaceReadErrno = 0;
    int openErrno = 0;
    uint32_t capabilities;
    uint32_t deviceCaps;
    std::map<uint32_t, SimControl> controls;
    std::vector<SimFormat> formats;
    // Current format and frame interval.
    SimFormat format;
    uint32_t field;
    uint32_t frameNumerator = 1;
    uint32_t frameDenominator = 30;
    // Capture buffers and the camera's frames; shared so that a wait on it may outlive the node.
    std::shared_ptr<SimStream> stream;

    SimCameraDevice* Device() const { return m_device.get(); }
    int Stream() const { return m_stream; }

    // One V4L2 or UVC ioctl on an open file of this node: 0 or the errno. What the request
    // carried is written into record.
    int Ioctl(unsigned long request, void* arg, SimRequest& record);
    // Notes in record what a request carries, without acting on it.
    static void Describe(unsigned long request, const void* arg, SimRequest& record);

private:
    int ExtensionUnitQuery(void* arg, SimRequest& record);
    int SetFormat(void* arg);

    std::shared_ptr<SimCameraDevice> m_device;
    int m_stream;
};

}  // namespace qxsim
