// Module messaging: spawning, dispatch by state table, FIFO delivery, header filling, shutdown.
#include <gtest/gtest.h>
#include <semaphore.h>

#include <cstring>
#include <thread>

#include "FsmToyModules.h"
#include "PorticoMem.h"
#include "PorticoSync.h"

using namespace toyfsm;

namespace {

AgpsFsmEntry Row(uint8_t module, const AgpsFsmStateRow* state, void (*init)(void),
                 void (*deinit)(void)) {
    AgpsFsmEntry e{};
    e.tag = 0xAE;
    e.moduleId = module;
    e.p_InitState = state;
    e.p_Init = init;
    e.p_DeInit = deinit;
    e.param = 22;
    return e;
}

class AgpsFsmTest : public ::testing::Test {
protected:
    void SetUp() override { g_Rec = &m_rec; }
    void TearDown() override {
        AgpsShutdownAllFsm();
        g_Rec = nullptr;
    }
    void SpawnToys(const AgpsFsmStateRow* stateA = a_ToyStateA) {
        AgpsFsmEntry table[] = {Row(kModA, stateA, nullptr, nullptr),
                                Row(kModB, a_ToyStateA, nullptr, nullptr),
                                Row(0, nullptr, nullptr, nullptr)};
        ASSERT_EQ(1, AgpsSpawnFsm(table));
    }
    Recorder m_rec;
};

TEST_F(AgpsFsmTest, RunsEachInitOnItsModuleThreadBeforeTheNextRowStarts) {
    AgpsFsmEntry table[] = {Row(kModA, a_ToyStateA, InitA, DeInitA),
                            Row(kModB, a_ToyStateA, InitB, DeInitB),
                            Row(0, nullptr, nullptr, nullptr)};
    ASSERT_EQ(1, AgpsSpawnFsm(table));
    EXPECT_EQ((std::vector<uint8_t>{kModA, kModB}), m_rec.initOrder);
    EXPECT_FALSE(pthread_equal(m_rec.initThread[0], pthread_self()));
    EXPECT_FALSE(pthread_equal(m_rec.initThread[0], m_rec.initThread[1]));
    // What the first init posted to its own module is handled on that module's thread.
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }));
    EXPECT_TRUE(pthread_equal(m_rec.seen[0].thread, m_rec.initThread[0]));
    const AgpsFsmStateRow* state = nullptr;
    ASSERT_EQ(1, AgpsGetFsmState(kModA, &state));
    EXPECT_EQ(a_ToyStateA, state);
}

TEST_F(AgpsFsmTest, RefusesABadTableAndStopsTheRowsItStarted) {
    struct Case {
        const char* what;
        AgpsFsmEntry second;
    } cases[] = {
        {"duplicate module", Row(kModA, a_ToyStateA, nullptr, DeInitB)},
        {"no initial state", Row(kModB, nullptr, nullptr, DeInitB)},
        {"module id above 255", Row(0, a_ToyStateA, nullptr, DeInitB)},
    };
    cases[2].second.moduleId = 0x190;
    for (const Case& c : cases) {
        m_rec.deinitCount = 0;
        AgpsFsmEntry table[] = {Row(kModA, a_ToyStateA, nullptr, DeInitB), c.second,
                                Row(0, nullptr, nullptr, nullptr)};
        EXPECT_EQ(0, AgpsSpawnFsm(table)) << c.what;
        const AgpsFsmStateRow* state = nullptr;
        EXPECT_EQ(0, AgpsGetFsmState(kModA, &state)) << c.what;
        EXPECT_EQ(1, m_rec.deinitCount) << c.what;
    }
    EXPECT_EQ(0, AgpsSpawnFsm(nullptr));
}

TEST_F(AgpsFsmTest, DeliversEachSendersMessagesInOrderOneHandlerAtATime) {
    SpawnToys();
    constexpr uint32_t kSenders = 4, kEach = 500;
    std::vector<std::thread> senders;
    for (uint32_t s = 0; s < kSenders; ++s) {
        senders.emplace_back([s] {
            for (uint32_t i = 0; i < kEach; ++i) ASSERT_EQ(1, Post(kModB, kModA, kData, s, i));
        });
    }
    for (std::thread& t : senders) t.join();
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == kSenders * kEach; }, 5000));
    std::vector<uint32_t> next(kSenders, 0);
    for (const Seen& s : m_rec.seen) {
        ASSERT_LT(s.sender, kSenders);
        EXPECT_EQ(next[s.sender], s.seq) << "sender " << s.sender;
        next[s.sender] = s.seq + 1;
        EXPECT_TRUE(pthread_equal(s.thread, m_rec.seen[0].thread));
    }
    EXPECT_EQ(1, m_rec.maxInHandler.load());
}

