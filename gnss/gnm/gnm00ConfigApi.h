#pragma once
// Configuration reads of GNM's public interface: each posts GNM_GET_CONFIG with its type and
// returns at once; GNM calls the callback later on its own thread. Result 0 when posted, 1 for a
// null callback, 6 when the request could not be allocated or posted.
#include <cstdint>

#include "gnm30Config.h"

uint32_t Gnm_GetUserConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetPlatfromConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetLogConfig(uint32_t handle, GnmGetConfigCb callback);
uint32_t Gnm_GetTaLogConfig(uint32_t handle, GnmGetConfigCb callback);
