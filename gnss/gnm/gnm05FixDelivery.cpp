// Hand-over of navigation solutions and measurements to client sessions.
#include "gnm05FixDelivery.h"

#include <cstdlib>
#include <cstring>

#include "GnmClientNavRecord.h"
#include "GnmTrace.h"
#include "NMEA_Encode.h"
#include "gnm05NavData.h"
#include "gnm05TimeUtils.h"
#include "gnm15DataStore.h"
#include "gnm19AssistRefresh.h"
#include "gnm24TestLog.h"

namespace {

// Trace module of the NMEA text.
constexpr uint8_t k_TraceModNmea = 1;
constexpr uint32_t k_NmeaBufferSize = 4096;
// Update callback data kinds of the measurement report and of its satellite list.
constexpr uint32_t k_UpdateKindMeasReport = 4;
constexpr uint32_t k_UpdateKindMeasList = 16;

bool FixCallbackOf(const GnmNafRecord* n) {
    return n->u32_CallbackKind == GNM_CB_KIND_FIX && n->callback.p_Fix != nullptr;
}

// The encoder's work area; GNM's thread is the only user, and a fix needs no heap for it.
char s_NmeaText[k_NmeaBufferSize];

void SendToClient(const GnmNafRecord* n, const void* p_Data, uint32_t length, uint32_t dataKind,
                  uint32_t navStatus) {
    GnmFixData data{p_Data, uint16_t(length), dataKind, navStatus};
    n->callback.p_Fix(0, n->u32_NafId, data);
}

}  // namespace

void Gnm05_20SendAppNavData(const GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                            uint32_t navStatus) {
    const GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr || !FixCallbackOf(n)) return;
    GnmClientNavRecord rec;
    Gnm05_28PopulateNavData(&rec, p_Soln, n->u8_OutputBits);
    void* buf = malloc(sizeof rec);
    if (buf == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_20SendAppNavData : Memory allocation failed");
        return;
    }
    memcpy(buf, &rec, sizeof rec);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_20SendAppNavData Fix sent to NAF : v_NavStatus=%d",
              int(navStatus));
    SendToClient(n, buf, sizeof rec, 1, navStatus);
    free(buf);
}

void Gnm05_21HandleNmeaData(const GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                            uint32_t navStatus) {
    const GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    GnmClientNavRecord rec;
    Gnm05_28PopulateNavData(&rec, p_Soln, uint32_t(n->u8_OutputBits) | GNM_OUT_NMEA);
    NmeaInputRecord in;
    Gnm05_48CopyNavData(&rec, &in);
    uint32_t len = GNM_GNSS_Encode_NMEA(uint16_t(k_NmeaBufferSize), s_NmeaText, NMEA_MASK_ALL, &in);
    if (len >= 1 && len < k_NmeaBufferSize)
        LbsOsaTrace_PrintString(k_TraceModNmea, 0, s_NmeaText, len);
    if (!(n->u8_OutputBits & GNM_OUT_NMEA)) return;
    if (n->u16_NmeaMask != 0 && n->u16_NmeaMask != NMEA_MASK_ALL)
        len = GNM_GNSS_Encode_NMEA(uint16_t(k_NmeaBufferSize), s_NmeaText, n->u16_NmeaMask, &in);
    if (len == 0 || len >= k_NmeaBufferSize || !FixCallbackOf(n)) return;
    char* buf = static_cast<char*>(malloc(len + 1));
    if (buf == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_21HandleNmeaData : Memory allocation failed");
        return;
    }
    memcpy(buf, s_NmeaText, len);
    buf[len] = '\0';
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_21HandleNmeaData: NMEA sent to NAF : v_NavStatus=%d",
              int(navStatus));
    SendToClient(n, buf, len, 0, navStatus);
    free(buf);
}

void Gnm05_23UpdateByOutputType(GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                                uint32_t navStatus) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr || p_Soln == nullptr) return;
    if (n->u32_CallbackKind == GNM_CB_KIND_FIX && (n->u8_OutputBits & GNM_OUT_NAV))
        Gnm05_20SendAppNavData(p_Instn, p_Soln, navStatus);
    Gnm05_21HandleNmeaData(p_Instn, p_Soln, navStatus);

    const uint32_t now = Gnm05_00GetClockTicks();
    const GnmNavFix& fix = p_Soln->nav.fix;
    const bool validPos = p_Soln->nav.v_RespStat < GNM_RESP_INVALID_MORE && fix.v_FixValid != 0;
    if (validPos && n->u32_FirstFixTick == n->u32_RequestTick) n->u32_FirstFixTick = now;
    n->u32_LastUpdateTick = now;

    Gnm24_06CmccLogNavPosition(p_Instn, 1, p_Soln);
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_23 : Send UnSol Pos Update");
    Gnm15_14UpdtUnsolicitedNavPos(p_Soln);

    if (n->u8_PosType == GNM_POS_TYPE_PERIODIC) {
        n->u32_FixesDelivered++;
        Gnm19_18HandleNarNavUpdate(n, p_Soln);
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_23 : NAF Session [%u] updated @ %10u,Status : %d",
              unsigned(p_Instn->u16_InstanceId), unsigned(now), int(navStatus));
}

void Gnm05_24UpdateMeas(GnmInstance* p_Instn, const GnmAppMeasHeader* p_Header,
                        const GnmAppMeasList* p_List, uint32_t qualifier) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    if (n->u32_CallbackKind != GNM_CB_KIND_UPDATE || !(n->u8_OutputBits & GNM_OUT_MEAS) ||
        n->callback.p_Update == nullptr)
        return;
    n->callback.p_Update(n->u32_NafId, 0, k_UpdateKindMeasReport, p_Header, 0);
    n->callback.p_Update(n->u32_NafId, 0, k_UpdateKindMeasList, p_List, qualifier);
    if (n->u8_PosType == GNM_POS_TYPE_PERIODIC) n->u32_FixesDelivered++;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_24 : NAF Session [%u] updated @ %10u, Status %d",
              unsigned(p_Instn->u16_InstanceId), unsigned(Gnm05_00GetClockTicks()), int(qualifier));
}
