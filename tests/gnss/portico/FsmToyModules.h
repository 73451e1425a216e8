#pragma once
// Two toy modules (0x90 and 0x91) for the messaging tests: they record what their handlers see,
// can be held inside a handler, and have a second state table to test transitions.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "AgpsFsm.h"

namespace toyfsm {

constexpr uint8_t kModA = 0x90;
constexpr uint8_t kModB = 0x91;
constexpr AgpsMsgId kData = 0x900103;
constexpr AgpsMsgId kGoB = 0x900203;
constexpr AgpsMsgId kGoBUnflagged = 0x900303;
constexpr AgpsMsgId kGoA = 0x900403;
constexpr AgpsMsgId kHold = 0x900503;       // handler waits until released
constexpr AgpsMsgId kStopTimer = 0x900603;  // handler stops kTimerA
constexpr AgpsMsgId kUnlisted = 0x90FF03;
constexpr AgpsMsgId kTimerA = 0x900106;
constexpr AgpsMsgId kTimerB = 0x910106;
constexpr AgpsMsgId kDataB = 0x910103;

struct ToyMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t sender;
    uint32_t seq;
};

// What one handler call saw.
struct Seen {
    char table;  // 'A' state A, 'B' state B, 'D' default row, 'T' timer
    uint8_t module;
    AgpsMsgId holderId;
    AgpsFsmMsgHdr hdr;
    uint32_t sender;
    uint32_t seq;
    pthread_t thread;
    std::chrono::steady_clock::time_point at;
};

struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Seen> seen;
    std::atomic<int> inHandler{0};
    std::atomic<int> maxInHandler{0};
    bool holdReleased = false;
    bool holding = false;
    std::vector<uint8_t> initOrder;
    pthread_t initThread[2];
    pthread_t deinitThread[2];
    int deinitCount = 0;

    void Add(const Seen& s) {
        std::lock_guard<std::mutex> lock(mu);
        seen.push_back(s);
        cv.notify_all();
    }
    // Waits until pred() holds (checked under the lock), at most the time given.
    template <class Pred>
    bool WaitUntil(Pred pred, int ms = 2000) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
    size_t Count(char table, AgpsMsgId id) {
        std::lock_guard<std::mutex> lock(mu);
        size_t n = 0;
        for (const Seen& s : seen) n += (s.table == table && s.holderId == id) ? 1 : 0;
        return n;
    }
    void ReleaseHold() {
        std::lock_guard<std::mutex> lock(mu);
        holdReleased = true;
        cv.notify_all();
    }
};

extern Recorder* g_Rec;

extern const AgpsFsmStateRow a_ToyStateA[];
extern const AgpsFsmStateRow a_ToyStateB[];
extern const AgpsFsmStateRow a_ToyNoDefault[];

// Posts a ToyMsg allocated the way locatord allocates payloads.
uint8_t Post(uint8_t src, uint8_t dst, AgpsMsgId id, uint32_t sender = 0, uint32_t seq = 0);

void InitA();
void InitB();
void DeInitA();
void DeInitB();

}  // namespace toyfsm
