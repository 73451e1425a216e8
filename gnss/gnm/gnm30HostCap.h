#pragma once
// The host capability answer and the clients' hardware status request.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm03HwStatus.h"

typedef struct GnmHostCapability {
    char a_HostVersion[100];
    uint32_t u32_ServiceMask;  // services this host offers to clients
    uint16_t u16_ServiceNum1;  // both go with service bit 2
    uint16_t u16_ServiceNum2;
} GnmHostCapability;
static_assert(sizeof(GnmHostCapability) == 108, "host capability record is 108 bytes");

typedef void (*GnmCapabilityCb)(uint32_t status, uint32_t handle, const GnmHostCapability* cap);

typedef struct GnmHostCapReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmCapabilityCb p_Callback;
} GnmHostCapReq;

// Both post and return at once: 0 posted, 1 null callback, 6 out of memory.
uint32_t Gnm_GetHWReadyStatus(uint32_t handle, GnmHwStatusCb callback);
uint32_t Gnm_RequestCapabilities(uint32_t handle, GnmCapabilityCb callback);

// The record for the chip known now.
void Gnm30_11GetHostCapability(GnmHostCapability* out);
