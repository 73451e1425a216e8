#pragma once

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qxsim {

// The clocks the simulated bus shows the transport. They run at a chosen multiple of real time,
// or, event driven, stand still until the bus moves them on (see SimScheduler); either way they
// jump ahead by every pause that the transport asks for (pauses are not slept), so a test can let
// seconds of camera time pass in milliseconds. Timed waits are measured on these clocks.
class SimClock {
public:
    SimClock();
    SimClock(const SimClock&) = delete;
    SimClock& operator=(const SimClock&) = delete;

    // Simulated nanoseconds per real nanosecond, above 0; 1 (the default) runs at real speed.
    void SetScale(double scale);
    double Scale() const;
    // Real time no longer moves the clocks: only pauses do, and the bus when the device has
    // nothing left to do before a deadline. A later SetScale runs them on real time again.
    void SetEventDriven();
    bool EventDriven() const;

    void Advance(int64_t ns);
    // Moves the monotonic clock on to ns unless it is already there.
    void AdvanceTo(int64_t ns);
    // Sets the monotonic clock to ns (the real-time clock moves with it).
    void SetMonotonic(int64_t ns);
    // CLOCK_REALTIME, or the monotonic clock for any other id.
    int64_t NowNs(clockid_t clock) const;
    timespec Now(clockid_t clock) const;
    // The monotonic time at which clock shows ns.
    int64_t MonotonicNs(clockid_t clock, int64_t ns) const;

    // Waits on cond until it is notified or clock reaches deadlineNs, as far as real time goes.
    void WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                   clockid_t clock, int64_t deadlineNs) const;
    // The real time that span nanoseconds of simulated time take.
    std::chrono::nanoseconds RealSpan(int64_t spanNs) const;

private:
    int64_t MonotonicLocked() const;

    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_anchorReal;
    int64_t m_anchorNs;      // simulated monotonic time at m_anchorReal
    int64_t m_realtimeSkew;  // real-time clock minus monotonic clock
    double m_scale = 1.0;
    bool m_eventDriven = false;
};

}  // namespace qxsim
