// Start-up of GNM and the chip: GNM_INIT and GNM_DEINIT, the chip link's start, stop and status
// reports, the restart after a fatal hardware status and the clients' hardware status request.
#include <stdio.h>
#include <unistd.h>

#include <cstring>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "HalModule.h"
#include "gnm00ApiHandler.h"
#include "gnm02Sessions.h"
#include "gnm03HwStatus.h"
#include "gnm04Timers.h"
#include "gnm06TestMode.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm12AidStatus.h"
#include "gnm12NvStore.h"
#include "gnm15DataStore.h"
#include "gnm22ClockCalib.h"
#include "gnm30Config.h"
#include "gnm35ChipCfg.h"
#include "gnm48PosCUtils.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

const char* ProductName(uint32_t product) {
    switch (product) {
        case 5:
            return "Fenrix3x";
        case 256:
            return "Brindle";
        case 512:
            return "Cobblerun";
        case 3431:
            return "Vanta88";
        default:
            return "Unknown Product";
    }
}

// What every start confirmation does before GNM serves positioning: the chip gets its debug and
// user configuration and its non-volatile data back.
void ConfigureStartedChip() {
    g_HWStatus.u32_InitFailure = GNM_INIT_FAILURE_STARTED;
    Gnm35_12SendDbgCfg();
    Gnm12_07RestoreGncNv();
    Gnm12_45RestoreVarMENv();
    Gnm30_02SendCfgHWInit();
}

const AgpsFsmStateRow* CurrentState() {
    const AgpsFsmStateRow* state = nullptr;
    AgpsGetFsmState(GNM_MODULE_ID, &state);
    return state;
}

// At the start limit GNM stays in its state with the chip link stopped; the hardware status
// report then says not ready with the last failure code.
void GiveUpStarting(uint32_t code) {
    g_HWStatus.u32_InitFailure = code;
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                      "%s %d HWI : Unable to start connection after %d attempts",
                      "Gnm03_16HandleHWInitFail", __LINE__, int(GNM_MAX_START_RETRIES));
    LbsOsaTrace_FlushLogFiles();
}

}  // namespace

const AgpsFsmStateRow* Gnm01_00InitReq(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_INIT") == nullptr) return nullptr;
    char plcVersion[80];
    memset(plcVersion, 0, sizeof plcVersion);
    plc00_11GetPlcVersion(plcVersion);
    printf("Arvex GNSS HSW version %s.%s\n", GNM_SW_VERSION_MAJOR, GNM_SW_VERSION_MINOR);
    printf("Arvex PLC      version %s\n", plcVersion);
    // g_GnmSem2 exists before the modules spawn (a client may already wait on it).
    Gnm30_00InitConfig();
    Gnm07_03InitMsgQueue();
    Gnm04_01InitTimers();
    Gnm15_00PosCacheinit();
    Gnm15_00InitializeGNSSData();
    Gnm22_00InitClockCalib();
    memset(&g_HWStatus, 0, sizeof g_HWStatus);
    memset(&g_ResetInfo, 0, sizeof g_ResetInfo);
    g_HWStatus.u32_InitFailure = GNM_INIT_FAILURE_CLEARED;
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Gnm_ReceiveData);
    Hal_RegHwStatusCb(Gnm_HardwareStatusNotif);
    Gnm03_01StartLink();
    GNM_TRACE(LBS_OSA_SEV_INFO, "Arvex GNSS HSW version %s.%s Initialized", GNM_SW_VERSION_MAJOR,
              GNM_SW_VERSION_MINOR);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Arvex PLC      version %s", plcVersion);
    LbsOsaTrace_FlushLogFiles();
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_01DeinitReq(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_DEINIT") == nullptr) return nullptr;
    Gnm02_24AbortAllNafSessions(GNM_STATUS_GNSS_DISABLED);
    Gnm02_25AbortNarSession();
    Gnm02_26AbortAllAssistSessions();
    Gnm02_52DeInitializeInstances();
    Gnm22_14StopClockCalib();
    Gnm12_21EndAssistStatusRequests();
    // No acknowledgement is awaited any more: stops that found the queue full go out now. The
    // chip link writes them, since it stops only after GNM (modules stop newest first).
    Gnm07_15SendHeldAtOnce();
    return a_GnmInitState;
}

