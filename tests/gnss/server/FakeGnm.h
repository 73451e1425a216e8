#pragma once
// Stand-in for the GNM service calls the client server makes: records each call and answers
// with a scripted result. While it handles a stop it looks the handle up in the client table
// from another thread, as GNM's callbacks do, and notes whether that lookup was kept waiting.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace gnsstest {

struct FakeGnmCall {
    std::string function;  // "start" or "stop"
    uint32_t handle;
    bool withTexts;
    std::string firstText;  // first of the three texts when given
};

class FakeGnm {
public:
    static FakeGnm& Get();
    void reset();
    // Results of the next calls, in order; once used up, calls answer 0.
    void scriptStart(uint32_t result);
    void scriptStop(uint32_t result);
    std::vector<FakeGnmCall> calls() const;
    std::vector<uint32_t> stoppedHandles() const;
    // True when a lookup in the client table had to wait for a service call to return.
    bool tableLockedDuringCall() const;

    uint32_t onStart(uint32_t handle, const void* texts);
    uint32_t onStop(uint32_t handle);

private:
    mutable std::mutex m_mutex;
    std::vector<FakeGnmCall> m_calls;
    std::deque<uint32_t> m_start, m_stop;
    bool m_lockedDuringCall = false;
};

}  // namespace gnsstest
