// The module table and the start and stop of locatord's modules; the daemon's main calls
// GNSS_HswInit.
#include "GnssHswInit.h"

#include <cstdlib>
#include <mutex>

#include "GnmStateTables.h"
#include "GnssDbgMgr.h"
#include "HalModule.h"
#include "LbsOsaTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00GnmSem.h"
#include "gnssServer00Main.h"
#include "gnssServer02LinuxSock.h"
#include "lsim01main.h"
#include "tmBufMgt.h"

// The two constants of each row mean nothing here; the messaging service gets them as they are.
#define FSM_ROW_TAG 0xAEu
#define FSM_ROW_PARAM 22u

// Spawn order: the transmitter, the chip link and LSIM exist before GNM's init posts GNM_INIT.
const AgpsFsmEntry g_AgpsFsmTable[] = {
    {FSM_ROW_TAG,
     GNSS_SERVER_TX_MODULE_ID,
     a_ServerTxInitState,
     gnssServer00_00TxInit,
     gnssServer00_01TxDeInit,
     FSM_ROW_PARAM,
     {nullptr, nullptr}},
    {FSM_ROW_TAG,
     HAL_MODULE_ID,
     aHalState,
     Hal_ModuleInit,
     Hal_DeInit,
     FSM_ROW_PARAM,
     {nullptr, nullptr}},
    {FSM_ROW_TAG,
     LSIM_MODULE_ID,
     a_LSIMInitState,
     lsim0_01Init,
     lsim0_02DeInit,
     FSM_ROW_PARAM,
     {nullptr, nullptr}},
    {FSM_ROW_TAG,
     GNM_MODULE_ID,
     a_GnmInitState,
     Gnm_Init,
     Gnm_Deinit,
     FSM_ROW_PARAM,
     {nullptr, nullptr}},
    {FSM_ROW_TAG, 0u, nullptr, nullptr, nullptr, FSM_ROW_PARAM, {nullptr, nullptr}},
};

uint8_t g_GnsInit = 0;

namespace {
std::mutex g_GnsInitMutex;
bool g_GnsInitDone = false;
}  // namespace

void GNS_Initialize(void) {
    std::lock_guard<std::mutex> lock(g_GnsInitMutex);
    if (g_GnsInitDone) return;
    g_GnsInitDone = true;
    LbsOsaTrace_Init();
    tmBufMgt_Init();
    GnssDbgMgr_Init();
    Gnm00_01CreateSem2();
    g_GnsInit = AgpsSpawnFsm(g_AgpsFsmTable);
}

void GNS_DeInitialize(void) {
    std::lock_guard<std::mutex> lock(g_GnsInitMutex);
    if (g_GnsInit == 0) return;
    g_GnsInit = 0;
    AgpsShutdownAllFsm();
    GnssDbgMgr_DeInit();
    LbsOsaTrace_DeInit();
}

void GNSS_HswInit(void) {
    GNS_Initialize();
    const int32_t code = gnssServer_Start();
    // The stop has begun: a second signal ends the process at once.
    gnssServer_UnblockStopSignals();
    if (code == 0) GNSS_HswDeInit();
    // No module thread may still run once the process exits and its static objects go.
    GNS_DeInitialize();
    exit(int(code));
}

void GNSS_HswDeInit(void) {
    GNS_DeInitialize();
    gnssServer_Stop();
}
