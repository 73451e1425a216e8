#pragma once
// LSIM (0x83) and a scripted GNM (0x80) run by the messaging service, for tests of LSIM's
// handlers on its module thread: LSIM with the product's state table (or with rows of the test
// that hand each message on to that table), GNM with the test's rows.
#include "AgpsFsm.h"
#include "lsim01main.h"

namespace lsimtest {

class LsimWithScriptedGnm {
public:
    struct Modules {
        const AgpsFsmStateRow* gnmRows;
        const AgpsFsmStateRow* lsimRows = a_LSIMInitState;
        void (*lsimInit)(void) = nullptr;
        // The module spawned last is stopped first. LSIM spawned first still takes the answers
        // the scripted GNM gives while both stop; spawned last, it has handled everything before
        // GNM records what it was sent.
        bool lsimFirst = false;
        void (*lsimDeinit)(void) = nullptr;
    };

    explicit LsimWithScriptedGnm(const Modules& modules) : m_modules(modules) {}
    ~LsimWithScriptedGnm() { stop(); }
    LsimWithScriptedGnm(const LsimWithScriptedGnm&) = delete;
    LsimWithScriptedGnm& operator=(const LsimWithScriptedGnm&) = delete;

    // Spawns both modules; false when the messaging service refused them.
    bool start() { return spawn(true); }
    // Only the scripted GNM, for LSIM's operations run on the test's thread.
    bool startGnmOnly() { return spawn(false); }
    // Returns once the modules have handled everything posted to them so far; they are stopped.
    void stop() {
        if (m_running) AgpsShutdownAllFsm();
        m_running = false;
    }
    // stop(), then start() again.
    bool settle() {
        stop();
        return start();
    }

private:
    bool spawn(bool withLsim) {
        const AgpsFsmEntry gnm = {0xAE,    0x80, m_modules.gnmRows, nullptr,
                                  nullptr, 22,   {nullptr, nullptr}};
        const AgpsFsmEntry lsim = {
            0xAE, LSIM_MODULE_ID,    m_modules.lsimRows, m_modules.lsimInit, m_modules.lsimDeinit,
            22,   {nullptr, nullptr}};
        const AgpsFsmEntry end = {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}};
        AgpsFsmEntry table[3] = {gnm, end, end};
        if (withLsim) {
            table[0] = m_modules.lsimFirst ? lsim : gnm;
            table[1] = m_modules.lsimFirst ? gnm : lsim;
        }
        m_running = AgpsSpawnFsm(table) == 1;
        return m_running;
    }

    const Modules m_modules;
    bool m_running = false;
};

}  // namespace lsimtest
