#pragma once
// GNM's public interface. The Gnm_* functions run on the caller's thread and only post to GNM.
#include <cstdint>

#define GNM_INIT 0x800003u
#define GNM_DEINIT 0x800103u

// GNM's init and deinit functions in the module table: they post GNM_INIT and GNM_DEINIT to GNM.
void Gnm_Init(void);
void Gnm_Deinit(void);

// Status codes of the Gnm_* functions (shared with the client protocol).
#define GNM_STATUS_UNSUPPORTED 2u

// What a client says about itself when it starts a service: the texts count only when present
// is non-zero.
typedef struct GnmClientTexts {
    uint8_t present;
    char texts[3][65];
} GnmClientTexts;
static_assert(sizeof(GnmClientTexts) == 196, "client texts record is 196 bytes");

// Opens a service under the caller's handle; texts may be null. Synchronous.
uint32_t Gnm_ServiceStartReq(uint32_t handle, const GnmClientTexts* texts);
// Ends the service of the handle. Synchronous.
uint32_t Gnm_ServiceStopReq(uint32_t handle);
