// The position cache on the chip: start, stop, clear and retrieve frames, and the chip's class P
// messages.
#include <cstdlib>
#include <cstring>

#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"
#include "gnm07ZxSend.h"
#include "gnm43PosCache.h"
#include "gnm48PosCUtils.h"

namespace {

void Send(uint8_t mid, const void* p_Record, const char* p_Desc) {
    uint8_t hdr[3] = {'P', mid, 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    Gnm07_06EncodeNSend(hdr, p_Record, p_Desc);
}

GnmNafRecord* CacheSession(void) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_NAF || p->p_Record == nullptr) continue;
        GnmNafRecord* n = static_cast<GnmNafRecord*>(p->p_Record);
        if (n->u8_PosType == GNM_POS_TYPE_POS_CACHE) return n;
    }
    return nullptr;
}

void DeliverRecords(GnmNafRecord& n) {
    const GnmPosCacheRequest req{n.u32_RangeType, n.u16_MaxRecords, n.u32_RangeStartTime};
    GnmPosCacheAppRecord* records = nullptr;
    uint16_t count = 0;
    uint32_t result = GNM_POS_CACHE_RES_NONE;
    Gnm5_34RetrieveAndSendPosCacheData(&req, &records, &count, &result);
    GNM_TRACE(LBS_OSA_SEV_INFO, "No of records fetched : %d", int(count));
    for (uint16_t i = 0; i < count; ++i)
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Rec[%d] Utc(%u) Lat(%f) Lon(%f) Alt(%d)", int(i),
                  records[i].v_UtcTime, double(records[i].v_Latitude),
                  double(records[i].v_Longitude), int(records[i].v_Altitude));
    n.u8_RetrievalPending = 0;
    if (n.p_PosCacheRecordsCb != nullptr)
        n.p_PosCacheRecordsCb(0, n.u32_NafId, records, count, result);
    // The client had the records for the call only.
    free(records);
}

}  // namespace

bool Gnm07_16SendPStartPosCache(const GnmNafRecord* p_Naf) {
    uint8_t rec[16] = {};
    rec[0] = uint8_t(p_Naf->u32_PosCacheType);
    memcpy(rec + 2, &p_Naf->u16_SpeedThreshold, 2);
    memcpy(rec + 4, &p_Naf->u16_PosCacheInterval, 2);
    memcpy(rec + 8, &p_Naf->u32_Tolerance, 4);
    memcpy(rec + 12, &p_Naf->u16_HorAcc, 2);
    memcpy(rec + 14, &p_Naf->u16_VerAcc, 2);
    uint8_t hdr[3] = {'P', 's', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    return Gnm07_06EncodeNSend(hdr, rec, "START POS CACHE");
}

void Gnm07_17SendPStopPosCache(void) {
    const uint8_t rec[4] = {};
    uint8_t hdr[3] = {'P', 't', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    // Every stop reaches the chip, also when many sessions end at once.
    Gnm07_13EncodeAndSendOrHold(hdr, rec, "STOP POS CACHE");
}

void Gnm07_18SendPClearPosCache(void) {
    const uint8_t rec[4] = {};
    Send('l', rec, "CLEAR POS CACHE");
}

void Gnm07_19SendPRetrPosCache(void) {
    const uint8_t rec[4] = {1, 0, 0, 0};
    Send('r', rec, "RETR POS CACHE");
}

void Gnm15_04RetrieveRecords(void) {
    Gnm07_19SendPRetrPosCache();
}

void Gnm15_05HandlePosCacheRecords(const void* p_Record) {
    GnmPosCacheRecordMsg msg;
    memcpy(&msg, p_Record, sizeof msg);
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_05HandlePosCacheRecords NumRec(%d) Final?(%d)",
              int(msg.v_NumRec), int(msg.v_Final));
    if (Gnm15_06WriteRecords(&msg) != 0)
        GNM_TRACE(LBS_OSA_SEV_INFO, "***** Write Done *****");
    else
        GNM_TRACE(LBS_OSA_SEV_ERROR, "No records written");
    GnmNafRecord* n = CacheSession();
    if (n != nullptr && msg.v_Final == 1 && n->u8_RetrievalPending != 0) DeliverRecords(*n);
}

void Gnm08_69HandlePMessages(const void* p_Record, const uint8_t* p_Hdr) {
    const uint8_t* rec = static_cast<const uint8_t*>(p_Record);
    switch (p_Hdr[1]) {
        case 'N':
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm08_61HandleNotification Rcvd (%d)%% Cache Full.",
                      int(rec[0]));
            Gnm15_04RetrieveRecords();
            break;
        case 'R':
            Gnm15_05HandlePosCacheRecords(p_Record);
            break;
        case 'S':
        case 'T':
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_69 : Unsupported message received");
            break;
    }
}
