// Synchronous Gnm_* calls: every call gets the status its own request was answered with, also
// while signals interrupt its waits and the chip floods ring 0; a request that cannot be posted
// is answered at once.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "GnmSessionFixture.h"
#include "PorticoMem.h"
#include "PorticoSync.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm00SyncCall.h"
#include "gnm19MoLoc.h"
#include "gnm41GeoFence.h"
#include "gnm43PosCache.h"

namespace gnmtest {
namespace {

std::atomic<uint32_t> g_Signals{0};
void OnSignal(int) {
    g_Signals.fetch_add(1, std::memory_order_relaxed);
}

void FixCb(uint32_t, uint32_t, GnmFixData) {}

// SIGUSR1 without restart for the test's duration.
class SignalHandler {
public:
    SignalHandler() {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGUSR1, &sa, &m_old);
    }
    ~SignalHandler() { sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

class GnmSyncCallTest : public GnmSessionTest {
protected:
    void SetUp() override {
        GnmSessionTest::SetUp();
        // Errors only: each interrupted wait is one.
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, LBS_OSA_SEV_ERROR};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    }
};

TEST_F(GnmSyncCallTest, TenThousandCallsUnderSignalsAndAChipFloodEachGetTheirOwnStatus) {
    SignalHandler handler;
    g_Signals.store(0);
    const pthread_t caller = pthread_self();
    std::atomic<bool> done{false};
    std::thread signaller([&] {
        while (!done.load()) {
            pthread_kill(caller, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    const Bytes frame = ChipFrame('N', 'T', 9, {1, 0, 0, 0});
    std::atomic<uint32_t> flooded{0};
    // The chip keeps up to 2 KB of frames waiting in ring 0, as a fast line would.
    std::thread flood([&] {
        while (!done.load()) {
            uint16_t room = 0;
            tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_GNM, &room);
            if (TMBUF_RING_SIZE - room < 2048 &&
                tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, frame.data(),
                                   uint16_t(frame.size())) == 0)
                flooded.fetch_add(1);
            else
                std::this_thread::yield();
        }
    });

    // Answers alternate, so that a status read before its own answer, or an answer taken by
    // the next call, shows.
    uint32_t wrong = 0;
    // At least 10,000 calls, and on until the caller has been hit by a thousand signals (a
    // loaded machine may deliver them slowly); whole rounds of four keep the answers in step.
    for (uint32_t i = 0; i < 10000 || (i % 4 != 0) || (g_Signals.load() <= 1000u && i < 400000);
         ++i) {
        const uint32_t handle = 1000 + i / 4;
        uint32_t got = 0, want = 0;
        switch (i % 4) {
            case 0:
                got = Gnm_ServiceStartReq(handle, nullptr);
                want = 0;
                break;
            case 1:
                got = Gnm_RegisterPeriodicFix(handle + 1, FixCb, 1, 0, 1000);
                want = 3;
                break;
            case 2:
                got = Gnm_ServiceStopReq(handle);
                want = 0;
                break;
            default:
                got = Gnm_ServiceStopReq(handle);
                want = 3;
                break;
        }
        if (got != want && ++wrong <= 5) ADD_FAILURE() << "call " << i << " got " << got;
    }
    done.store(true);
    signaller.join();
    flood.join();
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(g_Signals.load(), 1000u);
    EXPECT_GT(flooded.load(), 100u);
    EXPECT_GT(Count("Acquire Sem( g_GnmSem2) failed 4"), 0u) << "no wait was interrupted";
    Settle();
    uint16_t count = 1;
    RunOnGnm([&] { count = g_GnmInstances.u16_Count; });
    EXPECT_EQ(count, 0u);
}

TEST_F(GnmSyncCallTest, RequestThatCannotBePostedAnswersSixAtOnce) {
    Stop();
    GnmClientTexts texts{};
    texts.present = 1;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Gnm_ServiceStartReq(5, &texts), 6u);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 6u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 6u);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

// A synchronous request of the id with its status pointer (and, for a geofence registration, an
// area copy for the handler to free).
template <typename T>
void* Request(uint32_t* status) {
    T* p = static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
    p->p_Status = status;
    return p;
}

void* NewRequest(uint32_t id, uint32_t* status) {
    switch (id) {
        case GNM_SRVC_STOP_REQ:
            return Request<GnmSrvcStopReq>(status);
        case GNM_REG_POS_REQ:
            return Request<GnmRegPosReq>(status);
        case GNM_REG_RETRIEVE_TPLOC_REQ:
            return Request<GnmLocRetReq>(status);
        case GNM_REG_GEO_FENCE_POS_REQ: {
            void* p = Request<GnmRegGeoFenceReq>(status);
            static_cast<GnmRegGeoFenceReq*>(p)->p_Area = PORTICO_CALLOC(1, 64);
            return p;
        }
        case GNM_DEREG_GEO_FENCE_POS_REQ:
            return Request<GnmDeregGeoFenceReq>(status);
        case GNM_UPDATE_GEO_FENCE_POS_REQ:
            return Request<GnmUpdateGeoFenceReq>(status);
        case GNM_REG_POS_CACHE:
            return Request<GnmRegPosCacheReq>(status);
        case GNM_DEREG_POS_CACHE:
            return Request<GnmDeregPosCacheReq>(status);
        default:
            return Request<GnmGetPosCacheRecordsReq>(status);
    }
}

struct StateAnswers {
    const char* name;
    const AgpsFsmStateRow* state;
    // Per request below: the status the state answers it with.
    uint32_t status[9];
};

// Every synchronous request reaches a handler that answers through its own status pointer and
// releases the caller, in every state, also without a payload.
TEST_F(GnmSyncCallTest, EverySynchronousRequestIsAnsweredInEveryState) {
    const uint32_t ids[9] = {GNM_SRVC_STOP_REQ,           GNM_REG_POS_REQ,
                             GNM_REG_RETRIEVE_TPLOC_REQ,  GNM_REG_GEO_FENCE_POS_REQ,
                             GNM_DEREG_GEO_FENCE_POS_REQ, GNM_UPDATE_GEO_FENCE_POS_REQ,
                             GNM_REG_POS_CACHE,           GNM_DEREG_POS_CACHE,
                             GNM_GET_POS_CACHE_RECORDS};
    // Unknown handle 3; chip not started 4 (the other-party retrieval is served in every state).
    const StateAnswers states[] = {
        {"Init", a_GnmInitState, {3, 4, 3, 4, 4, 4, 4, 4, 4}},
        {"Idle", a_GnmIdleState, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"Active", a_GnmActiveState, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"Reset", a_GnmResetState, {3, 4, 3, 4, 4, 4, 4, 4, 4}},
    };
    Stop();
    for (const StateAnswers& s : states) {
        SCOPED_TRACE(s.name);
        Spawn(s.state);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(ids[i]);
            uint32_t status = 6;
            ASSERT_TRUE(Gnm00_PostAndWait(ids[i], NewRequest(ids[i], &status)));
            EXPECT_EQ(status, s.status[i]);
            ASSERT_EQ(AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, ids[i], nullptr), 1);
            EXPECT_EQ(LinuxSemWaitTimeOut(&g_GnmSem2, 2000), LINUX_SEM_POSTED);
        }
        for (const std::string& t : Texts())
            EXPECT_EQ(t.find("Unexpected message received"), std::string::npos) << t;
        Stop();
    }
}

}  // namespace
}  // namespace gnmtest
