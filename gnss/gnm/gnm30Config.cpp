// Configuration front: loading order of the files and the configuration reads.
// The host capability request is not served yet: its handler traces the message it got and
// leaves GNM in its state.
#include "gnm30Config.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"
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
