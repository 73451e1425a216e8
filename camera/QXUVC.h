#pragma once

#include <cstdint>

// Stream numbers and the masks that select them in QXUVC::StartStreaming.
enum QXStream : int32_t { kStreamZ = 0, kStreamLeftRight = 1, kStreamThird = 2 };
enum QXStreamMask : int32_t { kMaskZ = 1, kMaskLeftRight = 2, kMaskThird = 4 };

// Node numbers: find the node by its interface name; in OpenNodes, leave the Third node alone.
constexpr int32_t kNodeByName = -1;
constexpr int32_t kNodeNone = -2;

// One row of a stream's mode table.
struct StreamMode {
    int32_t format;
    int32_t width;
    int32_t height;
    int32_t frameRate;
};

// The camera transport. The order of the operations is part of the interface: callers built
// against it rely on the layout of its table of virtual functions.
class QXUVC {
public:
    virtual ~QXUVC() = default;

    virtual bool OpenStream(int32_t stream, int32_t node, int32_t width, int32_t height,
                            int32_t frameRate, int32_t format, bool paired) = 0;
    virtual bool OpenStreamAnyNode(int32_t stream, int32_t node, int32_t width, int32_t height,
                                   int32_t frameRate, int32_t format, bool paired) = 0;
    virtual bool Open(int32_t unused, bool lrOnly) = 0;
    virtual bool OpenNodes(int32_t lrNode, int32_t thirdNode) = 0;
    virtual bool Close() = 0;
    virtual bool IsModeSupported(int32_t stream, const StreamMode* mode, int32_t node) = 0;
    virtual int32_t GetModes(int32_t stream, const StreamMode** table, int32_t node) = 0;
    virtual bool XURead(uint32_t selector, void* data, int32_t* size) = 0;
    virtual bool XUWrite(uint32_t selector, void* data, int32_t* size) = 0;
    virtual bool SendCommand(void* request, void* reply) = 0;
    virtual uint32_t GetNextSequenceNumber() = 0;
    virtual bool SetControl(int32_t stream, int32_t type, int32_t mode, int32_t value) = 0;
    virtual bool GetControl(int32_t stream, int32_t type, int32_t* mode, int32_t* value) = 0;
    virtual bool QueryControl(int32_t stream, int32_t type, int32_t* minimum, int32_t* maximum,
                              int32_t* step, int32_t* defaultValue, int32_t* flags) = 0;
    virtual bool StartStreaming(int32_t mask) = 0;
    virtual bool GetFrame(int32_t stream, uint8_t** data, int32_t* frameNumber, double* time1,
                          double* time2, int32_t timeoutMs) = 0;
    virtual bool StopStreaming() = 0;
    virtual void SetBlock(bool block) = 0;
    virtual void SetUpFrameChecks(int32_t lrOffset, int32_t zOffset, int32_t thirdOffset,
                                  int32_t thirdFormat, bool thirdCounted, int32_t thirdStep,
                                  int32_t zClockOffset) = 0;
    virtual bool SetIoctlRetry(int32_t count, int32_t delayMs) = 0;
    virtual bool GetIoctlRetry(int32_t* count, int32_t* delayMs) = 0;
    virtual void Reserved(bool flag) = 0;
};

// The only way applications obtain and release a transport.
QXUVC* CreateQXUVC();
void DeleteQXUVC(QXUVC* transport);
