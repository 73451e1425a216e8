// LSIM_GNM_TRIGGERED_START_IND with arbitrary parameter blocks, area counts, shapes and point
// counts (each block allocated as large as its count says, as LSIM would), through GNM's handler:
// every block is freed whatever the handler makes of it, the session keeps at most its area
// slots and 15 points per polygon, and what it keeps is evaluated against an arbitrary position.
// LSIM does not run, so every message GNM builds is dropped by the messaging service and freed.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "gnm02Instance.h"
#include "gnm07ZxSend.h"
#include "gnm20Triggered.h"
#include "gnm41GeoFence.h"
#include "tmBufMgt.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    template <typename T>
    T take() {
        T v{};
        const size_t k = n < sizeof v ? n : sizeof v;
        memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

void DrainRing(uint8_t ring) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(ring, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(ring, b.data(), uint16_t(b.size()));
}

TriggerAreaEventParams* AreaEvent(Reader& r) {
    auto* e = static_cast<TriggerAreaEventParams*>(calloc(1, sizeof(TriggerAreaEventParams)));
    e->v_AreaEvent = r.take<uint8_t>() % 6;
    e->v_MinInterval = r.take<uint32_t>();
    e->v_MaxReports = r.take<uint32_t>();
    e->v_StartTime = r.take<uint32_t>() % 8 == 0 ? r.take<uint32_t>() : 0;
    e->v_StopTime = r.take<uint32_t>();
    e->v_AreaIdListPresent = r.take<uint8_t>() & 1;
    e->v_NumAreas = r.take<uint8_t>() % 8;
    if (e->v_NumAreas == 0 || (r.take<uint8_t>() & 7) == 0) return e;
    e->p_Areas = static_cast<TriggerTargetArea*>(calloc(e->v_NumAreas, sizeof(TriggerTargetArea)));
    for (uint8_t i = 0; i < e->v_NumAreas; ++i) {
        TriggerTargetArea& a = e->p_Areas[i];
        a.v_Shape = r.take<uint8_t>() % 4;
        if (a.v_Shape != TRIGGER_AREA_POLYGON) {
            const size_t k = r.n < sizeof a.u.ellipse ? r.n : sizeof a.u.ellipse;
            memcpy(&a.u.ellipse, r.p, k);
            r.p += k;
            r.n -= k;
            continue;
        }
        a.u.polygon.v_NumPoints = r.take<uint8_t>();
        if (a.u.polygon.v_NumPoints == 0) continue;
        a.u.polygon.p_Points = static_cast<TriggerAreaPoint*>(
            calloc(a.u.polygon.v_NumPoints, sizeof(TriggerAreaPoint)));
        for (uint8_t j = 0; j < a.u.polygon.v_NumPoints && r.n > 0; ++j) {
            a.u.polygon.p_Points[j].v_LatSign = r.take<uint8_t>() & 1;
            a.u.polygon.p_Points[j].v_Latitude = int32_t(r.take<uint32_t>() & 0x7FFFFF);
            a.u.polygon.p_Points[j].v_Longitude = r.take<int32_t>() % 8388608;
        }
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        Gnm07_03InitMsgQueue();
        init = true;
    }
    Reader r{data, size};
    const uint8_t which = r.take<uint8_t>();
    auto* ind = static_cast<LsimGnmTriggeredStartInd*>(calloc(1, sizeof(LsimGnmTriggeredStartInd)));
    ind->v_SessionId = which & 0x03;
    ind->v_Method = r.take<uint8_t>() % 5;
    ind->v_AllowedGnss = r.take<uint16_t>();
    if (which & 0x04) {
        ind->p_Periodic =
            static_cast<TriggerPeriodicParams*>(calloc(1, sizeof(TriggerPeriodicParams)));
        *ind->p_Periodic = r.take<TriggerPeriodicParams>();
    }
    if (which & 0x08) ind->p_AreaEvent = AreaEvent(r);
    AgpsFsmObject obj{GNM_MODULE_ID, LSIM_GNM_TRIGGERED_START_IND, ind};
    Gnm20_42HandleTriggeredStartInd(&obj);
    if (ind->p_Periodic != nullptr || ind->p_AreaEvent != nullptr) __builtin_trap();
    free(ind);

    GadPosition pos = r.take<GadPosition>();
    pos.v_NoPosition = 0;
    pos.v_Latitude &= 0x7FFFFF;
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_ASSIST) continue;
        GnmAssistRecord* a = static_cast<GnmAssistRecord*>(p->p_Record);
        if (a->u8_NumAreas > GNM_TRIG_MAX_AREAS || (a->u8_NumAreas != 0) != (a->p_Areas != nullptr))
            __builtin_trap();
        for (uint8_t i = 0; i < a->u8_NumAreas; ++i) {
            if (a->p_Areas[i].u8_NumPoints > GNM_GEOF_MAX_POINTS) __builtin_trap();
            uint8_t state = a->u8_PosState;
            Gnm20_15CheckAetGeofence(&a->p_Areas[i], &pos, a->u8_AreaEventBit, &state);
        }
    }
    if ((which & 0x10) || g_GnmInstances.u16_Count > 8) Gnm02_52DeInitializeInstances();
    DrainRing(TMBUF_GNM_TO_CHIP);
    return 0;
}
