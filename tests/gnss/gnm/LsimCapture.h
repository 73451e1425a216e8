#pragma once
// A stand-in LSIM module (0x83) that keeps a copy of every configuration record GNM sends it
// and frees the records, as LSIM does. Spawn it before GNM, so that GNM, stopped first, has
// posted everything before this module stops.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

namespace gnmtest {

class LsimCapture {
public:
    LsimCapture() {
        Clear();
        static const AgpsFsmStateRow rows[] = {
            {AGPS_FSM_END_ROW_ID, nullptr, 0u},
            {AGPS_FSM_DEFAULT_ROW_ID, &LsimCapture::Take, 0u},
        };
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_LSIM_MODULE_ID, rows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    bool spawned() const { return m_spawned; }

    static std::vector<GnmLsimUserCfg> Users() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().users;
    }
    static std::vector<GnmLsimPltfmCfg> Platforms() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().platforms;
    }
    // Messages that carried both records or neither.
    static int Malformed() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store().malformed;
    }
    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Store() = Records();
    }

private:
    struct Records {
        std::vector<GnmLsimUserCfg> users;
        std::vector<GnmLsimPltfmCfg> platforms;
        int malformed = 0;
    };
    static Records& Store() {
        static Records r;
        return r;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static const AgpsFsmStateRow* Take(AgpsFsmObject* p_Obj) {
        if (p_Obj == nullptr || p_Obj->msgId != GNM_LSIM_LSIM_CONFIG_IND ||
            p_Obj->p_MsgData == nullptr)
            return nullptr;
        GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Obj->p_MsgData);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if ((msg->p_UserCfg == nullptr) == (msg->p_PltfmCfg == nullptr)) ++Store().malformed;
            if (msg->p_UserCfg != nullptr) Store().users.push_back(*msg->p_UserCfg);
            if (msg->p_PltfmCfg != nullptr) Store().platforms.push_back(*msg->p_PltfmCfg);
        }
        free(msg->p_UserCfg);
        free(msg->p_PltfmCfg);
        msg->p_UserCfg = nullptr;
        msg->p_PltfmCfg = nullptr;
        return nullptr;
    }

    bool m_spawned = false;
};

}  // namespace gnmtest
