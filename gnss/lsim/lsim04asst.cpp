// Assistance data on LSIM's thread: each item is traced ("ASSTDP" lines), noted in the delivered
// record when the network sent it (sources 0 and 1), and forwarded to GNM with its source and -1.
// The blocks the incoming message carries are freed here whatever happens to the item.
#include <cstdlib>
#include <cstring>

#include "PorticoMem.h"
#include "lsim02asstdlv.h"
#include "lsim04asstmsg.h"
#include "lsim07fta.h"
#include "lsim16cbrp.h"

namespace {

constexpr int32_t k_End = -1;

bool FromNetwork(uint32_t source) {
    return source == 0 || source == 1;
}

void MarkIfNetwork(uint32_t source, uint32_t gnssId, uint32_t bits) {
    if (FromNetwork(source)) lsim02_29UpdateAsstBitmask(gnssId, bits);
}

template <typename T>
T* Payload(AgpsFsmObject* p_Obj) {
    return p_Obj != nullptr ? static_cast<T*>(p_Obj->p_MsgData) : nullptr;
}

void TraceArrival(uint32_t msgId, uint32_t source) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:%s --> LSIM: Src = %d", lsim0_05MsgName(msgId),
               int(source));
}

// A zeroed payload for GNM, or null (the forward is dropped) when it cannot be allocated.
template <typename T>
T* NewForward() {
    return static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
}

#define FORWARD(id, payload) lsim0_07SendToGnm((id), #id, (payload))

// A copy of `count` elements for a forward, or null.
template <typename T>
T* CopyOf(const T* p_List, size_t count) {
    T* p_Copy = static_cast<T*>(PORTICO_CALLOC(count, sizeof(T)));
    if (p_Copy != nullptr) memcpy(p_Copy, p_List, count * sizeof(T));
    return p_Copy;
}

template <typename N>
unsigned Bounded(N count, unsigned capacity) {
    return unsigned(count) < capacity ? unsigned(count) : capacity;
}

void TraceTowAssist(const TowAssist* p_List, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP            : SvId:%d, Spoof:%d, Alert:%d, Res:%d, Word:%d",
                   int(p_List[i].v_SvId), int(p_List[i].v_Spoof), int(p_List[i].v_Alert),
                   int(p_List[i].v_Res), int(p_List[i].v_Word));
}

// Traces the two optional blocks of a reference time and frees them.
template <typename RefTime>
void TraceAndFreeTimeBlocks(RefTime& time) {
    if (time.p_NetworkTime != nullptr) {
        const NetworkTime& nwt = *time.p_NetworkTime;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP REF NWT TIME DATA: Type :%d, Secs :%d, FracSecs :%d, Drift :%d, "
                   "TimeUnc :%d",
                   int(nwt.v_Type), int(nwt.v_Secs), int(nwt.v_FracSecs), int(nwt.v_Drift),
                   int(nwt.v_TimeUnc));
        if (nwt.v_Type < 1 || nwt.v_Type > 4)
            LSIM_TRACE(LBS_OSA_SEV_INFO, "RAT Type is not defined");
    }
    if (time.p_CellTime != nullptr) {
        const uint32_t type = time.p_CellTime->v_Type;
        if (type < 1 || type > 4)
            LSIM_TRACE(LBS_OSA_SEV_INFO, "RAT Type is not defined");
        else
            LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP REF CELL TIME DATA: Type :%d", int(type));
    }
    GnmLsim_FreeRefTimeBlocks(time);
}

void TraceGpsEph(const GpsEphElement& e) {
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS EPH    : SvId:%d, Code:%d, URA:%d, SvH:%d, Flag:%d, Iodc:%d, Toc:%d, "
               "R1:%u, R2:%u, R3:%u, R4:%u",
               int(e.v_SvId), int(e.v_Code), int(e.v_Ura), int(e.v_SvH), int(e.v_Flag),
               int(e.v_Iodc), int(e.v_Toc), unsigned(e.a_Reserved[0]), unsigned(e.a_Reserved[1]),
               unsigned(e.a_Reserved[2]), unsigned(e.a_Reserved[3]));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS EPH    : Tgd:%d, Af2:%d, Af1:%d, Af0:%d, Crs:%d, Delta:%d, Mo:%d, "
               "Cuc:%d, Cus:%d, e:%u, Powerhalf:%u",
               int(e.v_Tgd), int(e.v_Af2), int(e.v_Af1), int(e.v_Af0), int(e.v_Crs), int(e.v_Delta),
               int(e.v_Mo), int(e.v_Cuc), int(e.v_Cus), unsigned(e.v_E), unsigned(e.v_PowerHalf));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS EPH    : Toe:%d, FF:%d, AODO:%d, Cic:%d, Cis:%d, OmegaA0:%d, Io:%d, "
               "Idot:%d, Crc:%d, W:%d, OmegaAdot:%d",
               int(e.v_Toe), int(e.v_FF), int(e.v_Aodo), int(e.v_Cic), int(e.v_Cis),
               int(e.v_OmegaA0), int(e.v_Io), int(e.v_Idot), int(e.v_Crc), int(e.v_W),
               int(e.v_OmegaADot));
}

