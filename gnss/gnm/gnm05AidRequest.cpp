// Building the assistance requests GNM sends LSIM; called when GNM asks LSIM for aid.
#include "gnm05AidRequest.h"

#include <cstdlib>
#include <cstring>

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm05Constellation.h"

namespace {

// A constellation as the request carries it: its chip letter, GNS bit, present flag, block,
// thresholds (navigation model, almanac, reference measurement) and default model numbers.
struct GnssKind {
    uint8_t letter;
    uint32_t gnsBit;
    uint8_t flag;
    GnssAidRequest* AidRequest::*block;
    uint8_t navThreshold, almThreshold, refMeasThreshold;
    const char* name;
};

constexpr GnssKind k_Kinds[] = {
    {'G', GNM_GNS_GPS, AID_REQ_FLAG_GPS, &AidRequest::p_Gps, 8, 24, 8, "GPS"},
    {'R', GNM_GNS_GLONASS, AID_REQ_FLAG_GLONASS, &AidRequest::p_Glonass, 6, 20, 6, "Glonass"},
    {'Q', GNM_GNS_QZSS, AID_REQ_FLAG_QZSS, &AidRequest::p_Qzss, 4, 4, 4, "QZSS"},
    {'S', GNM_GNS_SBAS, AID_REQ_FLAG_SBAS, &AidRequest::p_Sbas, 4, 4, 4, "SBAS"},
    {'B', GNM_GNS_BEIDOU, AID_REQ_FLAG_BEIDOU, &AidRequest::p_Beidou, 6, 20, 6, "Beidou"},
};

// Order of the default request.
constexpr uint32_t k_DefaultOrder[] = {GNM_GNS_GPS, GNM_GNS_GLONASS, GNM_GNS_BEIDOU, GNM_GNS_QZSS,
                                       GNM_GNS_SBAS};

const GnssKind* KindOfLetter(uint8_t letter) {
    for (const GnssKind& k : k_Kinds)
        if (k.letter == letter) return &k;
    return nullptr;
}

const GnssKind* KindOfBit(uint32_t gnsBit) {
    for (const GnssKind& k : k_Kinds)
        if (k.gnsBit == gnsBit) return &k;
    return nullptr;
}

GnssAidRequest* NewBlock(void) {
    return static_cast<GnssAidRequest*>(PORTICO_CALLOC(1, sizeof(GnssAidRequest)));
}

uint8_t* NewFlags(void) {
    return static_cast<uint8_t*>(PORTICO_CALLOC(1, AID_REQ_NUM_FLAGS));
}

}  // namespace

uint8_t Gnm05_24PopulateGnssAssistData(GnssAidRequest* p_Out, uint32_t gnsBit,
                                       const GnmAsstGnss* p_Entry, uint8_t navThreshold,
                                       uint8_t almThreshold, uint8_t refMeasThreshold) {
    memset(p_Out, 0, sizeof *p_Out);
    const GnmAsstGnss& e = *p_Entry;
    p_Out->v_Gnss = gnsBit;
    p_Out->v_UtcModel = e.a_Needed[GNM_ASST_NEED_UTC];
    p_Out->v_AuxInfo = e.a_Needed[GNM_ASST_NEED_AUX_INFO];
    if (e.a_Needed[GNM_ASST_NEED_ALM] && e.v_NumAlm < almThreshold) {
        p_Out->v_Almanac = 1;
        p_Out->v_AlmModelNum = e.v_AlmModel;
    }
    if (e.a_Needed[GNM_ASST_NEED_NAV] && e.v_NumNav < navThreshold) {
        p_Out->v_NavModel = 1;
        p_Out->v_NavModelNum = e.v_NavModel;
        p_Out->v_ClockModelNum = e.v_ClockModel;
    }
    if (e.a_Needed[GNM_ASST_NEED_REF_MEAS] && e.v_NumRefMeas < refMeasThreshold)
        p_Out->v_RefMeas = 1;
    p_Out->v_WeekOrDay = e.v_WeekOrDay;
    p_Out->v_Toe = e.v_Toe;
    p_Out->v_ToeLimit = e.v_ToeLimit;
    p_Out->v_NumStoredSv = e.v_NumStored < GNM_MAX_ASST_SV ? e.v_NumStored : GNM_MAX_ASST_SV;
    for (uint8_t i = 0; i < p_Out->v_NumStoredSv; ++i) {
        p_Out->a_SvId[i] = e.a_Stored[i].v_SvId;
        p_Out->a_Iod[i] = e.a_Stored[i].v_Iod;
    }
    uint8_t required = 0;
    if (p_Out->v_UtcModel || p_Out->v_Almanac || p_Out->v_NavModel || p_Out->v_RefMeas) {
        p_Out->v_Rti = 1;
        p_Out->v_TimeModel = e.a_Needed[GNM_ASST_NEED_TIME_MODEL];
        if (gnsBit == GNM_GNS_BEIDOU) p_Out->v_GridIono = e.a_Needed[GNM_ASST_NEED_GRID];
        required = 1;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG,
              "Gnm05_24: GNSSID=%d, UtcReq=%d, RtiReq=%d, GridReq=%d, TimeModelReq=%d, "
              "AlmReq=%d, EphReq =%d, RefMeasReq=%d, AuxInfoReq=%d, AlmModId=%d, EphModId=%d, "
              "ClkModId=%d, AidRequired=%d",
              int(gnsBit), int(p_Out->v_UtcModel), int(p_Out->v_Rti), int(p_Out->v_GridIono),
              int(p_Out->v_TimeModel), int(p_Out->v_Almanac), int(p_Out->v_NavModel),
              int(p_Out->v_RefMeas), int(p_Out->v_AuxInfo), int(p_Out->v_AlmModelNum),
              int(p_Out->v_NavModelNum), int(p_Out->v_ClockModelNum), int(required));
    return required;
}

