#pragma once
// GNM alone (or beside the chip link) in the messaging service, in a state of its own choosing,
// with one extra row through which a test runs code on GNM's thread: what GNM keeps for its own
// thread (timers, the ack queue) is then touched only there, as in the daemon.
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "AgpsFsm.h"
#include "GnmStateTables.h"
#include "PorticoMem.h"
#include "gnm04Timers.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "tmBufMgt.h"

namespace gnmtest {

// An id GNM does not use.
constexpr uint32_t kRunOnGnm = 0x80FE03u;

class GnmTestModule {
public:
    // Spawns GNM with the rows of state plus the run row.
    explicit GnmTestModule(const AgpsFsmStateRow* state) {
        for (size_t i = 0; state[i].msgId != AGPS_FSM_END_ROW_ID; ++i) m_rows.push_back(state[i]);
        m_rows.push_back({kRunOnGnm, &GnmTestModule::Run, 0});
        size_t end = 0;
        while (state[end].msgId != AGPS_FSM_END_ROW_ID) ++end;
        m_rows.push_back(state[end]);
        m_rows.push_back(state[end + 1]);
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_MODULE_ID, m_rows.data(), nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    ~GnmTestModule() { stop(); }
    GnmTestModule(const GnmTestModule&) = delete;
    GnmTestModule& operator=(const GnmTestModule&) = delete;

    bool spawned() const { return m_spawned; }

    // Runs fn on GNM's thread and returns once it has.
    void run(const std::function<void()>& fn) {
        std::promise<void> done;
        RunMsg* msg = static_cast<RunMsg*>(PORTICO_CALLOC(1, sizeof(RunMsg)));
        msg->fn = &fn;
        msg->done = &done;
        if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, kRunOnGnm, msg) != 1) return;
        done.get_future().wait();
    }

    // What GNM_INIT does for the chip traffic, without the configuration files.
    void initTraffic() {
        run([] {
            Gnm07_03InitMsgQueue();
            Gnm04_01InitTimers();
            tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Gnm_ReceiveData);
        });
    }

    // Stops every module; each message posted so far is handled first.
    void stop() {
        if (!m_spawned) return;
        AgpsShutdownAllFsm();
        tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, nullptr);
        m_spawned = false;
    }

private:
    struct RunMsg {
        AgpsFsmMsgHdr hdr;
        const std::function<void()>* fn;
        std::promise<void>* done;
    };
    static const AgpsFsmStateRow* Run(AgpsFsmObject* p_Obj) {
        RunMsg* msg = static_cast<RunMsg*>(p_Obj->p_MsgData);
        (*msg->fn)();
        msg->done->set_value();
        return nullptr;
    }

    std::vector<AgpsFsmStateRow> m_rows;
    bool m_spawned = false;
};

}  // namespace gnmtest