void TraceGpsAlm(const GpsAlmElement& e) {
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS ALM    : SvId:%d, D_Id:%d, WNA:%d, E:%d, Toa:%d, SVh:%d, Deltai:%d",
               int(e.v_SvId), int(e.v_DataId), int(e.v_Wna), int(e.v_E), int(e.v_Toa), int(e.v_SvH),
               int(e.v_DeltaI));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS ALM    : Asqrt:%u, Omega0:%d, Omega:%d, M0:%d, OmegaDot:%d, AF0:%d, "
               "AF1:%d",
               unsigned(e.v_ASqrt), int(e.v_Omega0), int(e.v_Omega), int(e.v_M0), int(e.v_OmegaDot),
               int(e.v_Af0), int(e.v_Af1));
}

// The clock line and the orbit line(s), by model type.
void TraceGnssEph(const GnssEphElement& e) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GNSS EPH        : SvId :%d, SvHealth :%d, Iod :%d",
               int(e.v_SvId), int(e.v_SvHealth), int(e.v_Iod));
    if (e.v_ClockModelType == 1) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GNSS EPH CLK GLO: Tau :%d, Gamma :%d, DeltaTau :%d",
                   int(e.clock.glonass.v_Tau), int(e.clock.glonass.v_Gamma),
                   int(e.clock.glonass.v_DeltaTau));
    } else if (e.v_ClockModelType == 2) {
        const auto& c = e.clock.beidou;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS EPH CLK BDS: Aodc :%d, Toc :%u, Af0 :%d, Af1 :%d, Af2 :%d, "
                   "Tgd1 :%d, Tgd2 :%d",
                   int(c.v_Aodc), unsigned(c.v_Toc), int(c.v_Af0), int(c.v_Af1), int(c.v_Af2),
                   int(c.v_Tgd1), int(c.v_Tgd2));
    }
    if (e.v_OrbitModelType == 1) {
        const auto& o = e.orbit.glonass;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS EPH ORB GLO: En :%d, P1 :%d, P2 :%d, M :%d, X :%d, Xdot :%d, "
                   "Xdotdot :%d, Y :%d, Ydot :%d, Ydotdot :%d, Z :%d, Zdot :%d, Zdotdot :%d",
                   int(o.v_En), int(o.v_P1), int(o.v_P2), int(o.v_M), int(o.v_X), int(o.v_XDot),
                   int(o.v_XDotDot), int(o.v_Y), int(o.v_YDot), int(o.v_YDotDot), int(o.v_Z),
                   int(o.v_ZDot), int(o.v_ZDotDot));
    } else if (e.v_OrbitModelType == 2) {
        const auto& o = e.orbit.beidou;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS EPH ORB BDS: Dn :%d, Aode :%d, Urai :%d, Idot :%d, I0 :%d, "
                   "Omega0 :%d, OmegaDot :%d, Toe :%u, SqrtA :%u",
                   int(o.v_Dn), int(o.v_Aode), int(o.v_Urai), int(o.v_Idot), int(o.v_I0),
                   int(o.v_Omega0), int(o.v_OmegaDot), unsigned(o.v_Toe), unsigned(o.v_SqrtA));
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS EPH ORB BDS: E :%u, W :%d, M0 :%d, Cuc :%d, Cus :%d, Crc :%d, "
                   "Crs :%d, Cic :%d, Cis :%d",
                   unsigned(o.v_E), int(o.v_W), int(o.v_M0), int(o.v_Cuc), int(o.v_Cus),
                   int(o.v_Crc), int(o.v_Crs), int(o.v_Cic), int(o.v_Cis));
    }
}

// Two lines by the list's element type.
void TraceGnssAlm(const GnssAlmElement& e, uint32_t type) {
    if (type == 1) {
        const auto& a = e.glonass;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS ALM GLO    : NA :%d, SvId :%d, HA :%d, LambdaA :%d, tlambdaA :%u, "
                   "DeltaIa :%d",
                   int(a.v_NA), int(a.v_SvId), int(a.v_HA), int(a.v_LambdaA),
                   unsigned(a.v_TLambdaA), int(a.v_DeltaIa));
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS ALM GLO    : TA :%d, TdotA :%d, EpsilonA :%d, OmegaA :%d, "
                   "TauA :%d, CA :%d, MA :%d",
                   int(a.v_TA), int(a.v_TDotA), int(a.v_EpsilonA), int(a.v_OmegaA), int(a.v_TauA),
                   int(a.v_CA), int(a.v_MA));
    } else if (type == 2) {
        const auto& a = e.beidou;
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS ALM BDS    : SvId :%d, Toa :%d, sqrtA :%u, E :%u, W :%d, M0 :%d",
                   int(a.v_SvId), int(a.v_Toa), unsigned(a.v_SqrtA), unsigned(a.v_E), int(a.v_W),
                   int(a.v_M0));
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS ALM BDS    : Omega0 :%d, OmegaDot :%d, Di0 :%d, Af0 :%d, Af1 :%d, "
                   "Health :%d",
                   int(a.v_Omega0), int(a.v_OmegaDot), int(a.v_Di0), int(a.v_Af0), int(a.v_Af1),
                   int(a.v_Health));
    }
}

}  // namespace

