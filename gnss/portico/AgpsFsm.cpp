// Module threads, queues and dispatch: spawned from the module table at start-up; every module
// posts its messages through here.
#include "AgpsFsm.h"

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "AgpsFsmInternal.h"
#include "LbsOsaTrace.h"
#include "PorticoThread.h"

namespace {

enum NodeKind : uint8_t { NODE_MSG, NODE_TIMER, NODE_DEINIT, NODE_STOP };

struct QueueNode {
    QueueNode* next;
    uint8_t kind;
    AgpsMsgId msgId;
    void* payload;
    uint32_t generation;  // timer expiries only
};

struct FsmModule {
    uint8_t inUse;
    uint8_t accepting;  // posts are queued only while set
    uint8_t moduleId;
    uint32_t spawnOrder;
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t cond;
    QueueNode* head;
    QueueNode* tail;
    std::atomic<const AgpsFsmStateRow*> state;
    void (*p_Init)(void);
    void (*p_DeInit)(void);
    sem_t initDone;
    // Control nodes live in the record, so stopping never depends on an allocation.
    QueueNode deinitNode;
    QueueNode stopNode;
};

// Guards the module records' inUse, accepting and moduleId. Order: v_FsmLock, then a module lock.
pthread_mutex_t v_FsmLock = PTHREAD_MUTEX_INITIALIZER;
// Serialises spawning and shutdown.
pthread_mutex_t v_LifecycleLock = PTHREAD_MUTEX_INITIALIZER;
FsmModule v_Modules[AGPS_FSM_MAX_MODULES];
uint32_t v_SpawnCounter;
thread_local uint8_t t_CurrentModule;  // module whose thread this is, 0 elsewhere

// Wake-ups held back by this thread (see AgpsFsm_HoldWakeups): the modules that got posts.
struct HeldWakeups {
    uint32_t depth;
    uint32_t count;
    uint64_t firstNs;  // when the first of them was held
    FsmModule* modules[AGPS_FSM_MAX_MODULES];
};
thread_local HeldWakeups t_Held;

// A module thread wakes the modules its handlers posted to once its queue is empty, or once the
// first of those posts has waited this long: the handlers of one burst (the frames of one
// serial read) cost each module they post to one wake-up rather than one per handler, and a
// long burst still hands its posts on as it goes.
constexpr uint64_t kWakeHoldNs = 500000;

uint64_t MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Wakes the module's thread for what was just queued, or notes it for later while this thread
// holds its wake-ups back. Called after the queue lock was released, so that the woken thread
// does not at once wait for it; the caller holds v_FsmLock, which keeps the module's condition
// alive.
void Wake(FsmModule* m) {
    if (t_Held.depth == 0) {
        pthread_cond_signal(&m->cond);
        return;
    }
    for (uint32_t i = 0; i < t_Held.count; ++i) {
        if (t_Held.modules[i] == m) return;
    }
    if (t_Held.count < AGPS_FSM_MAX_MODULES) {
        if (t_Held.count == 0) t_Held.firstNs = MonotonicNs();
        t_Held.modules[t_Held.count++] = m;
    } else {
        pthread_cond_signal(&m->cond);
    }
}

// Caller holds v_FsmLock.
FsmModule* FindModule(uint8_t moduleId) {
    if (moduleId == 0) return nullptr;
    for (FsmModule& m : v_Modules) {
        if (m.inUse && m.moduleId == moduleId) return &m;
    }
    return nullptr;
}

void FreeNode(FsmModule* m, QueueNode* node) {
    if (node == &m->deinitNode || node == &m->stopNode) return;
    free(node->payload);
    free(node);
}

// Caller holds the module's queue lock.
void Append(FsmModule* m, QueueNode* node) {
    node->next = nullptr;
    if (m->tail != nullptr) {
        m->tail->next = node;
    } else {
        m->head = node;
    }
    m->tail = node;
}

// Appends while holding both locks; the module's handlers never hold its queue lock, so this
// never waits for a handler.
uint8_t Push(uint8_t moduleId, QueueNode* node) {
    pthread_mutex_lock(&v_FsmLock);
    FsmModule* m = FindModule(moduleId);
    if (m == nullptr || !m->accepting) {
        pthread_mutex_unlock(&v_FsmLock);
        free(node->payload);
        free(node);
        return 0;
    }
    pthread_mutex_lock(&m->lock);
    Append(m, node);
    pthread_mutex_unlock(&m->lock);
    Wake(m);
    pthread_mutex_unlock(&v_FsmLock);
    return 1;
}

void PushControl(FsmModule* m, QueueNode* node) {
    pthread_mutex_lock(&m->lock);
    Append(m, node);
    pthread_cond_signal(&m->cond);
    pthread_mutex_unlock(&m->lock);
}

const AgpsFsmStateRow* FindRow(const AgpsFsmStateRow* table, AgpsMsgId msgId) {
    if (table == nullptr) return nullptr;
    for (int i = 0; i < AGPS_FSM_MAX_ROWS; ++i) {
        if (table[i].msgId == AGPS_FSM_END_ROW_ID) {
            const AgpsFsmStateRow* def = &table[i + 1];
            return def->msgId == AGPS_FSM_DEFAULT_ROW_ID ? def : nullptr;
        }
        if (table[i].msgId == msgId) return &table[i];
    }
    return nullptr;
}

void Dispatch(FsmModule* m, AgpsMsgId msgId, void* payload) {
    const AgpsFsmStateRow* row = FindRow(m->state.load(std::memory_order_acquire), msgId);
    if (row != nullptr && row->handler != nullptr) {
        AgpsFsmObject obj;
        obj.module = m->moduleId;
        obj.msgId = msgId;
        obj.p_MsgData = payload;
        // The modules the handler posted to are woken after it returns (see ModuleThread): they
        // neither preempt it nor wait for the locks it holds, and several posts to one module
        // wake it once.
        AgpsFsm_HoldWakeups();
        const AgpsFsmStateRow* next = row->handler(&obj);
        AgpsFsm_ReleaseWakeups();
        if (next != nullptr && row->flag == AGPS_FSM_NEXT_STATE) {
            m->state.store(next, std::memory_order_release);
        }
    } else {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_WARNING, 0,
                          "AgpsFsm : module 0x%02X has no row for id 0x%08X", m->moduleId, msgId);
    }
    // The payload block returns to the messaging service whatever the handler did.
    free(payload);
}

