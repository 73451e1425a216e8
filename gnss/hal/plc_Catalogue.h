// The two Zx message catalogues: every message the daemon may send to the chip and receive
// from it, by class, in look-up order. Each class's message table lives in its own file.
#pragma once

#include "plc_CatalogueTypes.h"

// Messages per class and direction.
enum {
    PLC_H2C_A_COUNT = 17,
    PLC_H2C_C_COUNT = 12,
    PLC_H2C_D_COUNT = 5,
    PLC_H2C_E_COUNT = 1,
    PLC_H2C_F_COUNT = 3,
    PLC_H2C_N_COUNT = 4,
    PLC_H2C_P_COUNT = 5,
    PLC_H2C_V_COUNT = 1,
    PLC_H2C_X_COUNT = 13,
    PLC_C2H_A_COUNT = 2,
    PLC_C2H_C_COUNT = 4,
    PLC_C2H_D_COUNT = 14,
    PLC_C2H_E_COUNT = 1,
    PLC_C2H_F_COUNT = 3,
    PLC_C2H_N_COUNT = 11,
    PLC_C2H_M_COUNT = 1,
    PLC_C2H_P_COUNT = 6,
    PLC_C2H_V_COUNT = 1,
    PLC_C2H_X_COUNT = 11
};

enum { PLC_H2C_CLASS_COUNT = 9, PLC_C2H_CLASS_COUNT = 10 };

// Class lists, each ended by an entry without a message list.
extern const PlcClassEntry g_ListAll_Host2Chip[PLC_H2C_CLASS_COUNT + 1];
extern const PlcClassEntry g_ListAll_Chip2Host[PLC_C2H_CLASS_COUNT + 1];

extern const PlcMsgEntry g_Host2ChipA[PLC_H2C_A_COUNT];
extern const PlcMsgEntry g_Host2ChipC[PLC_H2C_C_COUNT];
extern const PlcMsgEntry g_Host2ChipD[PLC_H2C_D_COUNT];
extern const PlcMsgEntry g_Host2ChipE[PLC_H2C_E_COUNT];
extern const PlcMsgEntry g_Host2ChipF[PLC_H2C_F_COUNT];
extern const PlcMsgEntry g_Host2ChipN[PLC_H2C_N_COUNT];
extern const PlcMsgEntry g_Host2ChipP[PLC_H2C_P_COUNT];
extern const PlcMsgEntry g_Host2ChipV[PLC_H2C_V_COUNT];
extern const PlcMsgEntry g_Host2ChipX[PLC_H2C_X_COUNT];

extern const PlcMsgEntry g_Chip2HostA[PLC_C2H_A_COUNT];
extern const PlcMsgEntry g_Chip2HostC[PLC_C2H_C_COUNT];
extern const PlcMsgEntry g_Chip2HostD[PLC_C2H_D_COUNT];
extern const PlcMsgEntry g_Chip2HostE[PLC_C2H_E_COUNT];
extern const PlcMsgEntry g_Chip2HostF[PLC_C2H_F_COUNT];
extern const PlcMsgEntry g_Chip2HostN[PLC_C2H_N_COUNT];
extern const PlcMsgEntry g_Chip2HostM[PLC_C2H_M_COUNT];
extern const PlcMsgEntry g_Chip2HostP[PLC_C2H_P_COUNT];
extern const PlcMsgEntry g_Chip2HostV[PLC_C2H_V_COUNT];
extern const PlcMsgEntry g_Chip2HostX[PLC_C2H_X_COUNT];

// Chip debug text, shared by the class 'D' texts and the ME text 'M' 'm'.
extern const PlcFieldDesc g_MsgDbg[2];
