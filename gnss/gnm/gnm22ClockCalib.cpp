// Clock calibration: the exchange with LSIM and the chip, and its timer.
#include "gnm22ClockCalib.h"

#include "AgpsFsm.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm04Timers.h"
#include "gnm19AssistSend.h"

GnmClockCalib g_ClockCalib;

namespace {

constexpr uint8_t k_ModeStart = 'H';
constexpr uint8_t k_ModeStop = 'T';
constexpr uint8_t k_StatusFailed = 1;
// The chip's field is 16 bits wide: a larger error is sent as the largest it can carry, which
// the chip's range refuses, rather than as its low bits.
constexpr uint32_t k_MaxChipRmsPpb = 0xFFFF;

// Traces the state change a handler made, under that handler's step number.
class StateTrace {
public:
    explicit StateTrace(int step) : m_Step(step), m_Found(g_ClockCalib.u32_State) {}
    ~StateTrace() {
        if (g_ClockCalib.u32_State != m_Found)
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "CCState Gnm22_%d : <%d> -> <%d> ", m_Step, int(m_Found),
                      int(g_ClockCalib.u32_State));
    }
    StateTrace(const StateTrace&) = delete;
    StateTrace& operator=(const StateTrace&) = delete;

private:
    int m_Step;
    uint32_t m_Found;
};

// Posts GNM_LSIM_CLOCK_CAL_REQ; false when the payload cannot be allocated.
bool PostToLsim(uint32_t request) {
    GnmLsimClockCalReq* msg =
        static_cast<GnmLsimClockCalReq*>(PORTICO_CALLOC(1, sizeof(GnmLsimClockCalReq)));
    if (msg == nullptr) return false;
    msg->v_Request = request;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_CLOCK_CAL_REQ, msg);
    return true;
}

void SendRefFreq(uint8_t mode, uint32_t frequencyHz, uint32_t rmsErrPpb) {
    GnmRefFreqRec rec = {};
    rec.v_Mode = mode;
    rec.v_FrequencyHz = frequencyHz;
    rec.v_RmsErrPpb = uint16_t(rmsErrPpb < k_MaxChipRmsPpb ? rmsErrPpb : k_MaxChipRmsPpb);
    Gnm19_05SendRefFreqSet(&rec);
}

// Ends the chip's aiding: one more stop counted, waiting for its answer.
void StopOnChip() {
    Gnm22_03CCSendStopGnc();
    g_ClockCalib.u8_StopCount++;
    g_ClockCalib.u32_State = GNM_CC_STOP_SENT;
}

// Asks LSIM to stop; the state stays when the request cannot be made.
void StopInLsim() {
    if (Gnm22_04SendStopLsim()) g_ClockCalib.u32_State = GNM_CC_STOP_REQUESTED;
}

uint32_t Difference(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

void HandleAnswer(uint8_t type, uint8_t status) {
    StateTrace trace(12);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm22_12HandleCCHwResp : GNC Freq Aid Resp Type %c Status %d",
              type, int(status));
    Gnm04_23CCStopTimer();
    GnmClockCalib& cc = g_ClockCalib;
    switch (cc.u32_State) {
        case GNM_CC_FREQ_SENT:
            if (type != k_ModeStart) {
                GNM_TRACE(LBS_OSA_SEV_INFO,
                          "Gnm22_05 : Unexpected response received from GNC (%c) in GNM state (%d)",
                          type, int(cc.u32_State));
            } else if (status == 0) {
                cc.u32_State = GNM_CC_CALIBRATING;
                Gnm04_21CCStartTimer(GNM_CC_CALIBRATION_MS);
            } else {
                StopInLsim();
            }
            break;
        case GNM_CC_STOP_SENT:
            if (type != k_ModeStop) {
                GNM_TRACE(LBS_OSA_SEV_WARNING,
                          "Gnm22_05 : Unexpected response received from GNC (%c) in GNM state (%d)",
                          type, int(cc.u32_State));
            } else if (status != 0 && cc.u8_StopCount <= GNM_CC_MAX_STOP_RETRIES) {
                Gnm22_03CCSendStopGnc();
                cc.u8_StopCount++;
            } else if (Gnm22_04SendStopLsim()) {
                cc.u32_State = GNM_CC_STOP_REQUESTED;
                cc.u8_StopCount = 0;
            }
            break;
        case GNM_CC_IDLE:
        case GNM_CC_START_REQUESTED:
        case GNM_CC_CALIBRATING:
        case GNM_CC_STOP_REQUESTED:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_12HandleCCHwResp : Not expecting GNC resp in state <%d>",
                      int(cc.u32_State));
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm22_12HandleCCHwResp : Un-supported state <%d>",
                      int(cc.u32_State));
            break;
    }
}

}  // namespace

void Gnm22_00InitClockCalib(void) {
    g_ClockCalib = GnmClockCalib{};
}

void Gnm22_03CCSendStopGnc(void) {
    SendRefFreq(k_ModeStop, 0, 0);
    Gnm04_23CCStopTimer();
    Gnm04_21CCStartTimer(GNM_CC_ANSWER_WAIT_MS);
}

uint8_t Gnm22_04SendStopLsim(void) {
    return PostToLsim(0) ? 1 : 0;
}

