// Fine-time assistance: the FTA client's registration and confirmations on its thread; on
// LSIM's thread the stored reference and cell time, the pulse requests and the delta that goes
// to GNM with the reference time.
#include "lsim07fta.h"

#include <cstring>

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim13config.h"

std::atomic<GnsFtaCallback> vg_GnsFtaCallback{nullptr};
LsimFtaInfo vg_FtaInfo;
uint8_t vg_FtaPulseReqOngoing = 0;
uint32_t vg_LastPulseCnfOsTime = 0;
uint32_t vg_FtaPulseReqOsTime = 0;

namespace {

constexpr uint32_t k_TriggerSourceSib16 = 4u;
constexpr uint16_t k_NoCellIdentity = 0xFFFFu;
constexpr uint32_t k_PulseReqEvent = 0u;
// A SIB16 or LTE frame number counts 10 ms; 1024 frames make the period.
constexpr int64_t k_FrameUs = 10000;
constexpr int64_t k_FramePeriodUs = 10240000;
// GSM: a frame is 8 time slots of 625 quarter bits.
constexpr int64_t k_GsmFrameUnits = 5000;
constexpr int64_t k_GsmSlotUnits = 625;
constexpr uint32_t k_GsmHighFrame = 0x1FFFFFu;
constexpr uint32_t k_GsmWrapBit = 0x200000u;
constexpr uint32_t k_GsmLowFrame = 0x97000u;
constexpr uint32_t k_GsmLastLowFrame = 0x96FFFu;
constexpr uint32_t k_GsmHyperframe = 0x297000u;
constexpr uint32_t k_GsmFrameSlack = 1000u;
constexpr int64_t k_SfnPeriod = 4096;
constexpr uint64_t k_ChipsPerMs = 3840;
constexpr size_t k_GsmBytes = 12;
constexpr size_t k_LteBytes = 12;

template <typename T>
T Read(const uint8_t* p_Bytes, size_t offset) {
    T v;
    memcpy(&v, p_Bytes + offset, sizeof v);
    return v;
}

// A delta in microseconds as GNM gets it: negative or beyond 32 bits cannot be told.
uint32_t ToDelta(int64_t us) {
    if (us < 0 || us >= int64_t(LSIM_FTA_NO_DELTA)) return LSIM_FTA_NO_DELTA;
    return uint32_t(us);
}

bool RequestOut(const char* p_Function, const char* p_Text) {
    if (vg_FtaPulseReqOngoing == 0) return false;
    LSIM_TRACE(LBS_OSA_SEV_INFO, p_Text, p_Function);
    return true;
}

uint32_t GsmDelta(const GnsFtaPulseCnf& cnf) {
    const uint8_t* p_Stored = vg_FtaInfo.a_CellTime;
    uint32_t r = Read<uint32_t>(p_Stored, LSIM_FTA_GSM_FRAME);
    uint32_t o = Read<uint32_t>(cnf.a_CellTime, LSIM_FTA_GSM_FRAME);
    // Frame numbers as wide as the confirmation gives them: every sum below in 64 bits.
    uint64_t r64 = r;
    uint64_t o64 = o;
    if (o > k_GsmHighFrame && r < k_GsmLowFrame) {
        r64 |= k_GsmWrapBit;
    } else if (o < r && r - o > k_GsmFrameSlack) {
        if (r > k_GsmLastLowFrame) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Wrong Frame Numbers Returning with Zero delta",
                       __func__);
            return LSIM_FTA_NO_DELTA;
        }
        r64 += k_GsmWrapBit;
        o64 += k_GsmHyperframe;
    } else if (r < o && o - r > k_GsmLowFrame) {
        r64 += k_GsmWrapBit;
    }
    const int64_t previous = int64_t(r64) * k_GsmFrameUnits +
                             int64_t(p_Stored[LSIM_FTA_GSM_SLOT]) * k_GsmSlotUnits +
                             int64_t(Read<uint16_t>(p_Stored, LSIM_FTA_GSM_QBIT));
    const int64_t current = int64_t(o64) * k_GsmFrameUnits +
                            int64_t(cnf.a_CellTime[LSIM_FTA_GSM_SLOT]) * k_GsmSlotUnits +
                            int64_t(Read<uint16_t>(cnf.a_CellTime, LSIM_FTA_GSM_QBIT));
    // A pulse before the reference cannot be told, even when less than a microsecond before.
    if (current < previous) return LSIM_FTA_NO_DELTA;
    // A quarter bit lasts 12/13 us.
    return ToDelta((current - previous) * 60 / 65);
}

