#pragma once
// Chip identification: the 'B' 'v' revision request per CPU, the three reply layouts, the
// revision context and the questions the chip link asks of it.
#include <cstddef>
#include <cstdint>

#include "HalTypes.h"

enum {
    HAL_PRODUCT_TESSEL = 5,
    HAL_PRODUCT_BRINDLE = 256,
    HAL_PRODUCT_CBN = 512,
    HAL_PRODUCT_VANTA88 = 3431,
};

enum {
    HAL_REV_TYPE_NONE = 0,
    HAL_REV_TYPE_TESSEL_PG1 = 1,
    HAL_REV_TYPE_TESSEL_PG2 = 2,
    HAL_REV_TYPE_SHORT = 3,
    HAL_REV_TYPE_LONG = 4,
};

#define HAL_REV_SHORT_LEN 62u
#define HAL_REV_LONG_LEN 107u
#define HAL_REV_TESSEL_MAX_LEN 60u

// P-CPU blocks by revision info type; each block takes the length the getters report.
typedef struct HalPRevTessel1 {
    uint8_t u8_Minor, u8_Major, u8_ProductId, u8_DigitalVer, u8_FabId;
    char a_PatchId[6];
    char a_DateTime[18];
} HalPRevTessel1;
typedef struct HalPRevTessel2 {
    uint8_t u8_Minor, u8_Major, u8_ProductId, u8_ExtProductId, u8_DigitalVer, u8_FabId;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalPRevTessel2;
typedef struct HalPRevShort {
    uint8_t u8_Minor, u8_Major, u8_ExtProductId;
    uint16_t u16_ProductType;
    uint8_t u8_ChipStep, u8_ChipDash;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalPRevShort;
typedef struct HalPRevLong {
    uint8_t u8_Minor, u8_Major, u8_ExtProductId;
    uint16_t u16_ProductType;
    uint8_t u8_SbKey, u8_OtpProgrammed, u8_ChipStep, u8_ChipDash;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalPRevLong;
typedef union HalPRevBlock {
    HalPRevTessel1 t1;
    HalPRevTessel2 t2;
    HalPRevShort t3;
    HalPRevLong t4;
    uint8_t raw[60];
} HalPRevBlock;

typedef struct HalMRevTessel {
    uint8_t u8_Minor, u8_Major, u8_BbMinor, u8_BbMajor, u8_RfVariant, u8_RfPg;
    char a_PatchId[6];
    char a_DateTime[18];
} HalMRevTessel1;
typedef struct HalMRevTessel2 {
    uint8_t u8_Minor, u8_Major, u8_BbMinor, u8_BbMajor, u8_RfVariant, u8_RfPg;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalMRevTessel2;
typedef struct HalMRevShort {
    uint8_t u8_Minor, u8_Major, u8_BbMinor, u8_BbMajor, u8_Byte11, u8_ChipStep, u8_ChipDash;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalMRevShort;
typedef struct HalMRevLong {
    uint8_t u8_Minor, u8_Major, u8_NextNavLna, u8_NextNav, u8_BbMinor, u8_BbMajor, u8_Byte11,
        u8_LnaType, u8_XoType, u8_Removable, u8_OtpProgrammed, u8_ChipStep, u8_ChipDash;
    char a_FwVersion[8], a_PatchVersion[8], a_Date[10], a_Time[10];
} HalMRevLong;
typedef union HalMRevBlock {
    HalMRevTessel1 t1;
    HalMRevTessel2 t2;
    HalMRevShort t3;
    HalMRevLong t4;
    uint8_t raw[62];
} HalMRevBlock;

typedef struct HalVersionBlock {
    char a_PFwVersion[HAL_VERSION_TEXT_LEN];
    char a_PPatchVersion[HAL_VERSION_TEXT_LEN];
    char a_PDate[HAL_VERSION_TEXT_LEN];
    char a_PTime[HAL_VERSION_TEXT_LEN];
    char a_MFwVersion[HAL_VERSION_TEXT_LEN];
    char a_MPatchVersion[HAL_VERSION_TEXT_LEN];
    char a_MDate[HAL_VERSION_TEXT_LEN];
    char a_MTime[HAL_VERSION_TEXT_LEN];
} HalVersionBlock;

typedef struct HalRevisionCntxt {
    HalPRevBlock pRev;
    HalMRevBlock mRev;
    uint32_t u32_PMajor, u32_PMinor, u32_MMajor, u32_MMinor;
    uint32_t u32_ExtProductId, u32_ProductId, u32_RevInfoType;
    HalVersionBlock versions;
} HalRevisionCntxt;

typedef struct HalRawRevResp {
    uint8_t a_Resp[HAL_REV_LONG_LEN];
    uint8_t u8_Marker;
} HalRawRevResp;

extern HalRevisionCntxt g_RevisionCntxt;
extern HalRawRevResp g_RawRevRespCntxt;

int32_t Hal15_ReadHwRevision(uint8_t cpu);
void Hal15_HandleRevResp(const uint8_t* frame, uint16_t length);
// Fills the record from the context (tag 3).
void Hal15_FillRevisionInfo(HalRevisionInfo* info);

bool Hal15_IsTessel(void);
bool Hal15_IsTesselRev2_2(void);
bool Hal15_IsTesselPG2(void);
bool Hal15_IsBrindle(void);
bool Hal15_IsCbn(void);
bool Hal15_IsVanta88(void);
bool Hal15_IsBrindleB0(void);
bool Hal15_IsCbnB0(void);
bool Hal15_IsCssHeader(void);
bool Hal15_IsFastPatchSupported(void);

uint16_t Hal15_GetProductId(void);
uint8_t Hal15_GetExtProductId(void);
uint8_t Hal15_13GetHWMajorRev(uint8_t cpu);
uint8_t Hal15_12GetHWMinorNum(uint8_t cpu);
// Each returns true when dst was filled.
bool Hal15_GetFwVersion(char* dst, size_t dstLen, uint8_t cpu);
bool Hal15_GetPatchVersion(char* dst, size_t dstLen, uint8_t cpu);
bool Hal15_GetPatchDate(char* dst, size_t dstLen, uint8_t cpu);
bool Hal15_GetPatchTime(char* dst, size_t dstLen, uint8_t cpu);

uint8_t Hal15_IsOTPProgrammed(uint8_t cpu);
uint8_t Hal15_GetSBKeyType(void);
uint8_t Hal15_IsRemovableModule(void);
uint8_t Hal15_GetXOTypeBrindle(void);

const void* Hal15_GetPERevisionInfo(void);
const void* Hal15_GetMERevisionInfo(void);
uint32_t Hal15_GetPERevisionInfoLength(void);
uint32_t Hal15_GetMERevisionInfoLength(void);
