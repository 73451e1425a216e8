// Chip configuration and debug configuration messages, and the chip's replies to them.
#include "gnm35ChipCfg.h"

#include <string.h>

#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "LbsOsaTrace.h"
#include "gnm03HwStatus.h"
#include "gnm07ZxSend.h"
#include "gnm34TaTraceCfg.h"

namespace {

// Class 'C' messages take a fresh sequence number.
void SendC(uint8_t msgId, const void* p_Record, const char* p_Desc) {
    uint8_t hdr[3] = {'C', msgId, 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    Gnm07_06EncodeNSend(hdr, p_Record, p_Desc);
}

// Debug messages carry a fixed third byte.
void SendD(uint8_t msgId, uint8_t third, const void* p_Record, const char* p_Desc) {
    const uint8_t hdr[3] = {'D', msgId, third};
    Gnm07_06EncodeNSend(hdr, p_Record, p_Desc);
}

// Target byte of the debug configuration messages.
const uint8_t k_DbgTarget = 'S';

// The chip's severity for a host severity mask: debug 4, info 3, warning 2, anything else 1.
uint8_t ChipSeverity(uint8_t mask) {
    if (mask & LBS_OSA_SEV_DEBUG) return 4;
    if (mask & LBS_OSA_SEV_INFO) return 3;
    if (mask & LBS_OSA_SEV_WARNING) return 2;
    return 1;
}

// Chip trace modules of the Fenrix3x debug configuration: trace module, 'D' 'd' bit, 'D' 'i' byte.
struct DbgModuleRow {
    uint8_t module;
    uint16_t bit;
    uint8_t byte;
};
const DbgModuleRow k_DbgModules[] = {
    {2, 0x0002, 1}, {3, 0x0004, 2}, {0, 0x0008, 3},  {5, 0x0010, 4},  {10, 0x0020, 5},
    {9, 0x0040, 6}, {4, 0x0080, 7}, {6, 0x0400, 10}, {7, 0x0800, 11}, {8, 0x1000, 12},
};

// TA groups 0 to 6: 'D' 't' bit and 'D' 'a' byte.
const struct {
    uint8_t bit;
    uint8_t byte;
} k_TaGroups[GNM_TA_NUM_GROUPS] = {
    {0x02, 1}, {0x04, 2}, {0x08, 3}, {0x10, 9}, {0x20, 10}, {0x40, 11}, {0x80, 12},
};

// 'D' 'd' and 'D' 't' host record.
struct DbgEnable {
    uint8_t u8_Target;
    uint8_t u8_Reserved;
    uint16_t u16_Mask;
};
static_assert(sizeof(DbgEnable) == 4, "debug enable record is 4 bytes");

}  // namespace

void Gnm35_20SendCBckGrndPosCfg(uint8_t mode, uint8_t hotStartReady, uint8_t posReady,
                                const GnmPosReadyValues* p_Values) {
    uint8_t rec[12];
    memset(rec, 0, sizeof rec);
    rec[0] = mode;
    rec[1] = hotStartReady;
    rec[2] = posReady;
    if (p_Values != nullptr) {
        memcpy(rec + 4, &p_Values->u16_MaxAge, 2);
        memcpy(rec + 6, &p_Values->u16_HorAcc, 2);
        memcpy(rec + 8, &p_Values->u16_VerAcc, 2);
    }
    SendC('b', rec, "BACK GRND POS CONFIG");
}

void Gnm35_21SendCConstCfg(uint16_t mask) {
    uint8_t rec[4] = {1, 0, 0, 0};
    Hal_StoreLe16(rec + 2, mask);
    SendC('c', rec, "CONSTELLATIONS CONFIG");
}

void Gnm35_22SendCNavParamCfg(const GnmCNavParam* p_Param) {
    GnmCNavParam rec;
    memcpy(&rec, p_Param, sizeof rec);
    SendC('g', &rec, "NAV PARAM CONFIG");
}

void Gnm35_23SendCHwParamCfg(const GnmCHwParam* p_Param) {
    GnmCHwParam rec;
    memcpy(&rec, p_Param, sizeof rec);
    SendC('h', &rec, "HW PARAM CONFIG");
}

void Gnm35_24SendCSensCfg(uint8_t mode, uint8_t ttff) {
    const uint8_t rec[4] = {1, mode, ttff, 0};
    SendC('s', rec, "SENSITIVITY CONFIG");
}

void Gnm35_25SendCPowerPrefCfg(uint8_t preference, uint16_t value) {
    uint8_t rec[8] = {3, preference, 0, 0, 0, 0, 0, 0};
    Hal_StoreLe16(rec + 2, value);
    SendC('p', rec, "POWER PREF CONFIG");
}

void Gnm35_26SendCStrtModeCfg(uint8_t mode) {
    const uint8_t rec[4] = {1, mode, 0, 0};
    SendC('m', rec, "START MODE CONFIG");
}

void Gnm07_41SendCGnssEnableCfg(uint8_t enable) {
    const uint8_t rec[4] = {enable, 0, 0, 0};
    SendC('e', rec, "GNSS EN CONFIG");
}

void Gnm07_30SendCHostStatus(const uint8_t p_Status[3]) {
    const uint8_t rec[8] = {4, 0, 0, 0, p_Status[0], p_Status[1], p_Status[2], 0};
    SendC('p', rec, "HOST STATUS");
}

void Gnm07_71SendMeDbgCfg(const GnmMeTraceCfg* p_Cfg) {
    // Command letter, then the remaining bytes with their count: last byte and the block.
    uint8_t rec[40];
    memset(rec, 0, sizeof rec);
    rec[0] = p_Cfg->u8_First;
    const uint32_t length = 1 + sizeof p_Cfg->a_Block;
    Hal_StoreLe32(rec + 1, length);
    rec[5] = p_Cfg->u8_Last;
    memcpy(rec + 6, p_Cfg->a_Block, sizeof p_Cfg->a_Block);
    SendD('l', 'M', rec, "ME DEBUG CFG");
}

void Gnm35_10SendDbgCfgTesselx(void) {
    DbgEnable enable = {k_DbgTarget, 0, 0};
    uint8_t levels[16];
    memset(levels, 0, sizeof levels);
    levels[0] = k_DbgTarget;
    for (const DbgModuleRow& row : k_DbgModules) {
        LbsOsaTraceModuleCfg cfg{};
        LbsOsaTrace_GetModuleConfig(&cfg, row.module);
        levels[row.byte] = ChipSeverity(cfg.severity);
        if (cfg.destination != LBS_OSA_DEST_NONE && cfg.severity != 0) enable.u16_Mask |= row.bit;
    }
    if (enable.u16_Mask == 0) enable.u16_Mask = 0x0001;
    SendD('d', 0, &enable, "EXT DEBUG CFG");
    SendD('i', 0, levels, "INT DEBUG CFG");
}

void Gnm35_13SendDbgTaCfg(void) {
    DbgEnable enable = {k_DbgTarget, 0, 0};
    uint8_t levels[18];
    memset(levels, 1, sizeof levels);
    levels[0] = k_DbgTarget;
    for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g) {
        const uint8_t severity = g_TaLogConfig.a_Severity[g];
        // The chip takes levels 1 to 4 only: a switched-off group stays off by its enable bit,
        // and a higher level is the chip's highest. The record keeps what was stored.
        levels[k_TaGroups[g].byte] = severity == 0 ? 1 : (severity > 4 ? 4 : severity);
        if (severity != 0) enable.u16_Mask |= k_TaGroups[g].bit;
    }
    if (enable.u16_Mask == 0) enable.u16_Mask = 0x0001;
    SendD('t', 0, &enable, "EXT DEBUG TA CFG");
    SendD('a', 0, levels, "INT DEBUG TA CFG");
}

void Gnm35_12SendDbgCfg(void) {
    if (Gnm03_23IsFenrix3xPG2())
        Gnm35_10SendDbgCfgTesselx();
    else if (Gnm03_26IsBrindleCbnVanta88())
        Gnm35_13SendDbgTaCfg();
}

void Gnm35_00HandleCMessages(const void*, const uint8_t* p_Hdr) {
    if (p_Hdr == nullptr || p_Hdr[1] == 0 || strchr("CGNOPS", p_Hdr[1]) == nullptr)
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm35_00 : Unsupported message received");
}

void Gnm35_01HandleDMessages(const void*, const uint8_t* p_Hdr) {
    if (p_Hdr == nullptr || p_Hdr[1] == 0 || strchr("ADILT", p_Hdr[1]) == nullptr)
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm35_01 : Unsupported message received");
}
