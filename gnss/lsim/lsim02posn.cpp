// GNM's answers to network positioning requests, and the filter its aid requests pass before
// they reach the client.
#include "lsim02posn.h"

#include <cstdlib>
#include <initializer_list>

#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04asst.h"
#include "lsim04posn.h"
#include "lsim11sessions.h"
#include "lsim13config.h"
#include "lsim16cbrp.h"

const LsimAidConstel k_LsimAidConstels[5] = {
    {"GPS    ", AID_REQ_FLAG_GPS, &AidRequest::p_Gps, LSIM_AID_MASK_GPS, LSIM_GNSS_GPS},
    {"GLONASS", AID_REQ_FLAG_GLONASS, &AidRequest::p_Glonass, LSIM_AID_MASK_GLONASS,
     LSIM_GNSS_GLONASS},
    {"QZSS   ", AID_REQ_FLAG_QZSS, &AidRequest::p_Qzss, LSIM_AID_MASK_QZSS, LSIM_GNSS_QZSS},
    {"SBAS   ", AID_REQ_FLAG_SBAS, &AidRequest::p_Sbas, LSIM_AID_MASK_SBAS, LSIM_GNSS_SBAS},
    {"BEIDOU ", AID_REQ_FLAG_BEIDOU, &AidRequest::p_Beidou, LSIM_AID_MASK_BEIDOU, LSIM_GNSS_BEIDOU},
};

namespace {

constexpr uint32_t k_GpsGlonass = LSIM_GNSS_GPS | LSIM_GNSS_GLONASS;
constexpr uint32_t k_GpsGalileo = LSIM_GNSS_GPS | LSIM_GNSS_GALILEO;

// Item bits with their bytes in a constellation's record.
struct ItemField {
    uint32_t v_Bit;
    uint8_t GnssAidRequest::*p_Field;
};
constexpr ItemField k_Items[] = {
    {LSIM_ASST_ALMANAC, &GnssAidRequest::v_Almanac},
    {LSIM_ASST_UTC_MODEL, &GnssAidRequest::v_UtcModel},
    {LSIM_ASST_NAV_MODEL, &GnssAidRequest::v_NavModel},
    {LSIM_ASST_ACQ, &GnssAidRequest::v_RefMeas},
    {LSIM_ASST_RTI, &GnssAidRequest::v_Rti},
    {LSIM_ASST_TIME_MODEL, &GnssAidRequest::v_TimeModel},
    {LSIM_ASST_AUX_INFO, &GnssAidRequest::v_AuxInfo},
    {LSIM_ASST_DATA_BITS, &GnssAidRequest::v_DataBits},
    {LSIM_ASST_GRID_IONO, &GnssAidRequest::v_GridIono},
};

const char* YesNo(uint8_t v) {
    return v != 0 ? "Y" : "N";
}

bool StillWanted(const GnssAidRequest& r, bool beidou) {
    return r.v_UtcModel != 0 || r.v_Rti != 0 || r.v_Almanac != 0 || r.v_NavModel != 0 ||
           r.v_RefMeas != 0 || r.v_DataBits != 0 || r.v_AuxInfo != 0 || r.v_TimeModel != 0 ||
           (beidou && r.v_GridIono != 0);
}

// The slot's client: 0 control plane, 1 positioning protocol. False when the slot is not used.
bool SlotOwner(uint32_t gnmSessionId, int32_t* p_NativeId, int32_t* p_PosMethod, uint8_t* p_GnssIds,
               uint32_t* p_Source) {
    if (gnmSessionId >= LSIM_NUM_GNM_SESSIONS) return false;
    uint8_t isCp = 0;
    uint8_t emergency = 0;
    if (lsim11_05GnmGetSessionInfo(uint8_t(gnmSessionId), p_NativeId, p_PosMethod, &emergency,
                                   p_GnssIds, &isCp) != 1)
        return false;
    *p_Source = isCp != 0 ? LSIM_SOURCE_CP : LSIM_SOURCE_POSP;
    return true;
}

// A message for a slot whose freed session GNM has not confirmed the abort of yet: it is that
// session's, and is dropped. When GNM ended that session itself (ended), no confirm follows.
bool ForFreedSession(uint32_t gnmSessionId, bool ended) {
    if (lsim11_24GnmAbortCnfOwed(gnmSessionId) == 0u) return false;
    if (ended) lsim11_25GnmTakeOwedAbortCnf(gnmSessionId);
    return true;
}

void StartCnf(AgpsFsmObject* p_Obj, bool msb, const char* p_Function) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return;
    const GnmLsimStartCnf* p_Cnf = static_cast<const GnmLsimStartCnf*>(p_Obj->p_MsgData);
    if (ForFreedSession(p_Cnf->v_SessionId, p_Cnf->v_Status != 0u)) return;
    int32_t nativeId = 0;
    int32_t method = 0;
    uint8_t gnssIds = 0;
    uint32_t source = 0;
    if (!SlotOwner(p_Cnf->v_SessionId, &nativeId, &method, &gnssIds, &source)) return;
    if (p_Cnf->v_Status == 0u) {
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   msb ? "%s:MSB session request successful" : "%s:MSA session request successful",
                   p_Function);
        return;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING,
               msb ? "%s:MSB session request failed" : "%s:MSA session request failed", p_Function);
    if (msb)
        lsim4_34GnssPosnResultInd(nativeId, nullptr, source);
    else
        lsim4_33GnssMeasResultInd(nativeId, nullptr, source);
    lsim11_04GnmResetSession(uint8_t(p_Cnf->v_SessionId));
}

}  // namespace

