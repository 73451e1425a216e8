// Class 'X' frames from the chip: backups of its non-volatile data, its restore requests and
// its answers to the restores.
#include "GnmChipMsgHandlers.h"
#include "GnmNvRecords.h"
#include "GnmTrace.h"
#include "gnm07XSend.h"
#include "gnm12NvStore.h"
#include "gnm12XoCalib.h"

void Gnm08_79HandleXMessages(const void* p_Record, const uint8_t* p_Hdr) {
    if (p_Record == nullptr || p_Hdr == nullptr) return;
    if (!Gnm12_70IsNvChip()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_79 : HW version Unknown");
        return;
    }
    const GnmXResp* answer = static_cast<const GnmXResp*>(p_Record);
    switch (p_Hdr[1]) {
        case 'C':
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm08_79: Recvd Ack (%c) for Msg Seq (%d)",
                      answer->u8_Status, int(answer->u8_SeqNum));
            if (answer->u8_SeqNum != 0) Gnm12_47HandlePG2GncNVRestoreAck(answer->u8_SeqNum);
            break;
        case 'E': {
            const GnmXMeBackup* me = static_cast<const GnmXMeBackup*>(p_Record);
            const bool ok = Gnm12_60BackupPG2MENv(me->u16_Offset, me->a_Data, me->u32_Length);
            Gnm07_48SendXPG2BkupMENVAck(ok ? ' ' : 'G', me->u8_SeqNum);
            break;
        }
        case 'N': {
            const GnmXGncData* gnc = static_cast<const GnmXGncData*>(p_Record);
            if (gnc->u8_Content == GNM_X_CONTENT_RTC)
                Gnm12_09BackupGncRTCCalib(&gnc->u.rtc);
            else
                Gnm12_10BackupGncNvData(&gnc->u.sector);
            // The chip is told all is well whatever became of the backup.
            Gnm07_47SendXPG2BkupGncNVAck(' ', gnc->u8_SeqNum);
            break;
        }
        case 'Q':
            Gnm12_45HandleReqRestoreNv(static_cast<const GnmXRestoreReq*>(p_Record)->u8_Flags);
            break;
        case 'M':
            Gnm12_49HandlePG2XORestoreAck(answer, GNM_XO_PART_FIXED_ME);
            break;
        case 'T':
            Gnm12_49HandlePG2XORestoreAck(answer, GNM_XO_PART_WP);
            break;
        case 'V':
            Gnm12_53HandlePG2MENvRestoreAck(answer);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_79 : Wrong message ID %c received for PG2 HW",
                      p_Hdr[1]);
            break;
    }
}
