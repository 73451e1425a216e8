#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "SimStream.h"

namespace qxsim {

class SimCamera;

// A camera that sends frames on its own, at a steady rate on the bus's clock, while the timer
// lives: for tests that need frames to keep coming. On an event-driven clock its next frame is
// a deadline like any other, so time moves to it when the device has nothing else to do.
class SimFrameTimer {
public:
    SimFrameTimer(SimCamera& bus, SimStream& stream, double framesPerSecond);
    ~SimFrameTimer();
    SimFrameTimer(const SimFrameTimer&) = delete;
    SimFrameTimer& operator=(const SimFrameTimer&) = delete;

private:
    void Run(int64_t next, int64_t periodNs);

    SimCamera& m_bus;
    SimStream& m_stream;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace qxsim
