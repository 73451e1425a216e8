// The assistance entry points: checks in their order, a copy of the item (and of its nested
// lists) in a message of the call's own, posted to LSIM. A refusal posts nothing.
#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim04asstmsg.h"

namespace {

#define ASST_REFUSE(...) LSIM_TRACE(LBS_OSA_SEV_WARNING, __VA_ARGS__)

bool SourceOk(uint32_t source, const char* p_Fn) {
    if (source <= LSIM_ASST_SOURCE_MAX) return true;
    ASST_REFUSE("%s:Unsupported Assistance Source", p_Fn);
    return false;
}

// Confidence 1 to 100, or 255 for none.
bool ConfidenceOk(uint8_t conf) {
    return (conf >= 1 && conf <= 100) || conf == GAD_NONE;
}
// Uncertainty code 0 to 127, or 255 for none.
bool UncertaintyOk(uint8_t code) {
    return code <= 127 || code == GAD_NONE;
}

// The four quality checks of a reference position, in their order.
template <typename Position>
bool PositionQualityOk(const Position* p_Pos, const char* p_Fn) {
    if (!ConfidenceOk(p_Pos->v_Confidence)) {
        ASST_REFUSE("%s:Confidence value out of range [1..100,255]: %d", p_Fn,
                    int(p_Pos->v_Confidence));
        return false;
    }
    if (!UncertaintyOk(p_Pos->v_UncSemiMajor)) {
        ASST_REFUSE("%s:UncSemiMajor value out of range[0..127,255]: %d", p_Fn,
                    int(p_Pos->v_UncSemiMajor));
        return false;
    }
    if (!UncertaintyOk(p_Pos->v_UncSemiMinor)) {
        ASST_REFUSE("%s:UncSemiMinor value out of range[0..127,255]: %d", p_Fn,
                    int(p_Pos->v_UncSemiMinor));
        return false;
    }
    if (!UncertaintyOk(p_Pos->v_AltUnc)) {
        ASST_REFUSE("%s:UncAlt value out of range[0..127,255]: %d", p_Fn, int(p_Pos->v_AltUnc));
        return false;
    }
    return true;
}

bool IsGlonassOrBeidou(uint32_t gnssId) {
    return gnssId == LSIM_GNSS_GLONASS || gnssId == LSIM_GNSS_BEIDOU;
}

// Allocates the message of a call with its common arguments filled.
template <typename Msg>
Msg* NewAsstMsg(LsimGnsCall* p_Call, int32_t session, uint32_t source, uint8_t flag) {
    Msg* p_Msg = LSIM_GNS_ALLOC(p_Call, Msg, 1);
    if (p_Msg != nullptr) p_Msg->args = LsimAsstArgs{session, source, flag};
    return p_Msg;
}

// A copy of `count` elements for the call, or null (the call then posts nothing) when it cannot
// be allocated.
template <typename T>
T* CopyList(LsimGnsCall* p_Call, const T* p_List, size_t count) {
    T* p_Copy = LSIM_GNS_ALLOC(p_Call, T, count);
    if (p_Copy != nullptr) memcpy(p_Copy, p_List, count * sizeof(T));
    return p_Copy;
}

// The two optional blocks of a reference time, copied for the call.
template <typename RefTime>
void CopyTimeBlocks(LsimGnsCall* p_Call, RefTime& time) {
    if (time.p_NetworkTime != nullptr) time.p_NetworkTime = CopyList(p_Call, time.p_NetworkTime, 1);
    if (time.p_CellTime != nullptr) time.p_CellTime = CopyList(p_Call, time.p_CellTime, 1);
}

template <typename Msg, typename Item>
void PostItem(int32_t session, uint32_t source, uint8_t flag, const Item& item, Item Msg::*p_Field,
              uint32_t msgId) {
    LsimGnsCall call{};
    Msg* p_Msg = NewAsstMsg<Msg>(&call, session, source, flag);
    if (p_Msg != nullptr) p_Msg->*p_Field = item;
    lsim0_11GnsPost(&call, msgId);
}

}  // namespace

