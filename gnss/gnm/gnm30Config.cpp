// Configuration front: loading order of the files, the configuration reads, the getters of
// single user configuration items and the configuration messages to LSIM.
#include "gnm30Config.h"

#include <stdlib.h>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm33TraceCfg.h"
#include "gnm34TaTraceCfg.h"

void Gnm30_00InitConfig(void) {
    Gnm33_10InitTraceCfg();
    Gnm32_12InitPltfmCfg();
    Gnm34_10InitTaTraceCfg();
}

const AgpsFsmStateRow* Gnm30_10GetConfig(AgpsFsmObject* p_Obj) {
    const GnmGetConfigMsg* msg =
        static_cast<const GnmGetConfigMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_GET_CONFIG"));
    if (msg == nullptr) return nullptr;
    if (msg->p_Callback == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm30_10: NULL Callback");
        return nullptr;
    }
    switch (msg->u32_Type) {
        case GNM_CFG_TYPE_USER:
            Gnm31_13GetUserCfg(msg->u32_Handle, msg->p_Callback);
            break;
        case GNM_CFG_TYPE_PLATFORM:
            Gnm32_14GetPltfmCfg(msg->u32_Handle, msg->p_Callback);
            break;
        case GNM_CFG_TYPE_TRACE:
            Gnm33_16GetTraceCfg(msg->u32_Handle, msg->p_Callback);
            break;
        case GNM_CFG_TYPE_TA_TRACE:
            Gnm34_03SendTaTraceCfg(msg->u32_Handle, msg->p_Callback);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm30_10 : Config Type unknown");
            break;
    }
    return nullptr;
}

void Gnm30_01InitCfgWithHWRev(void) {
    Gnm31_10InitUserCfg();
    Gnm31_06SendUserCfgLsim();
    Gnm32_11SendPltCfgLsim();
}

void Gnm30_02SendCfgHWInit(void) {
    Gnm31_05SendUserCfgGnc(1);
    Gnm32_10SendPltCfgGnc(1);
}

bool Gnm30_20GetConfigEle(uint32_t bits) {
    return (g_UsrConfig.u32_ConfigMask & bits) != 0;
}

uint8_t Gnm30_21GetMinMaxReportingIntvl(uint32_t* p_Min, uint32_t* p_Max) {
    if ((g_UsrConfig.u32_SuplMask & GNM_USR_SUPL_V2) == 0 || p_Min == nullptr || p_Max == nullptr)
        return 0;
    *p_Min = g_UsrConfig.u32_SuplMinReportInterval;
    *p_Max = g_UsrConfig.u32_SuplMaxReportInterval;
    return 1;
}

uint8_t Gnm30_22UseSuplMoTrigService(void) {
    return (g_UsrConfig.u32_SuplMask & GNM_USR_SUPL_MO_TRIGGERED) != 0 ? 1 : 0;
}

bool Gnm30_32IsInitOrReset(void) {
    const AgpsFsmStateRow* state = nullptr;
    AgpsGetFsmState(GNM_MODULE_ID, &state);
    return state == a_GnmInitState || state == a_GnmResetState;
}

bool Gnm30_30PostLsimConfig(GnmLsimUserCfg* p_UserCfg, GnmLsimPltfmCfg* p_PltfmCfg) {
    GnmLsimConfigInd* msg =
        static_cast<GnmLsimConfigInd*>(PORTICO_CALLOC(1, sizeof(GnmLsimConfigInd)));
    if (msg == nullptr) {
        free(p_UserCfg);
        free(p_PltfmCfg);
        return false;
    }
    msg->p_UserCfg = p_UserCfg;
    msg->p_PltfmCfg = p_PltfmCfg;
    // A refused post frees the payload but not the records it points to.
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_LSIM_CONFIG_IND, msg) != 1) {
        free(p_UserCfg);
        free(p_PltfmCfg);
        return false;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(GNM_LSIM_LSIM_CONFIG_IND));
    return true;
}