TEST_F(AgpsFsmTest, FillsTheHeaderAndTheHolder) {
    SpawnToys();
    ToyMsg* m = static_cast<ToyMsg*>(PORTICO_CALLOC(1, sizeof(ToyMsg)));
    ASSERT_NE(nullptr, m);
    memset(&m->hdr, 0xEE, sizeof(m->hdr));  // whatever the sender left there is replaced
    m->seq = 7;
    ASSERT_EQ(1, AgpsSendFsmMsg(0x77, kModA, kData, m));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }));
    const Seen& s = m_rec.seen[0];
    EXPECT_EQ(kModA, s.module);
    EXPECT_EQ(kData, s.holderId);
    EXPECT_EQ(0x77, s.hdr.srcModule);
    EXPECT_EQ(kModA, s.hdr.dstModule);
    EXPECT_EQ(0, s.hdr.unused[0]);
    EXPECT_EQ(0, s.hdr.unused[1]);
    EXPECT_EQ(kData, s.hdr.msgId);
    EXPECT_EQ(7u, s.seq);
    uint8_t raw[8];
    memcpy(raw, &s.hdr, sizeof(raw));
    EXPECT_EQ(0x77, raw[0]);
    EXPECT_EQ(kModA, raw[1]);
    EXPECT_EQ(0x03, raw[4]);  // little-endian id
    EXPECT_EQ(0x90, raw[6]);
}

TEST_F(AgpsFsmTest, UnlistedIdsGoToTheDefaultRow) {
    SpawnToys();
    ASSERT_EQ(1, Post(kModA, kModA, kUnlisted));
    ASSERT_EQ(1, Post(kModA, kModA, AGPS_FSM_END_ROW_ID));  // the end row itself is no handler
    ASSERT_EQ(1, Post(kModA, kModA, kData));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 3; }));
    EXPECT_EQ('D', m_rec.seen[0].table);
    EXPECT_EQ(kUnlisted, m_rec.seen[0].hdr.msgId);
    EXPECT_EQ('D', m_rec.seen[1].table);
    EXPECT_EQ('A', m_rec.seen[2].table);
}

TEST_F(AgpsFsmTest, WithoutADefaultRowUnlistedIdsAreDroppedAndFreed) {
    SpawnToys(a_ToyNoDefault);
    ASSERT_EQ(1, Post(kModA, kModA, kUnlisted));
    ASSERT_EQ(1, Post(kModA, kModA, kData));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }));
    EXPECT_EQ(kData, m_rec.seen[0].holderId);
}

TEST_F(AgpsFsmTest, TakesTheReturnedStateOnlyOnFlaggedRows) {
    SpawnToys();
    const AgpsFsmStateRow* state = nullptr;
    ASSERT_EQ(1, Post(kModA, kModA, kGoBUnflagged));
    ASSERT_EQ(1, Post(kModA, kModA, kData));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 2; }));
    EXPECT_EQ('A', m_rec.seen[1].table);
    ASSERT_EQ(1, AgpsGetFsmState(kModA, &state));
    EXPECT_EQ(a_ToyStateA, state);

    ASSERT_EQ(1, Post(kModA, kModA, kGoB));
    ASSERT_EQ(1, Post(kModA, kModA, kData));  // now handled by state B's row
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 4; }));
    EXPECT_EQ('B', m_rec.seen[3].table);
    ASSERT_EQ(1, AgpsGetFsmState(kModA, &state));
    EXPECT_EQ(a_ToyStateB, state);
    // The other module keeps its own state.
    ASSERT_EQ(1, AgpsGetFsmState(kModB, &state));
    EXPECT_EQ(a_ToyStateA, state);

    ASSERT_EQ(1, Post(kModA, kModA, kGoA));
    ASSERT_EQ(1, Post(kModA, kModA, kData));  // handled only after the state was taken
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 6; }));
    EXPECT_EQ('A', m_rec.seen[5].table);
    ASSERT_EQ(1, AgpsGetFsmState(kModA, &state));
    EXPECT_EQ(a_ToyStateA, state);
    EXPECT_EQ(0, AgpsGetFsmState(0x92, &state));
    EXPECT_EQ(0, AgpsGetFsmState(kModA, nullptr));
}

// The ring buffers post from inside their lock while the receiving handler takes the same lock.
OSA_LinuxCriticalSection g_SharedLock;  // zero-filled, never initialised

TEST_F(AgpsFsmTest, PostingWhileHoldingALockTheHandlerTakesDoesNotDeadlock) {
    static const AgpsFsmStateRow kLocking[] = {
        {kData,
         [](AgpsFsmObject* obj) -> const AgpsFsmStateRow* {
             EXPECT_EQ(0, OSA_LinuxEnterCriticalSection(&g_SharedLock));
             // A handler posting to its own module while holding the lock, too.
             if (static_cast<ToyMsg*>(obj->p_MsgData)->sender == 0) Post(kModA, kModA, kData, 1, 0);
             EXPECT_EQ(0, OSA_LinuxExitCriticalSection(&g_SharedLock));
             g_Rec->Add(Seen{});
             return nullptr;
         },
         0},
        {AGPS_FSM_END_ROW_ID, nullptr, 0},
        {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0},
    };
    SpawnToys(kLocking);
    constexpr int kPosts = 300;
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(0, OSA_LinuxEnterCriticalSection(&g_SharedLock));
        ASSERT_EQ(1, Post(kModB, kModA, kData, 0, static_cast<uint32_t>(i)));
        ASSERT_EQ(0, OSA_LinuxExitCriticalSection(&g_SharedLock));
    }
    EXPECT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 2 * kPosts; }, 5000));
}