const AgpsFsmStateRow* Gnm03_11SetHWRev(AgpsFsmObject* p_Obj) {
    const GnmHalHwRevInd* msg =
        static_cast<const GnmHalHwRevInd*>(Gnm01_HandlerEntry(p_Obj, "GNM_HAL_HW_REV_IND"));
    if (msg == nullptr) return nullptr;
    const bool first = g_HWStatus.u8_RevisionKnown == 0;
    g_HWStatus.u8_RevisionKnown = 1;
    g_HWStatus.revision = msg->revision;
    // The user configuration's defaults depend on the chip: it is loaded once the chip is known.
    if (msg->u8_LaterReport == 0 && first) Gnm30_01InitCfgWithHWRev();
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_12HalStartCnf(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_HAL_START_CNF") == nullptr) return nullptr;
    g_ResetInfo.u8_StartAttempts = 0;
    ConfigureStartedChip();
    printf(
        "\n***********************************\nCHIP INIT SUCCESS FOR %s "
        "ES%d.%d\n***********************************\n",
        ProductName(g_HWStatus.revision.u32_ProductId), int(g_HWStatus.revision.u32_PMajor),
        int(g_HWStatus.revision.u32_PMinor));
    return a_GnmIdleState;
}

const AgpsFsmStateRow* Gnm03_13HalRestartCnf(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_HAL_START_CNF") == nullptr) return nullptr;
    if (g_ResetInfo.u8_RestartRequested == 0) {
        // The start that the reset interrupted: the chip is being stopped, not started.
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm03_13 : start report before the stop, dropped");
        return nullptr;
    }
    const AgpsFsmStateRow* saved = g_ResetInfo.p_SavedState;
    memset(&g_ResetInfo, 0, sizeof g_ResetInfo);
    ConfigureStartedChip();
    // The restarted chip runs none of the sessions it ran before: each client is told that its
    // session ended (its service stays open for a new request), and each network session gets
    // its final result without one and ends. Their deadlines go with them, so the recovery timer
    // is armed again for what is left, whatever expiry Reset dropped.
    Gnm02_24AbortAllNafSessions(GNM_STATUS_NO_FIX);
    Gnm02_26AbortAllAssistSessions();
    printf(
        "\n***********************************\nCHIP REINIT SUCCESS FOR %s "
        "ES%d.%d\n***********************************\n",
        ProductName(g_HWStatus.revision.u32_ProductId), int(g_HWStatus.revision.u32_PMajor),
        int(g_HWStatus.revision.u32_PMinor));
    // A reset begun during the first start ends with the chip up: that is Idle, not Init. One
    // begun in Active whose last session was stopped meanwhile has nothing left to be active for.
    if (saved == nullptr || saved == a_GnmInitState) return a_GnmIdleState;
    if (saved == a_GnmActiveState && Gnm02_41GetInstnCount() == 0) return a_GnmIdleState;
    return saved;
}

const AgpsFsmStateRow* Gnm03_14HalStopCnf(AgpsFsmObject* p_Obj) {
    const GnmU32Msg* msg =
        static_cast<const GnmU32Msg*>(Gnm01_HandlerEntry(p_Obj, "GNM_HAL_STOP_CNF"));
    if (msg == nullptr) return nullptr;
    if (msg->u32_Value != 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "HAL unable to stop connection after %d attempt",
                  int(g_ResetInfo.u8_StopAttempts));
        if (g_ResetInfo.u8_StopAttempts > GNM_MAX_STOP_RETRIES) {
            GNM_TRACE(LBS_OSA_SEV_ERROR,
                      "HAL unable to stop connection after %d attempts, GNSS service stopping!",
                      int(GNM_MAX_STOP_RETRIES));
            LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                              "%s %d HWI : Unable to stop connection after %d attempts",
                              "Gnm03_14HalStopCnf", __LINE__, int(GNM_MAX_STOP_RETRIES));
            LbsOsaTrace_FlushLogFiles();
            return nullptr;
        }
        g_ResetInfo.u8_StopAttempts++;
        Hal_StopConn(Gnm_HalStopCnf);
        return nullptr;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm08_02 : Connection closed, now starting again");
    g_ResetInfo.u8_StartAttempts++;
    g_ResetInfo.u8_RestartRequested = 1;
    Gnm03_01StartLink();
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_15HandleHwStatus(AgpsFsmObject* p_Obj) {
    const GnmHwStatusInd* msg =
        static_cast<const GnmHwStatusInd*>(Gnm01_HandlerEntry(p_Obj, "GNM_HW_STATUS_IND"));
    if (msg == nullptr) return nullptr;
    const uint8_t status = msg->u8_Status;
    if (status == 9) Gnm07_10HandleTransportError();
    if (status == 0 || status == 1 || status == 6 || status == 9) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "HW status : %s", Gnm03_03HwStatusText(status));
        return nullptr;
    }
    GNM_TRACE(LBS_OSA_SEV_ERROR, "HW status : %s", Gnm03_03HwStatusText(status));
    printf("HW status : %s Occured\n", Gnm03_03HwStatusText(status));
    Gnm06_02TMHWStatusNOK();
    memset(&g_ResetInfo, 0, sizeof g_ResetInfo);
    g_ResetInfo.p_SavedState = CurrentState();
    g_ResetInfo.u8_StopAttempts = 1;
    Gnm12_21EndAssistStatusRequests();
    Hal_StopConn(Gnm_HalStopCnf);
    return a_GnmResetState;
}

