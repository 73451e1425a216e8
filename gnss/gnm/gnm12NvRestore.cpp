// Restores of the chip's non-volatile data: the RTC time, the GNC sectors one by one with an
// answer timer each, and the ME variable data with up to three attempts; the chip's requests and
// answers.
#include <cstring>

#include "GnmTrace.h"
#include "PorticoClock.h"
#include "gnm03HwStatus.h"
#include "gnm04Timers.h"
#include "gnm05UtcDate.h"
#include "gnm07XSend.h"
#include "gnm12NvFile.h"
#include "gnm12NvStore.h"
#include "gnm12XoCalib.h"

#define GNM_RTC_UNC_MARGIN_MS 333u

GnmPG2NVStoreData g_Gnm_PG2NVStoreData = {{0, 0, 0, 0},
                                          {},
                                          0,
                                          0,
                                          0,
                                          GNM_TIMER_NONE,
                                          0,
                                          {0, 0, GNM_TIMER_NONE, 0},
                                          {0, 0, GNM_TIMER_NONE, 0},
                                          {0, 0, GNM_TIMER_NONE, 0}};

namespace {

void StopSectorTimer() {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    if (d.u8_SectorTimerRunning) Gnm04_13StopGeneralTimer(&d.u8_SectorTimer);
    d.u8_SectorTimerRunning = 0;
    d.u8_SectorTimer = GNM_TIMER_NONE;
}

void ClearSectorState() {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    StopSectorTimer();
    memset(&d.header, 0, sizeof d.header);
    memset(d.a_Sectors, 0, sizeof d.a_Sectors);
    d.u8_LastIndex = 0;
    d.u8_InProgress = 0;
    d.u8_NumSent = 0;
}

void StartAnswerTimer(GnmNvRestoreSlot* s, GnmTimerCb callback) {
    Gnm12_71StopSlotTimer(s);
    s->u8_TimerHandle = Gnm04_12StartGeneralTimer(GNM_NV_RESTORE_WAIT_MS, callback);
}

void TraceDate(const char* fmt, const AgpsLinuxUtcTime& d, uint64_t ms) {
    GNM_TRACE(LBS_OSA_SEV_INFO, fmt, int(d.day), int(d.month), int(d.year), int(d.hour),
              int(d.minute), int(d.second), int(d.millisecond), (unsigned long long)ms);
}

}  // namespace

bool Gnm12_70IsNvChip(void) {
    return Gnm03_23IsFenrix3xPG2() || Gnm03_26IsBrindleCbnVanta88();
}

void Gnm12_71StopSlotTimer(GnmNvRestoreSlot* p_Slot) {
    if (p_Slot->u8_TimerHandle != GNM_TIMER_NONE) Gnm04_13StopGeneralTimer(&p_Slot->u8_TimerHandle);
    p_Slot->u8_TimerHandle = GNM_TIMER_NONE;
}

void Gnm12_72ClearSlot(GnmNvRestoreSlot* p_Slot) {
    Gnm12_71StopSlotTimer(p_Slot);
    p_Slot->u8_Active = 0;
    p_Slot->u8_AwaitingAnswer = 0;
    p_Slot->u8_Attempts = 0;
}

void Gnm12_46ClearNvStoreData(void) {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    ClearSectorState();
    Gnm12_72ClearSlot(&d.xoWp);
    Gnm12_72ClearSlot(&d.xoFixedMe);
    Gnm12_72ClearSlot(&d.meVar);
}

void Gnm12_07RestoreGncNv(void) {
    Gnm12_08RestoreGncRTCCalib();
    Gnm12_07RestoreGncNvData();
}

void Gnm12_08RestoreGncRTCCalib(void) {
    if (!Gnm12_70IsNvChip()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_04 : HW version Unknown");
        return;
    }
    Gnm12_42RestorePG2GncRTC();
}

void Gnm12_07RestoreGncNvData(void) {
    if (!Gnm12_70IsNvChip()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_03 : HW version Unknown");
        return;
    }
    Gnm12_41RestorePG2GncNvData();
}

void Gnm12_45RestoreVarMENv(void) {
    if (!Gnm12_70IsNvChip()) return;
    // Not marked active: a request of the chip meanwhile starts a series of its own.
    g_Gnm_PG2NVStoreData.meVar.u8_Attempts = 0;
    Gnm12_44RestorePG2VarMENv();
}

