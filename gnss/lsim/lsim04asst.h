#pragma once
// The assistance entry points of the GNS_* interface and the item records they take. Each runs
// on its caller's thread, checks its item, copies it (with its nested lists) into a message of
// its own and posts it to LSIM; a refused call posts nothing and leaves only its trace.
#include <cstdint>

#include "GnmLsimInterface.h"

// Assistance sources 0 to 4; items from 0 and 1 count as delivered by the network. The client
// socket server uses 3.
#define LSIM_ASST_SOURCE_MAX 4u
#define LSIM_ASST_SOURCE_CLIENT 3u

// GNS bits of the GNSS ids.
enum {
    LSIM_GNSS_GPS = 1,
    LSIM_GNSS_GALILEO = 2,
    LSIM_GNSS_SBAS = 4,
    LSIM_GNSS_QZSS = 16,
    LSIM_GNSS_GLONASS = 32,
    LSIM_GNSS_BEIDOU = 64,
};

// Assistance item bits: common items, then per-constellation items.
enum {
    LSIM_ASST_IONO = 0x01,
    LSIM_ASST_REF_POS = 0x02,
    LSIM_ASST_REF_TIME = 0x04,
    LSIM_ASST_COMMON_BITS = 0x07,
    LSIM_ASST_ALMANAC = 0x0008,
    LSIM_ASST_UTC_MODEL = 0x0010,
    LSIM_ASST_NAV_MODEL = 0x0020,
    LSIM_ASST_ACQ = 0x0040,
    LSIM_ASST_RTI = 0x0080,
    LSIM_ASST_TIME_MODEL = 0x0100,
    LSIM_ASST_AUX_INFO = 0x0200,
    LSIM_ASST_DATA_BITS = 0x0400,
    LSIM_ASST_GRID_IONO = 0x0800,
    LSIM_ASST_GNSS_BITS = 0x0FF8,
};

// ---------------------------------------------------------------------------------------------
// Nested element records.

struct GpsEphElement {
    uint8_t v_SvId;
    uint8_t v_Code;
    uint8_t v_Ura;
    uint8_t v_SvH;
    uint8_t v_Flag;
    uint16_t v_Iodc;
    uint16_t v_Toc;
    uint32_t a_Reserved[4];  // R1 to R4
    int8_t v_Tgd;
    int8_t v_Af2;
    int16_t v_Af1;
    int32_t v_Af0;
    int16_t v_Crs;
    int16_t v_Delta;
    int32_t v_Mo;
    int16_t v_Cuc;
    int16_t v_Cus;
    uint32_t v_E;
    uint32_t v_PowerHalf;
    uint16_t v_Toe;
    uint8_t v_FF;
    uint8_t v_Aodo;
    int16_t v_Cic;
    int16_t v_Cis;
    int32_t v_OmegaA0;
    int32_t v_Io;
    int16_t v_Idot;
    int16_t v_Crc;
    int32_t v_W;
    int32_t v_OmegaADot;
};
struct GpsAlmElement {
    uint8_t v_SvId;
    uint8_t v_DataId;
    uint8_t v_Wna;
    uint16_t v_E;
    uint8_t v_Toa;
    uint8_t v_SvH;
    int16_t v_DeltaI;
    uint32_t v_ASqrt;
    int32_t v_Omega0;
    int32_t v_Omega;
    int32_t v_M0;
    int16_t v_OmegaDot;
    int16_t v_Af0;
    int16_t v_Af1;
};
// GLONASS (models of type 1) or BeiDou (type 2); the variants of each model share one place.
struct GnssEphElement {
    uint8_t v_SvId;
    uint8_t v_SvHealth;
    uint16_t v_Iod;
    uint32_t v_ClockModelType;
    union {
        struct {
            int32_t v_Tau;
            int16_t v_Gamma;
            int8_t v_DeltaTau;
        } glonass;
        struct {
            uint8_t v_Aodc;
            uint32_t v_Toc;
            int32_t v_Af0;
            int32_t v_Af1;
            int16_t v_Af2;
            int16_t v_Tgd1;
            int16_t v_Tgd2;
        } beidou;
    } clock;
    uint32_t v_OrbitModelType;
    union {
        struct {
            uint8_t v_En;
            uint8_t v_P1;
            uint8_t v_P2;
            uint8_t v_M;
            int32_t v_X;
            int32_t v_XDot;
            int8_t v_XDotDot;
            int32_t v_Y;
            int32_t v_YDot;
            int8_t v_YDotDot;
            int32_t v_Z;
            int32_t v_ZDot;
            int8_t v_ZDotDot;
        } glonass;
        struct {
            int16_t v_Dn;
            uint8_t v_Aode;
            uint8_t v_Urai;
            int16_t v_Idot;
            int32_t v_I0;
            int32_t v_Omega0;
            int32_t v_OmegaDot;
            uint32_t v_Toe;
            uint32_t v_SqrtA;
            uint32_t v_E;
            int32_t v_W;
            int32_t v_M0;
            int32_t v_Cuc;
            int32_t v_Cus;
            int32_t v_Crc;
            int32_t v_Crs;
            int32_t v_Cic;
            int32_t v_Cis;
        } beidou;
    } orbit;
};
// By its list's element type: 1 GLONASS, 2 BeiDou.
struct GnssAlmElement {
    union {
        struct {
            uint16_t v_NA;
            uint8_t v_SvId;
            uint8_t v_HA;
            int32_t v_LambdaA;
            uint32_t v_TLambdaA;
            int32_t v_DeltaIa;
            int32_t v_TA;
            int8_t v_TDotA;
            uint16_t v_EpsilonA;
            int16_t v_OmegaA;
            int16_t v_TauA;
            uint8_t v_CA;
            uint8_t v_MA;
        } glonass;
        struct {
            uint8_t v_SvId;
            uint16_t v_Toa;
            uint32_t v_SqrtA;
            uint32_t v_E;
            int32_t v_W;
            int32_t v_M0;
            int32_t v_Omega0;
            int32_t v_OmegaDot;
            int16_t v_Di0;
            int16_t v_Af0;
            int16_t v_Af1;
            uint16_t v_Health;
        } beidou;
    };
};
struct NetworkTime {  // network time: type 1 GSM, 2 and 3 UTRAN, 4 EUTRAN
    uint32_t v_Type;
    uint8_t a_CellIdentity[16];  // by type
    uint16_t v_Secs;
    uint32_t v_FracSecs;
    uint8_t v_Drift;
    uint8_t v_TimeUnc;
};
struct CellTime {  // measured cell time: type 1 GSM, 2 WCDMA FDD, 3 WCDMA TDD, 4 LTE
    uint32_t v_Type;
    uint8_t a_Rest[20];
};
static_assert(sizeof(GpsEphElement) == 84 && sizeof(GpsAlmElement) == 36, "GPS elements");
static_assert(offsetof(GpsEphElement, v_Af0) == 32 && offsetof(GpsEphElement, v_OmegaADot) == 80,
              "GPS ephemeris element");