void lsim4_70FreeAsstBlocks(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    switch (msgId) {
        case GNS_LSIM_GPS_REFTIME_IND:
            GnmLsim_FreeRefTimeBlocks(static_cast<GnsLsimGpsRefTimeInd*>(p_Payload)->time);
            break;
        case GNS_LSIM_GNSS_REFTIME_IND:
            GnmLsim_FreeRefTimeBlocks(static_cast<GnsLsimGnssRefTimeInd*>(p_Payload)->time);
            break;
        case GNS_LSIM_GPS_NAVMODEL_IND:
            GnmLsim_FreeBlock(static_cast<GnsLsimGpsNavModelInd*>(p_Payload)->p_Elements);
            break;
        case GNS_LSIM_GPS_ALMANAC_IND: {
            GnsLsimGpsAlmanacInd* p_Msg = static_cast<GnsLsimGpsAlmanacInd*>(p_Payload);
            GnmLsim_FreeBlock(p_Msg->p_Elements);
            GnmLsim_FreeBlock(p_Msg->p_GlobalHealth);
            break;
        }
        case GNS_LSIM_GNSS_NAVMODEL_IND:
            GnmLsim_FreeBlock(static_cast<GnsLsimGnssNavModelInd*>(p_Payload)->model.p_Elements);
            break;
        case GNS_LSIM_GNSS_ALMANAC_IND:
            GnmLsim_FreeBlock(static_cast<GnsLsimGnssAlmanacInd*>(p_Payload)->almanac.p_Elements);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reference position

void lsim4_28GnssRefPositionInd(uint32_t source, const GnssRefPosition* p_Pos) {
    if (p_Pos == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid RefPos data", __func__);
        return;
    }
    GnssRefPosition pos = *p_Pos;
    pos.v_Latitude &= 0x7FFFFFu;
    // A 24-bit two's-complement longitude, sign-extended to 32 bits.
    uint32_t longitude = uint32_t(pos.v_Longitude) & 0xFFFFFFu;
    if (longitude & 0x800000u) longitude |= 0xFF000000u;
    pos.v_Longitude = int32_t(longitude);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "lsim4_28GnssRefPositionInd : Updt GNSS Ref Pos in CBRP");
    lsim16_05CbrpUpdateGnssRefPos(source, &pos);
    MarkIfNetwork(source, LSIM_GNSS_GPS, LSIM_ASST_REF_POS);
    LsimGnmRefPosInd* p_Fwd = NewForward<LsimGnmRefPosInd>();
    if (p_Fwd == nullptr) return;
    p_Fwd->position = pos;
    p_Fwd->v_Source = source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, p_Fwd);
}

namespace {
// The two private lines of a reference position.
void TraceRefPos(const char* p_Kind, const GnssRefPosition& p) {
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_SEV_INFO, 1,
                      "ASSTDP %s RFP : Stat:%d, F_Type:%d, S_Type:%d, SignOfLat:%d, Lat:%d, "
                      "Long:%d, Alt:%d, Maj:%d",
                      p_Kind, int(p.v_Status), int(p.v_3DFix), int(p.v_Shape), int(p.v_LatSign),
                      int(p.v_Latitude), int(p.v_Longitude), int(p.v_Altitude),
                      int(p.v_UncSemiMajor));
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_LSIM, LBS_OSA_SEV_INFO, 1,
                      "ASSTDP %s RFP : Min:%d, AxisBearing:%d, Dir_OfAlt:%d, Un_Alt:%d, Conf:%d, "
                      "Inc_Angle:%d, Off_Angle:%d, Radius:%d",
                      p_Kind, int(p.v_UncSemiMinor), int(p.v_Orientation), int(p.v_AltDirection),
                      int(p.v_AltUnc), int(p.v_Confidence), int(p.v_IncludedAngle),
                      int(p.v_OffsetAngle), int(p.v_InnerRadius));
}
}  // namespace

const AgpsFsmStateRow* lsim4_45HandleGpsRefPosInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGpsRefPosInd* p_Msg = Payload<GnsLsimGpsRefPosInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    const GpsRefPosition& g = p_Msg->pos;
    GnssRefPosition pos{};
    pos.v_Status = g.v_Status;
    pos.v_3DFix = g.v_3DFix;
    pos.v_Shape = g.v_Shape;
    pos.v_LatSign = g.v_LatSign;
    pos.v_Latitude = g.v_Latitude;
    pos.v_Longitude = g.v_Longitude;
    pos.v_Altitude = g.v_Altitude;
    pos.v_UncSemiMajor = g.v_UncSemiMajor;
    pos.v_UncSemiMinor = g.v_UncSemiMinor;
    pos.v_Orientation = g.v_Orientation;
    pos.v_AltDirection = g.v_AltDirection;
    pos.v_AltUnc = g.v_AltUnc;
    pos.v_Confidence = g.v_Confidence;
    pos.v_IncludedAngle = g.v_IncludedAngle;
    pos.v_OffsetAngle = g.v_OffsetAngle;
    pos.v_InnerRadius = g.v_InnerRadius;
    TraceRefPos("GPS", pos);
    lsim4_28GnssRefPositionInd(p_Msg->args.v_Source, &pos);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_54HandleGnssRefPosInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGnssRefPosInd* p_Msg = Payload<GnsLsimGnssRefPosInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    TraceRefPos("GNSS", p_Msg->pos);
    lsim4_28GnssRefPositionInd(p_Msg->args.v_Source, &p_Msg->pos);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reference time

