#pragma once
// Shared types of the HAL module (module 0x81): error codes, HAL states, the records it hands to
// the GNSS manager through its callbacks and the platform settings record the manager hands in.
#include <atomic>
#include <cstdint>

#define HAL_MODULE_ID 0x81u

// HAL error codes; Hal02_GetErrCodeStr gives their texts.
enum {
    HAL_SUCCESS = 0,
    HAL_ERR_GENERAL = -1,
    HAL_ERR_MEM_ALLOC = -2,
    HAL_ERR_FILE_OPEN = -3,
    HAL_ERR_FILE_NOT_FOUND = -4,
    HAL_ERR_FILE_SIZE_ZERO = -5,
    HAL_ERR_RETRY = -6,
    HAL_ERR_SEND = -7,
    HAL_ERR_INCORRECT_RESP = -8,
    HAL_ERR_SEM_TIMEOUT = -9,
    HAL_ERR_CHIP_REPORTED = -10,
    HAL_ERR_SEM_WAIT = -11,
    HAL_ERR_NO_ACTION = -12,
    HAL_ERR_PATCH_DOWNLOAD = -13,
    HAL_ERR_SEM_INIT = -14,
};

// HAL state: which command waits for its reply, and so which reply handler the reader calls.
enum {
    HAL_STATE_IDLE = 0,
    HAL_STATE_STOPPED = 1,
    HAL_STATE_RESET_M = 2,
    HAL_STATE_RESET_P = 3,
    HAL_STATE_PATCH_FIRST = 4,
    HAL_STATE_PATCH_LAST = 13,
    HAL_STATE_REV_P = 14,
    HAL_STATE_REV_M = 15,
    HAL_STATE_BAUD = 16,
    HAL_STATE_CHIP_BUF = 17,
    HAL_STATE_HOST_STATE = 18,
    HAL_STATE_SETTINGS = 19,
    HAL_STATE_PATCH_20 = 20,
    HAL_STATE_PATCH_21 = 21,
    HAL_STATE_UNLOAD = 22,
};

// Init codes carried in the start result.
enum {
    HAL_INIT_CODE_OK = 101,
    HAL_INIT_CODE_LINK = 102,
    HAL_INIT_CODE_REV_P = 115,
    HAL_INIT_CODE_REV_M = 116,
    HAL_INIT_CODE_BAUD = 117,
};

// Start-callback types.
enum {
    HAL_CB_REV_BEFORE_INIT = 0,
    HAL_CB_REV_AFTER_RESUME = 1,
    HAL_CB_START_RESULT = 2,
    HAL_CB_STOP_RESULT = 3,
};

// Start result values.
enum { HAL_START_FAILED = 0, HAL_START_OK = 1, HAL_START_REV_FAILED = 2 };

#define HAL_REV_INFO_TAG 3u
#define HAL_STOP_RESULT_VALUE 5u

typedef void (*HalStartCb)(uint32_t type, void* record);
typedef void (*HalStopCb)(uint32_t type, void* record);
typedef void (*HalHwStatusCb)(uint32_t hwState);
typedef void (*HalHostStatusCb)(const uint8_t* hostState);
typedef void (*HalResetCb)(uint32_t type, uint32_t result);

typedef struct HalCallbacks {
    // Registered and cleared on the manager's thread, called on the reader thread.
    std::atomic<HalHwStatusCb> p_HwStatusCb;
    HalStartCb p_StartCb;
    HalHostStatusCb p_HostStatusCb;
} HalCallbacks;

typedef struct HalStartResult {
    uint32_t u32_Result;
    int32_t i32_InitCode;
} HalStartResult;

typedef struct HalStopResult {
    uint32_t u32_Result;
} HalStopResult;

#define HAL_VERSION_TEXT_LEN 20u

// Revision record handed to the start callback; everything after the tag is what the manager keeps.
typedef struct HalRevisionInfo {
    uint32_t u32_Tag;
    uint32_t u32_ProductId;
    uint32_t u32_ExtProductId;
    uint32_t u32_PMajor;
    uint32_t u32_PMinor;
    uint32_t u32_MMajor;
    uint32_t u32_MMinor;
    char a_PFwVersion[HAL_VERSION_TEXT_LEN];
    char a_PPatchVersion[HAL_VERSION_TEXT_LEN];
    char a_PDate[HAL_VERSION_TEXT_LEN];
    char a_PTime[HAL_VERSION_TEXT_LEN];
    char a_MFwVersion[HAL_VERSION_TEXT_LEN];
    char a_MPatchVersion[HAL_VERSION_TEXT_LEN];
    char a_MDate[HAL_VERSION_TEXT_LEN];
    char a_MTime[HAL_VERSION_TEXT_LEN];
} HalRevisionInfo;
static_assert(sizeof(HalRevisionInfo) == 188, "revision record is 188 bytes");

// Platform settings record handed in by the manager before each start.
#define HAL_SERIAL_DEVICE_LEN 240u
#define HAL_CHIP_SETTINGS_LEN 68u

typedef struct HalCommConfig {
    uint32_t u32_BaudRate;  // 0 means the default rate
    char a_SerialDevice[HAL_SERIAL_DEVICE_LEN];
} HalCommConfig;

typedef struct HalPltHWSettings {
    uint8_t u8_CommPresent;
    uint32_t u32_ProductIndex;  // 0 Tessel, 1 Brindle and Cobblerun, 2 Vanta88
    HalCommConfig commConfig;
    uint8_t u8_SettingsPresent;
    uint8_t a_Settings[HAL_CHIP_SETTINGS_LEN];
} HalPltHWSettings;
static_assert(sizeof(HalPltHWSettings) == 324, "platform settings record is 324 bytes");
