#include "SimExtensionUnit.h"

#include <cerrno>
#include <cstring>

#include "SimCameraDevice.h"

namespace qxsim {

namespace {
constexpr uint8_t kCommand = 1;
constexpr uint8_t kLastError = 12;
constexpr uint8_t kReset = 16;
constexpr uint8_t kClock = 23;
}  // namespace

SimExtensionUnit::SimExtensionUnit(bool extendedExposure) {
    struct Row {
        uint8_t selector;
        uint16_t size;
        bool readable, writable;
    };
    const uint16_t exposureSize = extendedExposure ? 8 : 4;
    const Row rows[] = {
        {1, 256, true, true}, {3, 1, true, true},    {4, 4, true, true},
        {5, 4, true, true},   {6, 12, true, true},   {7, 1, true, true},
        {8, 1, true, true},   {9, 4, true, true},    {10, 40, true, true},
        {12, 1, true, false}, {13, 1, true, true},   {14, exposureSize, true, true},
        {15, 28, true, true}, {16, 1, false, true},  {17, exposureSize, true, true},
        {18, 1, true, true},  {19, 4, true, true},   {20, 4, true, false},
        {21, 20, true, true}, {22, 20, true, true},  {23, 8, true, false},
        {24, 1, true, false}, {25, 156, true, true}, {26, 1, true, true},
    };
    for (const Row& r : rows) {
        Selector& s = m_selectors[r.selector];
        s.size = r.size;
        s.readable = r.readable;
        s.writable = r.writable;
        s.value.assign(r.size, 0);
    }
}

void SimExtensionUnit::ReportAfterWrites(uint8_t selector, uint8_t code, uint32_t count) {
    m_reports[selector] = {code, count};
}

void SimExtensionUnit::FailReads(uint8_t selector, uint32_t count) {
    m_readFailures[selector] = count;
}

SimExtensionUnit::Selector* SimExtensionUnit::Find(uint8_t selector) {
    auto it = m_selectors.find(selector);
    return it == m_selectors.end() ? nullptr : &it->second;
}

void SimExtensionUnit::RefuseWrites(uint8_t selector, uint8_t code, uint32_t count) {
    m_refusals[selector] = {code, count};
}

int SimExtensionUnit::Query(SimCameraDevice& device, uint8_t selector, uint8_t query, uint16_t size,
                            uint8_t* data, bool* isCommand) {
    *isCommand = false;
    Selector* s = Find(selector);
    if (!s) return ENOENT;
    if (query != kGetCur && query != kSetCur) return EINVAL;
    if (size != s->size) return ENOBUFS;
    if ((query == kGetCur && !s->readable) || (query == kSetCur && !s->writable)) {
        return EBADRQC;
    }
    if (!data) return EFAULT;

    if (query == kSetCur) {
        auto refusal = m_refusals.find(selector);
        if (refusal != m_refusals.end() && refusal->second.remaining > 0) {
            m_lastError = refusal->second.code;
            if (--refusal->second.remaining == 0) m_refusals.erase(refusal);
            return EPIPE;
        }
        m_lastError = 0;
        auto report = m_reports.find(selector);
        if (report != m_reports.end() && report->second.remaining > 0) {
            m_lastError = report->second.code;
            if (--report->second.remaining == 0) m_reports.erase(report);
        }
        if (selector == kCommand) {
            return device.Channel().Write(device, data, isCommand) ? 0 : EPIPE;
        }
        std::memcpy(s->value.data(), data, size);
        if (selector == kReset && data[0] == 1) device.Reset();
        return 0;
    }

    auto failure = m_readFailures.find(selector);
    if (failure != m_readFailures.end() && failure->second > 0) {
        if (--failure->second == 0) m_readFailures.erase(failure);
        return EPIPE;
    }
    switch (selector) {
        case kCommand:
            return device.Channel().Read(data) ? 0 : EPIPE;
        case kLastError:
            data[0] = m_lastError;
            return 0;
        case kClock: {
            std::memset(data, 0, size);
            const uint32_t ticks = device.ClockTicks();
            for (int i = 0; i < 4; ++i) data[4 + i] = uint8_t(ticks >> (8 * i));
            return 0;
        }
        default:
            std::memcpy(data, s->value.data(), size);
            return 0;
    }
}

}  // namespace qxsim