const AgpsFsmStateRow* lsim4_63HandleUtcRefTimeInd(AgpsFsmObject* p_Obj) {
    const GnsLsimUtcTimeInd* p_Msg = Payload<GnsLsimUtcTimeInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP UTC RFT    : RefTime(in ms) :%llu, Unc(in ms): %d",
               static_cast<unsigned long long>(p_Msg->time.v_RefTimeMs),
               int(p_Msg->time.v_UncertaintyMs));
    LsimGnmUtcTimeInd* p_Fwd = NewForward<LsimGnmUtcTimeInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_UtcTime = uint64_t(p_Msg->time.v_RefTimeMs);
    p_Fwd->v_Uncertainty = p_Msg->time.v_UncertaintyMs;
    p_Fwd->v_Source = p_Msg->v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_44HandleGpsRefTimeInd(AgpsFsmObject* p_Obj) {
    GnsLsimGpsRefTimeInd* p_Msg = Payload<GnsLsimGpsRefTimeInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    GpsRefTime& t = p_Msg->time;
    TraceArrival(p_Obj->msgId, a.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GPS RFT    : SessionId:%d, Tow:%u, TowUnc:%u, Time:%u",
               int(a.v_Session), unsigned(t.v_Tow), unsigned(t.v_TowUnc), unsigned(t.v_Time));
    LSIM_TRACE(
        LBS_OSA_SEV_INFO, "ASSTDP GPS RFT    : Week:%u, TimeUnc:%u, Rate:%u, NumTowAssist:%u",
        unsigned(t.v_Week), unsigned(t.v_TimeUnc), unsigned(t.v_Rate), unsigned(t.v_NumTowAssist));
    TraceTowAssist(t.a_TowAssist, Bounded(t.v_NumTowAssist, GPS_REF_TIME_MAX_TOW_ASSIST));
    if (lsim7_00FtaEnabled() && (t.p_NetworkTime != nullptr || t.p_CellTime != nullptr)) {
        lsim7_09FtaUpdateGpsRefTime(&t);
        lsim7_04FtaStoreCelltime(t.p_CellTime, t.p_NetworkTime, nullptr);
        lsim7_01HandleFtaPulseReq(a.v_Source, a.v_Flag);
    }
    MarkIfNetwork(a.v_Source, LSIM_GNSS_GPS, LSIM_ASST_REF_TIME);
    LsimGnmGpsTimeInd* p_Fwd = NewForward<LsimGnmGpsTimeInd>();
    if (p_Fwd != nullptr) {
        p_Fwd->time = t;
        p_Fwd->time.p_NetworkTime = nullptr;
        p_Fwd->time.p_CellTime = nullptr;
        p_Fwd->v_Source = a.v_Source;
        p_Fwd->v_End = k_End;
        FORWARD(LSIM_GNM_POSN_ASSIST_TIME_IND, p_Fwd);
    }
    TraceAndFreeTimeBlocks(t);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_53HandleGnssRefTimeInd(AgpsFsmObject* p_Obj) {
    GnsLsimGnssRefTimeInd* p_Msg = Payload<GnsLsimGnssRefTimeInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    GnssRefTime& t = p_Msg->time;
    TraceArrival(p_Obj->msgId, a.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP SessionId:%d, GnssId:%d", int(a.v_Session),
               int(p_Msg->v_GnssId));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GNSS RFT   : ToDFracMs:%u, NotifLeapSec:%u, TimeUnc:%u, "
               "NumberOfCells:%u, CellTime:%u, NumTowAssist:%u",
               unsigned(t.v_TodFracMs), unsigned(t.v_NotifLeapSec), unsigned(t.v_TimeUnc),
               unsigned(t.v_NumberOfCells), unsigned(t.v_CellTime), unsigned(t.v_NumTowAssist));
    TraceTowAssist(t.a_TowAssist, Bounded(t.v_NumTowAssist, GNSS_REF_TIME_MAX_TOW_ASSIST));
    if (lsim7_00FtaEnabled() && (t.p_NetworkTime != nullptr || t.p_CellTime != nullptr) &&
        lsim7_15FtaUpdateGnssRefTime(&t, p_Msg->v_GnssId)) {
        lsim7_04FtaStoreCelltime(t.p_CellTime, t.p_NetworkTime, nullptr);
        lsim7_01HandleFtaPulseReq(a.v_Source, a.v_Flag);
    }
    MarkIfNetwork(a.v_Source, LSIM_GNSS_GPS, LSIM_ASST_REF_TIME);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "TOD %d, Day%d", int(t.v_TimeOfDay), int(t.v_DayNumber));
    LsimGnmGnssTimeInd* p_Fwd = NewForward<LsimGnmGnssTimeInd>();
    if (p_Fwd != nullptr) {
        p_Fwd->time = t;
        p_Fwd->time.p_NetworkTime = nullptr;
        p_Fwd->time.p_CellTime = nullptr;
        p_Fwd->v_GnssId = p_Msg->v_GnssId;
        p_Fwd->v_Source = a.v_Source;
        p_Fwd->v_End = k_End;
        FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND, p_Fwd);
    }
    TraceAndFreeTimeBlocks(t);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// GPS lists and models