void Gnm12_45HandleReqRestoreNv(uint8_t flags) {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    if ((flags & GNM_X_RESTORE_XO_WP) && !d.xoWp.u8_Active) {
        d.xoWp.u8_Attempts = 0;
        d.xoWp.u8_Active = 1;
        Gnm12_43RestorePG2XO(GNM_XO_PART_WP);
    }
    if (flags & GNM_X_RESTORE_GNC) {
        if (d.u8_InProgress)
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_45: Nav Soln update in progress. Request Ignored");
        else
            Gnm12_41RestorePG2GncNvData();
        Gnm12_42RestorePG2GncRTC();
    }
    if ((flags & GNM_X_RESTORE_XO_ME) && !d.xoFixedMe.u8_Active) {
        d.xoFixedMe.u8_Attempts = 0;
        d.xoFixedMe.u8_Active = 1;
        Gnm12_43RestorePG2XO(GNM_XO_PART_FIXED_ME);
    }
    if ((flags & GNM_X_RESTORE_ME_VAR) && !d.meVar.u8_Active) {
        d.meVar.u8_Attempts = 0;
        d.meVar.u8_Active = 1;
        Gnm12_44RestorePG2VarMENv();
    }
}

void Gnm12_42RestorePG2GncRTC(void) {
    AgpsLinuxUtcTime now;
    if (!AgpsLinuxGetUtcTime(&now)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_11: Not implemented on this platfrom");
        return;
    }
    const char* path = Gnm12_03GetNVFilePath(GNM_NV_FILE_RTC);
    GnmRtcFile f;
    const int32_t n = Gnm12_90ReadFile(path, &f, sizeof f);
    if (n < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_11 : Could not open file %s.", path);
        return;
    }
    if (n < int32_t(sizeof f)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_11: Only read %d bytes, expected %d bytes in %s.",
                  int(n), int(sizeof f), path);
        return;
    }
    const uint32_t check = f.u32_HostMark + uint32_t(f.s32_OffsetSec) + uint32_t(f.s32_OffsetMs) +
                           f.u32_Rms + GNM_RTC_CHECK_SEED;
    if (check != f.u32_Check) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "Gnm12_11 : RTC Calibration Checkusm fail, 0x%08X != 0x%08X.",
                  unsigned(f.u32_Check), unsigned(check));
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_11: RTC Calibration data read OK. %lu , %ld , %ld, %lu",
              (unsigned long)f.u32_HostMark, (long)f.s32_OffsetSec, (long)f.s32_OffsetMs,
              (unsigned long)f.u32_Rms);
    const uint64_t hostMs = Gnm05_03ConvertToUtcTimeMs(now.year, now.month, now.day, now.hour,
                                                       now.minute, now.second, now.millisecond);
    // In 64 bits: an offset of more than 24.8 days in ms (a host clock never set) does not fit
    // in 32.
    const int64_t estimate =
        int64_t(hostMs) + int64_t(f.s32_OffsetSec) * 1000 + int64_t(f.s32_OffsetMs);
    AgpsLinuxUtcTime chip;
    // A time before 1970 has no date: the all-zero one, which the chip is not sent.
    Gnm05_04GetUtcDateTime(estimate >= 0 ? uint64_t(estimate) : UINT64_MAX, &chip);
    const uint32_t unc = f.u32_Rms + GNM_RTC_UNC_MARGIN_MS;
    TraceDate("Gnm12_11: RTC %2d:%2d:%4d %02d:%02d:%02d:%03d, %llu", now, hostMs);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_11: GPS %2d:%2d:%4d %02d:%02d:%02d:%03d, %lld, Unc:%d",
              int(chip.day), int(chip.month), int(chip.year), int(chip.hour), int(chip.minute),
              int(chip.second), int(chip.millisecond), (long long)estimate, int(unc));
    GnmXGncData rec;
    memset(&rec, 0, sizeof rec);
    rec.u8_SeqNum = 0;
    rec.u8_Continuation = GNM_X_LAST;
    rec.u8_Content = GNM_X_CONTENT_RTC;
    rec.u.rtc.u8_Day = chip.day;
    rec.u.rtc.u8_Month = chip.month;
    rec.u.rtc.u16_Year = chip.year;
    rec.u.rtc.u8_Hour = chip.hour;
    rec.u.rtc.u8_Minute = chip.minute;
    rec.u.rtc.u8_Second = chip.second;
    rec.u.rtc.u16_Millisecond = chip.millisecond;
    rec.u.rtc.u32_Uncertainty = unc;
    Gnm07_43SendXPG2RestoreGncRTC(&rec);
}