uint32_t WcdmaDelta(const GnsFtaPulseCnf& cnf) {
    const uint8_t* p_Stored = vg_FtaInfo.a_CellTime;
    if (vg_FtaInfo.v_RefTimeKind == LSIM_FTA_REF_GPS) {
        const uint64_t chips = uint64_t(Read<uint16_t>(p_Stored, LSIM_FTA_WCDMA_TIME_HIGH)) << 32 |
                               Read<uint32_t>(p_Stored, LSIM_FTA_WCDMA_TIME_LOW);
        vg_FtaInfo.gpsTime.v_Tow = uint32_t(chips / k_ChipsPerMs);
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: TOW from FTA %u", __func__,
                   unsigned(vg_FtaInfo.gpsTime.v_Tow));
    }
    const int64_t stored = Read<uint16_t>(p_Stored, LSIM_FTA_WCDMA_SFN);
    int64_t confirmed = Read<uint16_t>(cnf.a_CellTime, LSIM_FTA_WCDMA_SFN);
    if (confirmed < stored) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s : SFN Wrap around Happened", __func__);
        confirmed += k_SfnPeriod;
    }
    return ToDelta((confirmed - stored) * k_FrameUs);
}

// The frame count of a confirmation against an earlier time in microseconds, one frame period on
// when the count is below it.
uint32_t FrameDelta(int64_t previous, uint16_t frame) {
    int64_t current = int64_t(frame) * k_FrameUs;
    if (current < previous) current += k_FramePeriodUs;
    return ToDelta(current - previous);
}