const AgpsFsmStateRow* lsim4_41HandleGpsNavModelInd(AgpsFsmObject* p_Obj) {
    GnsLsimGpsNavModelInd* p_Msg = Payload<GnsLsimGpsNavModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    TraceArrival(p_Obj->msgId, a.v_Source);
    if (p_Msg->p_Elements == nullptr || p_Msg->v_NumSv == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Null pointer for NavModelList/ NumSvs=%d", __func__,
                   int(p_Msg->v_NumSv));
        GnmLsim_FreeBlock(p_Msg->p_Elements);
        return nullptr;
    }
    MarkIfNetwork(a.v_Source, LSIM_GNSS_GPS, LSIM_ASST_NAV_MODEL);
    LsimGnmNavModelInd* p_Fwd = NewForward<LsimGnmNavModelInd>();
    GpsEphElement* p_Copy = p_Fwd != nullptr ? CopyOf(p_Msg->p_Elements, p_Msg->v_NumSv) : nullptr;
    if (p_Copy != nullptr) {
        p_Fwd->v_Source = a.v_Source;
        p_Fwd->p_Elements = p_Copy;
        p_Fwd->v_NumSv = p_Msg->v_NumSv;
        p_Fwd->v_End = k_End;
        FORWARD(LSIM_GNM_POSN_ASSIST_NAVM_IND, p_Fwd);
    } else {
        free(p_Fwd);
    }
    for (unsigned i = 0; i < p_Msg->v_NumSv; ++i) TraceGpsEph(p_Msg->p_Elements[i]);
    GnmLsim_FreeBlock(p_Msg->p_Elements);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_43HandleGpsAlmInd(AgpsFsmObject* p_Obj) {
    GnsLsimGpsAlmanacInd* p_Msg = Payload<GnsLsimGpsAlmanacInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    TraceArrival(p_Obj->msgId, a.v_Source);
    if (p_Msg->p_Elements == nullptr || p_Msg->v_NumSv == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Null pointer for AlmanacList/ NumSvs=%d", __func__,
                   int(p_Msg->v_NumSv));
        lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
        return nullptr;
    }
    MarkIfNetwork(a.v_Source, LSIM_GNSS_GPS, LSIM_ASST_ALMANAC);
    LsimGnmAlmanacInd* p_Fwd = NewForward<LsimGnmAlmanacInd>();
    GpsAlmElement* p_Copy = p_Fwd != nullptr ? CopyOf(p_Msg->p_Elements, p_Msg->v_NumSv) : nullptr;
    uint8_t* p_Health = nullptr;
    bool ok = p_Copy != nullptr;
    if (ok && p_Msg->p_GlobalHealth != nullptr) {
        p_Health = CopyOf(p_Msg->p_GlobalHealth, GPS_GLOBAL_HEALTH_BYTES);
        ok = p_Health != nullptr;
    }
    if (ok) {
        p_Fwd->p_Elements = p_Copy;
        p_Fwd->p_GlobalHealth = p_Health;
        p_Fwd->v_NumSv = p_Msg->v_NumSv;
        p_Fwd->v_Source = a.v_Source;
        p_Fwd->v_End = k_End;
        FORWARD(LSIM_GNM_POSN_ASSIST_ALMANAC_IND, p_Fwd);
    } else {
        free(p_Copy);
        free(p_Fwd);
    }
    for (unsigned i = 0; i < p_Msg->v_NumSv; ++i) TraceGpsAlm(p_Msg->p_Elements[i]);
    if (p_Msg->p_GlobalHealth != nullptr)
        for (unsigned i = 0; i < GPS_GLOBAL_HEALTH_BYTES; ++i)
            LSIM_TRACE(LBS_OSA_SEV_INFO, "SvGlobalHealth:%d  ", int(p_Msg->p_GlobalHealth[i]));
    lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_42HandleGpsAcqAsstInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGpsAcqAsstInd* p_Msg = Payload<GnsLsimGpsAcqAsstInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    const GpsAcqAsst& acq = p_Msg->acq;
    TraceArrival(p_Obj->msgId, a.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GPS ACQ    : Tow:%u, TowUnc:%u, Time:%u, TimeUnc:%u, NrOfSats:%u",
               unsigned(acq.v_Tow), unsigned(acq.v_TowUnc), unsigned(acq.v_Time),
               unsigned(acq.v_TimeUnc), unsigned(acq.v_NrOfSats));
    for (unsigned i = 0; i < Bounded(acq.v_NrOfSats, GPS_ACQ_MAX_SV); ++i) {
        const GpsAcqAsstElement& e = acq.a_Elements[i];
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP            : SvId:%d, D1:%d, D0:%d, Uncert:%d, Phase:%d, C_Phase:%d, "
                   "BitNum:%d, Window:%d, Azimuth:%d, Elev:%d",
                   int(e.v_SvId), int(e.v_D1), int(e.v_D0), int(e.v_Uncert), int(e.v_Phase),
                   int(e.v_CPhase), int(e.v_BitNum), int(e.v_Window), int(e.v_Azimuth),
                   int(e.v_Elev));
    }
    MarkIfNetwork(a.v_Source, LSIM_GNSS_GPS, LSIM_ASST_ACQ);
    LsimGnmAcqInd* p_Fwd = NewForward<LsimGnmAcqInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->acq = acq;
    p_Fwd->v_Source = a.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_ACQ_IND, p_Fwd);
    return nullptr;
}

namespace {
void ForwardIono(const GnsLsimIonoModelInd* p_Msg, const char* p_Kind, uint32_t constellation) {
    const GnsIonoModel& m = p_Msg->model;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP %s IONO: Alpha0:%d, Alpha1:%d, Alpha2:%d, Alpha3:%d",
               p_Kind, int(m.a_Alpha[0]), int(m.a_Alpha[1]), int(m.a_Alpha[2]), int(m.a_Alpha[3]));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP %s IONO: Beta0:%d, Beta1:%d, Beta2:%d, Beta3:%d", p_Kind,
               int(m.a_Beta[0]), int(m.a_Beta[1]), int(m.a_Beta[2]), int(m.a_Beta[3]));
    MarkIfNetwork(p_Msg->args.v_Source, constellation, LSIM_ASST_IONO);
    LsimGnmIonoModelInd* p_Fwd = NewForward<LsimGnmIonoModelInd>();
    if (p_Fwd == nullptr) return;
    p_Fwd->v_Constellation = constellation;
    memcpy(p_Fwd->a_Alpha, m.a_Alpha, sizeof m.a_Alpha);
    memcpy(p_Fwd->a_Beta, m.a_Beta, sizeof m.a_Beta);
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND, p_Fwd);
}
}  // namespace

