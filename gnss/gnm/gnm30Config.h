#pragma once
// Configuration front of GNM: the loading order of the configuration files and the answers to
// the configuration reads.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmMsgList.h"

enum {
    GNM_CFG_TYPE_USER = 1,
    GNM_CFG_TYPE_PLATFORM = 2,
    GNM_CFG_TYPE_TRACE = 3,
    GNM_CFG_TYPE_TA_TRACE = 4,
};

// Called once on GNM's thread with the handle given, the type and the reply record, which is
// valid only during the call.
typedef void (*GnmGetConfigCb)(uint32_t handle, uint32_t type, const void* p_Record);

typedef struct GnmGetConfigMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    uint32_t u32_Type;
    GnmGetConfigCb p_Callback;
} GnmGetConfigMsg;

// At GNM_INIT: the trace, platform and TA trace configuration files.
void Gnm30_00InitConfig(void);

// At the first chip revision report: the user configuration (its defaults depend on the chip),
// then the user and platform configuration to LSIM.
void Gnm30_01InitCfgWithHWRev(void);
// At every start confirmation: the user, then the platform configuration to the chip, forced.
void Gnm30_02SendCfgHWInit(void);

// Getters of single user configuration items for other parts of GNM.
// True when the configuration mask has any of the bits.
bool Gnm30_20GetConfigEle(uint32_t bits);
// With SUPL version 2 supported and both outputs given: the two reporting intervals and 1;
// otherwise 0 and nothing written.
uint8_t Gnm30_21GetMinMaxReportingIntvl(uint32_t* p_Min, uint32_t* p_Max);
// SUPL MO triggered service: 0 or 1.
uint8_t Gnm30_22UseSuplMoTrigService(void);

// True while GNM is in its Init or Reset state: the chip is not told of configuration changes.
bool Gnm30_32IsInitOrReset(void);

// Posts the message from GNM to LSIM with one of the records; true when posted. A refused post
// frees the record too.
bool Gnm30_30PostLsimConfig(GnmLsimUserCfg* p_UserCfg, GnmLsimPltfmCfg* p_PltfmCfg);
