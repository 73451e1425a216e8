#pragma once
// Stand-in for the GNM service calls (and the two assistance entry points of location services)
// that the client server makes: records each call and answers with a scripted result. While it
// handles a stop it looks the handle up in the client table from another thread, as GNM's
// callbacks do, and notes whether that lookup was kept waiting.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gnsstest {

struct FakeGnmCall {
    std::string function;  // "start", "stop", or the Gnm_* name of any other call
    uint32_t handle;
    bool withTexts;
    std::string firstText;       // first of the three texts when given
    std::vector<uint32_t> args;  // the other arguments in order, each widened to u32
    std::vector<uint8_t> bytes;  // a frame passed by pointer
};

class FakeGnm {
public:
    static FakeGnm& Get();
    void reset();
    // Results of the next calls, in order; once used up, calls answer 0.
    void scriptStart(uint32_t result);
    void scriptStop(uint32_t result);
    // Result of the next calls of any other Gnm_* function, in order; then 0.
    void script(const std::string& function, uint32_t result);
    // The calls of one function only.
    std::vector<FakeGnmCall> callsOf(const std::string& function) const;
    // Callbacks handed over by the last calls that took one (null before).
    void* lastCallback(const std::string& function) const;
    // Called with the function's name during each call of the other Gnm_* functions, on the
    // caller's thread, to look at what the caller had done before the call.
    void watch(std::function<void(const std::string&)> watcher);
    uint32_t onCall(const std::string& function, uint32_t handle, std::vector<uint32_t> args,
                    void* callback = nullptr, std::vector<uint8_t> bytes = {});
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
    std::map<std::string, std::deque<uint32_t>> m_scripts;
    std::map<std::string, void*> m_callbacks;
    std::function<void(const std::string&)> m_watcher;
    bool m_lockedDuringCall = false;
};

}  // namespace gnsstest
