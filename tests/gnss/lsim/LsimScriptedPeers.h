#pragma once
// GNM (0x80) and LSIM (0x83) as scripted modules that keep a copy of every message posted to
// them, for tests that run LSIM's handlers on their own thread: what a GNS_* call posts lands in
// the scripted LSIM, what a handler sends GNM lands in the scripted GNM. Nested blocks are freed
// as the receiver would.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

namespace lsimtest {

struct Posted {
    uint8_t to;
    uint32_t id;
    std::vector<uint8_t> payload;

    template <typename T>
    T as() const {
        T t{};
        memcpy(&t, payload.data(), std::min(sizeof t, payload.size()));
        return t;
    }
};

// The payload size of each id a test wants to read back; the others are recorded by id only.
struct PayloadSize {
    uint32_t id;
    size_t size;
};

class ScriptedPeers {
public:
    explicit ScriptedPeers(std::vector<PayloadSize> sizes) {
        std::lock_guard<std::mutex> lock(mu());
        sizesOf() = std::move(sizes);
        seen() = {};
        static const AgpsFsmStateRow gnmRows[] = {
            {AGPS_FSM_END_ROW_ID, nullptr, 0u},
            {AGPS_FSM_DEFAULT_ROW_ID, ToGnm, 0u},
        };
        static const AgpsFsmStateRow lsimRows[] = {
            {AGPS_FSM_END_ROW_ID, nullptr, 0u},
            {AGPS_FSM_DEFAULT_ROW_ID, ToLsim, 0u},
        };
        const AgpsFsmEntry table[] = {
            {0xAE, 0x80, gnmRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0x83, lsimRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    ~ScriptedPeers() { drain(); }
    bool spawned() const { return m_spawned; }

    // Stops both modules once they have taken everything posted so far; returns what they got.
    std::vector<Posted> drain() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
        std::lock_guard<std::mutex> lock(mu());
        return seen();
    }
    std::vector<Posted> to(uint8_t module) {
        std::vector<Posted> out;
        for (const Posted& p : drain())
            if (p.to == module) out.push_back(p);
        return out;
    }
    std::vector<Posted> toGnm() { return to(0x80); }
    std::vector<Posted> toLsim() { return to(0x83); }

private:
    static std::mutex& mu() {
        static std::mutex m;
        return m;
    }
    static std::vector<Posted>& seen() {
        static std::vector<Posted> s;
        return s;
    }
    static std::vector<PayloadSize>& sizesOf() {
        static std::vector<PayloadSize> s;
        return s;
    }
    static void Keep(uint8_t to, AgpsFsmObject* p_Obj) {
        std::lock_guard<std::mutex> lock(mu());
        Posted p{to, p_Obj->msgId, {}};
        for (const PayloadSize& s : sizesOf()) {
            if (s.id != p_Obj->msgId || p_Obj->p_MsgData == nullptr) continue;
            const uint8_t* b = static_cast<const uint8_t*>(p_Obj->p_MsgData);
            p.payload.assign(b, b + s.size);
        }
        seen().push_back(std::move(p));
    }
    static const AgpsFsmStateRow* ToGnm(AgpsFsmObject* p_Obj) {
        Keep(0x80, p_Obj);
        GnmLsim_FreeNestedBlocks(p_Obj->msgId, p_Obj->p_MsgData);
        return nullptr;
    }
    static const AgpsFsmStateRow* ToLsim(AgpsFsmObject* p_Obj) {
        Keep(0x83, p_Obj);
        return nullptr;
    }

    bool m_spawned = false;
};

// Runs a handler of LSIM's table on the test's thread with a payload the test made.
template <typename T>
void Handle(const AgpsFsmStateRow* (*p_Handler)(AgpsFsmObject*), uint32_t id, T& payload) {
    AgpsFsmObject obj{0x83, id, &payload};
    p_Handler(&obj);
}

}  // namespace lsimtest
