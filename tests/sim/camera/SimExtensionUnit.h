#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace qxsim {

class SimCameraDevice;

// Extension unit 2 of the camera's Left-Right interface: selectors with fixed payload sizes and
// access rights, the last-error code of selector 12, the reset of selector 16, the camera clock
// of selector 23 and the command channel of selector 1. Queries fail with the errno that the
// kernel driver gives for the same mistake.
class SimExtensionUnit {
public:
    static constexpr uint8_t kUnit = 2;
    static constexpr uint8_t kGetCur = 0x81;
    static constexpr uint8_t kSetCur = 0x01;

    struct Selector {
        uint16_t size = 0;
        bool readable = false;
        bool writable = false;
        std::vector<uint8_t> value;
    };

    // extendedExposure: firmware whose exposure and gain selectors carry frame rate and value.
    explicit SimExtensionUnit(bool extendedExposure = true);

    // 0 when done, else the errno of the failed query. isCommand is set when a selector-1 write
    // was taken as a new command.
    int Query(SimCameraDevice& device, uint8_t selector, uint8_t query, uint16_t size,
              uint8_t* data, bool* isCommand);

    // The camera refuses the next count writes of the selector and reports code in selector 12.
    void RefuseWrites(uint8_t selector, uint8_t code, uint32_t count = 1);
    // The camera takes the next count writes of the selector but reports code in selector 12,
    // as it does for a value it accepted and then found out of range.
    void ReportAfterWrites(uint8_t selector, uint8_t code, uint32_t count = 1);
    // The next count reads of the selector fail.
    void FailReads(uint8_t selector, uint32_t count = UINT32_MAX);

    Selector* Find(uint8_t selector);
    uint8_t LastError() const { return m_lastError; }
    void SetLastError(uint8_t code) { m_lastError = code; }

private:
    struct Refusal {
        uint8_t code;
        uint32_t remaining;
    };

    std::map<uint8_t, Selector> m_selectors;
    std::map<uint8_t, Refusal> m_refusals;
    std::map<uint8_t, Refusal> m_reports;
    std::map<uint8_t, uint32_t> m_readFailures;
    uint8_t m_lastError = 0;
};

}  // namespace qxsim