const AgpsFsmStateRow* lsim4_46HandleGpsIonoModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimIonoModelInd* p_Msg = Payload<GnsLsimIonoModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    ForwardIono(p_Msg, "GPS", LSIM_GNSS_GPS);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_65HandleBdsIonoModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimIonoModelInd* p_Msg = Payload<GnsLsimIonoModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    ForwardIono(p_Msg, "BDS", LSIM_GNSS_BEIDOU);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_47HandleGpsUtcModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGpsUtcModelInd* p_Msg = Payload<GnsLsimGpsUtcModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GpsUtcModel& m = p_Msg->model;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GPS UTC: A1:%d, A0:%d, Tot:%d, WnT:%d", int(m.v_A1),
               int(m.v_A0), int(m.v_Tot), int(m.v_WnT));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GPS UTC: TLs:%d, WnLsf:%d, Dn:%d, TLsf:%d", int(m.v_TLs),
               int(m.v_WnLsf), int(m.v_Dn), int(m.v_TLsf));
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_GPS, LSIM_ASST_UTC_MODEL);
    LsimGnmUtcModelInd* p_Fwd = NewForward<LsimGnmUtcModelInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_Constellation = 1;
    p_Fwd->model.gps = m;
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_64HandleBdsUtcModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimBdsUtcModelInd* p_Msg = Payload<GnsLsimBdsUtcModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GnsBdsUtcModel& m = p_Msg->model;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_BDS_UTCMODEL_IND --> LSIM:Src= %d",
               int(p_Msg->args.v_Source));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP BDS UTC: A1:%d, A0:%d", int(m.v_A1), int(m.v_A0));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP BDS UTC: Dtls:%d, WnLsf:%d, Dn:%d, Dtlsf:%d",
               int(m.v_Dtls), int(m.v_WnLsf), int(m.v_Dn), int(m.v_Dtlsf));
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_BEIDOU, LSIM_ASST_UTC_MODEL);
    LsimGnmUtcModelInd* p_Fwd = NewForward<LsimGnmUtcModelInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_Constellation = 5;
    p_Fwd->model.bds.v_A1 = m.v_A1;
    p_Fwd->model.bds.v_A0 = m.v_A0;
    p_Fwd->model.bds.v_Dtls = m.v_Dtls;
    p_Fwd->model.bds.v_WnLsf = m.v_WnLsf;
    p_Fwd->model.bds.v_Dn = m.v_Dn;
    p_Fwd->model.bds.v_Dtlsf = m.v_Dtlsf;
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_49HandleGpsRtiInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGpsRtiInd* p_Msg = Payload<GnsLsimGpsRtiInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GpsBadSvList& l = p_Msg->list;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GPS RTI: SessionId:%d, NrOfSats %d",
               int(p_Msg->args.v_Session), int(l.v_Count));
    for (unsigned i = 0; i < Bounded(l.v_Count, GPS_RTI_MAX_SV); ++i)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP        : BadSatId %d", int(l.a_BadSvId[i]));
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_GPS, LSIM_ASST_RTI);
    LsimGnmRtiInd* p_Fwd = NewForward<LsimGnmRtiInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_Count = l.v_Count;
    memcpy(p_Fwd->a_BadSvId, l.a_BadSvId, sizeof l.a_BadSvId);
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_RTI_IND, p_Fwd);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// GNSS lists and models