GnssAidRequest* lsim2_22PresentRecord(const AidRequest& req, const LsimAidConstel& c) {
    if (req.p_Flags == nullptr || req.p_Flags[c.v_Flag] == 0u) return nullptr;
    return req.*(c.p_Record);
}

void lsim2_23ClearItems(GnssAidRequest* p_Rec, uint32_t bits) {
    if (p_Rec == nullptr) return;
    for (const ItemField& item : k_Items)
        if ((bits & item.v_Bit) != 0u) p_Rec->*(item.p_Field) = 0;
}

const AgpsFsmStateRow* lsim2_15HandleGnssMsAssistedCnf(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_GNM_POSN_START_MSA_GNSS_CNF --> LSIM");
    StartCnf(p_Obj, false, __func__);
    return nullptr;
}

const AgpsFsmStateRow* lsim2_16HandleGnssMsBasedCnf(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_GNM_POSN_START_MSB_GNSS_CNF --> LSIM");
    StartCnf(p_Obj, true, __func__);
    return nullptr;
}

const AgpsFsmStateRow* lsim2_12HandleGnssMsrResultInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_POSN_GNSS_MSR_RESULT_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimMsrResultInd* p_Msg = static_cast<const GnmLsimMsrResultInd*>(p_Obj->p_MsgData);
    if (ForFreedSession(p_Msg->v_SessionId, p_Msg->result.v_FinalReport == 1u)) return nullptr;
    int32_t nativeId = 0;
    int32_t method = 0;
    uint8_t gnssIds = 0;
    uint32_t source = 0;
    if (!SlotOwner(p_Msg->v_SessionId, &nativeId, &method, &gnssIds, &source)) return nullptr;
    lsim4_33GnssMeasResultInd(nativeId, &p_Msg->result, source);
    if (p_Msg->result.v_FinalReport == 1u) lsim11_04GnmResetSession(uint8_t(p_Msg->v_SessionId));
    return nullptr;
}

