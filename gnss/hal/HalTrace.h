#pragma once
// The chip link traces on trace module 15.
#include "LbsOsaTrace.h"

#define HAL_ERR(...) LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_ERROR, 0, __VA_ARGS__)
#define HAL_WARN(...) LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_WARNING, 0, __VA_ARGS__)
#define HAL_INFO(...) LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_INFO, 0, __VA_ARGS__)
#define HAL_DBG(...) LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_HAL, LBS_OSA_SEV_DEBUG, 0, __VA_ARGS__)
