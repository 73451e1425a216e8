#pragma once
// LSIM's configuration, as GNM sends it in GNM_LSIM_LSIM_CONFIG_IND.
#include <cstdint>

#include "GnmLsimInterface.h"

#define LSIM_NUM_AID_MASK_WORDS 7u

// Words of an aid-request mask.
enum {
    LSIM_AID_MASK_COMMON = 0,
    LSIM_AID_MASK_GPS = 1,
    LSIM_AID_MASK_GLONASS = 2,
    LSIM_AID_MASK_BEIDOU = 3,
    LSIM_AID_MASK_SBAS = 4,
    LSIM_AID_MASK_QZSS = 5,
    LSIM_AID_MASK_GALILEO = 6,
};

#define LSIM_SLP_ADDRESS_SIZE 256u
#define LSIM_SLP_DEFAULT_PORT 7275u

typedef struct LsimSlpConfig {
    uint8_t v_SimId;
    char a_Address[LSIM_SLP_ADDRESS_SIZE];  // always terminated
    int32_t v_AddressType;
    uint8_t v_AddressLen;
    uint16_t v_Port;
} LsimSlpConfig;

extern GnmLsimUserCfg g_LsimUserConfig;
extern uint16_t g_LsimAsstReqMaskMsa[LSIM_NUM_AID_MASK_WORDS];
extern uint16_t g_LsimAsstReqMaskMsb[LSIM_NUM_AID_MASK_WORDS];
extern LsimSlpConfig vg_lsim_SlpConfig[GNM_LSIM_NUM_SIMS];
// Notification answer time-out, ms.
extern uint32_t g_LsimNotifTimeoutMs;

void lsim13_04SetUserConfig(const GnmLsimUserCfg* p_Cfg);
void lsim13_11InitAidReqMasks(void);
void lsim13_02SuplConfig(void);
bool lsim13_07CheckAssistedSupport(void);
