#pragma once
// The messages the assistance entry points post to LSIM: the call's arguments and a copy of the
// item. Nested lists are blocks of their own, which the handler frees.
#include "lsim01main.h"
#include "lsim04asst.h"

// Session, source and the call's last argument, in front of every item but the UTC time.
typedef struct LsimAsstArgs {
    int32_t v_Session;
    uint32_t v_Source;
    uint8_t v_Flag;
} LsimAsstArgs;

typedef struct GnsLsimUtcTimeInd {  // GNS_LSIM_GNSS_UTCTIME_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Source;
    GnssUtcTime time;
} GnsLsimUtcTimeInd;

typedef struct GnsLsimGpsRefTimeInd {  // GNS_LSIM_GPS_REFTIME_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GpsRefTime time;  // with copies of its two blocks
} GnsLsimGpsRefTimeInd;

typedef struct GnsLsimGpsNavModelInd {  // GNS_LSIM_GPS_NAVMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint8_t v_NumSv;
    GpsEphElement* p_Elements;
} GnsLsimGpsNavModelInd;

typedef struct GnsLsimGpsAcqAsstInd {  // GNS_LSIM_GPS_ACQASST_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GpsAcqAsst acq;
} GnsLsimGpsAcqAsstInd;

typedef struct GnsLsimGpsAlmanacInd {  // GNS_LSIM_GPS_ALMANAC_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint8_t v_NumSv;
    GpsAlmElement* p_Elements;
    uint8_t* p_GlobalHealth;  // GPS_GLOBAL_HEALTH_BYTES, or null
} GnsLsimGpsAlmanacInd;

typedef struct GnsLsimGpsRefPosInd {  // GNS_LSIM_GPS_REFPOS_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GpsRefPosition pos;
} GnsLsimGpsRefPosInd;

typedef struct GnsLsimIonoModelInd {  // GNS_LSIM_GPS_IONOMODEL_IND, GNS_LSIM_BDS_IONOMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnsIonoModel model;
} GnsLsimIonoModelInd;

typedef struct GnsLsimGpsUtcModelInd {  // GNS_LSIM_GPS_UTCMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GpsUtcModel model;
} GnsLsimGpsUtcModelInd;

typedef struct GnsLsimGpsRtiInd {  // GNS_LSIM_GPS_BADSVLIST_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GpsBadSvList list;
} GnsLsimGpsRtiInd;

typedef struct GnsLsimGnssRefTimeInd {  // GNS_LSIM_GNSS_REFTIME_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint32_t v_GnssId;
    GnssRefTime time;  // with copies of its two blocks
} GnsLsimGnssRefTimeInd;

typedef struct GnsLsimTimeModelInd {  // GNS_LSIM_GNSS_TIMEMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnssTimeModelList list;
} GnsLsimTimeModelInd;

typedef struct GnsLsimGnssRtiInd {  // GNS_LSIM_GNSS_BADSVLIST_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnssBadSvList list;
} GnsLsimGnssRtiInd;

typedef struct GnsLsimGnssAcqAsstInd {  // GNS_LSIM_GNSS_ACQASST_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnssAcqAsst acq;
} GnsLsimGnssAcqAsstInd;

typedef struct GnsLsimGnssRefPosInd {  // GNS_LSIM_GNSS_REFPOS_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnssRefPosition pos;
} GnsLsimGnssRefPosInd;

typedef struct GnsLsimGnssNavModelInd {  // GNS_LSIM_GNSS_NAVMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint32_t v_GnssId;
    GnssNavModel model;  // with a copy of its elements
} GnsLsimGnssNavModelInd;

typedef struct GnsLsimGnssAlmanacInd {  // GNS_LSIM_GNSS_ALMANAC_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint32_t v_GnssId;
    GnssAlmanac almanac;  // with a copy of its elements
} GnsLsimGnssAlmanacInd;

typedef struct GnsLsimGlonChanNumInd {  // GNS_LSIM_GLON_CHANNUM_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GlonChanNumList list;
} GnsLsimGlonChanNumInd;

typedef struct GnsLsimBdsUtcModelInd {  // GNS_LSIM_BDS_UTCMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    GnsBdsUtcModel model;
} GnsLsimBdsUtcModelInd;

typedef struct GnsLsimBdsGridModelInd {  // GNS_LSIM_BDS_GRIDMODEL_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    BdsGridModel model;  // the counted elements, the rest zero
} GnsLsimBdsGridModelInd;

typedef struct GnsLsimSvrErrInd {  // GNS_LSIM_SVR_ERR_IND
    AgpsFsmMsgHdr hdr;
    LsimAsstArgs args;
    uint32_t v_Cause;
} GnsLsimSvrErrInd;

// Frees the nested blocks an assistance message carries (its handler's duty); nothing for other
// ids or a null payload.
void lsim4_70FreeAsstBlocks(uint32_t msgId, void* p_Payload);

// The reference-position routine: the position with a 23-bit latitude and a 24-bit longitude
// sign-extended, fed to the cell-ID database whatever its source, marked delivered when the
// network sent it, and forwarded to GNM.
void lsim4_28GnssRefPositionInd(uint32_t source, const GnssRefPosition* p_Pos);
