#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FirmwarePackage.h"
#include "FlashAccess.h"
#include "FlashPackageDevice.h"
#include "IspImage.h"
#include "KeyBlock.h"
#include "QX7Firmware.h"
#include "QXFirmwareUpdate.h"
#include "QXUVC.h"
#include "TolvarImage.h"
#include "UpdaterRun.h"
#include "UpdaterVersion.h"

namespace flashkit {

struct TransportDeleter {
    void operator()(QXUVC* transport) const { DeleteQXUVC(transport); }
};

enum class Road { None, Refused, Signed, Plain, Migration };

// Everything after the options and the log set-up.
class Updater {
public:
    Updater(Run& run, const KeyBlock& key, const char* backupDirectory)
        : m_run(run), m_key(key), m_backupDirectory(backupDirectory ? backupDirectory : "") {}
    ~Updater() {
        // Released in the order the run made them, last first.
        m_tolvar.reset();
        m_recovery.reset();
        m_isp.reset();
        m_writer.reset();
        m_package.reset();
        m_device.reset();
        m_flash.reset();
        m_transport.reset();
    }
    void Go();

private:
    bool FindAndOpen();
    bool CheckFiles();
    bool Versions();
    bool Admission();
    bool ChooseRoad();
    // False when the run ends here.
    bool CheckBackupDirectory();
    // What the depth-chip step would find at its backup's name (see CTolvarImage::FindBackup).
    TolvarBackupState FindBackup(std::string* path, std::string* reason);
    bool CameraDataFound(bool directoryUsable, const std::string& reason, TolvarBackupState state,
                         const std::string& path);
    void IspStep();
    void FirmwareStep();
    bool SignedRoad();
    bool MigrationRoad();
    bool PlainRoad();
    // The migration road's check of the application image's signatures.
    bool SignaturesMatch();
    bool WriteApplication();
    bool FirmwareUpdateInterrupted();
    // A whole set of signatures read from the camera signs its application partition's digests.
    bool SignApplicationPartition(const uint8_t* signatures);
    bool TolvarUpdateInterrupted();
    void TolvarStep();
    void Restart();
    void Release() {
        m_package.reset();
        m_device.reset();
        m_flash.reset();
        m_transport.reset();
    }
    void DisarmLatch() {
        if (m_flash) m_flash->ClearWriteLatch();
    }
    // Loads the application image into the application writer; failure is the road's message.
    bool LoadApplication(bool uncommitted, const char* failure);

    Run& m_run;
    const KeyBlock& m_key;
    std::string m_backupDirectory;
    QXFirmwareUpdateCallback m_callback;
    std::unique_ptr<QXUVC, TransportDeleter> m_transport;
    std::unique_ptr<CFlashAccess> m_flash;
    std::unique_ptr<FlashPackageDevice> m_device;
    std::unique_ptr<CFirmwarePackage> m_package;
    std::unique_ptr<CQX7Firmware> m_writer;
    std::unique_ptr<CIspImage> m_isp;
    std::unique_ptr<CQX7Firmware> m_recovery;
    std::unique_ptr<CTolvarImage> m_tolvar;

    uint8_t m_moduleType = 0;
    bool m_hasIsp = false;
    int m_ispStatus = -1;
    char m_fileFirmware[32] = {};
    char m_fileRecovery[32] = {};
    char m_fileTolvar[32] = {};
    char m_fileIsp[32] = {};
    Version m_f, m_t, m_i, m_d, m_e;
    uint32_t m_fileIspVersion = 0;
    uint32_t m_deviceIspVersion = 0;
    int m_comparison = 0;
    // A signed write was cut short before its signatures were whole: older than the file.
    bool m_firmwareInterrupted = false;
    // The camera shows no depth-chip version, or its last depth-chip update was cut short:
    // older than any file's.
    bool m_tolvarMissing = false;
    // "-force" goes on without a usable backup of the camera's data: why none was usable. A
    // damaged backup that the depth-chip step sets aside and replaces with its own.
    std::string m_tolvarDataLost;
    std::string m_unusableBackup;
    Road m_road = Road::None;
    int m_restartHint = 1;
    uint8_t m_dataDigest[32] = {};
    uint8_t m_codeDigest[32] = {};
};

}  // namespace flashkit
