#pragma once
// Configuration functions of GNM's public interface, on the caller's thread. Each posts one
// message to GNM and returns at once; the change is applied, and a read answered, later on GNM's
// own thread.
#include <cstdint>

#include "gnm30Config.h"
#include "gnm31UserCfg.h"
#include "gnm32PltfmCfg.h"
#include "gnm33TraceCfg.h"
#include "gnm34TaTraceCfg.h"

// Reads: 0 posted, 1 null callback, 6 when the request could not be allocated or posted. GNM
// calls the callback once, on its own thread.
uint32_t Gnm_GetUserConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetPlatfromConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetLogConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetTaLogConfig(uint32_t handle, GnmGetConfigCb callback);

// Changes: 0 posted, 1 null argument (or, for the platform, a text it refuses), 6 when the
// message could not be allocated or posted. The caller's record may be reused at once.
uint32_t Gnm_SetUserConfig(const GnmUserCfgReq* p_Req);
uint32_t Gnm_SetSlpAddress(const GnmSlpAddrEntry* p_Slp);
uint32_t Gnm_SetPlatfromConfig(const GnmPltfmConfigReq* p_Req);
uint32_t Gnm_SetSysLogConfig(const GnmTraceCfgReq* p_Req);
uint32_t Gnm_SetLogConfig(const GnmTraceModuleCfg* p_Setting);
uint32_t Gnm_SetMeLogConfig(const GnmMeTraceCfg* p_Cfg);
uint32_t Gnm_SetTaLogConfig(const GnmTaTraceCfgReq* p_Req);
uint32_t Gnm_SetTaLogConfigEl(const GnmTaTraceSetting* p_Setting);
