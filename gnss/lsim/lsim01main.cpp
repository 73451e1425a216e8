// LSIM's state table, message names and module start and stop; the module table runs it on
// LSIM's thread.
#include "lsim01main.h"

#include <cstddef>

#include "PorticoMem.h"
#include "lsim04cp.h"
#include "lsim05notif.h"
#include "lsim06clkcal.h"
#include "lsim09supl.h"
#include "lsim11sessions.h"
#include "lsim12timers.h"
#include "lsim13config.h"
#include "lsim15mobinfo.h"
#include "lsim16cbrp.h"
#include "lsim17siminfo.h"
#include "lsim20molr.h"

namespace {

// clang-format off
#define LSIM_ROWS_GNM(id, handler) {id, handler, 0u},
#define LSIM_ROWS_OWN(id, handler) {id, handler, 0u},
#define LSIM_ROWS_POOL(id, handler) \
    {LSIM_TIMER_ID(0), handler, 0u},  {LSIM_TIMER_ID(1), handler, 0u},  {LSIM_TIMER_ID(2), handler, 0u},  \
    {LSIM_TIMER_ID(3), handler, 0u},  {LSIM_TIMER_ID(4), handler, 0u},  {LSIM_TIMER_ID(5), handler, 0u},  \
    {LSIM_TIMER_ID(6), handler, 0u},  {LSIM_TIMER_ID(7), handler, 0u},  {LSIM_TIMER_ID(8), handler, 0u},  \
    {LSIM_TIMER_ID(9), handler, 0u},  {LSIM_TIMER_ID(10), handler, 0u}, {LSIM_TIMER_ID(11), handler, 0u}, \
    {LSIM_TIMER_ID(12), handler, 0u}, {LSIM_TIMER_ID(13), handler, 0u}, {LSIM_TIMER_ID(14), handler, 0u}, \
    {LSIM_TIMER_ID(15), handler, 0u}, {LSIM_TIMER_ID(16), handler, 0u}, {LSIM_TIMER_ID(17), handler, 0u}, \
    {LSIM_TIMER_ID(18), handler, 0u}, {LSIM_TIMER_ID(19), handler, 0u},
// clang-format on
#define LSIM_ROW(name, id, origin, handler) LSIM_ROWS_##origin(id, handler)

struct LsimMsgNameRow {
    uint32_t id;
    const char* name;
};
#define LSIM_NAME_ROW(name, id, origin, handler) {id, #name},
constexpr LsimMsgNameRow k_LsimMsgNames[] = {LSIM_MSG_LIST(LSIM_NAME_ROW)};
#undef LSIM_NAME_ROW

constexpr bool IsPoolTimer(uint32_t msgId) {
    return msgId >= LSIM_TIMER_ID(0) && msgId <= LSIM_TIMER_ID(LSIM_NUM_TIMERS - 1u) &&
           (msgId - LSIM_TIMER_ID(0)) % 0x100u == 0u;
}

// The header-only requests that start and stop LSIM.
bool PostOwnRequest(uint32_t msgId) {
    void* payload = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
    if (payload == nullptr) return false;
    AgpsSendFsmMsg(LSIM_MODULE_ID, LSIM_MODULE_ID, msgId, payload);
    return true;
}

}  // namespace

extern constexpr AgpsFsmStateRow a_LSIMInitState[] = {
    LSIM_MSG_LIST(LSIM_ROW){AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, lsim0_00IgnoreMessage, 0u},
};
#undef LSIM_ROW

// The table's checks: its size, one row per id, every id LSIM's, no row that changes the state.
namespace {
constexpr size_t k_Rows = sizeof a_LSIMInitState / sizeof a_LSIMInitState[0];
static_assert(k_Rows == LSIM_NUM_STATE_ROWS, "a_LSIMInitState has 96 rows");
constexpr bool RowsValid() {
    for (size_t i = 0; i + 2 < k_Rows; ++i) {
        if (AGPS_MSG_ID_MODULE(a_LSIMInitState[i].msgId) != LSIM_MODULE_ID) return false;
        if (a_LSIMInitState[i].handler == nullptr || a_LSIMInitState[i].flag != 0u) return false;
        for (size_t j = i + 1; j + 2 < k_Rows; ++j)
            if (a_LSIMInitState[i].msgId == a_LSIMInitState[j].msgId) return false;
    }
    return a_LSIMInitState[k_Rows - 2].msgId == AGPS_FSM_END_ROW_ID &&
           a_LSIMInitState[k_Rows - 1].msgId == AGPS_FSM_DEFAULT_ROW_ID;
}
static_assert(RowsValid(), "a_LSIMInitState: ids distinct and LSIM's, flags 0, end and default");
}  // namespace

const char* lsim0_05MsgName(uint32_t msgId) {
    if (IsPoolTimer(msgId)) return "LSIMUP_TIMER_EXPIRY";
    for (const LsimMsgNameRow& row : k_LsimMsgNames)
        if (row.id == msgId) return row.name;
    return nullptr;
}

const AgpsFsmStateRow* lsim0_00IgnoreMessage(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) return nullptr;
    const AgpsFsmMsgHdr* hdr = static_cast<const AgpsFsmMsgHdr*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "Ignored Message %u from process %u\n", p_Obj->msgId,
               hdr != nullptr ? unsigned(hdr->srcModule) : 0u);
    return nullptr;
}

void lsim0_01Init(void) {
    // Without its start message LSIM would never start: run the start routine here instead
    // (this hook runs on LSIM's own thread).
    if (!PostOwnRequest(LSIM_INIT_REQ)) lsim1_04InitRoutine();
}

void lsim0_02DeInit(void) {
    PostOwnRequest(LSIM_DEINIT_REQ);
}

const AgpsFsmStateRow* lsim1_01InitReq(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_INIT_REQ --> LSIM");
    lsim1_04InitRoutine();
    return nullptr;
}

const AgpsFsmStateRow* lsim1_02DeInitReq(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_DEINIT_REQ --> LSIM");
    lsim1_05DeInitRoutine();
    return nullptr;
}

void lsim1_04InitRoutine(void) {
    LSIM_FN_ENTRY(__func__);
    lsim12_00TimersInit();
    lsim11_01InitSessionMgmt();
    lsim20_07InitCpMo();
    lsim6_00InitFa();
    lsim13_11InitAidReqMasks();
    lsim05_01InitNotifSessions();
    lsim17_00SimInfoInit();
    lsim05_00InitSupl();
    lsim15_21InitMobileInfo();
    LSIM_FN_EXIT(__func__);
}

void lsim1_05DeInitRoutine(void) {
    LSIM_FN_ENTRY(__func__);
    lsim16_02CbrpDeInit();
    lsim05_10DeInitNotifSessions();
    lsim15_22DeInitMobileInfo();
    lsim04_01DeInitCp();
    lsim05_99DeInitSupl();
    lsim17_01SimInfoDeInit();
    lsim12_04TimersDeinit();
    LSIM_FN_EXIT(__func__);
}
