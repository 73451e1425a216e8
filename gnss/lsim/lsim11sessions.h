#pragma once
// LSIM's GNM-session slots (the slot index is the session id GNM sees) and notification slots.
#include <cstdint>

#define LSIM_NUM_GNM_SESSIONS 10u
#define LSIM_NUM_NOTIF_SESSIONS 10u

enum {
    LSIM_SESSION_FREE = 0,
    LSIM_SESSION_POSP = 1,  // positioning-protocol session
    LSIM_SESSION_CP = 2,    // control-plane session
};

typedef struct LsimGnmSession {
    int32_t v_NativeId;
    int32_t v_Type;
    int32_t v_PosMethod;  // 1 MS-assisted, 2 MS-based, 0 other
    uint8_t v_Emergency;
    uint8_t v_GnssIds;
} LsimGnmSession;

typedef struct LsimNotifSession {
    int32_t v_NativeHandle;
    int32_t v_Type;  // 0 free, 1 SUPL, 2 control plane
} LsimNotifSession;

extern LsimGnmSession vs_lsimsm_GnmSession[LSIM_NUM_GNM_SESSIONS];
extern LsimNotifSession vs_lsimsm_NotifSession[LSIM_NUM_NOTIF_SESSIONS];

// Results are 1 (success, true) or 0.
uint8_t lsim11_01InitSessionMgmt(void);
uint8_t lsim11_02GnmCreateSession(int32_t nativeId, int32_t type, int32_t posMethod,
                                  uint8_t emergency, uint8_t gnssIds, uint8_t* p_GnmSessionId);
// The slot of the same type and native id when one exists (taken unchanged), else a new one;
// *p_Created (when given) says which.
uint8_t lsim11_03GnmGetOrCreateSession(int32_t nativeId, int32_t type, int32_t posMethod,
                                       uint8_t emergency, uint8_t gnssIds, uint8_t* p_GnmSessionId,
                                       bool* p_Created = nullptr);
uint8_t lsim11_04GnmResetSession(uint8_t gnmSessionId);
uint8_t lsim11_05GnmGetSessionInfo(uint8_t gnmSessionId, int32_t* p_NativeId, int32_t* p_PosMethod,
                                   uint8_t* p_Emergency, uint8_t* p_GnssIds, uint8_t* p_IsCp);
uint8_t lsim11_06GnmGetSessionCount(int32_t type);
uint8_t lsim11_07GnmGetSessionFromNativeId(int32_t nativeId, int32_t type, uint8_t* p_GnmSessionId);
uint8_t lsim11_08NotifCreateSession(int32_t nativeHandle, int32_t type, uint8_t* p_Index);
uint8_t lsim11_10NotifResetSession(uint8_t index);
uint8_t lsim11_11NotifGetNativeHandle(uint8_t index, int32_t* p_NativeHandle, uint8_t* p_IsCp);
uint8_t lsim11_12NotifFindSession(int32_t nativeHandle, int32_t type, uint8_t* p_Index);

// Abort confirms GNM still owes for sessions whose slot was freed before GNM confirmed (counted
// per slot, cleared by lsim11_01InitSessionMgmt). GNM answers in order, so while one is owed
// every message of that slot is the freed session's, never a new session's in the same slot.
void lsim11_23GnmOweAbortCnf(uint8_t gnmSessionId);
uint8_t lsim11_24GnmAbortCnfOwed(uint32_t gnmSessionId);
// The confirm arrived, or GNM ended the session itself and will confirm no abort of it.
void lsim11_25GnmTakeOwedAbortCnf(uint32_t gnmSessionId);

// The millisecond tick of the last aid request passed to a client, 0 none.
extern uint32_t g_LsimLastAidReqTick;
// True when an aid request may go out: none accepted yet, no clock, or more than 10000 ms since
// the last one.
bool lsim11_20CheckAsstReqStatus(void);
void lsim11_21ClearAsstReqTime(void);
void lsim11_22SetAsstReqTime(void);