void TraceCnf(const GnsFtaPulseCnf& cnf, uint8_t simId) {
    const uint8_t* c = cnf.a_CellTime;
    switch (cnf.v_CellTimeType) {
        case LSIM_FTA_CELL_GSM:
            LSIM_TRACE(LBS_OSA_SEV_INFO,
                       "FTA PULSE CNF: GSM FrameNumber:%u, QBitNumber:%u, TimeSlot:%u, Sim:%u",
                       unsigned(Read<uint32_t>(c, LSIM_FTA_GSM_FRAME)),
                       unsigned(Read<uint16_t>(c, LSIM_FTA_GSM_QBIT)),
                       unsigned(c[LSIM_FTA_GSM_SLOT]), unsigned(simId));
            break;
        case LSIM_FTA_CELL_WCDMA_FDD:
        case LSIM_FTA_CELL_WCDMA_TDD:
            LSIM_TRACE(LBS_OSA_SEV_INFO,
                       "FTA PULSE CNF: WCDMA Type:%u, TimeLS:%u, TimeMS:%u, Sfn:%u, Sim:%u",
                       unsigned(cnf.v_CellTimeType),
                       unsigned(Read<uint32_t>(c, LSIM_FTA_WCDMA_TIME_LOW)),
                       unsigned(Read<uint16_t>(c, LSIM_FTA_WCDMA_TIME_HIGH)),
                       unsigned(Read<uint16_t>(c, LSIM_FTA_WCDMA_SFN)), unsigned(simId));
            break;
        case LSIM_FTA_CELL_LTE:
            LSIM_TRACE(LBS_OSA_SEV_INFO, "FTA PULSE CNF: LTE FrameNum:%u, Trigger:%u, Sim:%u",
                       unsigned(Read<uint16_t>(c, LSIM_FTA_LTE_FRAME)),
                       unsigned(cnf.v_TriggerSource), unsigned(simId));
            break;
        default:
            LSIM_TRACE(LBS_OSA_SEV_INFO, "FTA PULSE CNF: Type:%u, Trigger:%u, Sim:%u",
                       unsigned(cnf.v_CellTimeType), unsigned(cnf.v_TriggerSource),
                       unsigned(simId));
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The FTA client's calls

uint8_t GNS_FtaInitialize(GnsFtaCallback p_Callback) {
    LsimGnsCall call{};
    GnsLsimFtaInitInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimFtaInitInd, 1);
    if (p_Msg != nullptr) p_Msg->v_Registered = p_Callback != nullptr ? 1u : 0u;
    if (lsim0_11GnsPost(&call, GNS_LSIM_FTA_INIT_IND) == 0) return 0;
    lsim0_12GnsRegister(vg_GnsFtaCallback, p_Callback, __func__);
    return 1;
}

void GNS_FtaPulseCnf(const GnsFtaPulseCnf* p_Cnf, uint8_t simId) {
    if (vg_GnsFtaCallback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_FTA, __func__, LBS_OSA_SEV_WARNING);
        return;
    }
    if (p_Cnf == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid data for FTA Pulse", __func__);
        return;
    }
    const uint32_t type = p_Cnf->v_CellTimeType;
    switch (p_Cnf->v_TriggerSource) {
        case 0:
        case 1:
            if (type < LSIM_FTA_CELL_GSM || type > LSIM_FTA_CELL_LTE) {
                LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Cell Time Type[%d]", __func__,
                           int(type));
                return;
            }
            break;
        case LSIM_FTA_TRIGGER_SIB16:
            if (type != LSIM_FTA_CELL_LTE) {
                LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Unexpected CellTime Type[%d]", __func__,
                           int(type));
                return;
            }
            break;
        default:
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Trigger Source[%d]", __func__,
                       int(p_Cnf->v_TriggerSource));
            return;
    }
    LsimGnsCall call{};
    GnsLsimFtaPulseCnf* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimFtaPulseCnf, 1);
    if (p_Msg != nullptr) {
        p_Msg->cnf = *p_Cnf;
        p_Msg->v_SimId = simId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_FTA_PULSE_CNF);
}

// ---------------------------------------------------------------------------------------------
// Stored reference and cell time

bool lsim7_00FtaEnabled(void) {
    return (g_LsimUserConfig.u32_Capabilities & GNM_LSIM_CAP_CP_FTA) != 0;
}

void lsim7_08FtaClearInfo(void) {
    memset(&vg_FtaInfo, 0, sizeof vg_FtaInfo);
}

void lsim7_09FtaUpdateGpsRefTime(const GpsRefTime* p_Time) {
    if (p_Time == nullptr || RequestOut(__func__, "%s: FTA is in progress, Update ignored")) return;
    vg_FtaInfo.v_RefTimeKind = LSIM_FTA_REF_GPS;
    vg_FtaInfo.gpsTime = *p_Time;
    vg_FtaInfo.gpsTime.p_NetworkTime = nullptr;
    vg_FtaInfo.gpsTime.p_CellTime = nullptr;
}

void lsim7_11FtaUpdateSib16RefTime(const GpsRefTime* p_Time) {
    if (p_Time == nullptr || RequestOut(__func__, "%s: FTA is in progress, Update ignored")) return;
    vg_FtaInfo.v_RefTimeKind = LSIM_FTA_REF_SIB16;
    vg_FtaInfo.gpsTime = *p_Time;
    vg_FtaInfo.gpsTime.p_NetworkTime = nullptr;
    vg_FtaInfo.gpsTime.p_CellTime = nullptr;
}

