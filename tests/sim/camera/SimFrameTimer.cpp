#include "SimFrameTimer.h"

namespace qxsim {

SimFrameTimer::SimFrameTimer(SimStream& stream, double framesPerSecond) : m_stream(stream) {
    const double rate = framesPerSecond > 0 ? framesPerSecond : 1.0;
    m_thread = std::thread(&SimFrameTimer::Run, this,
                           std::chrono::nanoseconds(static_cast<int64_t>(1e9 / rate)));
}

SimFrameTimer::~SimFrameTimer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SimFrameTimer::Run(std::chrono::nanoseconds period) {
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_until(lock, next, [this] { return m_stop; })) {
        lock.unlock();
        m_stream.Deliver(1);
        lock.lock();
        next += period;
    }
}

}  // namespace qxsim
