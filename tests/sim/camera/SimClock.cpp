#include "SimClock.h"

namespace qxsim {

namespace {
int64_t systemNs(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

SimClock::SimClock()
    : m_anchorReal(std::chrono::steady_clock::now()),
      m_anchorNs(systemNs(CLOCK_MONOTONIC)),
      m_realtimeSkew(systemNs(CLOCK_REALTIME) - systemNs(CLOCK_MONOTONIC)) {}

int64_t SimClock::MonotonicLocked() const {
    if (m_eventDriven) return m_anchorNs;
    const auto real = std::chrono::steady_clock::now() - m_anchorReal;
    return m_anchorNs + int64_t(double(std::chrono::nanoseconds(real).count()) * m_scale);
}

void SimClock::SetScale(double scale) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(scale > 0)) return;
    m_anchorNs = MonotonicLocked();
    m_anchorReal = std::chrono::steady_clock::now();
    m_scale = scale;
    m_eventDriven = false;
}

void SimClock::SetEventDriven() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorNs = MonotonicLocked();
    m_anchorReal = std::chrono::steady_clock::now();
    m_eventDriven = true;
}

bool SimClock::EventDriven() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventDriven;
}

double SimClock::Scale() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scale;
}

void SimClock::Advance(int64_t ns) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ns > 0) m_anchorNs += ns;
}

void SimClock::AdvanceTo(int64_t ns) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t now = MonotonicLocked();
    if (ns > now) m_anchorNs += ns - now;
}

void SimClock::SetMonotonic(int64_t ns) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorReal = std::chrono::steady_clock::now();
    m_anchorNs = ns;
}

int64_t SimClock::NowNs(clockid_t clock) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return MonotonicLocked() + (clock == CLOCK_REALTIME ? m_realtimeSkew : 0);
}

timespec SimClock::Now(clockid_t clock) const {
    const int64_t ns = NowNs(clock);
    return timespec{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

int64_t SimClock::MonotonicNs(clockid_t clock, int64_t ns) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return clock == CLOCK_REALTIME ? ns - m_realtimeSkew : ns;
}

std::chrono::nanoseconds SimClock::RealSpan(int64_t spanNs) const {
    if (spanNs <= 0) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(int64_t(double(spanNs) / Scale()) + 1);
}

void SimClock::WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                         clockid_t clock, int64_t deadlineNs) const {
    const int64_t left = deadlineNs - NowNs(clock);
    if (left <= 0) return;
    cond.wait_for(lock, RealSpan(left));
}

}  // namespace qxsim