bool lsim7_15FtaUpdateGnssRefTime(const GnssRefTime* p_Time, uint32_t gnssSource) {
    if (p_Time == nullptr || RequestOut(__func__, "%s: FTA is in progress, Update ignored"))
        return false;
    if (vg_FtaInfo.v_RefTimeKind == LSIM_FTA_REF_GPS) return false;
    vg_FtaInfo.v_RefTimeKind = LSIM_FTA_REF_GNSS;
    vg_FtaInfo.gnssTime = *p_Time;
    vg_FtaInfo.gnssTime.p_NetworkTime = nullptr;
    vg_FtaInfo.gnssTime.p_CellTime = nullptr;
    vg_FtaInfo.v_GnssSource = gnssSource;
    return true;
}

void lsim7_04FtaStoreCelltime(const CellTime* p_CellTime, const NetworkTime* p_NetworkTime,
                              const uint16_t* p_Sib16Frame) {
    if (RequestOut(__func__, "%s: FTA request is progress, Update ignored")) return;
    uint32_t type;
    if (p_CellTime != nullptr) {
        vg_FtaInfo.v_CellTimeOrigin = LSIM_FTA_ORIGIN_CELL_TIME;
        type = p_CellTime->v_Type;
        memset(vg_FtaInfo.a_CellTime, 0, sizeof vg_FtaInfo.a_CellTime);
        const size_t bytes = type == LSIM_FTA_CELL_GSM   ? k_GsmBytes
                             : type == LSIM_FTA_CELL_LTE ? k_LteBytes
                                                         : LSIM_FTA_CELL_TIME_BYTES;
        if (type >= LSIM_FTA_CELL_GSM && type <= LSIM_FTA_CELL_LTE)
            memcpy(vg_FtaInfo.a_CellTime, p_CellTime->a_Rest, bytes);
    } else if (p_NetworkTime != nullptr) {
        vg_FtaInfo.v_CellTimeOrigin = LSIM_FTA_ORIGIN_NETWORK_TIME;
        type = p_NetworkTime->v_Type;
        vg_FtaInfo.networkTime = *p_NetworkTime;
    } else if (p_Sib16Frame != nullptr) {
        vg_FtaInfo.v_CellTimeOrigin = LSIM_FTA_ORIGIN_SIB16;
        vg_FtaInfo.v_Sib16Frame = *p_Sib16Frame;
        return;
    } else {
        return;
    }
    if (type >= LSIM_FTA_CELL_GSM && type <= LSIM_FTA_CELL_LTE) {
        vg_FtaInfo.v_CellType = type;
    } else {
        vg_FtaInfo.v_CellType = LSIM_FTA_CELL_NONE;
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Invalid Cell Type ", __func__);
    }
}

// ---------------------------------------------------------------------------------------------
// Pulse request and confirmation

