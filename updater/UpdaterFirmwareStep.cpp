// The firmware step on its three roads (signed, plain, migration) and the restart that ends the
// run.
#include <cstdio>
#include <cstring>

#include "ErasedBytes.h"
#include "RsaPublicDecrypt.h"
#include "Updater.h"
#include "UpdaterMessages.h"

namespace flashkit {

namespace {

int WriteFailureCode(int write) {
    return (write == 0 || write == 1 || write == 2 || write == 9) ? kResultFile : kResultFailed;
}

}  // namespace

bool Updater::LoadApplication(bool uncommitted, const char* failure) {
    const int loaded =
        m_writer->LoadHexFile(m_run.options.applicationPath, 3, 4, uncommitted, false);
    if (loaded == CQX7Firmware::kLoaded) return true;
    QX_ERROR(m_run, Form::C, When::Always, failure, m_run.options.applicationPath);
    m_run.SetResult(kResultFile);
    return false;
}

// The road depends only on what the camera runs and what the image carries, both known before
// any step; a refused road is refused before the ISP step, so that it writes nothing at all.
bool Updater::ChooseRoad() {
    const bool safe = m_writer->SafeFirmware();
    const bool signatures = m_package->SignaturesPresent();
    m_road = safe ? (signatures ? Road::Signed : Road::Refused)
                  : (signatures ? Road::Migration : Road::Plain);
    if (m_road != Road::Refused) return true;
    QX_ERROR(m_run, Form::C, When::Always,
             "Downgrade firmware from safe version to pre-safe version is not allowed.\n");
    m_run.SetResult(kResultParameter);
    m_run.options.ClearActions();
    return false;
}

// A safe camera goes on running the image it was given, and showing its version, when the signed
// write is cut before its signatures are whole; only the signature sector then tells that the
// update has to be finished. A cut in the sector leaves one of its two signature pages erased; a
// cut before the sector leaves the signatures of the image written before, which do not sign the
// digests in the partition's header (the boot loader starts the partition only when its image
// matches them). A whole set that signs them is the camera's own, whichever build it is.
bool Updater::FirmwareUpdateInterrupted() {
    if (!m_package->SignaturesPresent()) return false;
    uint32_t status = 0;
    if (!m_device->ReadDeviceStatus(m_run.options.serialNumber, &status) ||
        !(status & CQX7Firmware::kSafeFirmwareBit)) {
        return false;
    }
    uint8_t held[512];
    if (!m_flash->ReadPages(CQX7Firmware::kSignatureAddress, held, 2)) return false;
    if (IsErased(held, kSignatureSize) || IsErased(held + kSignatureSize, kSignatureSize)) {
        return true;
    }
    return !SignApplicationPartition(held);
}

// True also when that cannot be told: a failed read, or a key in region 9 other than the
// updater's, with which no signed write can be made anyway.
bool Updater::SignApplicationPartition(const uint8_t* signatures) {
    uint8_t header[256];
    if (!m_package->KeyBlockRegionUsable() ||
        !m_flash->ReadPages(CQX7Firmware::kApplicationPartition, header, 1)) {
        return true;
    }
    uint8_t data[32];
    uint8_t code[32];
    return m_package->SignedDigests(signatures, signatures + kSignatureSize, data, code) &&
           std::memcmp(data, header + FirmwareImageHeader::kDataDigestOffset, 32) == 0 &&
           std::memcmp(code, header + FirmwareImageHeader::kCodeDigestOffset, 32) == 0;
}

void Updater::FirmwareStep() {
    QX_INFO(m_run, Form::A, When::LogOnly, "Update Firmware...");
    std::printf(
        "\n\nStarting firmware update.  DO NOT DISCONNECT OR INTERRUPT UNTIL FULLY COMPLETED!\n");
    std::memset(m_dataDigest, 0, sizeof(m_dataDigest));
    std::memset(m_codeDigest, 0, sizeof(m_codeDigest));
    const bool written = m_road == Road::Signed      ? SignedRoad()
                         : m_road == Road::Migration ? MigrationRoad()
                                                     : PlainRoad();
    DisarmLatch();
    // Every failure on a road cancels the depth-chip step and the restart.
    if (!written) m_run.options.ClearActions();
}

bool Updater::SignedRoad() {
    if (!LoadApplication(false,
                         "Firmware update Failed. Because firmware image could not be created "
                         "from '%s'.\n")) {
        return false;
    }
    // The write compares the image with these digests before it erases anything.
    const bool signatures = m_package->SignaturesPresent();
    m_restartHint = m_package->CheckSignatures(m_dataDigest, m_codeDigest,
                                               m_writer->PlacesKeyBlock(signatures, false));
    m_run.written = true;
    const int write =
        m_writer->WriteImage(m_dataDigest, m_codeDigest, m_restartHint, signatures, false);
    if (write == CQX7Firmware::kWritten) {
        QX_INFO(m_run, Form::C, When::Always, "Firmware update succeeded.");
        m_run.SetResult(kResultSuccess);
        return true;
    }
    QX_ERROR(m_run, Form::C, When::Always,
             "Firmware update failed (error %d).\nNote: Under Linux, this program must run "
             "from the /qxroot/Bin directory\n",
             write);
    m_run.SetResult(WriteFailureCode(write));
    return false;
}

bool Updater::MigrationRoad() {
    UpdaterOptions& o = m_run.options;
    std::printf("\nRecovery firmware version is %s in file: %s\n", m_fileRecovery, o.recoveryPath);
    m_recovery = std::make_unique<CQX7Firmware>(m_flash.get(), false, &m_callback, m_package.get());
    if (m_fileRecovery[0] != '2' ||
        m_recovery->LoadHexFile(o.recoveryPath, 1, 4, true, true) != CQX7Firmware::kLoaded) {
        QX_ERROR(m_run, Form::C, When::Always,
                 "Bad Recovery firmware image or failed to create recovery firmware image "
                 "from '%s'.\n",
                 o.recoveryPath);
        m_run.SetResult(kResultFile);
        m_recovery.reset();
        return false;
    }
    // The application image and its signatures are checked before the recovery image is
    // written, so that a bad application image leaves both partitions as they were.
    if (!LoadApplication(true, "Failed to create firmware image from '%s'.\n") ||
        !SignaturesMatch()) {
        m_recovery.reset();
        return false;
    }
    m_restartHint = 1;

    m_run.written = true;
    const uint8_t zero[32] = {};
    const int write = m_recovery->WriteImage(zero, zero, 1, false, true);
    const bool done = write == CQX7Firmware::kWritten && m_recovery->VerifyImage() &&
                      m_recovery->CommitBootManifest();
    m_recovery.reset();
    if (!done) {
        QX_ERROR(m_run, Form::C, When::Always, "Recovery firmware upload failed.\n");
        m_run.SetResult(write == CQX7Firmware::kWritten ? kResultFailed : WriteFailureCode(write));
        return false;
    }
    QX_ERROR(m_run, Form::C, When::Always, "Recovery firmware upload succeeded.\n");
    return WriteApplication();
}

bool Updater::SignaturesMatch() {
    uint8_t data[32] = {};
    uint8_t code[32] = {};
    // The recovery write places the key block before either partition is written.
    const int check =
        m_package->CheckSignatures(data, code, m_recovery->PlacesKeyBlock(false, true));
    const FirmwareImageHeader& header = m_writer->Header();
    const bool mismatch =
        check < 0 || (check == 0 && (std::memcmp(data, header.dataDigest, 32) != 0 ||
                                     std::memcmp(code, header.codeDigest, 32) != 0));
    if (!mismatch) return true;
    QX_ERROR(m_run, Form::C, When::Always,
             "Firmware update failed (error %d).\nNote: Under Linux, this program must "
             "run from the /qxroot/Bin directory\n",
             static_cast<int>(CQX7Firmware::kDigestMismatch));
    m_run.SetResult(kResultFile);
    return false;
}

bool Updater::PlainRoad() {
    m_restartHint = 1;
    if (!LoadApplication(true, "Failed to create firmware image from '%s'.\n")) return false;
    return WriteApplication();
}

bool Updater::WriteApplication() {
    m_run.written = true;
    const uint8_t zero[32] = {};
    const int write = m_writer->WriteImage(zero, zero, 1, m_package->SignaturesPresent(), false);
    const bool done = write == CQX7Firmware::kWritten && m_writer->VerifyImage() &&
                      m_writer->CommitBootManifest();
    if (done) {
        QX_ERROR(m_run, Form::C, When::Always, "Firmware upload succeeded.\n");
        return true;
    }
    QX_ERROR(m_run, Form::C, When::Always, "Firmware upload failed.\n");
    m_run.SetResult(write == CQX7Firmware::kWritten ? kResultFailed : WriteFailureCode(write));
    return false;
}

void Updater::Restart() {
    const uint32_t flags = m_run.options.flags;
    if (flags & kFlagUpdateFirmware) {
        if (m_restartHint != 0 && m_d.f[0] != 2) {
            m_writer->Reset();
        } else if (m_writer->SafeFirmware()) {
            m_writer->SendRestartCommand();
        } else {
            m_writer->Reset();
        }
    } else if (flags & (kFlagUpdateTolvar | kFlagUpdateIsp)) {
        m_writer->Reset();
    }
}

}  // namespace flashkit