// Stops taking posts and frees what is still queued. Runs on the module's own thread.
void CloseQueue(FsmModule* m) {
    pthread_mutex_lock(&v_FsmLock);
    m->accepting = 0;
    pthread_mutex_lock(&m->lock);
    QueueNode* rest = m->head;
    m->head = m->tail = nullptr;
    pthread_mutex_unlock(&m->lock);
    pthread_mutex_unlock(&v_FsmLock);
    while (rest != nullptr) {
        QueueNode* next = rest->next;
        FreeNode(m, rest);
        rest = next;
    }
}

void* ModuleThread(void* arg) {
    FsmModule* m = static_cast<FsmModule*>(arg);
    t_CurrentModule = m->moduleId;
    char name[16];
    snprintf(name, sizeof(name), "AgpsFsm-0x%02X", m->moduleId);
    pthread_setname_np(pthread_self(), name);
    if (m->p_Init != nullptr) m->p_Init();
    sem_post(&m->initDone);
    // The trace lines of the messages handled in a row go out together once the queue is empty
    // (or the first of them is 2 ms old); so do the wake-ups of the modules they posted to (see
    // kWakeHoldNs).
    LbsOsaTrace_BeginBatch();
    AgpsFsm_HoldWakeups();
    for (;;) {
        pthread_mutex_lock(&m->lock);
        if (m->head == nullptr) {
            pthread_mutex_unlock(&m->lock);
            AgpsFsm_WakeHeld();
            LbsOsaTrace_FlushBatch();
            pthread_mutex_lock(&m->lock);
        }
        while (m->head == nullptr) pthread_cond_wait(&m->cond, &m->lock);
        QueueNode* node = m->head;
        m->head = node->next;
        if (m->head == nullptr) m->tail = nullptr;
        pthread_mutex_unlock(&m->lock);

        switch (node->kind) {
            case NODE_MSG:
                Dispatch(m, node->msgId, node->payload);
                free(node);
                break;
            case NODE_TIMER:
                if (AgpsFsmTimer_Claim(node->msgId, node->generation)) {
                    Dispatch(m, node->msgId, node->payload);
                } else {
                    free(node->payload);  // stopped or restarted after it was queued
                }
                free(node);
                break;
            case NODE_DEINIT:
                // The deinit runs as it would outside the loop, its posts waking at once.
                AgpsFsm_ReleaseWakeups();
                if (m->p_DeInit != nullptr) m->p_DeInit();
                AgpsFsm_HoldWakeups();
                // What the deinit posted to itself is still handled; the stop marker comes last.
                PushControl(m, &m->stopNode);
                break;
            case NODE_STOP:
            default:
                AgpsFsm_ReleaseWakeups();
                LbsOsaTrace_EndBatch();
                CloseQueue(m);
                return nullptr;
        }
        if (t_Held.count != 0 && MonotonicNs() - t_Held.firstNs >= kWakeHoldNs) AgpsFsm_WakeHeld();
    }
}