uint8_t Gnm05_25PopulateGnssAidReq(const GnmAsstStatus* p_Status, AidRequest* p_Req,
                                   uint8_t allowedGnss) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_25: AllwdGnss=%d", int(allowedGnss));
    uint8_t* flags = NewFlags();
    if (flags == nullptr) return 0;
    p_Req->p_Flags = flags;
    const uint8_t* f = p_Status->a_Flags;
    flags[AID_REQ_FLAG_REF_TIME] = f[GNM_ASST_TIME_NEEDED] && !f[GNM_ASST_TIME_HELD];
    flags[AID_REQ_FLAG_REF_POS] = f[GNM_ASST_POS_NEEDED] && !f[GNM_ASST_POS_HELD];
    flags[AID_REQ_FLAG_IONO] = f[GNM_ASST_IONO_NEEDED] && !f[GNM_ASST_IONO_HELD];

    uint8_t anyGnss = 0;
    const uint8_t count =
        p_Status->v_NumGnss < GNM_MAX_ASST_GNSS ? p_Status->v_NumGnss : GNM_MAX_ASST_GNSS;
    for (uint8_t i = 0; i < count; ++i) {
        const GnmAsstGnss& entry = p_Status->a_Gnss[i];
        const GnssKind* kind = KindOfLetter(entry.v_GnssId);
        if (kind == nullptr) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_25: Default Hit,GNSS ID =%c", entry.v_GnssId);
            continue;
        }
        GnssAidRequest*& block = p_Req->*(kind->block);
        if (block != nullptr || (allowedGnss & kind->gnsBit) == 0) {
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm05_25: %s Assist status recevied more than Once or Its not allowed to "
                      "Request",
                      kind->name);
            continue;
        }
        block = NewBlock();
        if (block == nullptr) {
            GnmLsim_FreeAidRequest(*p_Req);
            return 0;
        }
        anyGnss |= Gnm05_24PopulateGnssAssistData(block, kind->gnsBit, &entry, kind->navThreshold,
                                                  kind->almThreshold, kind->refMeasThreshold);
        flags[kind->flag] = 1;
    }
    const uint8_t required = anyGnss || flags[AID_REQ_FLAG_REF_TIME] ||
                             flags[AID_REQ_FLAG_REF_POS] || flags[AID_REQ_FLAG_IONO];
    if (required && f[GNM_ASST_IONO_NEEDED]) flags[AID_REQ_FLAG_IONO] = 1;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm05_25 RefTimeReq=%d, RefPosReq=%d, IonoReq=%d, AgpsReq=%d, AglonReq=%d, "
              "AqzssReq=%d, AsbasReq=%d, AbdsReq=%d",
              int(flags[0]), int(flags[1]), int(flags[2]), int(flags[3]), int(flags[4]),
              int(flags[5]), int(flags[6]), int(flags[7]));
    return required;
}

void Gnm05_26PopulateDefaultAssistData(GnssAidRequest* p_Out, uint32_t gnsBit) {
    memset(p_Out, 0, sizeof *p_Out);
    p_Out->v_Gnss = gnsBit;
    p_Out->v_UtcModel = 1;
    p_Out->v_Rti = 1;
    p_Out->v_Almanac = 1;
    p_Out->v_NavModel = 1;
    p_Out->v_RefMeas = 1;
    p_Out->v_DataBits = 1;
    p_Out->v_AuxInfo = 1;
    p_Out->v_TimeModel = 1;
    switch (gnsBit) {
        case GNM_GNS_GPS:
            p_Out->v_AlmModelNum = 2, p_Out->v_NavModelNum = 2, p_Out->v_ClockModelNum = 2;
            break;
        case GNM_GNS_GLONASS:
            p_Out->v_AlmModelNum = 5, p_Out->v_NavModelNum = 4, p_Out->v_ClockModelNum = 4;
            break;
        case GNM_GNS_BEIDOU:
            p_Out->v_AlmModelNum = 7, p_Out->v_NavModelNum = 6, p_Out->v_ClockModelNum = 6;
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_26: Unknown/Unsupported GnssType %d",
                      int(gnsBit));
            break;
    }
}

uint8_t Gnm05_27PopulateDefaultGnssAidReq(AidRequest* p_Req, uint8_t constellations) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_27: Requesting for Default Assitance");
    uint8_t* flags = NewFlags();
    if (flags == nullptr) return 0;
    p_Req->p_Flags = flags;
    flags[AID_REQ_FLAG_REF_TIME] = 1;
    flags[AID_REQ_FLAG_REF_POS] = 1;
    flags[AID_REQ_FLAG_IONO] = 1;
    for (uint32_t bit : k_DefaultOrder) {
        if ((constellations & bit) == 0) continue;
        const GnssKind* kind = KindOfBit(bit);
        GnssAidRequest*& block = p_Req->*(kind->block);
        block = NewBlock();
        if (block == nullptr) {
            GnmLsim_FreeAidRequest(*p_Req);
            return 0;
        }
        Gnm05_26PopulateDefaultAssistData(block, bit);
        flags[kind->flag] = 1;
    }
    return 1;
}
