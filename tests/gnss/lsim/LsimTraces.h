#pragma once
// Every severity of LSIM's and the OS module's traces, captured.
#include <algorithm>
#include <string>

#include "LbsOsaTrace.h"
#include "TraceCapture.h"

namespace lsimtest {

class LsimTraces : public qxtest::TraceCapture {
public:
    LsimTraces() {
        for (uint8_t module : {uint8_t(LBS_OSA_TRACE_MOD_LSIM), uint8_t(LBS_OSA_TRACE_MOD_OSAL)}) {
            LbsOsaTraceModuleCfg cfg{};
            LbsOsaTrace_GetModuleConfig(&cfg, module);
            cfg.severity = 0xFF;
            LbsOsaTrace_UpdateModuleConfig(module, &cfg);
        }
    }
    bool has(uint8_t module, const std::string& text) const {
        const auto t = texts(module);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    bool lsim(const std::string& text) const { return has(LBS_OSA_TRACE_MOD_LSIM, text); }
};

}  // namespace lsimtest
