#include "FakeGnm.h"

#include <chrono>
#include <cstring>
#include <future>

#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnssServer03ClientDB.h"
#include "lsim04asst.h"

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
    m_scripts.clear();
    m_callbacks.clear();
    m_watcher = nullptr;
}

void FakeGnm::watch(std::function<void(const std::string&)> watcher) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watcher = std::move(watcher);
}

void FakeGnm::script(const std::string& function, uint32_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[function].push_back(result);
}

std::vector<FakeGnmCall> FakeGnm::callsOf(const std::string& function) const {
    std::vector<FakeGnmCall> out;
    for (const FakeGnmCall& c : calls())
        if (c.function == function) out.push_back(c);
    return out;
}

void* FakeGnm::lastCallback(const std::string& function) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_callbacks.find(function);
    return it == m_callbacks.end() ? nullptr : it->second;
}

uint32_t FakeGnm::onCall(const std::string& function, uint32_t handle, std::vector<uint32_t> args,
                         void* callback, std::vector<uint8_t> bytes) {
    std::function<void(const std::string&)> watcher;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        watcher = m_watcher;
    }
    if (watcher) watcher(function);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({function, handle, false, {}, std::move(args), std::move(bytes)});
    if (callback != nullptr) m_callbacks[function] = callback;
    auto& q = m_scripts[function];
    if (q.empty()) return 0;
    const uint32_t r = q.front();
    q.pop_front();
    return r;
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
    FakeGnmCall call{"start", handle, texts != nullptr, {}, {}, {}};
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
    m_calls.push_back({"stop", handle, false, {}, {}, {}});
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

// The other Gnm_* calls the server makes: every function of each GNM object file the server
// uses is here, so that none of those objects is linked in beside the stand-ins. (The test mode,
// host capability and calibration calls are GNM's own: the configuration rows link GNM's state
// tables, which need them; they post to the stand-in GNM module of the row tests.)
namespace {
using gnsstest::FakeGnm;
void* Ptr(GnmFixCb cb) {
    return reinterpret_cast<void*>(cb);
}
std::vector<uint32_t> ParamArgs(const PositioningParams& p) {
    return {p.v_Timeout,  p.v_AgeLimit,      p.v_FixInterval,   p.v_StartTime,
            p.v_StopTime, p.v_NumberOfFixes, p.v_HorizAccuracy, p.v_VertAccuracy};
}
}  // namespace

uint32_t Gnm_RegisterPeriodicFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                 uint16_t nmeaMask, uint32_t fixRate) {
    return FakeGnm::Get().onCall("Gnm_RegisterPeriodicFix", handle, {outputType, nmeaMask, fixRate},
                                 Ptr(callback));
}

uint32_t Gnm_RegisterPeriodicFix2(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                  uint16_t nmeaMask, PositioningParams params) {
    std::vector<uint32_t> args = {outputType, nmeaMask};
    for (uint32_t v : ParamArgs(params)) args.push_back(v);
    return FakeGnm::Get().onCall("Gnm_RegisterPeriodicFix2", handle, args, Ptr(callback));
}

uint32_t Gnm_RegisterSingleShotFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                   uint16_t nmeaMask, uint32_t timeout, uint16_t horAcc,
                                   uint16_t verAcc, uint32_t ageLimit) {
    return FakeGnm::Get().onCall("Gnm_RegisterSingleShotFix", handle,
                                 {outputType, nmeaMask, timeout, horAcc, verAcc, ageLimit},
                                 Ptr(callback));
}

uint32_t Gnm_RegisterFix(uint32_t handle, GnmFixCb callback, uint8_t outputType, uint16_t nmeaMask,
                         uint32_t fixRate, uint32_t timeout, uint16_t horAcc, uint16_t verAcc,
                         uint32_t ageLimit) {
    return FakeGnm::Get().onCall("Gnm_RegisterFix", handle,
                                 {outputType, nmeaMask, fixRate, timeout, horAcc, verAcc, ageLimit},
                                 Ptr(callback));
}

uint32_t Gnm_ReqPeriodicUpdates(uint32_t handle, GnmUpdateCb callback, uint8_t outputRequest,
                                uint16_t updateSelection, PositioningParams params) {
    std::vector<uint32_t> args = {outputRequest, updateSelection};
    for (uint32_t v : ParamArgs(params)) args.push_back(v);
    return FakeGnm::Get().onCall("Gnm_ReqPeriodicUpdates", handle, args,
                                 reinterpret_cast<void*>(callback));
}

uint32_t Gnm_SetBatteryStatus(uint32_t batteryLevel, uint32_t chargingMode) {
    return FakeGnm::Get().onCall("Gnm_SetBatteryStatus", 0, {batteryLevel, chargingMode});
}

uint32_t Gnm_SetHostPowerStatus(uint32_t hostPower) {
    return FakeGnm::Get().onCall("Gnm_SetHostPowerStatus", 0, {hostPower});
}

void Gnm_EnableGnssPositioning(void) {
    FakeGnm::Get().onCall("Gnm_EnableGnssPositioning", 0, {});
}

void Gnm_DisableGnssPositioning(void) {
    FakeGnm::Get().onCall("Gnm_DisableGnssPositioning", 0, {});
}

void Gnm_ClearGNSSCache(uint32_t fieldMask) {
    FakeGnm::Get().onCall("Gnm_ClearGNSSCache", 0, {fieldMask});
}

uint32_t Gnm_EventNotifRegisterReq(GnmEventNotifCb callback) {
    return FakeGnm::Get().onCall("Gnm_EventNotifRegisterReq", 0, {},
                                 reinterpret_cast<void*>(callback));
}

// The two assistance entry points of location services that the server calls: the record is
// kept byte for byte; the scripted result says whether it was posted (0: refused).
uint8_t GNS_AsstUtcRefTime(uint32_t source, const GnssUtcTime* p_Time) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p_Time);
    return uint8_t(FakeGnm::Get().onCall("GNS_AsstUtcRefTime", 0, {source}, nullptr,
                                         std::vector<uint8_t>(b, b + sizeof *p_Time)));
}

uint8_t GNS_AsstRefPos(int32_t session, uint32_t source, const GnssRefPosition* p_Pos,
                       uint8_t flag) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p_Pos);
    return uint8_t(FakeGnm::Get().onCall("GNS_AsstRefPos", 0, {uint32_t(session), source, flag},
                                         nullptr, std::vector<uint8_t>(b, b + sizeof *p_Pos)));
}
