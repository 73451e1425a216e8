// The ISP step with the lens-shading table carried over and kept in the SPI backup sector.
#include <cstdio>
#include <cstring>

#include "QXFirmwareUpdate.h"
#include "Updater.h"
#include "UpdaterMessages.h"

using flashkit::Form;
using flashkit::FormatMessage;
using flashkit::When;

namespace {

constexpr uint32_t kLscSize = CQX7Firmware::kLscSize;

// The lens-shading backup prints in every mode.
#define QX_LSC_INFO(text, ...) \
    QX_REPORT_TEXT(text, true, getInfo, Form::E, When::Always, __VA_ARGS__)

bool lsc_backup_isp_to_spi(CQX7Firmware* writer, unsigned char* table, char* message) {
    uint8_t backup[kLscSize] = {};
    writer->ReadLscBackup(backup);
    QX_LSC_INFO(message, "LSC on ISP device is valid, checking backup on SPI: %x,%x,%x,%x\n",
                backup[0], backup[1], backup[2], backup[3]);
    if (std::memcmp(table, backup, kLscSize) == 0) {
        QX_LSC_INFO(message,
                    "LSC on ISP and its backup on SPI are same. No backup change is required.\n");
        return true;
    }
    QX_LSC_INFO(message,
                "LSC on ISP and its backup on SPI are out of sync. Making backup to SPI ...\n");
    if (writer->WriteLscBackup(table)) {
        QX_LSC_INFO(message, "ISP LSC backup to SPI succeeded.\n");
        return true;
    }
    QX_LSC_INFO(message, "ISP LSC backup to SPI failed.\n");
    return false;
}

}  // namespace

namespace flashkit {

void Updater::IspStep() {
    QX_INFO(m_run, Form::D, When::Always, "Starting ISP firmware update.");
    m_isp = std::make_unique<CIspImage>(m_transport.get(), &m_callback, m_package.get());
    if (!m_isp->LoadFromFile(m_run.options.ispPath)) {
        QX_ERROR(m_run, Form::C, When::Always, "Failed to create ISP firmware image.");
        m_run.SetResult(kResultFile);
        m_isp.reset();
        return;
    }
    uint8_t device[kLscSize] = {};
    uint8_t backup[kLscSize] = {};
    bool uploaded = false;
    const auto usable = [](const uint8_t* t) {
        return CQX7Firmware::IsLscValid(t) && !CQX7Firmware::IsLscUncalibrated(t) &&
               !CQX7Firmware::IsLscBlank(t);
    };
    m_run.written = true;
    if (m_ispStatus == 1 || m_ispStatus == 2) {
        // The camera's own table must be known before its flash is erased: without it the
        // calibration would be lost with the upload.
        const bool read = m_isp->ReadLsc(device);
        QX_INFO(m_run, Form::E, When::Always, "LSC on ISP device: %x,%x,%x,%x\n", device[0],
                device[1], device[2], device[3]);
        if (!read) {
            QX_ERROR(m_run, Form::E, When::Always,
                     "LSC on ISP device could not be read; the ISP is left as it is.\n");
        } else if (CQX7Firmware::IsLscValid(device)) {
            if (lsc_backup_isp_to_spi(m_writer.get(), device, m_run.message)) {
                uploaded = m_isp->Upload(device);
            } else {
                QX_ERROR(m_run, Form::E, When::Always,
                         "LSC backup could not be written; the ISP is left as it is.\n");
            }
        } else {
            m_writer->ReadLscBackup(backup);
            if (CQX7Firmware::IsLscBlank(device)) {
                QX_INFO(
                    m_run, Form::E, When::Always,
                    "LSC on ISP device is not calibrated, checking backup on SPI: %x,%x,%x,%x\n",
                    backup[0], backup[1], backup[2], backup[3]);
            } else {
                QX_INFO(m_run, Form::E, When::Always,
                        "LSC on ISP device is invalid, checking backup on SPI: %x,%x,%x,%x\n",
                        backup[0], backup[1], backup[2], backup[3]);
            }
            if (usable(backup)) {
                QX_INFO(m_run, Form::E, When::Always,
                        "ISP LSC backup from SPI looks valid, uploading FW and LSC to ISP ...\n");
                uploaded = m_isp->Upload(backup);
            } else {
                QX_INFO(m_run, Form::E, When::Always,
                        "No valid ISP LSC backup found on SPI, uploading FW to ISP with LSC as is. "
                        "Please redo LSC calibration for better performance.\n");
                uploaded = m_isp->Upload(device);
            }
        }
    } else if (m_ispStatus == 0) {
        QX_INFO(m_run, Form::E, When::Always,
                "ISP in initializing state, FW/LSC likely corrupted, restoring from backup ...\n");
        m_writer->ReadLscBackup(backup);
        QX_INFO(m_run, Form::E, When::Always, "LSC backup on SPI: %x,%x,%x,%x\n", backup[0],
                backup[1], backup[2], backup[3]);
        if (usable(backup)) {
            QX_INFO(m_run, Form::E, When::Always,
                    "ISP LSC backup from SPI looks valid, uploading FW and LSC to ISP ...\n");
            uploaded = m_isp->Upload(backup);
        } else {
            QX_INFO(m_run, Form::E, When::Always,
                    "No valid ISP LSC backup found on SPI, uploading FW to ISP. The web cam will "
                    "run with default LSC. Please redo LSC calibration for better performance.\n");
            uploaded = m_isp->Upload(nullptr);
        }
    }
    DisarmLatch();
    if (uploaded) {
        QX_INFO(m_run, Form::C, When::Always, "ISP firmware update succeeded.");
        m_run.SetResult(kResultSuccess);
    } else {
        QX_ERROR(m_run, Form::C, When::Always, "ISP firmware update failed.");
        m_run.SetResult(kResultFailed);
    }
    m_isp.reset();
}

}  // namespace flashkit

void lsc_dump(char* message, const unsigned char* table) {
    for (uint32_t i = 0; i < kLscSize; ++i) {
        if (i % 16 == 0) {
            FormatMessage(message, "\n");
            LOG4CXX_INFO(flashkit::RunLogger(), message);
            std::printf("%s", message);
        }
        FormatMessage(message, "%02hhX ", table[i]);
        LOG4CXX_INFO(flashkit::RunLogger(), message);
        std::printf("%s", message);
    }
}
