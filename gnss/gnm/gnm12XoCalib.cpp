// XO calibration record, files and restores.
#include "gnm12XoCalib.h"

#include <cstring>

#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "gnm03HwStatus.h"
#include "gnm04Timers.h"
#include "gnm07XSend.h"
#include "gnm12NvFile.h"
#include "gnm12NvStore.h"
#include "plc00_Codec.h"

namespace {

GnmNvRestoreSlot* SlotOf(uint32_t part) {
    switch (part) {
        case GNM_XO_PART_WP:
            return &g_Gnm_PG2NVStoreData.xoWp;
        case GNM_XO_PART_FIXED_ME:
            return &g_Gnm_PG2NVStoreData.xoFixedMe;
        default:
            return nullptr;
    }
}

const char* NameOf(uint32_t part) {
    return part == GNM_XO_PART_WP ? "XO WP" : "XO ME";
}

// Writes one part into its new file; false (traced) when it cannot be.
bool WritePart(uint32_t type, const uint8_t* data, uint32_t length, GnmNvNewFile* p_File) {
    const bool wp = type == GNM_CALIB_FILE_WP;
    switch (Gnm12_91WriteNewFile(Gnm12_05GetCalibFilePath(type), data, length, p_File, nullptr)) {
        case GNM_NV_WRITE_OK:
            return true;
        case GNM_NV_WRITE_OPEN_FAILED:
            GNM_TRACE(LBS_OSA_SEV_ERROR,
                      wp ? "Gnm12_82 : WP File open failed" : "Gnm12_82 : ME File open failed");
            return false;
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, wp ? "Gnm12_82 : File write failed for WP data"
                                            : "Gnm12_82 : File write failed for ME data");
            return false;
    }
}

}  // namespace

uint16_t Gnm12_80ComputeCS(const uint8_t* p_Bytes, uint32_t count) {
    const uint16_t sum = plc00_PlSum(p_Bytes, count);
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm12_80 : CalcCheckSum = %d", int(sum));
    return sum;
}

bool Gnm12_81VerifyCS(const GnmXoCalibData* p_Record) {
    const GnmXoCalibData& r = *p_Record;
    if (r.u32_Kind == GNM_XO_KIND_PG2) {
        bool valid = true;
        const uint16_t wp = Hal_LoadLe16(r.a_Wp + 6);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_81 : WP RecvdCheckSum = %d", int(wp));
        if (Gnm12_80ComputeCS(r.a_Wp, 6) != wp) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_81 : Wrong CS in WP Payload");
            valid = false;
        }
        const uint16_t me = Hal_LoadLe16(r.a_Me + 10);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_81 : ME RecvdCheckSum = %d", int(me));
        if (Gnm12_80ComputeCS(r.a_Me, 10) != me) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_81 : Wrong CS in ME Payload");
            valid = false;
        }
        return valid;
    }
    if (r.u32_Kind == GNM_XO_KIND_ME_ONLY) {
        if (Gnm12_80ComputeCS(r.a_MeOnly, 18) != Hal_LoadLe16(r.a_MeOnly + 18)) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_81 : Wrong CS in ME Payload");
            return false;
        }
    }
    return true;
}

void Gnm12_82StoreCalibData(const GnmXoCalibData* p_Record) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_82 : Store Calibration Data Requested!!!");
    if (p_Record == nullptr || !Gnm12_81VerifyCS(p_Record)) return;
    // Both parts are written whole before either file is replaced: a failure leaves the old
    // calibration as it was.
    GnmNvNewFile files[2];
    uint32_t count = 0;
    if (p_Record->u32_Kind == GNM_XO_KIND_PG2) {
        if (!WritePart(GNM_CALIB_FILE_WP, p_Record->a_Wp, GNM_XO_WP_LEN, &files[0])) return;
        count = 1;
        if (!WritePart(GNM_CALIB_FILE_ME, p_Record->a_Me, GNM_XO_ME_LEN, &files[1])) {
            Gnm12_93DropNewFile(&files[0]);
            return;
        }
        count = 2;
    } else if (p_Record->u32_Kind == GNM_XO_KIND_ME_ONLY) {
        if (!WritePart(GNM_CALIB_FILE_ME, p_Record->a_MeOnly, GNM_XO_ME_ONLY_LEN, &files[0]))
            return;
        count = 1;
    } else {
        return;
    }
    if (!Gnm12_92CommitNewFiles(files, count)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_82 : Calibration files not replaced");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_82 : Calibration Data succesfully stored!!!");
}

bool Gnm12_83ReadCalibData(GnmXoCalibData* p_Out) {
    GnmXoCalibData r;
    memset(&r, 0, sizeof r);
    uint8_t me[GNM_XO_ME_ONLY_LEN];
    const int32_t meLen =
        Gnm12_90ReadFile(Gnm12_05GetCalibFilePath(GNM_CALIB_FILE_ME), me, sizeof me);
    if (meLen < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_83 : ME File open failed");
        return false;
    }
    // A file shorter than its part is no calibration, as a missing one.
    if (Gnm03_23IsFenrix3xPG2()) {
        const int32_t wpLen =
            Gnm12_90ReadFile(Gnm12_05GetCalibFilePath(GNM_CALIB_FILE_WP), r.a_Wp, GNM_XO_WP_LEN);
        if (wpLen < 0) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_83 : WP File open failed");
            return false;
        }
        r.u32_Kind = GNM_XO_KIND_PG2;
        if (wpLen < int32_t(GNM_XO_WP_LEN)) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_83 : WP File too short (%d bytes)", int(wpLen));
            return false;
        }
        if (meLen < int32_t(GNM_XO_ME_LEN)) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_83 : ME File too short (%d bytes)", int(meLen));
            return false;
        }
        memcpy(r.a_Me, me, GNM_XO_ME_LEN);
    } else if (Gnm03_26IsBrindleCbnVanta88()) {
        r.u32_Kind = GNM_XO_KIND_ME_ONLY;
        if (meLen < int32_t(GNM_XO_ME_ONLY_LEN)) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_83 : ME File too short (%d bytes)", int(meLen));
            return false;
        }
        memcpy(r.a_MeOnly, me, GNM_XO_ME_ONLY_LEN);
    } else {
        return false;
    }
    if (!Gnm12_81VerifyCS(&r)) return false;
    *p_Out = r;
    return true;
}

