#include "FakeGnm.h"

#include <chrono>
#include <cstring>
#include <future>

#include "gnm00ApiHandler.h"
#include "gnssServer03ClientDB.h"

namespace gnsstest {

FakeGnm& FakeGnm::Get() {
    static FakeGnm fake;
    return fake;
}

void FakeGnm::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_start.clear();
    m_stop.clear();
    m_lockedDuringCall = false;
}

void FakeGnm::scriptStart(uint32_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_start.push_back(result);
}

void FakeGnm::scriptStop(uint32_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop.push_back(result);
}

std::vector<FakeGnmCall> FakeGnm::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<uint32_t> FakeGnm::stoppedHandles() const {
    std::vector<uint32_t> out;
    for (const FakeGnmCall& c : calls())
        if (c.function == "stop") out.push_back(c.handle);
    return out;
}

bool FakeGnm::tableLockedDuringCall() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lockedDuringCall;
}

uint32_t FakeGnm::onStart(uint32_t handle, const void* texts) {
    std::lock_guard<std::mutex> lock(m_mutex);
    FakeGnmCall call{"start", handle, texts != nullptr, {}};
    if (texts != nullptr) {
        const GnmClientTexts* t = static_cast<const GnmClientTexts*>(texts);
        call.firstText.assign(t->texts[0], strnlen(t->texts[0], sizeof t->texts[0]));
    }
    m_calls.push_back(call);
    if (m_start.empty()) return 0;
    const uint32_t r = m_start.front();
    m_start.pop_front();
    return r;
}

uint32_t FakeGnm::onStop(uint32_t handle) {
    // The lookup GNM's thread would make for a callback of this session.
    static std::vector<std::future<void>> lookups;
    auto lookup = std::async(std::launch::async, [handle] {
        int32_t fd = -1;
        uint32_t requestId = 0;
        GnssServer03_06FindClientFdReqId(handle, &fd, &requestId, nullptr);
    });
    const bool waited = lookup.wait_for(std::chrono::seconds(2)) != std::future_status::ready;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (waited) {
        m_lockedDuringCall = true;
        lookups.push_back(std::move(lookup));  // finishes once the caller lets the table go
    }
    m_calls.push_back({"stop", handle, false, {}});
    if (m_stop.empty()) return 0;
    const uint32_t r = m_stop.front();
    m_stop.pop_front();
    return r;
}

}  // namespace gnsstest

uint32_t Gnm_ServiceStartReq(uint32_t handle, const GnmClientTexts* texts) {
    return gnsstest::FakeGnm::Get().onStart(handle, texts);
}

uint32_t Gnm_ServiceStopReq(uint32_t handle) {
    return gnsstest::FakeGnm::Get().onStop(handle);
}