const AgpsFsmStateRow* lsim2_13HandleGnssPosInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_POSN_GNSS_POS_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimGnssPosInd* p_Msg = static_cast<const GnmLsimGnssPosInd*>(p_Obj->p_MsgData);
    if (ForFreedSession(p_Msg->v_SessionId, p_Msg->result.v_FinalReport == 1u)) return nullptr;
    int32_t nativeId = 0;
    int32_t method = 0;
    uint8_t gnssIds = 0;
    uint32_t source = 0;
    if (!SlotOwner(p_Msg->v_SessionId, &nativeId, &method, &gnssIds, &source)) return nullptr;
    lsim4_34GnssPosnResultInd(nativeId, &p_Msg->result, source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "lsim2_13HandleGnssPosInd : Updt GNSS Ref Pos in CBRP");
    lsim16_05CbrpUpdateGnssRefPos(4u, &p_Msg->result.position);
    if (p_Msg->result.v_FinalReport == 1u) lsim11_04GnmResetSession(uint8_t(p_Msg->v_SessionId));
    return nullptr;
}

const AgpsFsmStateRow* lsim2_04HandleGnssAbortCnf(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_GNM_POSN_ABORT_CNF --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimSessionMsg* p_Msg = static_cast<const GnmLsimSessionMsg*>(p_Obj->p_MsgData);
    // The confirm of a session freed before it came: it frees and reports nothing.
    if (ForFreedSession(p_Msg->v_SessionId, true)) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: GnmSessionId:%d already closed", __func__,
                   int(p_Msg->v_SessionId));
        return nullptr;
    }
    int32_t nativeId = 0;
    int32_t method = 0;
    uint8_t gnssIds = 0;
    uint32_t source = 0;
    if (!SlotOwner(p_Msg->v_SessionId, &nativeId, &method, &gnssIds, &source)) return nullptr;
    if (source == LSIM_SOURCE_CP)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: SessionId:%d, GnmSessionId:%d, isCp:%d", __func__,
                   int(nativeId), int(p_Msg->v_SessionId), 1);
    else
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: SuplHandle:0x%X, GnmSessionId:%d, isCp:%d", __func__,
                   unsigned(nativeId), int(p_Msg->v_SessionId), 0);
    lsim4_15AbortCnf(nativeId, source);
    lsim11_04GnmResetSession(uint8_t(p_Msg->v_SessionId));
    return nullptr;
}

const AgpsFsmStateRow* lsim2_14HandleGnssAidRequInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_POSN_GNSS_AID_REQ_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnmLsimGnssAidReqInd* p_Msg = static_cast<GnmLsimGnssAidReqInd*>(p_Obj->p_MsgData);
    int32_t nativeId = 0;
    int32_t method = 0;
    uint8_t gnssIds = 0;
    uint32_t source = 0;
    if (!ForFreedSession(p_Msg->v_SessionId, false) &&
        SlotOwner(p_Msg->v_SessionId, &nativeId, &method, &gnssIds, &source) &&
        lsim11_20CheckAsstReqStatus()) {
        lsim2_21PrintAidRequestParams(&p_Msg->aidReq, "POSITIONING- BEFORE MASKS");
        static const uint16_t k_NoMask[LSIM_NUM_AID_MASK_WORDS] = {};
        const uint16_t* p_Mask = k_NoMask;
        if (method == 1)
            p_Mask = g_LsimAsstReqMaskMsa;
        else if (method == 2)
            p_Mask = g_LsimAsstReqMaskMsb;
        else
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "Unexpected PosMethod");
        if (lsim2_20UpdateAidReqParams(p_Mask, &p_Msg->aidReq, gnssIds)) {
            lsim11_22SetAsstReqTime();
            lsim4_35GnssAidRequest(nativeId, &p_Msg->aidReq, source);
        } else {
            LSIM_TRACE(LBS_OSA_SEV_INFO, "AR Rejected after Mask check");
        }
    }
    GnmLsim_FreeAidRequest(p_Msg->aidReq);
    return nullptr;
}

