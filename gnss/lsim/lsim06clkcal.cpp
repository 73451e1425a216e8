// Frequency aiding: the client's registration and results on its thread; on LSIM's thread GNM's
// clock-calibration requests, the retries on other SIMs and the report to GNM.
#include "lsim06clkcal.h"

#include <cstring>

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim17siminfo.h"

std::atomic<GnsFaCallback> vg_GnsFaCallback{nullptr};
uint32_t g_FaState = LSIM_FA_IDLE;
uint8_t g_FaSimId = LSIM_SIM_ID_NONE;
uint8_t g_UsedSimIdList[LSIM_NUM_SIMS] = {LSIM_SIM_ID_NONE, LSIM_SIM_ID_NONE, LSIM_SIM_ID_NONE,
                                          LSIM_SIM_ID_NONE};
GnsFaReqMsg g_ReqMsgData;

namespace {

constexpr uint32_t k_FaReqEvent = 0u;
constexpr uint8_t k_StateLastValid = 3u;
constexpr uint8_t k_MaxLockStatus = 1u;
constexpr int32_t k_NoFrequency = -1;
constexpr int32_t k_MinFrequencyHz = 100;
constexpr int32_t k_MaxFrequencyHz = 50000000;

void ForgetFailedSims() {
    memset(g_UsedSimIdList, LSIM_SIM_ID_NONE, sizeof g_UsedSimIdList);
}

void HandToClient() {
    GNS_ExecuteFaCallback(k_FaReqEvent, uint32_t(sizeof g_ReqMsgData), &g_ReqMsgData);
}

bool Failed(uint8_t simId) {
    for (uint8_t used : g_UsedSimIdList)
        if (used == simId) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The frequency-aiding client's calls

uint8_t GNS_FaInitialize(GnsFaCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsFaCallback, p_Callback, __func__);
    return 1;
}

void GNS_FaClockCalInd(const GnsFaClockCalResult* p_Result, uint8_t simId) {
    if (vg_GnsFaCallback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_FA, __func__, LBS_OSA_SEV_WARNING);
        return;
    }
    if (p_Result == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s:Invalid Input Data", __func__);
        return;
    }
    const GnsFaClockCalResult& r = *p_Result;
    if (r.v_ClockState > k_StateLastValid && r.v_ClockState != LSIM_FA_CLOCK_WRONG_STATE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Status [%d]", __func__, int(r.v_ClockState));
        return;
    }
    if (r.v_ClockState == k_StateLastValid && r.v_FrequencyHz == k_NoFrequency) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Unexpected Frequency [%d] for  Status[%d]", __func__,
                   int(r.v_FrequencyHz), int(r.v_ClockState));
        return;
    }
    if (r.v_FreqLockStatus > k_MaxLockStatus) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid FreqLockStatus [%d]", __func__,
                   int(r.v_FreqLockStatus));
        return;
    }
    if (r.v_FrequencyHz != k_NoFrequency &&
        (r.v_FrequencyHz < k_MinFrequencyHz || r.v_FrequencyHz > k_MaxFrequencyHz)) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Frequency Out Of Range[%d]", __func__,
                   int(r.v_FrequencyHz));
        return;
    }
    LsimGnsCall call{};
    GnsLsimClockCalInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimClockCalInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->result = r;
        p_Msg->v_SimId = simId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_CLOCK_CAL_IND);
}

void GNS_ExecuteFaCallback(uint32_t event, uint32_t length, GnsFaReqMsg* p_Req) {
    if (lsim0_14GnsRaise(vg_GnsFaCallback, LSIM_GNS_CLIENT_FA, __func__, event, length,
                         static_cast<void*>(p_Req)))
        return;
    lsim6_04UpdateClockCalToGnm(LSIM_FA_CLOCK_UNAVAILABLE, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// LSIM's side

void lsim6_00InitFa(void) {
    g_FaState = LSIM_FA_IDLE;
    g_FaSimId = LSIM_SIM_ID_NONE;
    ForgetFailedSims();
    memset(&g_ReqMsgData, 0, sizeof g_ReqMsgData);
}

void lsim6_04UpdateClockCalToGnm(uint8_t state, uint8_t lockStatus, uint32_t rmsErrPpb,
                                 uint32_t frequencyHz) {
    g_FaState = LSIM_FA_IDLE;
    LsimGnmClockCalInd* p_Ind =
        static_cast<LsimGnmClockCalInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmClockCalInd)));
    if (p_Ind != nullptr) {
        p_Ind->v_State = state;
        p_Ind->v_LockStatus = lockStatus;
        // GNM judges the error itself: passed on whole.
        p_Ind->v_RmsErrPpb = rmsErrPpb;
        p_Ind->v_FrequencyHz = frequencyHz;
        lsim0_07SendToGnm(LSIM_GNM_CLOCK_CAL_IND, "LSIM_GNM_CLOCK_CAL_IND", p_Ind);
    }
    ForgetFailedSims();
}

