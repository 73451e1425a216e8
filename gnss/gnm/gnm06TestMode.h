#pragma once
// Transparent test mode: one test client exchanges raw Zx frames of classes 'T' and 'V' with the
// chip and hears of fatal hardware failures and XO calibration reads.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm03HwStatus.h"

#define GNM_TM_FRAME_MIN 9u
#define GNM_TM_FRAME_MAX 2048u

enum {
    GNM_TM_KIND_FRAME = 0,       // a raw frame from the chip
    GNM_TM_KIND_HW_NOK = 2,      // hardware status not OK (no data)
    GNM_TM_KIND_CALIB_READ = 3,  // the XO calibration read reply
};

typedef void (*GnmTMResponseCb)(uint32_t kind, const uint8_t* data, uint16_t length);

typedef struct GnmSendZxMes {
    AgpsFsmMsgHdr hdr;
    uint8_t* p_Frame;  // a copy of the frame; GNM's once posted
    uint16_t u16_Length;
} GnmSendZxMes;

// Called on the client server's thread.
void Gnm_TMRegisterCb(GnmTMResponseCb callback);
// 0 posted, 1 refused (null, length outside 9..2048, no 'z' 'x', class neither 'T' nor 'V'),
// 6 out of memory. Does not wait.
uint32_t Gnm_TMSendRawZx(const uint8_t* frame, uint16_t length);
void Gnm_TMGetHWReadyStatus(GnmHwStatusCb callback);

// GNM's thread: hand a kind to the registered callback; nothing without one.
void Gnm06_01HandleTmZXData(const uint8_t* frame, uint32_t length);
void Gnm06_02TMHWStatusNOK(void);
void Gnm06_03SendReadCalibRsp(const uint8_t* data, uint16_t length);