uint8_t GNS_AsstUtcRefTime(uint32_t source, const GnssUtcTime* p_Time) {
    if (p_Time == nullptr) {
        ASST_REFUSE("%s:Null pointer for GnssUtcTime", __func__);
        return 0;
    }
    if (p_Time->v_RefTimeMs < 0) {
        ASST_REFUSE("%s:Negative RefTime milliseconds: %d ms", __func__, int(p_Time->v_RefTimeMs));
        return 0;
    }
    if (p_Time->v_UncertaintyMs > 86400000u) {
        ASST_REFUSE("%s:Uncert out of bounds. [Range 0..86400000]: %u", __func__,
                    unsigned(p_Time->v_UncertaintyMs));
        return 0;
    }
    if (!SourceOk(source, __func__)) return 0;
    LsimGnsCall call{};
    GnsLsimUtcTimeInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimUtcTimeInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Source = source;
        p_Msg->time = *p_Time;
    }
    return lsim0_11GnsPost(&call, GNS_LSIM_GNSS_UTCTIME_IND);
}

void GNS_AsstGpsRefTime(int32_t session, uint32_t source, const GpsRefTime* p_Time, uint8_t flag) {
    if (p_Time == nullptr) {
        ASST_REFUSE("%s:Null pointer for RefTime", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    if (p_Time->v_Tow > 604799999u) {
        ASST_REFUSE("%s:GpsTow out of bounds. [Range 0..604799999]: %u", __func__,
                    unsigned(p_Time->v_Tow));
        return;
    }
    if (p_Time->v_Week > 8191u) {
        ASST_REFUSE("%s:GpsWkNum out of bounds. [Range 0..8191]: %u", __func__,
                    unsigned(p_Time->v_Week));
        return;
    }
    LsimGnsCall call{};
    GnsLsimGpsRefTimeInd* p_Msg = NewAsstMsg<GnsLsimGpsRefTimeInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->time = *p_Time;
        CopyTimeBlocks(&call, p_Msg->time);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GPS_REFTIME_IND);
}

void GNS_AsstGpsNavModel(int32_t session, uint32_t source, uint8_t numSv,
                         const GpsEphElement* p_Elements, uint8_t flag) {
    if (p_Elements == nullptr || numSv == 0) {
        ASST_REFUSE("%s:Invalid data for NavModelElm", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    LsimGnsCall call{};
    GnsLsimGpsNavModelInd* p_Msg = NewAsstMsg<GnsLsimGpsNavModelInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->v_NumSv = numSv;
        p_Msg->p_Elements = CopyList(&call, p_Elements, numSv);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GPS_NAVMODEL_IND);
}

void GNS_AsstGpsAcqAsst(int32_t session, uint32_t source, const GpsAcqAsst* p_Acq, uint8_t flag) {
    if (p_Acq == nullptr || p_Acq->v_NrOfSats == 0) {
        ASST_REFUSE("%s:Invalid data for AcquisAsst", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_Acq, &GnsLsimGpsAcqAsstInd::acq, GNS_LSIM_GPS_ACQASST_IND);
}

void GNS_AsstGpsAlmanac(int32_t session, uint32_t source, uint8_t numSv,
                        const GpsAlmElement* p_Elements, const uint8_t* p_GlobalHealth,
                        uint8_t flag) {
    if (p_Elements == nullptr || numSv == 0) {
        ASST_REFUSE("%s:Invalid data for Almanac", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    LsimGnsCall call{};
    GnsLsimGpsAlmanacInd* p_Msg = NewAsstMsg<GnsLsimGpsAlmanacInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->v_NumSv = numSv;
        p_Msg->p_Elements = CopyList(&call, p_Elements, numSv);
        if (p_GlobalHealth != nullptr)
            p_Msg->p_GlobalHealth = CopyList(&call, p_GlobalHealth, GPS_GLOBAL_HEALTH_BYTES);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GPS_ALMANAC_IND);
}

void GNS_AsstGpsRefPos(int32_t session, uint32_t source, const GpsRefPosition* p_Pos,
                       uint8_t flag) {
    if (p_Pos == nullptr) {
        ASST_REFUSE("%s:Invalid data for GpsRefPos", __func__);
        return;
    }
    if (!SourceOk(source, __func__) || !PositionQualityOk(p_Pos, __func__)) return;
    PostItem(session, source, flag, *p_Pos, &GnsLsimGpsRefPosInd::pos, GNS_LSIM_GPS_REFPOS_IND);
}

void GNS_AsstGpsIonoModel(int32_t session, uint32_t source, const GnsIonoModel* p_Model,
                          uint8_t flag) {
    if (p_Model == nullptr) {
        ASST_REFUSE("%s:Invalid data for GpsIonoModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_Model, &GnsLsimIonoModelInd::model,
             GNS_LSIM_GPS_IONOMODEL_IND);
}

void GNS_AsstGpsUtcModel(int32_t session, uint32_t source, const GpsUtcModel* p_Model,
                         uint8_t flag) {
    if (p_Model == nullptr) {
        ASST_REFUSE("%s:Invalid data for GpsUtcModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_Model, &GnsLsimGpsUtcModelInd::model,
             GNS_LSIM_GPS_UTCMODEL_IND);
}

void GNS_AsstGpsRti(int32_t session, uint32_t source, const GpsBadSvList* p_List, uint8_t flag) {
    if (p_List == nullptr || p_List->v_Count == 0) {
        ASST_REFUSE("%s:Invalid data for GpsRti", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_List, &GnsLsimGpsRtiInd::list, GNS_LSIM_GPS_BADSVLIST_IND);
}

void GNS_AsstRefTime(int32_t session, uint32_t source, uint32_t gnssId, const GnssRefTime* p_Time,
                     uint8_t flag) {
    if (p_Time == nullptr) {
        ASST_REFUSE("%s:Null pointer for RefTime", __func__);
        return;
    }
    if (source > LSIM_ASST_SOURCE_MAX) {
        ASST_REFUSE("Unsupported Assistance Source");
        return;
    }
    if (p_Time->v_TimeOfDay > 86399u) {
        ASST_REFUSE("%s:GnssTod out of bounds. [Range 0..86399]: %u", __func__,
                    unsigned(p_Time->v_TimeOfDay));
        return;
    }
    if (p_Time->v_TodFracMs > 999u) {
        ASST_REFUSE("%s:GnssTodFracMs out of bounds. [Range 0..999]: %u", __func__,
                    unsigned(p_Time->v_TodFracMs));
        return;
    }
    LsimGnsCall call{};
    GnsLsimGnssRefTimeInd* p_Msg = NewAsstMsg<GnsLsimGnssRefTimeInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->v_GnssId = gnssId;
        p_Msg->time = *p_Time;
        CopyTimeBlocks(&call, p_Msg->time);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GNSS_REFTIME_IND);
}

void GNS_AsstTimeModel(int32_t session, uint32_t source, const GnssTimeModelList* p_List,
                       uint8_t flag) {
    if (p_List == nullptr || p_List->v_NumTM == 0) {
        ASST_REFUSE("%s:Invalid data for GnssTimeModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    const uint32_t from = p_List->v_GnssIdFrom;
    if (from != LSIM_GNSS_GALILEO && from != LSIM_GNSS_GLONASS && from != LSIM_GNSS_BEIDOU) {
        ASST_REFUSE("%s:Unsupported GNSSId-From %d", __func__, int(from));
        return;
    }
    PostItem(session, source, flag, *p_List, &GnsLsimTimeModelInd::list,
             GNS_LSIM_GNSS_TIMEMODEL_IND);
}

void GNS_AsstRti(int32_t session, uint32_t source, const GnssBadSvList* p_List, uint8_t flag) {
    if (p_List == nullptr || p_List->v_Count == 0) {
        ASST_REFUSE("%s:Invalid data for GnssRti", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_List, &GnsLsimGnssRtiInd::list, GNS_LSIM_GNSS_BADSVLIST_IND);
}

void GNS_AsstAcqAsst(int32_t session, uint32_t source, const GnssAcqAsst* p_Acq, uint8_t flag) {
    if (p_Acq == nullptr || p_Acq->v_NumAA == 0) {
        ASST_REFUSE("%s:Invalid data for GnssAcqAsst", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    const uint32_t timeId = p_Acq->v_TimeId;
    if (timeId != LSIM_GNSS_GPS && timeId != LSIM_GNSS_GLONASS && timeId != LSIM_GNSS_BEIDOU) {
        ASST_REFUSE("%s:Unsupported GNSS TimeId %d", __func__, int(timeId));
        return;
    }
    // The two times are signed fields; a negative one is far out of range.
    if (uint32_t(p_Acq->v_Tod) > 86399999u) {
        ASST_REFUSE("%s:Tod out of bounds. [Range 0..86399999]: %u", __func__,
                    unsigned(p_Acq->v_Tod));
        return;
    }
    if (uint32_t(p_Acq->v_Tow) > 604799999u) {
        ASST_REFUSE("%s:GpsTow out of bounds. [Range 0..604799999]: %u", __func__,
                    unsigned(p_Acq->v_Tow));
        return;
    }
    if (!ConfidenceOk(p_Acq->v_Confi)) {
        ASST_REFUSE("%s:Confidence value out of range [1..100,255]: %d", __func__,
                    int(p_Acq->v_Confi));
        return;
    }
    PostItem(session, source, flag, *p_Acq, &GnsLsimGnssAcqAsstInd::acq, GNS_LSIM_GNSS_ACQASST_IND);
}

uint8_t GNS_AsstRefPos(int32_t session, uint32_t source, const GnssRefPosition* p_Pos,
                       uint8_t flag) {
    if (p_Pos == nullptr) {
        ASST_REFUSE("%s:Null pointer for RefPosition", __func__);
        return 0;
    }
    if (!SourceOk(source, __func__) || !PositionQualityOk(p_Pos, __func__)) return 0;
    LsimGnsCall call{};
    GnsLsimGnssRefPosInd* p_Msg = NewAsstMsg<GnsLsimGnssRefPosInd>(&call, session, source, flag);
    if (p_Msg != nullptr) p_Msg->pos = *p_Pos;
    return lsim0_11GnsPost(&call, GNS_LSIM_GNSS_REFPOS_IND);
}

void GNS_AsstNavModel(int32_t session, uint32_t source, uint32_t gnssId,
                      const GnssNavModel* p_Model, uint8_t flag) {
    if (p_Model == nullptr || p_Model->p_Elements == nullptr || p_Model->v_NumSv == 0) {
        ASST_REFUSE("%s:Invalid data for NavModelElm", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    if (!IsGlonassOrBeidou(gnssId)) {
        ASST_REFUSE("%s:Unsupported GNSS Constel %d", __func__, int(gnssId));
        return;
    }
    LsimGnsCall call{};
    GnsLsimGnssNavModelInd* p_Msg =
        NewAsstMsg<GnsLsimGnssNavModelInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->v_GnssId = gnssId;
        p_Msg->model = *p_Model;
        p_Msg->model.p_Elements = CopyList(&call, p_Model->p_Elements, p_Model->v_NumSv);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GNSS_NAVMODEL_IND);
}

void GNS_AsstAlmanac(int32_t session, uint32_t source, uint32_t gnssId,
                     const GnssAlmanac* p_Almanac, uint8_t flag) {
    if (p_Almanac == nullptr || p_Almanac->p_Elements == nullptr || p_Almanac->v_NumElements == 0) {
        ASST_REFUSE("%s:Invalid data for Almanacs", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    if (!IsGlonassOrBeidou(gnssId)) {
        ASST_REFUSE("%s:Unsupported GNSS Constel %d", __func__, int(gnssId));
        return;
    }
    LsimGnsCall call{};
    GnsLsimGnssAlmanacInd* p_Msg = NewAsstMsg<GnsLsimGnssAlmanacInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        p_Msg->v_GnssId = gnssId;
        p_Msg->almanac = *p_Almanac;
        p_Msg->almanac.p_Elements =
            CopyList(&call, p_Almanac->p_Elements, p_Almanac->v_NumElements);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_GNSS_ALMANAC_IND);
}

void GNS_AsstGloChanNum(int32_t session, uint32_t source, const GlonChanNumList* p_List,
                        uint8_t flag) {
    if (p_List == nullptr || p_List->v_Count == 0) {
        ASST_REFUSE("%s:Invalid data for GlonChanNum", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_List, &GnsLsimGlonChanNumInd::list,
             GNS_LSIM_GLON_CHANNUM_IND);
}

void GNS_AsstBdsUtcModel(int32_t session, uint32_t source, const GnsBdsUtcModel* p_Model,
                         uint8_t flag) {
    if (p_Model == nullptr) {
        ASST_REFUSE("%s:Invalid data for BdsUtcModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_Model, &GnsLsimBdsUtcModelInd::model,
             GNS_LSIM_BDS_UTCMODEL_IND);
}

void GNS_AsstBdsIonoModel(int32_t session, uint32_t source, const GnsIonoModel* p_Model,
                          uint8_t flag) {
    if (p_Model == nullptr) {
        ASST_REFUSE("%s:Invalid data for BdsIonoModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    PostItem(session, source, flag, *p_Model, &GnsLsimIonoModelInd::model,
             GNS_LSIM_BDS_IONOMODEL_IND);
}

void GNS_AsstBdsGridModel(int32_t session, uint32_t source, const BdsGridModel* p_Model,
                          uint8_t flag) {
    if (p_Model == nullptr || p_Model->v_NumElements == 0) {
        ASST_REFUSE("%s:Invalid data for BdsGridIonoModel", __func__);
        return;
    }
    if (!SourceOk(source, __func__)) return;
    LsimGnsCall call{};
    GnsLsimBdsGridModelInd* p_Msg =
        NewAsstMsg<GnsLsimBdsGridModelInd>(&call, session, source, flag);
    if (p_Msg != nullptr) {
        // Every counted element travels (at most the record's 320); the rest stay zero.
        const uint16_t count = p_Model->v_NumElements < BDS_GRID_MAX_ELEMENTS
                                   ? p_Model->v_NumElements
                                   : uint16_t(BDS_GRID_MAX_ELEMENTS);
        p_Msg->model.v_RefTime = p_Model->v_RefTime;
        p_Msg->model.v_NumElements = count;
        memcpy(p_Msg->model.a_Elements, p_Model->a_Elements, count * sizeof(BdsGridElement));
    }
    lsim0_11GnsPost(&call, GNS_LSIM_BDS_GRIDMODEL_IND);
}

void GNS_AsstServerError(int32_t session, uint32_t source, uint32_t cause, uint8_t flag) {
    if (!SourceOk(source, __func__)) return;
    if (cause > 4u) {
        ASST_REFUSE("%s:Unsupported Cause", __func__);
        return;
    }
    LsimGnsCall call{};
    GnsLsimSvrErrInd* p_Msg = NewAsstMsg<GnsLsimSvrErrInd>(&call, session, source, flag);
    if (p_Msg != nullptr) p_Msg->v_Cause = cause;
    lsim0_11GnsPost(&call, GNS_LSIM_SVR_ERR_IND);
}
