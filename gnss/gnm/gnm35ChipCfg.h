#pragma once
// Chip configuration (class 'C') and debug configuration (class 'D') messages: the senders that
// the configuration records use, the debug configurations built from the trace settings, and the
// chip's replies of both classes. GNM's thread only.
#include <cstdint>

// Host records of the class 'C' messages (the codec's layouts; little-endian host).
typedef struct GnmCNavParam {
    uint8_t u8_One;          // 1
    uint8_t u8_Ff;           // 0xFF
    uint16_t u16_Zero;       // 0
    uint16_t u16_Ffff;       // 0xFFFF
    uint16_t u16_Reserved;   // 0
    uint32_t u32_SleepTime;  // seconds; 0xFFFFFFFF none
} GnmCNavParam;
static_assert(sizeof(GnmCNavParam) == 12, "navigation parameters are 12 bytes");

typedef struct GnmCHwParam {
    uint8_t u8_Param1;  // 0xFF: not given
    uint8_t u8_Param2;  // 0xFF: not given
    uint8_t a_Reserved[2];
} GnmCHwParam;
static_assert(sizeof(GnmCHwParam) == 4, "HW parameters are 4 bytes");

// Position-ready values of the background positioning message.
typedef struct GnmPosReadyValues {
    uint16_t u16_MaxAge;
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
} GnmPosReadyValues;

// The ME trace configuration: opaque to GNM.
typedef struct GnmMeTraceCfg {
    uint8_t u8_First;
    uint8_t a_Block[32];
    uint8_t u8_Last;
} GnmMeTraceCfg;
static_assert(sizeof(GnmMeTraceCfg) == 34, "ME trace configuration is 34 bytes");

// Class 'C' senders.
void Gnm35_20SendCBckGrndPosCfg(uint8_t mode, uint8_t hotStartReady, uint8_t posReady,
                                const GnmPosReadyValues* p_Values);
void Gnm35_21SendCConstCfg(uint16_t mask);
void Gnm35_22SendCNavParamCfg(const GnmCNavParam* p_Param);
void Gnm35_23SendCHwParamCfg(const GnmCHwParam* p_Param);
void Gnm35_24SendCSensCfg(uint8_t mode, uint8_t ttff);
void Gnm35_25SendCPowerPrefCfg(uint8_t preference, uint16_t value);
void Gnm35_26SendCStrtModeCfg(uint8_t mode);
void Gnm07_41SendCGnssEnableCfg(uint8_t enable);
void Gnm07_30SendCHostStatus(const uint8_t p_Status[3]);
// 'D' 'l' with the ME trace configuration.
void Gnm07_71SendMeDbgCfg(const GnmMeTraceCfg* p_Cfg);

// 'D' 'd' then 'D' 'i' from the host trace settings of the chip's own trace modules.
void Gnm35_10SendDbgCfgTesselx(void);
// The debug configuration the chip takes: Fenrix3x PG2 'D' 'd'/'D' 'i', Brindle, Cobblerun and
// Vanta88 the TA configuration, other chips nothing. At every start confirmation.
void Gnm35_12SendDbgCfg(void);
// 'D' 't' then 'D' 'a' from the seven TA severities.
void Gnm35_13SendDbgTaCfg(void);