// A handler's posts wake their modules when it returns; one that waits for the module it posted
// to must still get its answer (the wake-up is not held back across a wait).
sem_t g_Answered;
TEST_F(AgpsFsmTest, AHandlerThatWaitsForTheModuleItPostedToGetsItsAnswer) {
    static const AgpsFsmStateRow kAsks[] = {
        {kData,
         [](AgpsFsmObject*) -> const AgpsFsmStateRow* {
             Post(kModA, kModB, kDataB, 0, 7);
             Seen s{};
             s.seq = uint32_t(LinuxSemWaitTimeOut(&g_Answered, 5000));
             g_Rec->Add(s);
             return nullptr;
         },
         0},
        {AGPS_FSM_END_ROW_ID, nullptr, 0},
        {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0},
    };
    static const AgpsFsmStateRow kAnswers[] = {
        {kDataB,
         [](AgpsFsmObject*) -> const AgpsFsmStateRow* {
             sem_post(&g_Answered);
             return nullptr;
         },
         0},
        {AGPS_FSM_END_ROW_ID, nullptr, 0},
        {AGPS_FSM_DEFAULT_ROW_ID, nullptr, 0},
    };
    ASSERT_EQ(0, sem_init(&g_Answered, 0, 0));
    AgpsFsmEntry table[] = {Row(kModA, kAsks, nullptr, nullptr),
                            Row(kModB, kAnswers, nullptr, nullptr),
                            Row(0, nullptr, nullptr, nullptr)};
    ASSERT_EQ(1, AgpsSpawnFsm(table));
    ASSERT_EQ(1, Post(kModB, kModA, kData));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }, 10000));
    EXPECT_EQ(uint32_t(LINUX_SEM_POSTED), m_rec.seen[0].seq);
    AgpsShutdownAllFsm();
    sem_destroy(&g_Answered);
}

TEST_F(AgpsFsmTest, RefusesAPostToAModuleThatIsNotRunningAndFreesThePayload) {
    EXPECT_EQ(0, Post(kModA, 0x92, kData));
    EXPECT_EQ(0, Post(kModA, 0, kData));
    SpawnToys();
    EXPECT_EQ(0, Post(kModA, 0x92, kData));
    EXPECT_EQ(1, AgpsSendFsmMsg(kModA, kModA, kData, nullptr));  // no payload is allowed
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }));
}

TEST_F(AgpsFsmTest, ShutdownRunsDeinitOnTheModuleThreadAndHandlesWhatItPosts) {
    AgpsFsmEntry table[] = {Row(kModA, a_ToyStateA, InitA, DeInitA),
                            Row(kModB, a_ToyStateA, InitB, DeInitB),
                            Row(0, nullptr, nullptr, nullptr)};
    ASSERT_EQ(1, AgpsSpawnFsm(table));
    AgpsShutdownAllFsm();
    EXPECT_EQ(2, m_rec.deinitCount);
    EXPECT_TRUE(pthread_equal(m_rec.initThread[0], m_rec.deinitThread[0]));
    EXPECT_TRUE(pthread_equal(m_rec.initThread[1], m_rec.deinitThread[1]));
    ASSERT_EQ(2u, m_rec.seen.size());  // the init's post and the deinit's post
    EXPECT_EQ(99u, m_rec.seen[1].seq);
    EXPECT_EQ(0, Post(kModA, kModA, kData));
    // The module ids are free again.
    ASSERT_EQ(1, AgpsSpawnFsm(table));
}

TEST_F(AgpsFsmTest, ShutdownHandlesWhatWasQueuedBeforeIt) {
    AgpsFsmEntry table[] = {Row(kModA, a_ToyStateA, nullptr, DeInitA),
                            Row(0, nullptr, nullptr, nullptr)};
    ASSERT_EQ(1, AgpsSpawnFsm(table));
    ASSERT_EQ(1, Post(kModA, kModA, kHold));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.holding; }));
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(1, Post(kModB, kModA, kData, 0, i));
    std::thread stopper([] { AgpsShutdownAllFsm(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_rec.ReleaseHold();
    stopper.join();
    EXPECT_EQ(4u, m_rec.Count('A', kData));  // three queued, then the deinit's own post
    EXPECT_EQ(0, Post(kModB, kModA, kData));
}

}  // namespace
