// Example: capture from a depth camera with the device API.
//
// Runs against the simulated camera: opens the camera by its serial number, reads its
// calibration, starts capture of the Z, Left-Right and Third streams, grabs synchronised frame
// sets, prints their frame numbers and times, and stops.
//
//   camera_capture_example [grabs]     (default 30, at most 1000)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "QXCalibRectParameters.h"
#include "QXDevice.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {

constexpr uint32_t kSerial = 0x00A1B2C3;
constexpr uint32_t kCalibRegionAddress = 0xA1000;
constexpr uint32_t kCalibRegionSize = 4096;
constexpr int kLRZFps = 30;
constexpr int kThirdFps = 15;
constexpr int kYuyv = 20;

// A calibration as the factory would store it.
QXCalibRectParameters FactoryCalibration() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 1;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {600, 600, 320, 240, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int s = 0; s < 2; ++s) {
        std::memcpy(c.Rleft[s], identity, sizeof identity);
        std::memcpy(c.Rright[s], identity, sizeof identity);
    }
    c.B[0] = -58.8f;
    return c;
}

// The camera's sensors: Z and Left-Right frames at the Z/Left-Right rate, numbered alike, and a
// Third frame with every other number (its rate is half of theirs). They keep at most a few
// frames ahead of what the application has grabbed, fewer than the transport's frame rings hold,
// so that a slow or busy host loses none and the streams stay in step.
class SensorClock {
public:
    SensorClock(qxsim::SimStream& z, qxsim::SimStream& lr, qxsim::SimStream& third)
        : m_z(z), m_lr(lr), m_third(third), m_thread([this] { Run(); }) {}
    ~SensorClock() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // The application has grabbed the frames up to this number.
    void Grabbed(uint32_t number) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_grabbed = std::max(m_grabbed, number);
        }
        m_wake.notify_all();
    }

private:
    static constexpr uint32_t kAhead = 3;

    void Run() {
        const auto period = std::chrono::nanoseconds(1000000000 / kLRZFps);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (uint32_t number = 1;; ++number) {
            m_wake.wait(lock, [&] { return m_stop || number <= m_grabbed + kAhead; });
            if (m_stop) return;
            lock.unlock();
            m_z.Deliver(1);
            m_lr.Deliver(1);
            if (number % (kLRZFps / kThirdFps) == 1) {
                qxsim::SimFrame frame;
                frame.number = number;
                m_third.Script(frame);
            }
            lock.lock();
            next = std::max(next + period, std::chrono::steady_clock::now());
            if (m_wake.wait_until(lock, next, [&] { return m_stop; })) return;
        }
    }

    qxsim::SimStream& m_z;
    qxsim::SimStream& m_lr;
    qxsim::SimStream& m_third;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    uint32_t m_grabbed = 0;
    std::thread m_thread;
};

int Run(int grabs) {
    qxsim::SimCamera bus;
    bus.Log().SetRecording(false);
    qxsim::ScopedDeviceIo install(bus);
    auto camera = bus.AddCamera(qx::kModelK520, 0, 1, 2);
    auto flash = qxsim::SimSpiFlash::Install(*camera);
    flash->FormatWithSerial(kSerial);
    std::vector<uint8_t> region(flash->Image().begin() + kCalibRegionAddress,
                                flash->Image().begin() + kCalibRegionAddress + kCalibRegionSize);
    if (!serializeCalibRectParametersToRegion(FactoryCalibration(), region.data(), region.size())) {
        std::fprintf(stderr, "cannot build the calibration\n");
        return 1;
    }
    flash->Poke(kCalibRegionAddress, region.data(), region.size());

    QXDevice device(static_cast<int32_t>(kSerial), false, true, false);
    std::printf("camera %u firmware %s\n", kSerial, device.getFirmwareVersion());

    QXCalibRectParameters calibration{};
    if (!device.readCalibRectParameters(calibration, false)) {
        std::fprintf(stderr, "no calibration on the camera\n");
        return 1;
    }
    std::printf("calibration version %u: left fx %.1f fy %.1f, right fx %.1f, baseline %.1f\n",
                calibration.versionNumber, calibration.intrinsicsLeft.fx,
                calibration.intrinsicsLeft.fy, calibration.intrinsicsRight[0].fx, calibration.B[0]);

    device.enableZ(true);
    device.enableLR(true);
    device.enableThird(true);
    device.setLRZResolutionMode(628, 468, kLRZFps);
    device.setThirdPixelFormat(kYuyv);
    device.setThirdResolutionMode(640, 480, kThirdFps);

    // The sensors run from before the start until after the stop, as a camera's do.
    SensorClock sensors(bus.Stream(0), bus.Stream(1), bus.Stream(2));
    device.startCapture();
    std::printf(
        "capture started: Z 628x468, Left-Right 640x480 at %d fps, Third 640x480 at %d fps\n",
        kLRZFps, kThirdFps);
    for (int i = 0; i < grabs; ++i) {
        device.grabFrames();
        sensors.Grabbed(device.getLRZFrameNumber());
        std::printf("frame %u third %u time %.6f monotonic %.6f third time %.6f\n",
                    device.getLRZFrameNumber(), device.getThirdFrameNumber(), device.getZTime(),
                    device.getZTime2(), device.getThirdSyncTime());
    }
    const bool stopped = device.stopCapture();
    std::printf("capture stopped%s\n", stopped ? "" : " (the camera still reports a stream)");
    return stopped ? 0 : 1;
}

void PrintUsage(std::FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s [grabs]\n"
                 "  Opens the simulated depth camera by its serial number, reads its calibration,\n"
                 "  captures the Z, Left-Right and Third streams and prints the frame numbers and\n"
                 "  times of each synchronised grab. grabs: 1 to 1000, default 30.\n",
                 program);
}

}  // namespace

int main(int argc, char** argv) {
    int grabs = 30;
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    if (argc > 2) {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    if (argc == 2) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 1 || n > 1000) {
            std::fprintf(stderr, "grabs must be a number from 1 to 1000\n");
            return 2;
        }
        grabs = static_cast<int>(n);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return Run(grabs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture failed: %s\n", e.what());
        return 1;
    }
}