void lsim7_01HandleFtaPulseReq(uint32_t triggerSource, uint8_t simId) {
    const uint32_t now = g_LsimClockTicks.load()();
    if (vg_FtaPulseReqOngoing != 0) {
        // A confirmation that never comes must not block every later request.
        if (now != 0 && vg_FtaPulseReqOsTime != 0 &&
            now - vg_FtaPulseReqOsTime > LSIM_FTA_PULSE_GIVE_UP_MS) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: FTA request unanswered for %u(ms), given up",
                       __func__, unsigned(now - vg_FtaPulseReqOsTime));
            vg_FtaPulseReqOngoing = 0;
        } else {
            if (vg_FtaPulseReqOsTime == 0) vg_FtaPulseReqOsTime = now;
            LSIM_TRACE(LBS_OSA_SEV_INFO,
                       "%s :FTA Session Ongoing, rejecting new FTA request from SRC:%d", __func__,
                       int(triggerSource));
            return;
        }
    }
    if (now == 0) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Could not get OS Ms Count, Allowing FTA Request",
                   __func__);
    } else if (vg_LastPulseCnfOsTime != 0) {
        const uint32_t elapsed = now - vg_LastPulseCnfOsTime;
        if (elapsed <= LSIM_FTA_MIN_GAP_MS) {
            if (now < vg_LastPulseCnfOsTime)
                LSIM_TRACE(LBS_OSA_SEV_WARNING,
                           "-%s: FTA Req was done %d(ms) earlier. OsTimeRollover Occured. Min "
                           "Gap should be %d(ms)",
                           __func__, int(elapsed), int(LSIM_FTA_MIN_GAP_MS));
            else
                LSIM_TRACE(LBS_OSA_SEV_WARNING,
                           "-%s: FTA Req was done %d(ms) earlier. Min Gap should be %d(ms)",
                           __func__, int(elapsed), int(LSIM_FTA_MIN_GAP_MS));
            return;
        }
    }
    GnsFtaPulseReq req{};
    if (triggerSource == 0u || triggerSource == 1u) {
        req.v_Trigger = triggerSource;
    } else if (triggerSource == k_TriggerSourceSib16) {
        req.v_Trigger = LSIM_FTA_TRIGGER_SIB16;
    } else {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s:Unsupported Src[%d]", __func__, int(triggerSource));
        return;
    }
    vg_FtaInfo.v_SimId = simId;
    req.v_SimId = simId;
    const uint32_t origin = vg_FtaInfo.v_CellTimeOrigin;
    const uint32_t cellType = vg_FtaInfo.v_CellType;
    if (origin == LSIM_FTA_ORIGIN_NETWORK_TIME && cellType == LSIM_FTA_CELL_LTE) {
        req.v_CellTimeType = LSIM_FTA_CELL_LTE;
        req.v_CellIdentity =
            Read<uint16_t>(vg_FtaInfo.networkTime.a_CellIdentity, LSIM_FTA_NWT_EARFCN);
    } else if (origin == LSIM_FTA_ORIGIN_CELL_TIME && cellType == LSIM_FTA_CELL_GSM) {
        req.v_CellTimeType = LSIM_FTA_CELL_GSM;
        req.v_CellIdentity = k_NoCellIdentity;
    } else if (origin == LSIM_FTA_ORIGIN_CELL_TIME && cellType == LSIM_FTA_CELL_WCDMA_FDD) {
        req.v_CellTimeType = LSIM_FTA_CELL_WCDMA_FDD;
        req.v_CellIdentity = Read<uint16_t>(vg_FtaInfo.a_CellTime, LSIM_FTA_WCDMA_PSC);
    } else if (origin == LSIM_FTA_ORIGIN_CELL_TIME && cellType == LSIM_FTA_CELL_WCDMA_TDD) {
        req.v_CellTimeType = LSIM_FTA_CELL_WCDMA_TDD;
        req.v_CellIdentity = vg_FtaInfo.a_CellTime[LSIM_FTA_WCDMA_CPID];
    } else if (origin == LSIM_FTA_ORIGIN_SIB16) {
        req.v_CellTimeType = LSIM_FTA_CELL_LTE;
        req.v_CellIdentity = k_NoCellIdentity;
    } else {
        if (origin != LSIM_FTA_ORIGIN_NONE)
            LSIM_TRACE(LBS_OSA_SEV_WARNING,
                       "%s: Inconsistent time format received or No previous network time "
                       "info. FTA request not sent with Network time type",
                       __func__);
        return;
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsFTA_PULSE_REQ --> GNS");
    if (!lsim0_14GnsRaise(vg_GnsFtaCallback, LSIM_GNS_CLIENT_FTA, __func__, k_PulseReqEvent,
                          uint32_t(sizeof req), static_cast<void*>(&req)))
        return;
    vg_FtaPulseReqOngoing = 1;
    vg_FtaPulseReqOsTime = now;
}

