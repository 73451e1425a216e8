// Names of the patch, settings and configuration files, and the checksum of every download
// block; used by the bring-up and the downloads.
#include "Hal04_PatchFile.h"

#include <stdio.h>
#include <string.h>

#include "Hal15_Revision.h"
#include "HalTrace.h"
#include "PorticoPlatform.h"

namespace {
uint32_t g_HalUtilsCntxt = 0;  // ME patch type for the next init: 0 SPE, 1 SLC

void InputError(char* name) {
    memset(name, 0, HAL_PATCH_NAME_LEN);
    memcpy(name, HAL_PATCH_INPUT_ERROR, sizeof HAL_PATCH_INPUT_ERROR);
}

#define FMT(fmt) \
    snprintf(name, HAL_PATCH_NAME_LEN, fmt, HAL_FIRMWARE_DIR, product, major, minor, prod, key)

bool IsBrindleOrCbn(uint16_t productId) {
    return productId == HAL_PRODUCT_BRINDLE || productId == HAL_PRODUCT_CBN;
}
}  // namespace

void Hal04_SetMEPatchTypeNextInit(uint32_t type) {
    if (type > 1) {
        HAL_ERR("%s : Invalid patch type %d", "Hal04_SetMEPatchTypeNextInit", int(type));
        return;
    }
    g_HalUtilsCntxt = type;
}

void Hal04_SetConfigPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                        uint8_t minor, const char* prod, const char* key) {
    if (productId == HAL_PRODUCT_TESSEL || productId == HAL_PRODUCT_VANTA88 ||
        (IsBrindleOrCbn(productId) && major == 2)) {
        FMT("%sCONFIG_%s_GNSS_%x.%x%s%s.cfg");
    } else if (IsBrindleOrCbn(productId) && major == 1) {
        if (g_HalUtilsCntxt == 1)
            FMT("%sCONFIG_%s_GNSS_SLC_%x.%x%s%s.cfg");
        else
            FMT("%sCONFIG_%s_GNSS_SPE_%x.%x%s%s.cfg");
    } else {
        InputError(name);
    }
}

void Hal04_SetEmerMEPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                        uint8_t minor, const char* prod, const char* key) {
    if (productId == HAL_PRODUCT_TESSEL) {
        FMT("%sMECPU_EMER_%s_GNSS_%x.%x%s%s.ptc");
    } else if (IsBrindleOrCbn(productId) && major == 1) {
        if (g_HalUtilsCntxt == 1)
            FMT("%sMECPU_EMER_%s_GNSS_SLC_%x.%x%s%s.ptc");
        else
            FMT("%sMECPU_EMER_%s_GNSS_SPE_%x.%x%s%s.ptc");
    } else if (IsBrindleOrCbn(productId) && major == 2) {
        name[0] = '\0';
    } else {
        InputError(name);
    }
}

void Hal04_SetCommonMEPtc(char* name, uint16_t productId, const char* product, uint8_t major,
                          uint8_t minor, const char* prod, const char* key) {
    if (productId == HAL_PRODUCT_TESSEL) {
        FMT("%sMECPU_NORM_%s_GNSS_%x.%x%s%s.ptc");
    } else if (IsBrindleOrCbn(productId) && major == 1) {
        if (g_HalUtilsCntxt == 1)
            FMT("%sMECPU_NORM_%s_GNSS_SLC_%x.%x%s%s.ptc");
        else
            FMT("%sMECPU_NORM_%s_GNSS_SPE_%x.%x%s%s.ptc");
    } else if (productId == HAL_PRODUCT_VANTA88 || (IsBrindleOrCbn(productId) && major == 2)) {
        FMT("%sMECPU_COMMON_%s_GNSS_%x.%x%s%s.ptc");
    } else {
        InputError(name);
    }
}