static_assert(offsetof(GpsAlmElement, v_ASqrt) == 12 && offsetof(GpsAlmElement, v_Af1) == 32,
              "GPS almanac element");
static_assert(sizeof(GnssEphElement) == 100 && offsetof(GnssEphElement, v_OrbitModelType) == 32 &&
                  sizeof(GnssAlmElement) == 36,
              "GNSS elements");
static_assert(sizeof(NetworkTime) == 32 && sizeof(CellTime) == 24, "time blocks");

// ---------------------------------------------------------------------------------------------
// Item records

typedef struct GnssUtcTime {
    int64_t v_RefTimeMs;  // UTC, ms
    uint32_t v_UncertaintyMs;
} GnssUtcTime;

// GnssRefPosition with the GPS time of the position.
typedef struct GpsRefPosition {
    uint32_t v_Status;
    uint32_t v_3DFix;
    uint32_t v_Shape;
    uint32_t v_LatSign;
    uint32_t v_Tow;
    uint32_t v_Reserved;
    uint32_t v_Time;
    uint32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_Altitude;
    uint8_t v_UncSemiMajor;
    uint8_t v_UncSemiMinor;
    uint8_t v_Orientation;
    uint32_t v_AltDirection;
    uint8_t v_AltUnc;
    uint8_t v_Confidence;
    uint8_t v_IncludedAngle;
    uint8_t v_OffsetAngle;
    int32_t v_InnerRadius;
    uint16_t v_Subms;
} GpsRefPosition;

typedef struct GnsIonoModel {  // GPS or BeiDou
    int8_t a_Alpha[4];
    int8_t a_Beta[4];
} GnsIonoModel;

typedef struct GpsBadSvList {
    uint8_t v_Count;
    uint8_t a_BadSvId[GPS_RTI_MAX_SV];
} GpsBadSvList;

typedef struct GnssBadSvList {
    uint8_t v_Count;
    uint32_t a_GnssId[GNSS_RTI_MAX_SV];
    uint8_t a_SvId[GNSS_RTI_MAX_SV];
    uint8_t a_SignalId[GNSS_RTI_MAX_SV];
} GnssBadSvList;

typedef struct GnssNavModel {  // the header, then the element list
    uint8_t v_NumSv;
    uint8_t v_NonBroadcast;
    GnssEphElement* p_Elements;
} GnssNavModel;

typedef struct GnssAlmanac {
    uint16_t v_WeekNumber;
    uint16_t v_Toa;
    uint8_t v_Ioda;
    uint8_t v_CompleteAlmanac;
    uint8_t v_NumElements;
    uint32_t v_ElementType;  // 1 GLONASS, 2 BeiDou
    GnssAlmElement* p_Elements;
} GnssAlmanac;