uint32_t lsim7_05FtaComputeDelta(const GnsFtaPulseCnf& cnf) {
    const uint32_t origin = vg_FtaInfo.v_CellTimeOrigin;
    const uint32_t cellType = vg_FtaInfo.v_CellType;
    if (cnf.v_TriggerSource == LSIM_FTA_TRIGGER_SIB16) {
        if (origin == LSIM_FTA_ORIGIN_SIB16)
            return FrameDelta(int64_t(vg_FtaInfo.v_Sib16Frame) * k_FrameUs,
                              Read<uint16_t>(cnf.a_CellTime, LSIM_FTA_LTE_FRAME));
    } else if (cnf.v_CellTimeType == LSIM_FTA_CELL_GSM) {
        if (origin == LSIM_FTA_ORIGIN_CELL_TIME && cellType == LSIM_FTA_CELL_GSM)
            return GsmDelta(cnf);
    } else if (cnf.v_CellTimeType == LSIM_FTA_CELL_WCDMA_FDD ||
               cnf.v_CellTimeType == LSIM_FTA_CELL_WCDMA_TDD) {
        if (origin == LSIM_FTA_ORIGIN_CELL_TIME && cellType == LSIM_FTA_CELL_WCDMA_FDD)
            return WcdmaDelta(cnf);
    } else if (cnf.v_CellTimeType == LSIM_FTA_CELL_LTE) {
        if (origin == LSIM_FTA_ORIGIN_NETWORK_TIME && cellType == LSIM_FTA_CELL_LTE) {
            // Seconds up to 65535: beyond 32 bits once multiplied.
            const int64_t previous = int64_t(vg_FtaInfo.networkTime.v_Secs) * 1000000 +
                                     int64_t(vg_FtaInfo.networkTime.v_FracSecs / 4u);
            return FrameDelta(previous, Read<uint16_t>(cnf.a_CellTime, LSIM_FTA_LTE_FRAME));
        }
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Delta time couldnt be computed", __func__);
    return LSIM_FTA_NO_DELTA;
}

const AgpsFsmStateRow* lsim7_20HandleFtaPulseCnf(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_FTA_PULSE_CNF --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimFtaPulseCnf* p_Msg = static_cast<const GnsLsimFtaPulseCnf*>(p_Obj->p_MsgData);
    const GnsFtaPulseCnf& cnf = p_Msg->cnf;
    vg_FtaPulseReqOngoing = 0;
    if (p_Msg->v_SimId != vg_FtaInfo.v_SimId) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Unexpected SimId[%d] Valid SimId[%d]", __func__,
                   int(p_Msg->v_SimId), int(vg_FtaInfo.v_SimId));
        return nullptr;
    }
    if (cnf.v_CellTimeType > LSIM_FTA_CELL_LTE) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Unexpected Type", __func__);
        return nullptr;
    }
    TraceCnf(cnf, p_Msg->v_SimId);
    const uint32_t delta = lsim7_05FtaComputeDelta(cnf);

    LsimGnmFtaPulseInd* p_Ind =
        static_cast<LsimGnmFtaPulseInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmFtaPulseInd)));
    if (p_Ind != nullptr) {
        const uint32_t kind = vg_FtaInfo.v_RefTimeKind;
        if (kind == LSIM_FTA_REF_GPS || kind == LSIM_FTA_REF_SIB16) {
            p_Ind->v_Valid = 1;
            p_Ind->v_Kind = kind;
            p_Ind->gpsTime = vg_FtaInfo.gpsTime;
            p_Ind->gpsTime.v_Time = delta;
            p_Ind->gpsTime.v_NumTowAssist = 0;
        } else if (kind == LSIM_FTA_REF_GNSS) {
            p_Ind->v_Valid = 1;
            p_Ind->v_Kind = kind;
            p_Ind->v_GnssSource = vg_FtaInfo.v_GnssSource;
            p_Ind->gnssTime = vg_FtaInfo.gnssTime;
            p_Ind->gnssTime.v_CellTime = delta;
            p_Ind->gnssTime.v_NumTowAssist = 0;
        }
        lsim0_07SendToGnm(LSIM_GNM_FTA_PULSE_IND, "LSIM_GNM_FTA_PULSE_IND", p_Ind);
    }
    vg_LastPulseCnfOsTime = g_LsimClockTicks.load()();
    return nullptr;
}

const AgpsFsmStateRow* lsim7_21HandleFtaInitInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_FTA_INIT_IND --> LSIM");
    (void)p_Obj;
    lsim7_08FtaClearInfo();
    return nullptr;
}
