#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v4l2-buffer.h"

namespace v4l2 {

// Gain register codes by gain, built on first use of CalcGainOld.
extern std::vector<std::pair<float, unsigned short>> GainValues;
extern bool GainValuesValid;

float Bin2Gain(short code);
void CalcGain(float gain, unsigned char* code);
void CalcExposureReg(float exposure, unsigned char* hi, unsigned char* mid, unsigned char* lo);
void CalcGainOld(float gain, unsigned char* code);

// The camera sub-device's private exposure and gain request.
constexpr unsigned long kSetExposureRequest = 0x405476d5;

// One V4L2 capture node streaming into user-pointer buffers on its own thread ("v4l2-stream"),
// which signals each captured frame on an eventfd.
class Camera {
public:
    Camera(const std::string& path, unsigned input);
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    bool connect();
    int streamCreate(unsigned count);
    int streamEnable();
    int streamDisable();
    int disconnect(int force);
    Buffer* readFrame();
    int bufferReturn(uint8_t* data);
    int calcFrameNumber(int counter);
    bool canDisconnect();
    bool stopped();
    bool setExposure(float exposure, float gain);

    static std::string findDevicePath(const std::string& name, int index);
    static int findInput(const std::string& name, int bus);

    int eventDescriptor() const { return eventFd; }
    int descriptor() const { return fd; }
    size_t readyFrames();

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t pixelFormat = 0;
    unsigned fps = 30;
    uint32_t captureMode = 0;

private:
    void streamThread();
    void releaseBuffersLocked();

    int eventFd;
    std::deque<unsigned> readyQueue;
    std::string devicePath;
    unsigned input;
    int fd = -1;
    std::mutex mutex;
    std::unordered_map<uint8_t*, Buffer*> bufferMap;
    std::vector<std::unique_ptr<Buffer>> buffers;
    bool isStopped = true;
    int frameMin = 0;
    int framePeriod = 250;
    int frameWindow = 1;
    int frameLast = 0;
    int frameOffset = 0;
    std::thread captureThread;
    int wakeFd;  // wakes the capture thread's wait when streaming stops
    float exposure = 0;
    float gain = 0;
};

}  // namespace v4l2
