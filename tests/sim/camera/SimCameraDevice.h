#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "InterfaceNames.h"
#include "SimCommandChannel.h"
#include "SimExtensionUnit.h"

namespace qxsim {

// One simulated camera: the state behind its three video interfaces that outlives any open
// file: extension unit, command channel, register spaces and versions.
class SimCameraDevice {
public:
    explicit SimCameraDevice(qx::CameraModel model, bool extendedExposure = true);

    qx::CameraModel Model() const { return m_model; }
    SimExtensionUnit& XU() { return m_xu; }
    SimCommandChannel& Channel() { return m_channel; }

    // Register spaces by the target code of word 1 (0x10 the device's own registers).
    std::map<uint32_t, uint32_t>& Registers(uint32_t target) { return m_registers[target]; }
    std::map<uint32_t, uint32_t>& ThirdRegisters() { return m_thirdRegisters; }
    std::map<uint32_t, uint32_t>& TolvarConstants() { return m_tolvarConstants; }

    // Firmware version text (at most 16 bytes) and ISP version reported by GetVersions.
    void SetVersions(const std::string& text, uint32_t isp);
    const uint8_t* VersionText() const { return m_versionText; }
    uint32_t IspVersion() const { return m_ispVersion; }

    // The camera's 32-bit tick counter; frames advance it while the reader threads run.
    uint32_t ClockTicks() const { return m_clockTicks; }
    void SetClockTicks(uint32_t ticks) { m_clockTicks = ticks; }
    // Moves the counter on by ticks (wrapping) and returns the new count.
    uint32_t AdvanceClock(uint32_t ticks) { return m_clockTicks.fetch_add(ticks) + ticks; }

    // The camera restarts and drops off the bus: every open file of its nodes is dead.
    void Reset();
    uint32_t Generation() const { return m_generation; }
    void CountRestart() { ++m_restarts; }
    uint32_t Restarts() const { return m_restarts; }
    // The camera starts its firmware again (reset or restart command): the boot handler, when
    // one is installed, decides what runs.
    void SetBootHandler(std::function<void(SimCameraDevice&)> handler) {
        m_bootHandler = std::move(handler);
    }
    void Boot() {
        if (m_bootHandler) m_bootHandler(*this);
    }

private:
    qx::CameraModel m_model;
    SimExtensionUnit m_xu;
    SimCommandChannel m_channel;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> m_registers;
    std::map<uint32_t, uint32_t> m_thirdRegisters;
    std::map<uint32_t, uint32_t> m_tolvarConstants;
    uint8_t m_versionText[16] = {};
    uint32_t m_ispVersion = 0;
    std::atomic<uint32_t> m_clockTicks{0};
    uint32_t m_generation = 0;
    uint32_t m_restarts = 0;
    std::function<void(SimCameraDevice&)> m_bootHandler;
};

}  // namespace qxsim