const AgpsFsmStateRow* lsim4_61HandleGnssTimeModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimTimeModelInd* p_Msg = Payload<GnsLsimTimeModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GnssTimeModelList& l = p_Msg->list;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP SessionId: %d, GNSSIDFrom: %d, NumTM: %d",
               int(p_Msg->args.v_Session), int(l.v_GnssIdFrom), int(l.v_NumTM));
    for (unsigned i = 0; i < Bounded(l.v_NumTM, GNSS_TIME_MODEL_MAX); ++i) {
        const GnssTimeModelElement& e = l.a_Elements[i];
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP GNSS TIME MODEL: RefTime:%d, TA0:%d, TA1:%d, TA2:%d, GNSSIDTo:%d, "
                   "WeekNum:%d, DeltaT:%d",
                   int(e.v_RefTime), int(e.v_TA0), int(e.v_TA1), int(e.v_TA2), int(e.v_GnssIdTo),
                   int(e.v_WeekNum), int(e.v_DeltaT));
    }
    MarkIfNetwork(p_Msg->args.v_Source, l.v_GnssIdFrom, LSIM_ASST_TIME_MODEL);
    LsimGnmGnssTimeModelInd* p_Fwd = NewForward<LsimGnmGnssTimeModelInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->list = l;
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_TIME_MODEL_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_55HandleGnssRtiInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGnssRtiInd* p_Msg = Payload<GnsLsimGnssRtiInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GnssBadSvList& l = p_Msg->list;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GNSS RTI: SessionId: %d, NumBadSv %d",
               int(p_Msg->args.v_Session), int(l.v_Count));
    for (unsigned i = 0; i < Bounded(l.v_Count, GNSS_RTI_MAX_SV); ++i)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP        : GnssId %d, BadSatId %d, SignalId %d",
                   int(l.a_GnssId[i]), int(l.a_SvId[i]), int(l.a_SignalId[i]));
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_GLONASS, LSIM_ASST_RTI);
    LsimGnmGnssRtiInd* p_Fwd = NewForward<LsimGnmGnssRtiInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_Count = l.v_Count;
    memcpy(p_Fwd->a_GnssId, l.a_GnssId, sizeof l.a_GnssId);
    memcpy(p_Fwd->a_SvId, l.a_SvId, sizeof l.a_SvId);
    memcpy(p_Fwd->a_SignalId, l.a_SignalId, sizeof l.a_SignalId);
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_RTI_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_51HandleGnssAcqAsstInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGnssAcqAsstInd* p_Msg = Payload<GnsLsimGnssAcqAsstInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GnssAcqAsst& acq = p_Msg->acq;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GNSS ACQ   : Tod:%d, Tow:%d, TimeId:%u, Confi:%u, NumAA:%u", int(acq.v_Tod),
               int(acq.v_Tow), unsigned(acq.v_TimeId), unsigned(acq.v_Confi),
               unsigned(acq.v_NumAA));
    for (unsigned i = 0; i < Bounded(acq.v_NumAA, GNSS_ACQ_MAX_SV); ++i) {
        const GnssAcqAsstElement& e = acq.a_Elements[i];
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP            : ID:%u, SgnlID:%d, SvId:%d, D0:%d, D1:%d",
                   unsigned(e.v_Id), int(e.v_SgnlId), int(e.v_SvId), int(e.v_D0), int(e.v_D1));
        LSIM_TRACE(LBS_OSA_SEV_INFO,
                   "ASSTDP            : Unc:%d, Phase:%d, Int_Phase:%d, Window:%d, Azimuth:%d, "
                   "Elev:%d",
                   int(e.v_Unc), int(e.v_Phase), int(e.v_IntPhase), int(e.v_Window),
                   int(e.v_Azimuth), int(e.v_Elev));
    }
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_GLONASS, LSIM_ASST_ACQ);
    LsimGnmGnssAcqAsstInd* p_Fwd = NewForward<LsimGnmGnssAcqAsstInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->acq = acq;
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_ACQ_ASST_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_50HandleGnssNavModelInd(AgpsFsmObject* p_Obj) {
    GnsLsimGnssNavModelInd* p_Msg = Payload<GnsLsimGnssNavModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    const GnssNavModel& m = p_Msg->model;
    TraceArrival(p_Obj->msgId, a.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP SessionId:%d, GnssId:%d", int(a.v_Session),
               int(p_Msg->v_GnssId));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GNSS EPH        : NumSv :%d, NonBroadcastIndFlag :%d",
               int(m.v_NumSv), int(m.v_NonBroadcast));
    if (m.p_Elements == nullptr || m.v_NumSv == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid/Null Input. NumSVs:%d", __func__,
                   int(m.v_NumSv));
        lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
        return nullptr;
    }
    // Only network ephemerides whose models match their constellation reach the chip.
    const GnssEphElement& first = m.p_Elements[0];
    const uint32_t model = p_Msg->v_GnssId == LSIM_GNSS_GLONASS  ? 1u
                           : p_Msg->v_GnssId == LSIM_GNSS_BEIDOU ? 2u
                                                                 : 0u;
    if (FromNetwork(a.v_Source) && model != 0 && first.v_ClockModelType == model &&
        first.v_OrbitModelType == model) {
        LsimGnmGnssEphInd* p_Fwd = NewForward<LsimGnmGnssEphInd>();
        GnssEphElement* p_Copy = p_Fwd != nullptr ? CopyOf(m.p_Elements, m.v_NumSv) : nullptr;
        if (p_Copy != nullptr) {
            p_Fwd->v_NumSv = m.v_NumSv;
            p_Fwd->v_NonBroadcast = m.v_NonBroadcast;
            p_Fwd->p_Elements = p_Copy;
            p_Fwd->v_Source = a.v_Source;
            p_Fwd->v_End = k_End;
            FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND, p_Fwd);
        } else {
            free(p_Fwd);
        }
        lsim02_29UpdateAsstBitmask(p_Msg->v_GnssId, LSIM_ASST_NAV_MODEL);
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Ephemeris for Constellation Not supported received!");
    }
    for (unsigned i = 0; i < m.v_NumSv; ++i) TraceGnssEph(m.p_Elements[i]);
    lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_52HandleGnssAlmInd(AgpsFsmObject* p_Obj) {
    GnsLsimGnssAlmanacInd* p_Msg = Payload<GnsLsimGnssAlmanacInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const LsimAsstArgs& a = p_Msg->args;
    const GnssAlmanac& alm = p_Msg->almanac;
    TraceArrival(p_Obj->msgId, a.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP SessionId:%d, GnssId:%d", int(a.v_Session),
               int(p_Msg->v_GnssId));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP GNSS ALM        : WeekNumber :%d, Toa :%d, Ioda :%d, CompleteAlm :%d, "
               "NumEle :%d, EleType :%u",
               int(alm.v_WeekNumber), int(alm.v_Toa), int(alm.v_Ioda), int(alm.v_CompleteAlmanac),
               int(alm.v_NumElements), unsigned(alm.v_ElementType));
    if (alm.p_Elements == nullptr || alm.v_NumElements == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid/Null Input. NumSVs:%d", __func__,
                   int(alm.v_NumElements));
        lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
        return nullptr;
    }
    const bool supported = (p_Msg->v_GnssId == LSIM_GNSS_GLONASS && alm.v_ElementType == 1) ||
                           (p_Msg->v_GnssId == LSIM_GNSS_BEIDOU && alm.v_ElementType == 2);
    if (supported) {
        LsimGnmGnssAlmInd* p_Fwd = NewForward<LsimGnmGnssAlmInd>();
        GnssAlmElement* p_Copy =
            p_Fwd != nullptr ? CopyOf(alm.p_Elements, alm.v_NumElements) : nullptr;
        if (p_Copy != nullptr) {
            p_Fwd->v_WeekNumber = alm.v_WeekNumber;
            p_Fwd->v_Toa = alm.v_Toa;
            p_Fwd->v_Ioda = alm.v_Ioda;
            p_Fwd->v_CompleteAlmanac = alm.v_CompleteAlmanac;
            p_Fwd->v_NumElements = alm.v_NumElements;
            p_Fwd->v_ElementType = alm.v_ElementType;
            p_Fwd->p_Elements = p_Copy;
            p_Fwd->v_Source = a.v_Source;
            p_Fwd->v_End = k_End;
            FORWARD(LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND, p_Fwd);
        } else {
            free(p_Fwd);
        }
        // Whatever the source: an almanac changes slowly.
        lsim02_29UpdateAsstBitmask(p_Msg->v_GnssId, LSIM_ASST_ALMANAC);
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Almanac for Constellation Not supported received !");
    }
    for (unsigned i = 0; i < alm.v_NumElements; ++i)
        TraceGnssAlm(alm.p_Elements[i], alm.v_ElementType);
    lsim4_70FreeAsstBlocks(p_Obj->msgId, p_Msg);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_56HandleGlonChanNumInd(AgpsFsmObject* p_Obj) {
    const GnsLsimGlonChanNumInd* p_Msg = Payload<GnsLsimGlonChanNumInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const GlonChanNumList& l = p_Msg->list;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP GLO CHN: SessionId:%d, NrOfSats %d",
               int(p_Msg->args.v_Session), int(l.v_Count));
    for (unsigned i = 0; i < Bounded(l.v_Count, GLON_CHAN_NUM_MAX_SV); ++i)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP        : SvId %d, ChannelNum %d, SignalId %d",
                   int(l.a_SvId[i]), int(l.a_Channel[i]), int(l.a_SignalId[i]));
    MarkIfNetwork(p_Msg->args.v_Source, LSIM_GNSS_GLONASS, LSIM_ASST_AUX_INFO);
    LsimGnmGlonChanNumInd* p_Fwd = NewForward<LsimGnmGlonChanNumInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_Count = l.v_Count;
    memcpy(p_Fwd->a_SvId, l.a_SvId, sizeof l.a_SvId);
    memcpy(p_Fwd->a_Channel, l.a_Channel, sizeof l.a_Channel);
    memcpy(p_Fwd->a_SignalId, l.a_SignalId, sizeof l.a_SignalId);
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_GLON_CHAN_NUM_IND, p_Fwd);
    return nullptr;
}