void Gnm22_10ActivateClockCalib(void) {
    StateTrace trace(10);
    GnmClockCalib& cc = g_ClockCalib;
    switch (cc.u32_State) {
        case GNM_CC_IDLE:
            if (!PostToLsim(1)) return;
            GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ");
            cc.u32_State = GNM_CC_START_REQUESTED;
            break;
        case GNM_CC_START_REQUESTED:
        case GNM_CC_FREQ_SENT:
        case GNM_CC_CALIBRATING:
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm22_10ActivateClockCalib : Already requested to start");
            break;
        case GNM_CC_STOP_SENT:
        case GNM_CC_STOP_REQUESTED:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_10ActivateClockCalib : De-activate in progress. Cannot start");
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_10ActivateClockCalib : Unsupported Clock Calib State");
            break;
    }
}

const AgpsFsmStateRow* Gnm22_11HandleCCLsimResp(AgpsFsmObject* p_Obj) {
    const LsimGnmClockCalInd* msg =
        static_cast<const LsimGnmClockCalInd*>(Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_CLOCK_CAL_IND"));
    if (msg == nullptr) return nullptr;
    StateTrace trace(11);
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm22_11HandleCCLsimResp : Modem_CCState: <%d>, LockStatus <%d>, Frequency "
              "<%luHz>, RMS Error <%luppb>",
              int(msg->v_State), int(msg->v_LockStatus), (unsigned long)msg->v_FrequencyHz,
              (unsigned long)msg->v_RmsErrPpb);
    GnmClockCalib& cc = g_ClockCalib;
    switch (cc.u32_State) {
        case GNM_CC_START_REQUESTED:
            if (msg->v_State != 0 || msg->v_LockStatus != 0) {
                cc.u32_State = GNM_CC_IDLE;
                break;
            }
            GNM_TRACE(LBS_OSA_SEV_INFO,
                      "Gnm22_02CCSendStartGnc : Frequency <%luHz>, RMS Error <%luppb>",
                      (unsigned long)msg->v_FrequencyHz, (unsigned long)msg->v_RmsErrPpb);
            cc.u32_RmsErrPpb = msg->v_RmsErrPpb;
            SendRefFreq(k_ModeStart, msg->v_FrequencyHz, msg->v_RmsErrPpb);
            Gnm04_23CCStopTimer();
            Gnm04_21CCStartTimer(GNM_CC_ANSWER_WAIT_MS);
            cc.u32_State = GNM_CC_FREQ_SENT;
            break;
        case GNM_CC_FREQ_SENT:
        case GNM_CC_CALIBRATING:
            if (msg->v_State != 0) {
                GNM_TRACE(LBS_OSA_SEV_WARNING,
                          "Gnm22_11HandleCCLsimResp : Unexpected Ind message after Clock "
                          "calibration started ");
                StopOnChip();
            } else if (msg->v_LockStatus == 1 ||
                       Difference(msg->v_RmsErrPpb, cc.u32_RmsErrPpb) > GNM_CC_MAX_RMS_CHANGE_PPB) {
                StopOnChip();
            }
            break;
        case GNM_CC_STOP_REQUESTED:
            if (msg->v_State == 0) {
                if (Gnm22_04SendStopLsim()) cc.u32_State = GNM_CC_IDLE;
            } else {
                if (msg->v_State > 3)
                    GNM_TRACE(LBS_OSA_SEV_WARNING,
                              "Gnm22_11HandleCCLsimResp : Unsupported Clock Status");
                cc.u32_State = GNM_CC_IDLE;
            }
            break;
        case GNM_CC_IDLE:
        case GNM_CC_STOP_SENT:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm22_11HandleCCLsimResp : Unexpected Ind message ");
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_11HandleCCLsimResp : Unsupported Clock Calib State");
            break;
    }
    return nullptr;
}

void Gnm22_12HandleCCHwResp(const void* p_Answer) {
    if (p_Answer == nullptr) return;
    const GnmRefFreqAnswer* a = static_cast<const GnmRefFreqAnswer*>(p_Answer);
    HandleAnswer(a->v_Type, a->v_Status);
}

void Gnm22_13HandleCCTimerExpiry(void) {
    StateTrace trace(13);
    switch (g_ClockCalib.u32_State) {
        case GNM_CC_CALIBRATING:
            StopOnChip();
            break;
        case GNM_CC_STOP_SENT:
            HandleAnswer(k_ModeStop, k_StatusFailed);
            break;
        case GNM_CC_FREQ_SENT:
            HandleAnswer(k_ModeStart, k_StatusFailed);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_13HandleCCTimerExpiry : Timer expiry not expected in state <%d>",
                      int(g_ClockCalib.u32_State));
            break;
    }
}

void Gnm22_14StopClockCalib(void) {
    StateTrace trace(14);
    switch (g_ClockCalib.u32_State) {
        case GNM_CC_START_REQUESTED:
            StopInLsim();
            break;
        case GNM_CC_FREQ_SENT:
        case GNM_CC_CALIBRATING:
            StopOnChip();
            break;
        case GNM_CC_STOP_SENT:
        case GNM_CC_STOP_REQUESTED:
            GNM_TRACE(LBS_OSA_SEV_WARNING,
                      "Gnm22_14StopClockCalib : Deactivate already in progress.");
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm22_14StopClockCalib : Cannot stop as in state <%d>",
                      int(g_ClockCalib.u32_State));
            break;
    }
}
