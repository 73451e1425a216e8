// Class A senders of assistance data and commands to the chip, for GNM's assistance handlers.
#include "gnm19AssistSend.h"

#include <cstring>

#include "HalLittleEndian.h"
#include "gnm07ZxSend.h"

namespace {

bool SendA(uint8_t letter, const void* p_Record, size_t size, const char* p_Name) {
    uint8_t record[GNM_A_NAV_SET_LEN] = {};  // the largest class A record
    memcpy(record, p_Record, size);
    uint8_t hdr[3] = {'A', letter, 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    return Gnm07_06EncodeNSend(hdr, record, p_Name);
}

}  // namespace

bool Gnm19_01SendAlmSet(const void* p_Record) {
    return SendA('a', p_Record, GNM_A_ALM_SET_LEN, "SET ALM");
}
bool Gnm19_02SendRTISet(const void* p_Record) {
    return SendA('b', p_Record, GNM_A_RTI_SET_LEN, "SET RTI");
}
bool Gnm19_03SendGlonChanIDSet(const void* p_Record) {
    return SendA('c', p_Record, GNM_A_GLON_CHAN_ID_LEN, "SET GLON CHAN_ID");
}
bool Gnm19_04SendNavSet(const void* p_Record) {
    return SendA('e', p_Record, GNM_A_NAV_SET_LEN, "SET NAV");
}
bool Gnm19_05SendRefFreqSet(const void* p_Record) {
    return SendA('f', p_Record, GNM_A_REF_FREQ_LEN, "SET REF FREQ");
}
bool Gnm19_06SendGridModel(const void* p_Record) {
    return SendA('g', p_Record, GNM_A_GRID_MODEL_LEN, "SET GRID MODEL");
}
bool Gnm19_07SendIonoSet(const void* p_Record) {
    return SendA('i', p_Record, GNM_A_IONO_SET_LEN, "SET IONO");
}
bool Gnm19_08SendTimeModel(const void* p_Record) {
    return SendA('m', p_Record, GNM_A_TIME_MODEL_LEN, "SET TIME MODEL");
}
bool Gnm19_09SendFineTimeData(const void* p_Record) {
    return SendA('n', p_Record, GNM_A_FINE_TIME_LEN, "SET FINE TIME DATA");
}
bool Gnm19_10SendRefPos(const GnmSetPosRec* p_Record) {
    return SendA('p', p_Record, sizeof *p_Record, "SET POS");
}
bool Gnm19_11SendAcqAss(const void* p_Record) {
    return SendA('q', p_Record, GNM_A_ACQ_ASS_LEN, "SET ACQ ASS");
}
bool Gnm19_12SendClearNv(uint8_t kind, uint16_t itemMask) {
    uint8_t record[4] = {kind, 0, 0, 0};
    Hal_StoreLe16(record + 2, itemMask);
    return SendA('r', record, sizeof record, "CLEAR POSN DATA");
}
bool Gnm19_13SendPollAssistStatus(void) {
    const uint8_t record[1] = {0};  // the poll has no body; the codec's record is one pad byte
    return SendA('s', record, sizeof record, "POLL ASSIST STATUS");
}
bool Gnm19_14SendRefTime(const GnmSetTimeRec* p_Record) {
    return SendA('t', p_Record, sizeof *p_Record, "SET TIME");
}
bool Gnm19_15SendUTCSet(const void* p_Record) {
    return SendA('u', p_Record, GNM_A_UTC_SET_LEN, "SET UTC");
}
bool Gnm19_16SendTowAssist(const GnmTowAssistRec* p_Record) {
    return SendA('w', p_Record, sizeof *p_Record, "SET TOW ASSIST");
}
