#pragma once
// Module messaging of locatord: each module of the module table runs on a thread of its own with
// a FIFO queue; its handlers are chosen by message id from the module's current state table and
// run one at a time. Timers are messages too.
#include <cstdint>

// Message id: module << 16 | number << 8 | kind.
typedef uint32_t AgpsMsgId;

#define AGPS_MSG_ID_MODULE(id) ((uint8_t)(((id) >> 16) & 0xFFu))

// First 8 bytes of every payload; the sender leaves them zero and the post fills them.
typedef struct AgpsFsmMsgHdr {
    uint8_t srcModule;
    uint8_t dstModule;
    uint8_t unused[2];
    uint32_t msgId;
} AgpsFsmMsgHdr;
static_assert(sizeof(AgpsFsmMsgHdr) == 8, "message header is 8 bytes");

struct AgpsFsmStateRow;

// What a handler receives: the module it runs for, the id, and the payload (null when the post
// carried none). The payload belongs to the messaging service and is freed after the handler
// returns; buffers the payload points to belong to the handler.
typedef struct AgpsFsmObject {
    uint8_t module;
    AgpsMsgId msgId;
    void* p_MsgData;
} AgpsFsmObject;

// Returns the next state table, or null to stay. Only rows flagged AGPS_FSM_NEXT_STATE may change
// the state; what other rows return is ignored.
typedef const struct AgpsFsmStateRow* (*AgpsFsmHandler)(AgpsFsmObject* p_Obj);

// One row of a state table. A table ends with a row of id AGPS_FSM_END_ROW_ID (no handler) and a
// default row of id AGPS_FSM_DEFAULT_ROW_ID, whose handler gets every id not listed.
typedef struct AgpsFsmStateRow {
    AgpsMsgId msgId;
    AgpsFsmHandler handler;
    uint32_t flag;
} AgpsFsmStateRow;

#define AGPS_FSM_END_ROW_ID 0xFFFFFFFDu
#define AGPS_FSM_DEFAULT_ROW_ID 0xFFFFFFFFu
#define AGPS_FSM_NEXT_STATE 0xFFFFFFFFu
#define AGPS_FSM_MAX_ROWS 1024  // a table without its end row is cut here
#define AGPS_FSM_MAX_MODULES 16
#define AGPS_FSM_MAX_TIMERS 256

// One row of the module table. A row of module id 0 ends the table. tag and param are carried
// for the table's owner and not used here.
typedef struct AgpsFsmEntry {
    uint32_t tag;
    uint32_t moduleId;
    const AgpsFsmStateRow* p_InitState;
    void (*p_Init)(void);
    void (*p_DeInit)(void);
    uint32_t param;
    void* p_Reserved[2];
} AgpsFsmEntry;

// Spawns the rows in order: for each, its queue, its thread, then its init function run on that
// thread; the next row starts only once the init has returned. A module id of 1 to 255 that is
// not already running and an initial state are required. Returns 1 when every row started; on a
// failure the modules of this call are stopped again and 0 is returned.
uint8_t AgpsSpawnFsm(const AgpsFsmEntry* table);

// Stops every module, last spawned first: its deinit runs on its thread, the messages queued up
// to then (and those the deinit posts) are handled, later ones are dropped and freed; its timers
// are cancelled. Must not be called from a module thread (it would wait for itself).
void AgpsShutdownAllFsm(void);

// Queues the payload for the destination module and fills its header (source, destination, id).
// Never blocks on the destination's handlers, so it may be called with locks held that those
// handlers also take. From the call on, the payload belongs to the messaging service: when the
// post fails (no such module, no memory) it is freed here. Returns 1 queued, 0 refused.
uint8_t AgpsSendFsmMsg(uint8_t srcModule, uint8_t dstModule, AgpsMsgId msgId, void* payload);

// Posts made by this thread between Hold and Release (nested pairs count as one) are queued at
// once, in order, but their modules are woken only at the Release, once each: a burst of posts to
// one module costs it one wake-up. WakeHeld wakes them now: called before the thread blocks.
void AgpsFsm_HoldWakeups(void);
void AgpsFsm_ReleaseWakeups(void);
void AgpsFsm_WakeHeld(void);

// The module's current state table; 1 on success, 0 for an unknown module or null out.
uint8_t AgpsGetFsmState(uint8_t module, const AgpsFsmStateRow** out);

// One-shot timer by id: after durationMs, a message of that id (8-byte payload, header only) goes
// to the module named by the id's module byte. Starting an id that runs replaces it. Returns 1
// when started, 0 when that module is not running or every timer is in use.
uint8_t AgpsFsmStartTimer(AgpsMsgId timerId, uint32_t durationMs);

// Stops the timer; an expiry already queued and not yet handled is dropped, so a stopped timer
// never reaches its handler (exact when stopped on the owning module's thread). Returns 1 when
// the timer was running or queued, 0 otherwise.
uint8_t AgpsFsmStopTimer(AgpsMsgId timerId);
