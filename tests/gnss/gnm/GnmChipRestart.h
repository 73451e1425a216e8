#pragma once
// A chip reset as GNM lives it when the test stands in for the chip link: the fatal hardware
// status, then the link's stop and start reports through GNM's callbacks. The restart restores
// the non-volatile data, so GNM's NV and calibration directories point into a directory of the
// test's own for as long as this object lives.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "HalTypes.h"
#include "gnm03HwStatus.h"
#include "gnm12NvDir.h"

namespace gnmtest {

class GnmChipRestart {
public:
    GnmChipRestart() {
        char tmpl[] = "/tmp/gnmrestart.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        m_dir = tmpl;
        Gnm12_00SetNVDir(m_dir.c_str(), uint32_t(m_dir.size()));
        Gnm12_02SetCalibDir(m_dir.c_str(), uint32_t(m_dir.size()));
    }
    ~GnmChipRestart() {
        // Not through the setters: they would create the default directories on this machine.
        memset(g_NVDir, 0, sizeof g_NVDir);
        memcpy(g_NVDir, GNM_DEFAULT_NV_DIR_TEXT, sizeof GNM_DEFAULT_NV_DIR_TEXT);
        memset(g_CalibDir, 0, sizeof g_CalibDir);
        memcpy(g_CalibDir, GNM_DEFAULT_CALIB_DIR_TEXT, sizeof GNM_DEFAULT_CALIB_DIR_TEXT);
        memset(&g_ResetInfo, 0, sizeof g_ResetInfo);
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    GnmChipRestart(const GnmChipRestart&) = delete;
    GnmChipRestart& operator=(const GnmChipRestart&) = delete;
    bool ok() const { return !m_dir.empty(); }
    // The directory GNM's NV and calibration directories name.
    const std::string& dir() const { return m_dir; }

    // The chip reports a hardware failure: GNM stops the link and enters Reset.
    static void Fail() { Gnm_HardwareStatusNotif(4); }
    // The link reports its stop (GNM then starts it again), then its start: GNM takes a start
    // report only once it has handled the stop, so the test lets it do so in between.
    static void Stopped() {
        uint32_t stopped = HAL_STOP_RESULT_VALUE;
        Gnm_HalStopCnf(HAL_CB_STOP_RESULT, &stopped);
    }
    static void Started() {
        uint32_t result[2] = {HAL_START_OK, 0};
        Gnm_HalStartCnf(HAL_CB_START_RESULT, result);
    }

private:
    std::string m_dir;
};

}  // namespace gnmtest