int Hal04_00GetPatchFile(char* name, uint8_t cpu, uint8_t letter, uint8_t major, uint8_t minor,
                         uint16_t productId) {
    if (name == nullptr) {
        HAL_ERR("Hal04_00GetPatchFile :  Patch file name array is null ");
        return 0;
    }
    memset(name, 0, HAL_PATCH_NAME_LEN);
    const char* product = nullptr;
    switch (productId) {
        case HAL_PRODUCT_TESSEL:
            product = "5";
            break;
        case HAL_PRODUCT_BRINDLE:
            product = "0x100";
            break;
        case HAL_PRODUCT_CBN:
            product = "0x200";
            break;
        case HAL_PRODUCT_VANTA88:
            product = "0xD67";
            break;
        default:
            HAL_ERR("Hal04_00GetPatchFile : Product ID incorrect  %x", productId);
            return 0;
    }
    const char* prod = AgpsLinuxIsProdBootMode() ? "_PROD" : "";
    const char* key = portico_IsFwProdKey() ? "_p" : "";
    if (cpu == 'P') {
        switch (letter) {
            case 'a':
                FMT("%sCPCPU_APP_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            case 'f':
                FMT("%sCPCPU_SSF_%s_GNSS_%x.%x%s%s.ssf");
                return 1;
            case 'g':
                FMT("%sCPCPU_GNCPRAM_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            case 'h':
                FMT("%sCPCPU_GNCSRAM_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            case 'o':
                Hal04_SetConfigPtc(name, productId, product, major, minor, prod, key);
                return 1;
            case 'p':
                snprintf(name, HAL_PATCH_NAME_LEN, "%sCPCPU_%s_%s_GNSS_%x.%x%s%s.ptc",
                         HAL_FIRMWARE_DIR, "SOCFW", product, major, minor, prod, key);
                return 1;
            case 's':
                FMT("%sCPCPU_SENS_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            default:
                HAL_ERR("Hal04_00GetPatchFile : patch type not  known for PE cpu , Input error");
                InputError(name);
                return 0;
        }
    }
    if (cpu == 'M') {
        switch (letter) {
            case 'e':
                FMT("%sMECPU_SLIMPE_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            case 'f':
                FMT("%sMECPU_SSF_%s_GNSS_%x.%x%s%s.ssf");
                return 1;
            case 'i':
                FMT("%sMECPU_SLIMLC_%s_GNSS_%x.%x%s%s.ptc");
                return 1;
            case 'm':
                Hal04_SetEmerMEPtc(name, productId, product, major, minor, prod, key);
                return 1;
            case 'p':
                Hal04_SetCommonMEPtc(name, productId, product, major, minor, prod, key);
                return 1;
            default:
                HAL_ERR("Hal04_00GetPatchFile : patch type not  known for ME cpu, input error");
                InputError(name);
                return 0;
        }
    }
    HAL_ERR(" Hal04_00GetPatchFile : CPU type not  known , input error");
    InputError(name);
    return 0;
}

int Hal04_ComputeChecksum(const uint8_t* data, uint32_t len) {
    if (data == nullptr) {
        HAL_ERR("Hal04_ComputeChecksum: data pointer is Null");
        return 0;
    }
    const uint16_t n = uint16_t(len);
    if (n == 0) {
        HAL_ERR("Hal04_ComputeChecksum: data length is zero");
        return 0;
    }
    int sum = 0;
    for (uint16_t i = 0; i < n; ++i) sum += data[i];
    return sum;
}

uint32_t Hal04_GetStrLen(const char* text) {
    if (text == nullptr) {
        HAL_ERR("%s : Parameter pointer is NULL", "Hal04_GetStrLen");
        return 0;
    }
    return uint32_t(strlen(text));
}

bool Hal04_GetChipPatchFile(char* name, uint8_t cpu, uint8_t letter) {
    if (Hal04_00GetPatchFile(name, cpu, letter, Hal15_13GetHWMajorRev(cpu),
                             Hal15_12GetHWMinorNum(cpu), Hal15_GetProductId()) == 0)
        return false;
    return name[0] != '\0' && strcmp(name, HAL_PATCH_INPUT_ERROR) != 0;
}