void ReleaseSlot(FsmModule* m) {
    pthread_mutex_lock(&v_FsmLock);
    m->inUse = 0;
    m->accepting = 0;
    QueueNode* rest = m->head;
    m->head = m->tail = nullptr;
    pthread_mutex_unlock(&v_FsmLock);
    while (rest != nullptr) {
        QueueNode* next = rest->next;
        FreeNode(m, rest);
        rest = next;
    }
    pthread_cond_destroy(&m->cond);
    pthread_mutex_destroy(&m->lock);
    sem_destroy(&m->initDone);
}

void StopModule(FsmModule* m) {
    PushControl(m, &m->deinitNode);
    pthread_join(m->thread, nullptr);
    uint8_t moduleId = m->moduleId;
    ReleaseSlot(m);
    AgpsFsmTimer_CancelModule(moduleId);
}

// Stops the running modules whose spawn order is at least fromOrder, newest first.
void StopModulesFrom(uint32_t fromOrder) {
    for (;;) {
        FsmModule* newest = nullptr;
        pthread_mutex_lock(&v_FsmLock);
        for (FsmModule& m : v_Modules) {
            if (m.inUse && m.spawnOrder >= fromOrder &&
                (newest == nullptr || m.spawnOrder > newest->spawnOrder)) {
                newest = &m;
            }
        }
        pthread_mutex_unlock(&v_FsmLock);
        if (newest == nullptr) return;
        StopModule(newest);
    }
}

bool SpawnOne(const AgpsFsmEntry* row) {
    if (row->moduleId > 0xFF || row->p_InitState == nullptr) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsSpawnFsm : bad row for module 0x%X", row->moduleId);
        return false;
    }
    uint8_t moduleId = static_cast<uint8_t>(row->moduleId);
    pthread_mutex_lock(&v_FsmLock);
    FsmModule* slot = nullptr;
    bool duplicate = FindModule(moduleId) != nullptr;
    for (FsmModule& m : v_Modules) {
        if (!m.inUse) {
            slot = &m;
            break;
        }
    }
    if (duplicate || slot == nullptr) {
        pthread_mutex_unlock(&v_FsmLock);
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsSpawnFsm : module 0x%02X %s", moduleId,
                          duplicate ? "already running" : "exceeds the module limit");
        return false;
    }
    pthread_mutex_init(&slot->lock, nullptr);
    pthread_cond_init(&slot->cond, nullptr);
    sem_init(&slot->initDone, 0, 0);
    slot->head = slot->tail = nullptr;
    slot->moduleId = moduleId;
    slot->spawnOrder = ++v_SpawnCounter;
    slot->state.store(row->p_InitState, std::memory_order_release);
    slot->p_Init = row->p_Init;
    slot->p_DeInit = row->p_DeInit;
    memset(&slot->deinitNode, 0, sizeof(slot->deinitNode));
    slot->deinitNode.kind = NODE_DEINIT;
    memset(&slot->stopNode, 0, sizeof(slot->stopNode));
    slot->stopNode.kind = NODE_STOP;
    slot->inUse = 1;
    slot->accepting = 1;  // the init may already post, also to its own module
    pthread_mutex_unlock(&v_FsmLock);

    if (!portico_CreateThread("AgpsSpawnFsm", __LINE__, &slot->thread, 0, ModuleThread, slot, 0, 0,
                              0)) {
        ReleaseSlot(slot);
        return false;
    }
    while (sem_wait(&slot->initDone) != 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

uint8_t AgpsSpawnFsm(const AgpsFsmEntry* table) {
    if (table == nullptr) return 0;
    pthread_mutex_lock(&v_LifecycleLock);
    pthread_mutex_lock(&v_FsmLock);
    uint32_t firstOrder = v_SpawnCounter + 1;
    pthread_mutex_unlock(&v_FsmLock);
    uint8_t ok = 1;
    int i = 0;
    for (; i <= AGPS_FSM_MAX_MODULES && table[i].moduleId != 0; ++i) {
        if (!SpawnOne(&table[i])) {
            ok = 0;
            break;
        }
    }
    if (ok && i > AGPS_FSM_MAX_MODULES) ok = 0;
    if (!ok) StopModulesFrom(firstOrder);
    pthread_mutex_unlock(&v_LifecycleLock);
    return ok;
}

void AgpsShutdownAllFsm(void) {
    if (t_CurrentModule != 0) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsShutdownAllFsm : refused on the thread of module 0x%02X",
                          t_CurrentModule);
        return;
    }
    pthread_mutex_lock(&v_LifecycleLock);
    StopModulesFrom(0);
    AgpsFsmTimer_StopService();
    pthread_mutex_unlock(&v_LifecycleLock);
}