void Gnm12_43RestorePG2XO(uint32_t part) {
    GnmNvRestoreSlot* s = SlotOf(part);
    if (s == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_43 : Unexpected value");
        return;
    }
    GnmXoCalibData c;
    const bool valid = Gnm12_83ReadCalibData(&c);
    GnmXRestoreData rec;
    memset(&rec, 0, sizeof rec);
    rec.u8_Continuation = GNM_X_LAST;
    if (part == GNM_XO_PART_WP) {
        if (valid) {
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_43 : Restoring WP data");
            rec.u32_Length = GNM_XO_WP_LEN;
            memcpy(rec.a_Data, c.a_Wp, GNM_XO_WP_LEN);
        } else {
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_43 : Sending error WP data");
        }
        Gnm07_44SendXPG2RestoreWp(&rec);
        Gnm12_71StopSlotTimer(s);
        s->u8_TimerHandle =
            Gnm04_12StartGeneralTimer(GNM_NV_RESTORE_WAIT_MS, Gnm12_51HandlePG2WPNvRestoreNoAck);
    } else {
        if (valid && c.u32_Kind == GNM_XO_KIND_PG2) {
            rec.u32_Length = GNM_XO_ME_LEN;
            memcpy(rec.a_Data, c.a_Me, GNM_XO_ME_LEN);
        } else if (valid) {
            rec.u32_Length = GNM_XO_ME_ONLY_SENT;
            memcpy(rec.a_Data, c.a_MeOnly, GNM_XO_ME_ONLY_SENT);
        }
        GNM_TRACE(LBS_OSA_SEV_INFO, valid ? "Gnm12_43 : Restoring ME Fixed data"
                                          : "Gnm12_43 : Sending error Fixed data");
        Gnm07_45SendXPG2RestoreFixedME(&rec);
        Gnm12_71StopSlotTimer(s);
        s->u8_TimerHandle = Gnm04_12StartGeneralTimer(GNM_NV_RESTORE_WAIT_MS,
                                                      Gnm12_52HandlePG2FixedMENvRestoreNoAck);
    }
    ++s->u8_Attempts;
    s->u8_AwaitingAnswer = 1;
}

void Gnm12_49HandlePG2XORestoreAck(const GnmXResp* p_Answer, uint32_t part) {
    GnmNvRestoreSlot* s = SlotOf(part);
    if (p_Answer == nullptr || s == nullptr) return;
    const char* name = NameOf(part);
    if (p_Answer->u8_SeqNum != 0)
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_49 : Wrong Seq num for WP Response Restore (%d)",
                  int(p_Answer->u8_SeqNum));
    switch (p_Answer->u8_Status) {
        case ' ':
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_49 : Restore %s data Success", name);
            Gnm12_72ClearSlot(s);
            return;
        case 'C':
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_49 : Restore %s data Checksum error", name);
            break;
        case 'G':
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_49 : Restore %s data General failure", name);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_49 : Restore %s data Unknown error", name);
            break;
    }
    Gnm12_71StopSlotTimer(s);
    s->u8_AwaitingAnswer = 0;
    if (s->u8_Attempts < GNM_NV_RESTORE_ATTEMPTS) {
        Gnm12_43RestorePG2XO(part);
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm12_49 : Max retries done in backing up %s data. Stopping now and waiting for "
              "new request",
              name);
    Gnm12_72ClearSlot(s);
}

void Gnm12_50HandlePG2XORestoreNoAck(uint32_t part) {
    GnmNvRestoreSlot* s = SlotOf(part);
    if (s == nullptr || !s->u8_AwaitingAnswer) return;
    s->u8_AwaitingAnswer = 0;
    if (s->u8_Attempts < GNM_NV_RESTORE_ATTEMPTS) {
        Gnm12_43RestorePG2XO(part);
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm12_50 : Max retries done in backing up %s data. Stopping now and waiting for "
              "new request",
              NameOf(part));
    Gnm12_72ClearSlot(s);
}

void Gnm12_51HandlePG2WPNvRestoreNoAck(uint8_t timerSlot) {
    GnmNvRestoreSlot& s = g_Gnm_PG2NVStoreData.xoWp;
    if (timerSlot != s.u8_TimerHandle) return;
    s.u8_TimerHandle = GNM_TIMER_NONE;
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_51 : Response not received for WP NV data");
    Gnm12_50HandlePG2XORestoreNoAck(GNM_XO_PART_WP);
}

void Gnm12_52HandlePG2FixedMENvRestoreNoAck(uint8_t timerSlot) {
    GnmNvRestoreSlot& s = g_Gnm_PG2NVStoreData.xoFixedMe;
    if (timerSlot != s.u8_TimerHandle) return;
    s.u8_TimerHandle = GNM_TIMER_NONE;
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_52 : Response not received for Fixed ME data");
    Gnm12_50HandlePG2XORestoreNoAck(GNM_XO_PART_FIXED_ME);
}