const AgpsFsmStateRow* lsim4_66HandleBdsGridModelInd(AgpsFsmObject* p_Obj) {
    const GnsLsimBdsGridModelInd* p_Msg = Payload<GnsLsimBdsGridModelInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    const BdsGridModel& m = p_Msg->model;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP BDS GRIDM  : BdsRefTime :%d, NumEle:%d", int(m.v_RefTime),
               int(m.v_NumElements));
    for (unsigned i = 0; i < Bounded(m.v_NumElements, BDS_GRID_MAX_ELEMENTS); ++i)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "ASSTDP            : IgpId:%d, VerticalDelay:%d, GIVEI:%d",
                   int(m.a_Elements[i].v_IgpId), int(m.a_Elements[i].v_VerticalDelay),
                   int(m.a_Elements[i].v_Givei));
    LsimGnmBdsGridInd* p_Fwd = NewForward<LsimGnmBdsGridInd>();
    if (p_Fwd == nullptr) return nullptr;
    p_Fwd->v_RefTime = m.v_RefTime;
    p_Fwd->v_NumElements = m.v_NumElements;
    memcpy(p_Fwd->a_Elements, m.a_Elements, sizeof m.a_Elements);
    p_Fwd->v_Source = p_Msg->args.v_Source;
    p_Fwd->v_End = k_End;
    FORWARD(LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND, p_Fwd);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Server error

const AgpsFsmStateRow* lsim4_60HandleServerErrInd(AgpsFsmObject* p_Obj) {
    const GnsLsimSvrErrInd* p_Msg = Payload<GnsLsimSvrErrInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    TraceArrival(p_Obj->msgId, p_Msg->args.v_Source);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "SessionId: %d, Cause:%d", int(p_Msg->args.v_Session),
               int(p_Msg->v_Cause));
    LSIM_TRACE(LBS_OSA_SEV_INFO, "Server Error Cause: %d", int(p_Msg->v_Cause));
    if (p_Msg->v_Cause > 4u) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Unsupported Server Error Cause", __func__);
        return nullptr;
    }
    // Everything counts as delivered for a while, which silences the aid requests.
    const uint32_t now = g_LsimClockTicks.load()();
    memset(&g_lsimAsstDelivered, 0xFF, sizeof g_lsimAsstDelivered);
    g_lsimAsstDelivered.v_LastUpdate = now;
    return nullptr;
}
