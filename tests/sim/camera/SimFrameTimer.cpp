#include "SimFrameTimer.h"

#include "SimCamera.h"

namespace qxsim {

SimFrameTimer::SimFrameTimer(SimCamera& bus, SimStream& stream, double framesPerSecond)
    : m_bus(bus), m_stream(stream) {
    const double rate = framesPerSecond > 0 ? framesPerSecond : 1.0;
    const int64_t period = static_cast<int64_t>(1e9 / rate);
    const int64_t first = bus.Clock().NowNs(CLOCK_MONOTONIC) + period;
    // The thread is known to the scheduler before it runs: time cannot pass its first frame.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::thread(&SimFrameTimer::Run, this, first, period);
    m_bus.Scheduler().AddDeviceThread(m_thread.get_id());
}

SimFrameTimer::~SimFrameTimer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    const std::thread::id thread = m_thread.get_id();
    m_thread.join();
    m_bus.Scheduler().RemoveDeviceThread(thread);
}

void SimFrameTimer::Run(int64_t next, int64_t periodNs) {
    SimClock& clock = m_bus.Clock();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (clock.NowNs(CLOCK_MONOTONIC) < next) {
            m_bus.WaitUntil(m_wake, lock, CLOCK_MONOTONIC, qx::NsTimespec(next));
            continue;
        }
        lock.unlock();
        m_stream.Deliver(1);
        lock.lock();
        next += periodNs;
    }
}

}  // namespace qxsim
