#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "SimStream.h"

namespace qxsim {

// A camera that sends frames on its own, at a steady rate in real time, while the timer lives:
// for demonstrations and for tests that need frames to keep coming.
class SimFrameTimer {
public:
    SimFrameTimer(SimStream& stream, double framesPerSecond);
    ~SimFrameTimer();
    SimFrameTimer(const SimFrameTimer&) = delete;
    SimFrameTimer& operator=(const SimFrameTimer&) = delete;

private:
    void Run(std::chrono::nanoseconds period);

    SimStream& m_stream;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace qxsim
