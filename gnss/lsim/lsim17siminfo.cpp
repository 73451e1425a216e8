// SIM information: the client's registration and updates, and the readers other LSIM services
// use. A change of the data SIM ends the SUPL sessions of the old one and hands the SUPL server
// of the new one to the data-connection client.
#include "lsim17siminfo.h"

#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim09supl.h"

LsimSimInfoDB g_SimInfoDB;
std::atomic<GnsSimInfoCallback> vg_SimInfoCallback{nullptr};

namespace {

constexpr uint8_t k_NoSim = 255;
// SUPL sessions that are not emergency sessions.
constexpr uint8_t k_NonEmergencySessions = 4;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client calls (caller's thread)

uint8_t GNS_SimsInfoInitialize(GnsSimInfoCallback p_Callback) {
    lsim0_12GnsRegister(vg_SimInfoCallback, p_Callback, __func__);
    if (p_Callback == nullptr) return 1;
    LsimGnsCall call{};
    LSIM_GNS_ALLOC(&call, AgpsFsmMsgHdr, 1);
    return lsim0_11GnsPost(&call, GNS_LSIM_SIMINFO_CLIENT_REG_IND);
}

uint8_t GNS_SimsInfoInd(const GnsSimsInfo* p_Info) {
    if (vg_SimInfoCallback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_SIM_INFO, __func__, LBS_OSA_SEV_WARNING);
        return GNS_INFO_NOT_REGISTERED;
    }
    if (p_Info == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s:Invalid SimInfo Data", __func__);
        return GNS_INFO_NO_DATA;
    }
    LsimGnsCall call{};
    GnsLsimSimInfoUpdateInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimSimInfoUpdateInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_NumActiveSims = p_Info->v_NumActiveSims;
        memcpy(p_Msg->a_ActiveSimIds, p_Info->a_ActiveSimIds, LSIM_NUM_SIMS);
        p_Msg->v_DataSimId = p_Info->v_DataSimId;
        p_Msg->v_CpSimId = p_Info->v_CpSimId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_SIMINFO_UPDATE_IND);
    return GNS_INFO_POSTED;
}

// ---------------------------------------------------------------------------------------------
// LSIM side

void lsim17_00SimInfoInit(void) {
    g_SimInfoDB.v_Unused = 0;
    g_SimInfoDB.v_InfoReceived = 0;
    g_SimInfoDB.v_NumActiveSims = 0;
    memset(g_SimInfoDB.a_ActiveSimIds, k_NoSim, LSIM_NUM_SIMS);
    g_SimInfoDB.v_DataSimId = k_NoSim;
    g_SimInfoDB.v_PrefCpSimId = k_NoSim;
}

void lsim17_01SimInfoDeInit(void) {
    vg_SimInfoCallback.store(nullptr);
}

const AgpsFsmStateRow* lsim17_04SimInfoRegInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_SIMINFO_CLIENT_REG_IND --> LSIM");
    // E_gnsSI_SIMS_INFO_REQ: the client answers with the current SIM state.
    const GnsSimInfoCallback p_Callback = vg_SimInfoCallback.load();
    if (p_Callback == nullptr)
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_SIM_INFO, __func__, LBS_OSA_SEV_WARNING);
    else
        p_Callback();
    return nullptr;
}

const AgpsFsmStateRow* lsim17_05SimInfoUpdateInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_SIMINFO_UPDATE_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimSimInfoUpdateInd* p_Msg =
        static_cast<const GnsLsimSimInfoUpdateInd*>(p_Obj->p_MsgData);
    const uint8_t oldDataSim = g_SimInfoDB.v_DataSimId;
    g_SimInfoDB.v_NumActiveSims = p_Msg->v_NumActiveSims;
    memcpy(g_SimInfoDB.a_ActiveSimIds, p_Msg->a_ActiveSimIds, LSIM_NUM_SIMS);
    g_SimInfoDB.v_DataSimId = p_Msg->v_DataSimId;
    g_SimInfoDB.v_PrefCpSimId = p_Msg->v_CpSimId;
    g_SimInfoDB.v_InfoReceived = 1;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: NumActiveSim: %d, DataSim: %d, CpSim: %d", __func__,
               int(g_SimInfoDB.v_NumActiveSims), int(g_SimInfoDB.v_DataSimId),
               int(g_SimInfoDB.v_PrefCpSimId));
    if (g_SimInfoDB.v_DataSimId != oldDataSim) {
        lsim1_41CloseSuplSessions(k_NonEmergencySessions);
        lsim09_04SendClientSlpInfo();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Readers

uint8_t lsim17_11GetDataSimId(void) {
    return g_SimInfoDB.v_DataSimId;
}

uint8_t lsim17_12GetPrefCpSimId(void) {
    return g_SimInfoDB.v_PrefCpSimId;
}

uint8_t lsim17_13GetFirstValidSimId(void) {
    for (uint8_t id : g_SimInfoDB.a_ActiveSimIds)
        if (id != k_NoSim) return id;
    return k_NoSim;
}

bool lsim17_14IsValidActiveSim(uint8_t simId) {
    for (uint8_t id : g_SimInfoDB.a_ActiveSimIds)
        if (id == simId) return true;
    return false;
}

bool lsim17_15GetActiveSimIds(uint8_t* p_Ids, uint32_t size) {
    if (p_Ids == nullptr || size < LSIM_NUM_SIMS) return false;
    memcpy(p_Ids, g_SimInfoDB.a_ActiveSimIds, LSIM_NUM_SIMS);
    return true;
}

bool lsim17_16IsSimInfoAvailable(void) {
    return g_SimInfoDB.v_InfoReceived != 0u;
}

uint8_t lsim17_17GetNumActiveSims(void) {
    return g_SimInfoDB.v_NumActiveSims;
}