bool lsim2_20UpdateAidReqParams(const uint16_t* p_Mask, AidRequest* p_Req, uint8_t gnssIds) {
    if (p_Mask == nullptr || p_Req == nullptr || p_Req->p_Flags == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Input parameters", __func__);
        return false;
    }
    uint8_t* f = p_Req->p_Flags;
    const uint16_t common = p_Mask[LSIM_AID_MASK_COMMON];
    if ((common & LSIM_ASST_IONO) == 0u) f[AID_REQ_FLAG_IONO] = 0;
    if ((common & LSIM_ASST_REF_POS) == 0u) f[AID_REQ_FLAG_REF_POS] = 0;
    if ((common & LSIM_ASST_REF_TIME) == 0u) f[AID_REQ_FLAG_REF_TIME] = 0;
    for (const LsimAidConstel& c : k_LsimAidConstels)
        lsim2_23ClearItems(lsim2_22PresentRecord(*p_Req, c), ~uint32_t(p_Mask[c.v_MaskWord]));
    if ((gnssIds & k_GpsGlonass) == k_GpsGlonass || (gnssIds & k_GpsGalileo) == k_GpsGalileo) {
        if (p_Req->p_Gps == nullptr) {
            p_Req->p_Gps = static_cast<GnssAidRequest*>(PORTICO_CALLOC(1, sizeof(GnssAidRequest)));
            if (p_Req->p_Gps == nullptr) return false;
        }
        f[AID_REQ_FLAG_GPS] = 1;
        p_Req->p_Gps->v_UtcModel = 1;
    }
    lsim02_26CheckWithDeliveredAssistance(p_Req);
    bool worth = f[AID_REQ_FLAG_REF_TIME] != 0u || f[AID_REQ_FLAG_REF_POS] != 0u;
    for (const LsimAidConstel& c : k_LsimAidConstels) {
        const GnssAidRequest* p_Rec = lsim2_22PresentRecord(*p_Req, c);
        if (!worth && p_Rec != nullptr)
            worth = StillWanted(*p_Rec, c.v_Flag == AID_REQ_FLAG_BEIDOU);
    }
    if (!worth) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "AR no longer valid after applying Masks");
        return false;
    }
    lsim2_21PrintAidRequestParams(p_Req, "POSITIONING - AFTER MASKS");
    return true;
}

void lsim2_21PrintAidRequestParams(const AidRequest* p_Req, const char* p_Title) {
    if (p_Req == nullptr || p_Req->p_Flags == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Input parameters", __func__);
        return;
    }
    const uint8_t* f = p_Req->p_Flags;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "========================= AID REQ for %s", p_Title);
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMAR: RefTime Reqested : %s", YesNo(f[AID_REQ_FLAG_REF_TIME]));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMAR: RefPos  Reqested : %s", YesNo(f[AID_REQ_FLAG_REF_POS]));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMAR: Iono    Reqested : %s", YesNo(f[AID_REQ_FLAG_IONO]));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " LSIMAR : Constel  Alm  Eph  AcqA UtcM TimM Rti  Aux  DBit GrIo");
    // Printed in the order GPS, GLONASS, BEIDOU, QZSS, SBAS.
    for (uint32_t i : {0u, 1u, 4u, 2u, 3u}) {
        const LsimAidConstel& c = k_LsimAidConstels[i];
        const GnssAidRequest* r = lsim2_22PresentRecord(*p_Req, c);
        if (r == nullptr) continue;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   " LSIMAR : %s  %s    %s    %s    %s    %s    %s    %s    %s    %s", c.p_Name,
                   YesNo(r->v_Almanac), YesNo(r->v_NavModel), YesNo(r->v_RefMeas),
                   YesNo(r->v_UtcModel), YesNo(r->v_TimeModel), YesNo(r->v_Rti),
                   YesNo(r->v_AuxInfo), YesNo(r->v_DataBits), YesNo(r->v_GridIono));
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "----------------------------------------------------------");
}
