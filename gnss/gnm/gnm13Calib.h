#pragma once
// XO calibration requests of the test clients: store a record, read the stored one back. The
// read answer comes through the test mode's callback (kind 3) on GNM's thread.
#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm12XoCalib.h"

typedef struct GnmCalibStoreMsg {
    AgpsFsmMsgHdr hdr;
    GnmXoCalibData record;
} GnmCalibStoreMsg;

// Copy the record and post; nothing is returned. GNM stores it in its Idle state only.
void Gnm_StoreCalibData(const GnmXoCalibData* p_Record);
void Gnm_ReadCalibData(void);