const AgpsFsmStateRow* Gnm03_16HandleHWInitFail(AgpsFsmObject* p_Obj) {
    const GnmU32Msg* msg =
        static_cast<const GnmU32Msg*>(Gnm01_HandlerEntry(p_Obj, "GNM_HAL_INIT_FAIL"));
    if (msg == nullptr) return nullptr;
    const bool inReset = CurrentState() == a_GnmResetState;
    if (inReset && g_ResetInfo.u8_RestartRequested == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm03_16 : start report before the stop, dropped");
        return nullptr;
    }
    printf(
        "\n***********************************\nCHIP INIT FAILED\n"
        "***********************************\n");
    GNM_TRACE(LBS_OSA_SEV_ERROR,
              "Gnm03_16HandleHWInitFail : HAL unable to start communication failed with err %d "
              "for retry count: %d",
              int(msg->u32_Value), int(g_ResetInfo.u8_StartAttempts));
    GNM_TRACE(LBS_OSA_SEV_INFO, " Gnm03_16HandleHWInitFail : Sending Hal Stop");
    // What this thread holds back (trace lines, wake-ups of the modules posted to) must not wait
    // for the pause.
    LbsOsaTrace_FlushBatch();
    AgpsFsm_WakeHeld();
    sleep(1);
    GNM_TRACE(LBS_OSA_SEV_INFO,
              " Gnm03_16HandleHWInitFail : Waiting for 1second before next try of init");
    if (g_ResetInfo.u8_StartAttempts > GNM_MAX_START_RETRIES) {
        GiveUpStarting(msg->u32_Value);
        return nullptr;
    }
    g_ResetInfo.u8_StartAttempts++;
    Gnm03_01StartLink();
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_17HandleGetHwInitStatus(AgpsFsmObject* p_Obj) {
    const GnmHwInitStatusReq* msg =
        static_cast<const GnmHwInitStatusReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_HW_INIT_STATUS_REQ"));
    if (msg == nullptr || msg->p_Callback == nullptr) return nullptr;
    GnmHwStatusReport report;
    Gnm03_04BuildHwStatusReport(CurrentState(), &report);
    msg->p_Callback(0, msg->u32_Handle, &report);
    return nullptr;
}
