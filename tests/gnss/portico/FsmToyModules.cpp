#include "FsmToyModules.h"

#include <cstring>
#include <thread>

#include "PorticoMem.h"

namespace toyfsm {

Recorder* g_Rec = nullptr;

namespace {

Seen Record(char table, AgpsFsmObject* obj) {
    Seen s{};
    s.table = table;
    s.module = obj->module;
    s.holderId = obj->msgId;
    if (obj->p_MsgData != nullptr) memcpy(&s.hdr, obj->p_MsgData, sizeof(s.hdr));
    if (obj->p_MsgData != nullptr && (obj->msgId & 0xFF) != 0x06) {  // timers: header only
        const ToyMsg* m = static_cast<const ToyMsg*>(obj->p_MsgData);
        s.sender = m->sender;
        s.seq = m->seq;
    }
    s.thread = pthread_self();
    s.at = std::chrono::steady_clock::now();
    return s;
}

// Counts handlers running at once for the module; a second one would show as 2.
struct InHandler {
    InHandler() {
        int now = ++g_Rec->inHandler;
        int prev = g_Rec->maxInHandler.load();
        while (now > prev && !g_Rec->maxInHandler.compare_exchange_weak(prev, now)) {
        }
        std::this_thread::yield();
    }
    ~InHandler() { --g_Rec->inHandler; }
};

const AgpsFsmStateRow* InStateA(AgpsFsmObject* obj) {
    InHandler guard;
    g_Rec->Add(Record('A', obj));
    return nullptr;
}

const AgpsFsmStateRow* InStateB(AgpsFsmObject* obj) {
    g_Rec->Add(Record('B', obj));
    return nullptr;
}

const AgpsFsmStateRow* DefaultRow(AgpsFsmObject* obj) {
    g_Rec->Add(Record('D', obj));
    return nullptr;
}

const AgpsFsmStateRow* TimerRow(AgpsFsmObject* obj) {
    g_Rec->Add(Record('T', obj));
    return nullptr;
}

const AgpsFsmStateRow* GoB(AgpsFsmObject* obj) {
    g_Rec->Add(Record('A', obj));
    return a_ToyStateB;
}

const AgpsFsmStateRow* GoA(AgpsFsmObject* obj) {
    g_Rec->Add(Record('B', obj));
    return a_ToyStateA;
}

const AgpsFsmStateRow* Hold(AgpsFsmObject* obj) {
    std::unique_lock<std::mutex> lock(g_Rec->mu);
    g_Rec->holding = true;
    g_Rec->cv.notify_all();
    g_Rec->cv.wait(lock, [] { return g_Rec->holdReleased; });
    g_Rec->holding = false;
    g_Rec->seen.push_back(Record('A', obj));
    g_Rec->cv.notify_all();
    return nullptr;
}

const AgpsFsmStateRow* StopTimer(AgpsFsmObject* obj) {
    AgpsFsmStopTimer(kTimerA);
    g_Rec->Add(Record('A', obj));
    return nullptr;
}

}  // namespace

const AgpsFsmStateRow a_ToyStateA[] = {
    {kData, InStateA, 0},
    {kGoB, GoB, AGPS_FSM_NEXT_STATE},
    {kGoBUnflagged, GoB, 0},
    {kHold, Hold, 0},
    {kStopTimer, StopTimer, 0},
    {kTimerA, TimerRow, 0},
    {kTimerB, TimerRow, 0},
    {kDataB, InStateA, 0},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, DefaultRow, 0},
};

const AgpsFsmStateRow a_ToyStateB[] = {
    {kData, InStateB, 0},
    {kGoA, GoA, AGPS_FSM_NEXT_STATE},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, DefaultRow, 0},
};

// The end row is followed by no default row: unlisted ids are dropped.
const AgpsFsmStateRow a_ToyNoDefault[] = {
    {kData, InStateA, 0},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {0, nullptr, 0},
};

uint8_t Post(uint8_t src, uint8_t dst, AgpsMsgId id, uint32_t sender, uint32_t seq) {
    ToyMsg* m = static_cast<ToyMsg*>(PORTICO_CALLOC(1, sizeof(ToyMsg)));
    if (m == nullptr) return 0;
    m->sender = sender;
    m->seq = seq;
    return AgpsSendFsmMsg(src, dst, id, m);
}

void InitA() {
    // Long enough that a second row started early would overtake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::lock_guard<std::mutex> lock(g_Rec->mu);
        g_Rec->initOrder.push_back(kModA);
        g_Rec->initThread[0] = pthread_self();
    }
    Post(kModA, kModA, kData, 0, 1);
}

void InitB() {
    std::lock_guard<std::mutex> lock(g_Rec->mu);
    g_Rec->initOrder.push_back(kModB);
    g_Rec->initThread[1] = pthread_self();
}

void DeInitA() {
    {
        std::lock_guard<std::mutex> lock(g_Rec->mu);
        g_Rec->deinitThread[0] = pthread_self();
        ++g_Rec->deinitCount;
    }
    Post(kModA, kModA, kData, 0, 99);  // still handled before the module stops
}

void DeInitB() {
    std::lock_guard<std::mutex> lock(g_Rec->mu);
    g_Rec->deinitThread[1] = pthread_self();
    ++g_Rec->deinitCount;
}

}  // namespace toyfsm
