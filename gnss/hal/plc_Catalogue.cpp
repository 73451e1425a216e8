// Class lists of the two catalogues, in look-up order.
#include "plc_Catalogue.h"

const PlcClassEntry g_ListAll_Host2Chip[PLC_H2C_CLASS_COUNT + 1] = {
    {'A', PLC_H2C_A_COUNT, g_Host2ChipA}, {'C', PLC_H2C_C_COUNT, g_Host2ChipC},
    {'D', PLC_H2C_D_COUNT, g_Host2ChipD}, {'E', PLC_H2C_E_COUNT, g_Host2ChipE},
    {'F', PLC_H2C_F_COUNT, g_Host2ChipF}, {'N', PLC_H2C_N_COUNT, g_Host2ChipN},
    {'P', PLC_H2C_P_COUNT, g_Host2ChipP}, {'V', PLC_H2C_V_COUNT, g_Host2ChipV},
    {'X', PLC_H2C_X_COUNT, g_Host2ChipX}, {0, 0, nullptr}};

const PlcClassEntry g_ListAll_Chip2Host[PLC_C2H_CLASS_COUNT + 1] = {
    {'A', PLC_C2H_A_COUNT, g_Chip2HostA},
    {'C', PLC_C2H_C_COUNT, g_Chip2HostC},
    {'D', PLC_C2H_D_COUNT, g_Chip2HostD},
    {'E', PLC_C2H_E_COUNT, g_Chip2HostE},
    {'F', PLC_C2H_F_COUNT, g_Chip2HostF},
    {'N', PLC_C2H_N_COUNT, g_Chip2HostN},
    {'M', PLC_C2H_M_COUNT, g_Chip2HostM},
    {'P', PLC_C2H_P_COUNT, g_Chip2HostP},
    {'V', PLC_C2H_V_COUNT, g_Chip2HostV},
    {'X', PLC_C2H_X_COUNT, g_Chip2HostX},
    {0, 0, nullptr}};
