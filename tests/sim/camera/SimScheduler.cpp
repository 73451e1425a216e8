#include "SimScheduler.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace qxsim {

namespace {

// Real time a waiter waits before it moves the clock on: short, only there so that idle readers
// do not spin.
constexpr std::chrono::milliseconds kSlice(1);

// Tells the schedulers a thread has worked with that it has ended, so that a reader which is
// gone no longer holds time back.
struct ThreadEnd {
    std::vector<std::weak_ptr<SimScheduler>> schedulers;
    ~ThreadEnd() {
        const std::thread::id self = std::this_thread::get_id();
        for (const auto& weak : schedulers) {
            if (auto scheduler = weak.lock()) scheduler->ThreadEnded(self);
        }
    }
};
thread_local ThreadEnd t_threadEnd;

}  // namespace

SimScheduler::Hold::Hold(std::shared_ptr<SimScheduler> scheduler)
    : m_scheduler(std::move(scheduler)) {
    std::lock_guard<std::mutex> lock(m_scheduler->m_mutex);
    ++m_scheduler->m_holds;
}

SimScheduler::Hold::~Hold() {
    std::lock_guard<std::mutex> lock(m_scheduler->m_mutex);
    --m_scheduler->m_holds;
}

SimScheduler::SimScheduler(SimClock& clock) : m_clock(clock) {}

SimScheduler::Hold SimScheduler::KeepBusy() {
    return Hold(shared_from_this());
}

void SimScheduler::WatchThreadLocked() {
    auto& list = t_threadEnd.schedulers;
    // Schedulers of buses that are gone (earlier tests on this thread) are dropped.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::weak_ptr<SimScheduler>& w) { return w.expired(); }),
               list.end());
    for (const auto& weak : list) {
        if (weak.lock().get() == this) return;
    }
    list.push_back(weak_from_this());
}

void SimScheduler::AddDeviceThread(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceThreads.insert(thread);
}

void SimScheduler::RemoveDeviceThread(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceThreads.erase(thread);
}

void SimScheduler::StreamOn(const std::shared_ptr<SimStream>& stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Reader& reader = m_streams[stream.get()];
    reader = Reader{};
    reader.stream = stream;
}

void SimScheduler::NoteReader(const SimStream& stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_streams.find(&stream);
    if (it == m_streams.end()) return;
    WatchThreadLocked();
    it->second.known = true;
    it->second.gone = false;
    it->second.thread = std::this_thread::get_id();
}

void SimScheduler::ThreadEnded(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.erase(thread);
    m_deviceThreads.erase(thread);
    for (auto& entry : m_streams) {
        if (entry.second.known && entry.second.thread == thread) entry.second.gone = true;
    }
}

bool SimScheduler::IdleLocked() const {
    if (m_holds > 0) return false;
    for (const std::thread::id& thread : m_deviceThreads) {
        auto it = m_waiters.find(thread);
        if (it == m_waiters.end() || !it->second.inside) return false;
    }
    for (const auto& entry : m_streams) {
        const Reader& reader = entry.second;
        if (!reader.stream->Streaming()) continue;
        // A reader that has not run yet has a frame to look for.
        if (!reader.known) return false;
        if (reader.gone) continue;
        auto it = m_waiters.find(reader.thread);
        if (it == m_waiters.end() || !it->second.inside) return false;
        // Woken by a frame but not yet running.
        if (it->second.kind == Waiter::kSelect && reader.stream->Readable()) return false;
    }
    return true;
}

bool SimScheduler::MayMoveToLocked(std::thread::id self, int64_t deadlineNs, bool select) const {
    const int64_t now = m_clock.NowNs(CLOCK_MONOTONIC);
    if (deadlineNs <= now || !IdleLocked()) return false;
    for (const auto& entry : m_waiters) {
        const Waiter& w = entry.second;
        if (entry.first == self || w.kind != Waiter::kTimed || !(w.inside || w.holdsTime) ||
            w.deadline <= now) {
            continue;
        }
        // A timed wait due first is served first; one due at the same time only keeps a select
        // from timing out.
        if (w.deadline < deadlineNs || (select && w.deadline == deadlineNs)) return false;
    }
    return true;
}

void SimScheduler::WaitSelect(SimStream& stream, uint64_t seenChanges, int64_t deadlineNs) {
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        WatchThreadLocked();
        Waiter& w = m_waiters[self];
        w = Waiter{};
        w.kind = Waiter::kSelect;
        w.inside = true;
        w.deadline = deadlineNs;
    }
    stream.WaitForChange(seenChanges, kSlice);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stream.Changes() == seenChanges && MayMoveToLocked(self, deadlineNs, true)) {
        m_clock.AdvanceTo(deadlineNs);
    }
    m_waiters[self].inside = false;
}

void SimScheduler::WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                             int64_t deadlineNs) {
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        WatchThreadLocked();
        Waiter& w = m_waiters[self];
        const bool waitedSlice =
            w.kind == Waiter::kTimed && w.deadline == deadlineNs && w.waitedSlice;
        w = Waiter{};
        w.kind = Waiter::kTimed;
        w.deadline = deadlineNs;
        w.waitedSlice = waitedSlice;
        w.holdsTime = true;
        if (deadlineNs <= m_clock.NowNs(CLOCK_MONOTONIC)) return;
        // The caller holds its lock and found its condition false: nothing can change it before
        // it reads the clock. A reader waiting here leaves its stream idle.
        w.inside = true;
        if (waitedSlice && MayMoveToLocked(self, deadlineNs, false)) {
            m_clock.AdvanceTo(deadlineNs);
            w.inside = false;
            return;
        }
    }
    cond.wait_for(lock, kSlice);
    std::lock_guard<std::mutex> guard(m_mutex);
    Waiter& w = m_waiters[self];
    w.inside = false;
    w.waitedSlice = true;
}

void SimScheduler::ClockRead() {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_waiters.find(std::this_thread::get_id());
    if (it != m_waiters.end()) it->second.holdsTime = false;
}

}  // namespace qxsim