void Gnm12_41RestorePG2GncNvData(void) {
    const char* path = Gnm12_03GetNVFilePath(GNM_NV_FILE_PNV);
    uint8_t head[sizeof(GnmNvFileHeader) + sizeof(GnmNvSectorEntry) * GNM_NV_MAX_SECTORS];
    const int32_t n = Gnm12_90ReadFile(path, head, sizeof head);
    if (n < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_40 : Could not open file %s.", path);
        return;
    }
    GnmNvFileHeader h;
    memcpy(&h, head, sizeof h);
    if (n < int32_t(sizeof h) || h.u8_NumSectors > GNM_NV_MAX_SECTORS) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_40 : No v_Header");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_40 : %d %d %d", int(h.u32_Version), int(h.u16_TotalSize),
              int(h.u8_NumSectors));
    const uint32_t tableLen = uint32_t(h.u8_NumSectors) * sizeof(GnmNvSectorEntry);
    if (uint32_t(n) < sizeof h + tableLen) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_40 :  No Sector");
        return;
    }
    // A restore that runs starts again from the first sector.
    ClearSectorState();
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    d.header = h;
    memcpy(d.a_Sectors, head + sizeof h, tableLen);
    d.u8_InProgress = 1;
    Gnm12_40SendPG2GncNVSector();
}

void Gnm12_40SendPG2GncNVSector(void) {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    StopSectorTimer();
    if (!d.u8_InProgress) {
        ClearSectorState();
        return;
    }
    uint32_t available = 0;
    for (const GnmNvSectorEntry& e : d.a_Sectors) available += e.u16_Offset != 0;
    for (uint32_t index = d.u8_NumSent == 0 ? 0u : d.u8_LastIndex + 1u; index < GNM_NV_MAX_SECTORS;
         ++index) {
        const GnmNvSectorEntry e = d.a_Sectors[index];
        if (e.u16_Offset == 0) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_40 : Indx %d, SectAvl %d, SectID %d, SectSize %d",
                  int(index), int(available), int(index), int(e.u16_Size));
        // A size the chip's sector record cannot hold is treated as data that is not there.
        if (e.u16_Size == 0 || e.u16_Size > GNM_NV_SECTOR_MAX) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_40 : sector %d of size %d not restorable",
                      int(index), int(e.u16_Size));
            continue;
        }
        GnmXGncData rec;
        memset(&rec, 0, sizeof rec);
        const int32_t got = Gnm12_95ReadFileAt(Gnm12_03GetNVFilePath(GNM_NV_FILE_PNV), e.u16_Offset,
                                               rec.u.sector.a_Data, e.u16_Size);
        if (got < int32_t(e.u16_Size)) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_40 : insufficient data for the sector %d %d",
                      int(index), int(got));
            continue;
        }
        rec.u8_Content = GNM_X_CONTENT_SECTOR;
        rec.u.sector.u32_Version = d.header.u32_Version;
        rec.u.sector.u16_TotalSize = d.header.u16_TotalSize;
        rec.u.sector.u8_NumSectors = d.header.u8_NumSectors;
        rec.u.sector.u8_SectorId = uint8_t(index);
        rec.u.sector.u16_SectorSize = e.u16_Size;
        ++d.u8_NumSent;
        d.u8_LastIndex = uint8_t(index);
        rec.u8_SeqNum = d.u8_NumSent;
        if (d.u8_NumSent >= available) {
            rec.u8_Continuation = GNM_X_LAST;
            ClearSectorState();
        } else {
            rec.u8_Continuation = GNM_X_MORE;
        }
        Gnm07_42SendXPG2RestoreGncNvStore(&rec);
        d.u8_SectorTimer =
            Gnm04_12StartGeneralTimer(GNM_NV_RESTORE_WAIT_MS, Gnm12_48HandlePG2GncNvRestoreNoAck);
        if (d.u8_SectorTimer == GNM_TIMER_NONE)
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_40 : NV Sector Timer Failed to start");
        else
            d.u8_SectorTimerRunning = 1;
        return;
    }
    ClearSectorState();
}

