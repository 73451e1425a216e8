#pragma once
// A module in GNM's place for fuzz targets that drive LSIM: it takes every message LSIM sends to
// GNM and frees the message's nested blocks.
#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

namespace fuzzgnm {

inline const AgpsFsmStateRow* GnmSink(AgpsFsmObject* p_Obj) {
    GnmLsim_FreeNestedBlocks(p_Obj->msgId, p_Obj->p_MsgData);
    return nullptr;
}

inline const AgpsFsmStateRow k_SinkRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, GnmSink, 0u},
};

// Spawns the module at GNM's id (0x80); true when it runs.
inline bool SpawnSink() {
    const AgpsFsmEntry table[] = {
        {0xAE, 0x80, k_SinkRows, nullptr, nullptr, 22, {nullptr, nullptr}},
        {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
    };
    return AgpsSpawnFsm(table) == 1;
}

}  // namespace fuzzgnm
