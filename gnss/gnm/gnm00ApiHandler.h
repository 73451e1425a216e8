#pragma once
// GNM's public interface. The Gnm_* functions run on the caller's thread and only post to GNM.
#include <cstdint>

#define GNM_INIT 0x800003u
#define GNM_DEINIT 0x800103u

// GNM's init and deinit functions in the module table: they post GNM_INIT and GNM_DEINIT to GNM.
void Gnm_Init(void);
void Gnm_Deinit(void);