typedef struct GlonChanNumList {
    uint8_t v_Count;
    uint8_t a_SvId[GLON_CHAN_NUM_MAX_SV];
    int8_t a_Channel[GLON_CHAN_NUM_MAX_SV];
    uint8_t a_SignalId[GLON_CHAN_NUM_MAX_SV];
} GlonChanNumList;

typedef struct GnsBdsUtcModel {
    int32_t v_A1;
    int32_t v_A0;
    int8_t v_Dtls;
    uint8_t v_WnLsf;
    int8_t v_Dn;
    int8_t v_Dtlsf;
} GnsBdsUtcModel;

typedef struct BdsGridModel {
    uint16_t v_RefTime;
    uint16_t v_NumElements;
    BdsGridElement a_Elements[BDS_GRID_MAX_ELEMENTS];
} BdsGridModel;

static_assert(sizeof(GnssUtcTime) == 16, "UTC reference time record");
static_assert(sizeof(GpsRefPosition) == 60 && offsetof(GpsRefPosition, v_Latitude) == 28 &&
                  offsetof(GpsRefPosition, v_Subms) == 56,
              "GPS reference position");
static_assert(sizeof(GpsBadSvList) == 17 && sizeof(GnssBadSvList) == 388, "bad satellite lists");
static_assert(sizeof(GnssNavModel) == 16 && sizeof(GnssAlmanac) == 24, "GNSS list headers");
static_assert(sizeof(GlonChanNumList) == 73 && sizeof(GnsBdsUtcModel) == 12, "GLONASS, BeiDou");
static_assert(sizeof(BdsGridModel) == 1924, "BeiDou grid model");

// ---------------------------------------------------------------------------------------------
// Entry points. The two the client socket server uses answer 1 when the item was posted, 0 when
// it was refused or could not be posted.

uint8_t GNS_AsstUtcRefTime(uint32_t source, const GnssUtcTime* p_Time);
uint8_t GNS_AsstRefPos(int32_t session, uint32_t source, const GnssRefPosition* p_Pos,
                       uint8_t flag);

void GNS_AsstGpsRefTime(int32_t session, uint32_t source, const GpsRefTime* p_Time, uint8_t flag);
void GNS_AsstGpsNavModel(int32_t session, uint32_t source, uint8_t numSv,
                         const GpsEphElement* p_Elements, uint8_t flag);
void GNS_AsstGpsAcqAsst(int32_t session, uint32_t source, const GpsAcqAsst* p_Acq, uint8_t flag);
void GNS_AsstGpsAlmanac(int32_t session, uint32_t source, uint8_t numSv,
                        const GpsAlmElement* p_Elements, const uint8_t* p_GlobalHealth,
                        uint8_t flag);
void GNS_AsstGpsRefPos(int32_t session, uint32_t source, const GpsRefPosition* p_Pos, uint8_t flag);
void GNS_AsstGpsIonoModel(int32_t session, uint32_t source, const GnsIonoModel* p_Model,
                          uint8_t flag);
void GNS_AsstGpsUtcModel(int32_t session, uint32_t source, const GpsUtcModel* p_Model,
                         uint8_t flag);
void GNS_AsstGpsRti(int32_t session, uint32_t source, const GpsBadSvList* p_List, uint8_t flag);
void GNS_AsstRefTime(int32_t session, uint32_t source, uint32_t gnssId, const GnssRefTime* p_Time,
                     uint8_t flag);
void GNS_AsstTimeModel(int32_t session, uint32_t source, const GnssTimeModelList* p_List,
                       uint8_t flag);
void GNS_AsstRti(int32_t session, uint32_t source, const GnssBadSvList* p_List, uint8_t flag);
void GNS_AsstAcqAsst(int32_t session, uint32_t source, const GnssAcqAsst* p_Acq, uint8_t flag);
void GNS_AsstNavModel(int32_t session, uint32_t source, uint32_t gnssId,
                      const GnssNavModel* p_Model, uint8_t flag);
void GNS_AsstAlmanac(int32_t session, uint32_t source, uint32_t gnssId,
                     const GnssAlmanac* p_Almanac, uint8_t flag);
void GNS_AsstGloChanNum(int32_t session, uint32_t source, const GlonChanNumList* p_List,
                        uint8_t flag);
void GNS_AsstBdsUtcModel(int32_t session, uint32_t source, const GnsBdsUtcModel* p_Model,
                         uint8_t flag);
void GNS_AsstBdsIonoModel(int32_t session, uint32_t source, const GnsIonoModel* p_Model,
                          uint8_t flag);
void GNS_AsstBdsGridModel(int32_t session, uint32_t source, const BdsGridModel* p_Model,
                          uint8_t flag);
void GNS_AsstServerError(int32_t session, uint32_t source, uint32_t cause, uint8_t flag);