uint8_t AgpsSendFsmMsg(uint8_t srcModule, uint8_t dstModule, AgpsMsgId msgId, void* payload) {
    if (payload != nullptr) {
        AgpsFsmMsgHdr hdr;
        hdr.srcModule = srcModule;
        hdr.dstModule = dstModule;
        hdr.unused[0] = hdr.unused[1] = 0;
        hdr.msgId = msgId;
        memcpy(payload, &hdr, sizeof(hdr));
    }
    QueueNode* node = static_cast<QueueNode*>(calloc(1, sizeof(QueueNode)));
    if (node == nullptr) {
        free(payload);
        return 0;
    }
    node->kind = NODE_MSG;
    node->msgId = msgId;
    node->payload = payload;
    if (!Push(dstModule, node)) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_WARNING, 0,
                          "AgpsSendFsmMsg : no module 0x%02X for id 0x%08X from 0x%02X", dstModule,
                          msgId, srcModule);
        return 0;
    }
    return 1;
}

void AgpsFsm_HoldWakeups(void) {
    ++t_Held.depth;
}

void AgpsFsm_ReleaseWakeups(void) {
    if (t_Held.depth == 0 || --t_Held.depth != 0) return;
    AgpsFsm_WakeHeld();
}

void AgpsFsm_WakeHeld(void) {
    if (t_Held.count == 0) return;
    pthread_mutex_lock(&v_FsmLock);
    for (uint32_t i = 0; i < t_Held.count; ++i) {
        FsmModule* m = t_Held.modules[i];
        // A module stopped since has nobody left to wake.
        if (!m->inUse) continue;
        pthread_cond_signal(&m->cond);
    }
    pthread_mutex_unlock(&v_FsmLock);
    t_Held.count = 0;
}

uint8_t AgpsGetFsmState(uint8_t module, const AgpsFsmStateRow** out) {
    if (out == nullptr) return 0;
    pthread_mutex_lock(&v_FsmLock);
    FsmModule* m = FindModule(module);
    if (m != nullptr) *out = m->state.load(std::memory_order_acquire);
    pthread_mutex_unlock(&v_FsmLock);
    return m != nullptr ? 1 : 0;
}

uint8_t AgpsFsm_PostTimerExpiry(uint8_t module, AgpsMsgId timerId, uint32_t generation) {
    void* payload = calloc(1, sizeof(AgpsFsmMsgHdr));
    QueueNode* node = static_cast<QueueNode*>(calloc(1, sizeof(QueueNode)));
    if (payload == nullptr || node == nullptr) {
        free(payload);
        free(node);
        return 0;
    }
    AgpsFsmMsgHdr hdr;
    hdr.srcModule = module;
    hdr.dstModule = module;
    hdr.unused[0] = hdr.unused[1] = 0;
    hdr.msgId = timerId;
    memcpy(payload, &hdr, sizeof(hdr));
    node->kind = NODE_TIMER;
    node->msgId = timerId;
    node->payload = payload;
    node->generation = generation;
    return Push(module, node);
}

bool AgpsFsm_ModuleRunning(uint8_t module) {
    pthread_mutex_lock(&v_FsmLock);
    FsmModule* m = FindModule(module);
    bool running = m != nullptr && m->accepting;
    pthread_mutex_unlock(&v_FsmLock);
    return running;
}
