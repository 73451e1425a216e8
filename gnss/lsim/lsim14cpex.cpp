// The modem relay client's calls (on its thread: copy and post) and LSIM's relay (on LSIM's
// thread): a PDU from the network opens a codec session, an encoded PDU goes back to the modem,
// and a modem fine-time pulse becomes GNM's fine-time result directly.
#include "lsim14cpex.h"

#include <cstdlib>
#include <cstring>

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim21ppdu.h"

std::atomic<GnsCpExCallback> v_GnsCpExCallback{nullptr};

namespace {

bool Registered(const char* p_Function) {
    if (v_GnsCpExCallback.load() != nullptr) return true;
    lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_CPEX, p_Function, LBS_OSA_SEV_WARNING);
    return false;
}

constexpr uint8_t k_NoRate = 127u;
constexpr uint8_t k_NoLeapSeconds = 255u;

}  // namespace

uint8_t GNS_CpExInitialize(GnsCpExCallback p_Callback) {
    lsim0_12GnsRegister(v_GnsCpExCallback, p_Callback, __func__);
    return 1;
}

void GNS_CpExRrlpDataInd(const uint8_t* p_Pdu, uint32_t length) {
    if (!Registered(__func__)) return;
    // A longer PDU would reach the codec cut to its low 16 bits of length.
    if (length > LSIM_CPEX_MAX_PDU_LENGTH) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: PDU Length %u Out of Range", __func__,
                   unsigned(length));
        return;
    }
    LsimGnsCall call{};
    GnsLsimAdsDataInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimAdsDataInd, 1);
    uint8_t* p_Copy = nullptr;
    // An empty PDU travels without data; LSIM refuses it.
    if (p_Pdu != nullptr && length != 0u) {
        p_Copy = LSIM_GNS_ALLOC(&call, uint8_t, length);
        if (p_Copy != nullptr) memcpy(p_Copy, p_Pdu, length);
    }
    if (p_Msg != nullptr) {
        p_Msg->p_Pdu = p_Copy;
        p_Msg->v_PduLength = uint16_t(length);
    }
    lsim0_11GnsPost(&call, GNS_LSIM_ADS_DATA_IND);
}

void GNS_CpExFtaPulseInd(GnsCpExFtaPulse pulse) {
    if (!Registered(__func__)) return;
    LsimGnsCall call{};
    GnsLsimAdsFtaPulseInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimAdsFtaPulseInd, 1);
    if (p_Msg != nullptr) p_Msg->pulse = pulse;
    lsim0_11GnsPost(&call, GNS_LSIM_ADS_FTA_PULSE_IND);
}

void lsim14_02CpExPduOut(uint32_t handle, const uint8_t* p_Pdu, uint16_t length) {
    if (handle != LSIM_PPDU_HANDLE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid Handle!", __func__);
        lsim21_05PpduSessionAbort(handle, LSIM_PPDU_ABORT_REASON);
        return;
    }
    lsim0_14GnsRaise(v_GnsCpExCallback, LSIM_GNS_CLIENT_CPEX, __func__, uint32_t(E_gnsCPEX_PDU_OUT),
                     uint32_t(LSIM_CPEX_PDU_OUT_LENGTH),
                     static_cast<void*>(const_cast<uint8_t*>(p_Pdu)), length);
}

void lsim14_03CpExEndSequence(uint32_t handle) {
    if (handle != LSIM_PPDU_HANDLE) lsim21_05PpduSessionAbort(handle, LSIM_PPDU_ABORT_REASON);
}

const AgpsFsmStateRow* lsim14_04CpExPduIn(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnsLsimAdsDataInd* p_Msg = static_cast<GnsLsimAdsDataInd*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "Length %d, PduType %d", int(p_Msg->v_PduLength),
               int(p_Msg->v_PduType));
    if (p_Msg->p_Pdu == nullptr || p_Msg->v_PduLength == 0u) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid PDU", __func__);
    } else {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Handle:%d, PDU Size:%d, PDU Type:%d, LoggingDisabled:%d",
                   __func__, int(LSIM_PPDU_HANDLE), int(p_Msg->v_PduLength), int(p_Msg->v_PduType),
                   0);
        uint8_t* p_Copy = static_cast<uint8_t*>(PORTICO_CALLOC(p_Msg->v_PduLength, 1));
        if (p_Copy != nullptr) {
            memcpy(p_Copy, p_Msg->p_Pdu, p_Msg->v_PduLength);
            GnsPpduSessionStart start{};
            start.v_Handle = LSIM_PPDU_HANDLE;
            start.v_SessionType = LSIM_PPDU_SESSION_CP;
            start.v_PduLength = p_Msg->v_PduLength;
            start.p_Pdu = p_Copy;
            start.v_Tail = 1u;
            lsim21_04PpduSessionStart(&start);
            free(p_Copy);
        }
    }
    free(p_Msg->p_Pdu);
    p_Msg->p_Pdu = nullptr;
    return nullptr;
}

const AgpsFsmStateRow* lsim14_05HandleCpExFtaPulseInd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Invalid Data", __func__);
        return nullptr;
    }
    const GnsCpExFtaPulse& pulse = static_cast<GnsLsimAdsFtaPulseInd*>(p_Obj->p_MsgData)->pulse;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "MultiplePulses %d", int(pulse.v_MultiplePulses));
    LsimGnmFtaPulseInd* p_Ind =
        static_cast<LsimGnmFtaPulseInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmFtaPulseInd)));
    if (p_Ind == nullptr) return nullptr;
    if (pulse.v_TimeType == LSIM_CPEX_TIME_GPS) {
        p_Ind->v_Valid = 1;
        p_Ind->v_Kind = 1;
        p_Ind->gpsTime.v_Tow = pulse.u.gps.v_TowMs;
        p_Ind->gpsTime.v_Week = pulse.u.gps.v_Week;
        p_Ind->gpsTime.v_TimeUnc = pulse.u.gps.v_TimeUncUs;
        p_Ind->gpsTime.v_Rate = k_NoRate;
        p_Ind->gpsTime.v_Time = pulse.u.gps.v_TowFracUs;
        p_Ind->v_GnssSource = 0;
    } else if (pulse.v_TimeType == LSIM_CPEX_TIME_GNSS) {
        p_Ind->v_Valid = 1;
        p_Ind->v_Kind = 2;
        p_Ind->v_GnssSource = pulse.u.gnss.v_GnssId;
        p_Ind->gnssTime.v_DayNumber = uint16_t(pulse.u.gnss.v_DayNumber);
        p_Ind->gnssTime.v_TimeOfDay = pulse.u.gnss.v_TodMs / 1000u;
        p_Ind->gnssTime.v_TodFracMs = uint16_t(pulse.u.gnss.v_TodMs % 1000u);
        p_Ind->gnssTime.v_NotifLeapSec = k_NoLeapSeconds;
        p_Ind->gnssTime.v_TimeUnc = uint8_t(pulse.u.gnss.v_TimeUnc);
        p_Ind->gnssTime.v_CellTime = pulse.u.gnss.v_TodFracUs;
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Unexpected Type", __func__);
        free(p_Ind);
        return nullptr;
    }
    lsim0_07SendToGnm(LSIM_GNM_FTA_PULSE_IND, "LSIM_GNM_FTA_PULSE_IND", p_Ind);
    return nullptr;
}
