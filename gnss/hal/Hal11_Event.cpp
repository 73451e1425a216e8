// Chip events and the calibration wait: the reader hands class 'B' event frames here, the
// bring-up waits for calibration.
#include "Hal11_Event.h"

#include "GnssDbgMgr.h"
#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalFaultReport.h"
#include "HalModule.h"
#include "HalTrace.h"
#include "PorticoMem.h"
#include "PorticoSync.h"

namespace {
bool IsBrindleFamily() {
    return Hal15_IsBrindle() || Hal15_IsCbn() || Hal15_IsVanta88();
}

void SetState(uint32_t hw, bool nonFunctional) {
    Hal14_SetHWState(hw);
    if (nonFunctional) Hal_CommsItfUpdateStatus(0);
}

void HandleStatusMsg(const uint8_t* frame, uint16_t length) {
    // The status byte needs a payload.
    const uint8_t status = length >= 10 ? frame[8] : 0;
    switch (status) {
        case ' ':
            HAL_INFO(" Hal02_04HandleStatusMsg : Hardware Status OK");
            SetState(1, false);
            break;
        case 'A':
            if (IsBrindleFamily()) {
                HAL_INFO(" Hal02_HandleCalibCompleteStatus : calibration complete event received ");
                Hal22_PostAck();
            } else {
                HAL_INFO(" Hal02_HandleCalibCompleteStatus : QUILLET2 calibrations complete ");
                void* msg = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
                if (msg != nullptr)
                    AgpsSendFsmMsg(HAL_MODULE_ID, HAL_MODULE_ID, HAL_RESUME_INIT_REQ, msg);
            }
            break;
        case 'G':
            HAL_ERR(" Hal02_04HandleStatusMsg : General Failure");
            SetState(4, true);
            break;
        case 'H':
            HAL_ERR(" Hal02_04HandleStatusMsg : Hardware Error");
            SetState(5, true);
            break;
        case 'M':
            if (IsBrindleFamily()) {
                HAL_INFO(" Hal02_04HandleStatusMsg : ME CPU Sleep");
                SetState(8, false);
            } else {
                HAL_ERR(" Hal02_04HandleStatusMsg : Unknown status %c", status);
            }
            break;
        case 'T':
            HAL_ERR(" Hal02_04HandleStatusMsg : Transport Error");
            SetState(9, false);
            break;
        case 'W':
            HAL_ERR(" Hal02_04HandleStatusMsg : ME Watchdog Reset ");
            SetState(2, true);
            break;
        case 'w':
            HAL_ERR(" Hal02_04HandleStatusMsg : QUILLET2 Watchdog Reset ");
            SetState(3, true);
            break;
        default:
            HAL_INFO(
                "Hal02_04HandleStatusMsg :Invalid Status message recieved with %c,             "
                "message length %d",
                status, int(length));
            break;
    }
    Hal22_InvokeGnmCbHWStatus(Hal14_GetHWState());
}
}  // namespace

void Hal02_HandlePtcChkSumErr(const uint8_t* frame, uint16_t length) {
    if (Hal15_IsTessel())
        Hal13_TesselPtcChkSumErr(frame, length);
    else if (Hal15_IsBrindle() || Hal15_IsCbn())
        Hal12_BrindlePatchCheckSumErr(frame, length);
}

void Hal21_HandleHostStateEvnt(const uint8_t*, uint16_t) {
    HAL_INFO(" Hal21_HandleHostStateEvnt: Host state request event");
}

bool Hal11_HandleEvent(uint8_t mid, const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) return false;
    const bool tessel = Hal15_IsTessel();
    switch (mid) {
        case 'E':
            if (!tessel) break;
            GnssDbgMgr_HandleExceptionEvent(length, frame);
            Hal14_SetHWState(6);
            Hal_CommsItfUpdateStatus(0);
            Hal22_InvokeGnmCbHWStatus(6);
            return true;
        case 'J':
            if (!tessel) break;
            HAL13_TesselStackDumpHandler(frame, length);
            return true;
        case 'K':
            Hal02_HandlePtcChkSumErr(frame, length);
            return true;
        case 'N':
            if (!(Hal15_IsBrindle() || Hal15_IsCbn())) break;
            HAL12_BrindleStackDumpHandler(frame, length);
            return true;
        case 'Q':
            if (tessel)
                Hal21_HandleHostStateEvnt(frame, length);
            else
                HAL_WARN("Hal11_HandleEvent : In Correct host state event ");
            return true;
        case 'T':
            HandleStatusMsg(frame, length);
            return true;
        default:
            break;
    }
    HAL_DBG("Hal11_HandleEvent : Msg not an event ");
    return false;
}

int32_t Hal11_WaitCalibComplete(void) {
    // No drain here: the event may already have arrived.
    if (LinuxSemWaitTimeOut(&g_HandleAckSem, HAL_CMD_TIMEOUT_MS) == LINUX_SEM_POSTED)
        return HAL_SUCCESS;
    HAL_ERR("Hal11_WaitCalibComplete : Calib event not received");
    return HAL_ERR_SEM_TIMEOUT;
}