bool lsim6_03HandleClockCalStartRetry(uint8_t failedSimId) {
    for (uint8_t& used : g_UsedSimIdList) {
        if (used == LSIM_SIM_ID_NONE) {
            used = failedSimId;
            break;
        }
    }
    uint8_t active[LSIM_NUM_SIMS];
    memset(active, LSIM_SIM_ID_NONE, sizeof active);
    lsim17_15GetActiveSimIds(active, sizeof active);
    for (uint8_t simId : active) {
        if (simId == LSIM_SIM_ID_NONE || Failed(simId)) continue;
        g_ReqMsgData.v_SimId = simId;
        HandToClient();
        return true;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: No Valid SIM available to retry!", __func__);
    g_FaState = LSIM_FA_IDLE;
    return false;
}

const AgpsFsmStateRow* lsim6_01HandleClockCalReq(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_CLOCK_CAL_REQ --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimClockCalReq* p_Req = static_cast<const GnmLsimClockCalReq*>(p_Obj->p_MsgData);
    if (p_Req->v_Request != 0u) {
        if (g_FaState != LSIM_FA_IDLE) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: FA Start req received in invalid state[%d]!",
                       __func__, int(g_FaState));
            lsim6_04UpdateClockCalToGnm(LSIM_FA_CLOCK_WRONG_STATE, 0, 0, 0);
            return nullptr;
        }
        g_ReqMsgData.v_Start = 1;
        g_ReqMsgData.v_Param1 = p_Req->a_Zero[0];
        g_ReqMsgData.v_Param2 = p_Req->a_Zero[1];
        const uint8_t simId = lsim17_13GetFirstValidSimId();
        if (simId == LSIM_SIM_ID_NONE) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Request Not sent. No valid SIM Id!", __func__);
            lsim6_04UpdateClockCalToGnm(LSIM_FA_CLOCK_UNAVAILABLE, 0, 0, 0);
            return nullptr;
        }
        g_ReqMsgData.v_SimId = simId;
        g_FaState = LSIM_FA_START_OUT;
        HandToClient();
        return nullptr;
    }
    if (g_FaState != LSIM_FA_IDLE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Stopping any Ongoing Retrying Request!", __func__);
        g_FaState = LSIM_FA_IDLE;
        g_ReqMsgData.v_Start = 0;
        HandToClient();
        return nullptr;
    }
    if (g_FaSimId == LSIM_SIM_ID_NONE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid FA Sim Id, may be FA not active!", __func__);
        lsim6_04UpdateClockCalToGnm(LSIM_FA_CLOCK_UNAVAILABLE, 0, 0, 0);
        return nullptr;
    }
    g_ReqMsgData.v_Start = 0;
    g_ReqMsgData.v_SimId = g_FaSimId;
    HandToClient();
    return nullptr;
}

const AgpsFsmStateRow* lsim6_02HandleClockCalInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_CLOCK_CAL_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimClockCalInd* p_Msg = static_cast<const GnsLsimClockCalInd*>(p_Obj->p_MsgData);
    const GnsFaClockCalResult& r = p_Msg->result;
    if (g_FaState == LSIM_FA_START_OUT && r.v_ClockState != LSIM_FA_CLOCK_OK &&
        lsim6_03HandleClockCalStartRetry(p_Msg->v_SimId)) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Retry clk calib on different SIM ongoing!", __func__);
        return nullptr;
    }
    g_FaSimId = r.v_ClockState == LSIM_FA_CLOCK_OK ? p_Msg->v_SimId : LSIM_SIM_ID_NONE;
    lsim6_04UpdateClockCalToGnm(r.v_ClockState, r.v_FreqLockStatus, r.v_RmsErrPpb,
                                uint32_t(r.v_FrequencyHz));
    return nullptr;
}
