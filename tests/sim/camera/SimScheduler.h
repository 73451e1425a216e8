#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "SimClock.h"
#include "SimStream.h"

namespace qxsim {

// Moves an event-driven bus clock on. Simulated time moves only when the device has nothing left
// to do at the present time: every streaming node's reader waits (in select with nothing to read,
// or in a pause), and no test holds the device busy. Time then goes to the earliest deadline of
// the waiting threads, so what a test sees does not depend on how soon the machine runs them.
// A thread that returns from a timed wait holds time back until it reads the clock.
// Selects only time out when no timed wait comes due first or at the same time, so that a first
// frame signalled just before the start's deadline is never overtaken by an idle reader. Each
// move follows one short real slice of waiting, so idle readers do not spin.
class SimScheduler : public std::enable_shared_from_this<SimScheduler> {
public:
    // While a hold lives the device counts as busy and time stands still: for a test thread that
    // does the camera's part while the transport waits.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<SimScheduler> scheduler);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<SimScheduler> m_scheduler;
    };

    explicit SimScheduler(SimClock& clock);
    SimScheduler(const SimScheduler&) = delete;
    SimScheduler& operator=(const SimScheduler&) = delete;

    Hold KeepBusy();

    // A thread of the camera itself (one that sends frames on its own): time moves only while it
    // waits, so that what it does at a deadline happens before time moves past it.
    void AddDeviceThread(std::thread::id thread);
    void RemoveDeviceThread(std::thread::id thread);
    // The stream was switched on: time waits until its reader has come and waits too.
    void StreamOn(const std::shared_ptr<SimStream>& stream);
    // The calling thread reads the frames of a stream that was switched on.
    void NoteReader(const SimStream& stream);
    // A select of the calling thread on the stream, which showed seenChanges and had nothing to
    // read: waits a slice for a change, then moves the clock to deadlineNs (monotonic) when it
    // may.
    void WaitSelect(SimStream& stream, uint64_t seenChanges, int64_t deadlineNs);
    // A timed wait until deadlineNs (monotonic), entered with lock held and the caller's
    // condition false: moves the clock to the deadline when it may, else waits one slice on cond.
    // Until its thread reads the clock again, no other thread moves time past its deadline.
    void WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                   int64_t deadlineNs);
    // The calling thread has read the clock.
    void ClockRead();
    // The thread has ended (called as it ends).
    void ThreadEnded(std::thread::id thread);

private:
    struct Waiter {
        enum Kind { kNone, kSelect, kTimed };
        Kind kind = kNone;
        bool inside = false;     // blocked in its wait now
        bool holdsTime = false;  // a timed wait returned and its thread has not read the clock
        int64_t deadline = 0;
        bool waitedSlice = false;  // a whole slice of its timed wait has passed
    };
    struct Reader {
        std::shared_ptr<SimStream> stream;
        bool known = false;
        bool gone = false;
        std::thread::id thread;
    };

    void WatchThreadLocked();
    bool IdleLocked() const;
    bool MayMoveToLocked(std::thread::id self, int64_t deadlineNs, bool select) const;

    SimClock& m_clock;
    std::mutex m_mutex;
    int m_holds = 0;
    std::map<std::thread::id, Waiter> m_waiters;
    std::map<const SimStream*, Reader> m_streams;
    std::set<std::thread::id> m_deviceThreads;
};

}  // namespace qxsim