void Gnm12_47HandlePG2GncNVRestoreAck(uint8_t seqNum) {
    const GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    if (d.u8_InProgress && seqNum == d.u8_NumSent) Gnm12_40SendPG2GncNVSector();
}

void Gnm12_48HandlePG2GncNvRestoreNoAck(uint8_t timerSlot) {
    GnmPG2NVStoreData& d = g_Gnm_PG2NVStoreData;
    if (!d.u8_SectorTimerRunning || timerSlot != d.u8_SectorTimer) return;
    // The general timer is free again once it has expired.
    d.u8_SectorTimerRunning = 0;
    d.u8_SectorTimer = GNM_TIMER_NONE;
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_48 : Response not received for SeqNum(%d)",
              int(d.u8_NumSent));
    Gnm12_40SendPG2GncNVSector();
}

void Gnm12_44RestorePG2VarMENv(void) {
    GnmNvRestoreSlot& s = g_Gnm_PG2NVStoreData.meVar;
    GnmXRestoreData rec;
    memset(&rec, 0, sizeof rec);
    rec.u8_Continuation = GNM_X_LAST;
    const char* path = Gnm12_03GetNVFilePath(GNM_NV_FILE_MNV);
    // Two zero bytes lead the data on the wire.
    const int32_t n = Gnm12_90ReadFile(path, rec.a_Data + 2, GNM_ME_VAR_MAX);
    if (n >= 1 && n <= int32_t(GNM_ME_VAR_RESTORE_MAX)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_44 : Restoring ME variable data of length %d bytes",
                  int(n));
        rec.u32_Length = uint32_t(n) + 2;
    } else {
        if (n < 0)
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_44 : Could not open file %s.", path);
        else
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_44 : %d Bytes read from %s file not correct",
                      int(n), path);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_44 : Sending error Var ME data");
        memset(rec.a_Data, 0, sizeof rec.a_Data);
        rec.u32_Length = 0;
    }
    Gnm07_46SendXPG2RestoreVariableME(&rec);
    StartAnswerTimer(&s, Gnm12_54HandlePG2MENVRestoreNoAck);
    ++s.u8_Attempts;
    s.u8_AwaitingAnswer = 1;
}

void Gnm12_53HandlePG2MENvRestoreAck(const GnmXResp* p_Answer) {
    if (p_Answer == nullptr) return;
    GnmNvRestoreSlot& s = g_Gnm_PG2NVStoreData.meVar;
    if (p_Answer->u8_SeqNum != 0)
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "Gnm12_53 : Wrong Seq num for Vairable ME data Response Restore (%d)",
                  int(p_Answer->u8_SeqNum));
    switch (p_Answer->u8_Status) {
        case ' ':
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_53 : Restore Variable ME data Success");
            Gnm12_72ClearSlot(&s);
            return;
        case 'C':
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_53 : Restore Variable ME data Checksum error");
            break;
        case 'G':
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_53 : Restore Variable ME data General failure");
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_53 : Restore Variable ME data Unknown error");
            break;
    }
    Gnm12_71StopSlotTimer(&s);
    s.u8_AwaitingAnswer = 0;
    if (s.u8_Attempts < GNM_NV_RESTORE_ATTEMPTS) {
        Gnm12_44RestorePG2VarMENv();
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm12_53 : Max retries done in backing up ME variable data. Stopping now and "
              "waiting for new request");
    Gnm12_72ClearSlot(&s);
}

void Gnm12_54HandlePG2MENVRestoreNoAck(uint8_t timerSlot) {
    GnmNvRestoreSlot& s = g_Gnm_PG2NVStoreData.meVar;
    if (timerSlot != s.u8_TimerHandle) return;
    s.u8_TimerHandle = GNM_TIMER_NONE;
    if (!s.u8_AwaitingAnswer) return;
    s.u8_AwaitingAnswer = 0;
    if (s.u8_Attempts < GNM_NV_RESTORE_ATTEMPTS) {
        Gnm12_44RestorePG2VarMENv();
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm12_54 : Max retries done in backing up ME variable NV data. Stopping now and "
              "waiting for new request");
    Gnm12_72ClearSlot(&s);
}
