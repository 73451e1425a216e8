#pragma once
// Stand-in for the GNSS manager's side of the chip link: the start, stop and hardware-status
// callbacks record what the HAL reports, and the HAL module runs alone in the messaging service.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "AgpsFsm.h"
#include "HalModule.h"

namespace gnsstest {

struct StartCall {
    uint32_t type;
    HalRevisionInfo rev;    // type 0 or 1 with tag 3
    HalStartResult result;  // type 2, or type 0 with tag 2
    bool isRevision;
};

class ToyGnm {
public:
    static ToyGnm& Get() {
        static ToyGnm g;
        return g;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_starts.clear();
        m_stops.clear();
        m_hw.clear();
    }
    static void StartCb(uint32_t type, void* record) {
        ToyGnm& g = Get();
        StartCall c{};
        c.type = type;
        uint32_t tag = 0;
        if (record != nullptr) memcpy(&tag, record, sizeof tag);
        c.isRevision = type != HAL_CB_START_RESULT && tag == HAL_REV_INFO_TAG;
        if (c.isRevision)
            memcpy(&c.rev, record, sizeof c.rev);
        else if (record != nullptr)
            memcpy(&c.result, record, sizeof c.result);
        std::lock_guard<std::mutex> lock(g.m_mutex);
        g.m_starts.push_back(c);
        g.m_cv.notify_all();
    }
    static void StopCb(uint32_t type, void* record) {
        ToyGnm& g = Get();
        uint32_t v = 0;
        if (record != nullptr) memcpy(&v, record, sizeof v);
        std::lock_guard<std::mutex> lock(g.m_mutex);
        g.m_stops.push_back(type << 16 | v);
        g.m_cv.notify_all();
    }
    static void HwCb(uint32_t state) {
        ToyGnm& g = Get();
        std::lock_guard<std::mutex> lock(g.m_mutex);
        g.m_hw.push_back(state);
        g.m_cv.notify_all();
    }
    std::vector<StartCall> waitStarts(size_t n, uint32_t ms) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_starts.size() >= n; });
        return m_starts;
    }
    // Stop reports as type << 16 | value.
    std::vector<uint32_t> waitStops(size_t n, uint32_t ms) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stops.size() >= n; });
        return m_stops;
    }
    std::vector<uint32_t> waitHw(size_t n, uint32_t ms) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_hw.size() >= n; });
        return m_hw;
    }

    // Runs the HAL module alone in the messaging service.
    static bool SpawnHal() {
        static const AgpsFsmEntry table[] = {
            {0xAE, HAL_MODULE_ID, aHalState, Hal_ModuleInit, Hal_DeInit, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        return AgpsSpawnFsm(table) == 1;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<StartCall> m_starts;
    std::vector<uint32_t> m_stops;
    std::vector<uint32_t> m_hw;
};

}  // namespace gnsstest
