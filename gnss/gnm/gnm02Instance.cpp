// Session instances: the table, ids, the records of each kind, lookups and counts.
#include "gnm02Instance.h"

#include <stdlib.h>
#include <string.h>

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm04Timers.h"
#include "gnm05TimeUtils.h"

GnmInstances g_GnmInstances;

namespace {

bool IdInUse(uint16_t id) {
    for (const GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->u16_InstanceId == id) return true;
    return false;
}

// The next id after the last one given that no instance holds; 16263 is followed by 1.
uint16_t NextFreeId() {
    uint16_t id = g_GnmInstances.u16_LastId;
    do {
        id = id >= GNM_MAX_INSTANCE_ID ? 1 : uint16_t(id + 1);
    } while (IdInUse(id));
    return id;
}

int SlotOf(const GnmInstance* p_Instn) {
    if (p_Instn == nullptr) return -1;
    for (uint32_t i = 0; i < GNM_MAX_INSTANCES; ++i)
        if (g_GnmInstances.ap_Instances[i] == p_Instn) return int(i);
    return -1;
}

uint8_t AssistNeeded(const GnmInstance& instn) {
    if (instn.p_Record == nullptr) return 0;
    switch (instn.u32_Kind) {
        case GNM_INSTN_KIND_NAF:
            return static_cast<const GnmNafRecord*>(instn.p_Record)->u8_AssistNeeded;
        case GNM_INSTN_KIND_ASSIST:
            return static_cast<const GnmAssistRecord*>(instn.p_Record)->u8_AssistNeeded;
        case GNM_INSTN_KIND_NAR:
            return static_cast<const GnmNarRecord*>(instn.p_Record)->u8_AssistNeeded;
        default:
            return 0;
    }
}

// Periodic sessions positioning on the chip (not through a network triggered service).
bool IsNavSession(const GnmNafRecord& naf) {
    return naf.u8_PosType == GNM_POS_TYPE_PERIODIC && naf.u32_State != 0 &&
           naf.u32_TrigState != 3 && naf.u32_TrigState != 4;
}

// Checks shared by the record attachments: in the table, no kind yet, no record.
bool CanAttach(const GnmInstance* p_Instn, const char* fn) {
    if (SlotOf(p_Instn) < 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s : Invalid Gnm Instance", fn);
        return false;
    }
    if (p_Instn->u32_Kind != GNM_INSTN_KIND_NONE) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s : Invalid Gnm Instance Type", fn);
        return false;
    }
    if (p_Instn->p_Record != nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "%s : Instn Info previously populated", fn);
        return false;
    }
    return true;
}

}  // namespace

GnmInstance* Gnm02_11ReqNewInstn(void) {
    uint32_t slot = 0;
    while (slot < GNM_MAX_INSTANCES && g_GnmInstances.ap_Instances[slot] != nullptr) ++slot;
    if (slot == GNM_MAX_INSTANCES) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_11: No available instance in list");
        return nullptr;
    }
    GnmInstance* p = static_cast<GnmInstance*>(PORTICO_CALLOC(1, sizeof(GnmInstance)));
    if (p == nullptr) return nullptr;
    p->u16_InstanceId = NextFreeId();
    p->u8_TimerHandle = GNM_TIMER_NONE;
    p->u8_Emergency = 0;
    p->u32_Kind = GNM_INSTN_KIND_NONE;
    g_GnmInstances.u16_LastId = p->u16_InstanceId;
    g_GnmInstances.ap_Instances[slot] = p;
    ++g_GnmInstances.u16_Count;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Arvex GNSS HSW version %s.%s Session Initialized", "7", "11");
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_11: GNMInstance[%u] created", unsigned(p->u16_InstanceId));
    return p;
}

GnmInstance* Gnm02_12ReqAssistInstn(uint32_t assistId, const char* name, uint32_t sessionType,
                                    uint8_t* modify) {
    const char* text = name != nullptr ? name : "";
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_ASSIST || p->p_Record == nullptr)
            continue;
        const GnmAssistRecord* a = static_cast<const GnmAssistRecord*>(p->p_Record);
        if (a->u32_AssistId == assistId && a->u32_SessionType == sessionType) {
            if (modify != nullptr) *modify = 1;
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_12: MODIFY session request received - %s", text);
            return p;
        }
    }
    if (modify != nullptr) *modify = 0;
    GnmInstance* p = Gnm02_11ReqNewInstn();
    if (p == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_12: New instance not created - %s", text);
        return nullptr;
    }
    GnmAssistRecord* a = static_cast<GnmAssistRecord*>(PORTICO_CALLOC(1, sizeof(GnmAssistRecord)));
    if (a == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm02_12: New assist instance not created - %s", text);
        Gnm02_21DeleteInstn(p);
        return nullptr;
    }
    a->u32_AssistId = assistId;
    a->u32_SessionType = sessionType;
    p->u32_Kind = GNM_INSTN_KIND_ASSIST;
    p->p_Record = a;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_03 GNMInstance[%u] - AssistInstance[%u] created",
              unsigned(p->u16_InstanceId), unsigned(assistId));
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_12: SETUP session request received - %s", text);
    return p;
}

bool Gnm02_13AddNafParams(GnmInstance* p_Instn, uint32_t nafId, const char* p_Texts) {
    if (!CanAttach(p_Instn, "Gnm02_13")) return false;
    GnmNafRecord* naf = static_cast<GnmNafRecord*>(PORTICO_CALLOC(1, sizeof(GnmNafRecord)));
    if (naf == nullptr) return false;
    if (p_Texts != nullptr) {
        naf->p_ClientTexts = static_cast<char*>(PORTICO_CALLOC(1, GNM_CLIENT_TEXTS_LEN));
        if (naf->p_ClientTexts == nullptr) {
            free(naf);
            return false;
        }
        memcpy(naf->p_ClientTexts, p_Texts, GNM_CLIENT_TEXTS_LEN);
    }
    naf->u32_NafId = nafId;
    naf->u32_State = GNM_NAF_STATE_REGISTERED;
    naf->u8_ReportFlag = 1;
    naf->u8_PosStarted = 0;
    p_Instn->u32_Kind = GNM_INSTN_KIND_NAF;
    p_Instn->p_Record = naf;
    p_Instn->u8_TimerHandle = GNM_TIMER_NONE;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_13 GNMInstance[%u] - NafInstance[%u] created",
              unsigned(p_Instn->u16_InstanceId), unsigned(nafId));
    return true;
}

bool Gnm02_14AddNarParams(GnmInstance* p_Instn) {
    if (!CanAttach(p_Instn, "Gnm02_14")) return false;
    GnmNarRecord* nar = static_cast<GnmNarRecord*>(PORTICO_CALLOC(1, sizeof(GnmNarRecord)));
    if (nar == nullptr) return false;
    const uint32_t now = Gnm05_00GetClockTicks();
    nar->u32_RefreshId = GNM_NAR_MO_SESSION_BASE | p_Instn->u16_InstanceId;
    nar->u32_Active = 1;
    nar->u32_CreationTick = now;
    nar->u32_LastTick = now;
    p_Instn->u32_Kind = GNM_INSTN_KIND_NAR;
    p_Instn->p_Record = nar;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_14 GNMInstance[%u] - NarInstance[%u] created",
              unsigned(p_Instn->u16_InstanceId), unsigned(nar->u32_RefreshId));
    return true;
}

void Gnm02_21DeleteInstn(GnmInstance* p_Instn) {
    if (p_Instn == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNMInstance[%u] to be deleted", unsigned(p_Instn->u16_InstanceId));
    const int slot = SlotOf(p_Instn);
    if (slot < 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_21 : GNM Instance not found to delete");
        return;
    }
    if (p_Instn->p_Record == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_21 : Instn Info not populated");
    } else {
        switch (p_Instn->u32_Kind) {
            case GNM_INSTN_KIND_ASSIST: {
                GnmAssistRecord* a = static_cast<GnmAssistRecord*>(p_Instn->p_Record);
                free(a->p_Areas);
                a->p_Areas = nullptr;
                Gnm04_33StopRecoveryTimer(p_Instn->u16_InstanceId);
                Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
                break;
            }
            case GNM_INSTN_KIND_NAR:
                Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
                break;
            case GNM_INSTN_KIND_NAF: {
                GnmNafRecord* naf = static_cast<GnmNafRecord*>(p_Instn->p_Record);
                free(naf->p_ClientTexts);
                naf->p_ClientTexts = nullptr;
                Gnm04_33StopRecoveryTimer(p_Instn->u16_InstanceId);
                switch (naf->u8_PosType) {
                    case GNM_POS_TYPE_GEOFENCE:
                        free(naf->p_GeofenceArea);
                        naf->p_GeofenceArea = nullptr;
                        Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
                        break;
                    case GNM_POS_TYPE_SINGLE:
                    case GNM_POS_TYPE_PERIODIC:
                    case GNM_POS_TYPE_SINGLE_THEN_PERIODIC:
                        Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
                        free(naf->p_Elements);
                        naf->p_Elements = nullptr;
                        naf->u8_ElementCount = 0;
                        break;
                    default:
                        break;
                }
                break;
            }
            default:
                break;
        }
        free(p_Instn->p_Record);
        p_Instn->p_Record = nullptr;
    }
    g_GnmInstances.ap_Instances[slot] = nullptr;
    free(p_Instn);
    if (g_GnmInstances.u16_Count > 0) --g_GnmInstances.u16_Count;
    LbsOsaTrace_FlushLogFiles();
}

void Gnm02_52DeInitializeInstances(void) {
    for (GnmInstance*& p : g_GnmInstances.ap_Instances)
        if (p != nullptr) Gnm02_21DeleteInstn(p);
}

GnmInstance* Gnm02_31GetInstnFromInstnId(uint16_t instanceId) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->u16_InstanceId == instanceId) return p;
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_31: Instance Not Found for the InstnID:%d",
              int(instanceId));
    return nullptr;
}

GnmInstance* Gnm02_32GetInstnFromNafId(uint32_t nafId) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* naf = NafOf(p);
        if (naf == nullptr || naf->u32_NafId != nafId) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_32: GNMInstance[%u] - NafInstance[%u] found",
                  unsigned(p->u16_InstanceId), unsigned(nafId));
        return p;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_32: Instance Not Found for the NAFID:%d", int(nafId));
    return nullptr;
}

GnmInstance* Gnm02_33GetInstnFromAssistId(uint32_t assistId, uint32_t sessionType) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_ASSIST || p->p_Record == nullptr)
            continue;
        const GnmAssistRecord* a = static_cast<const GnmAssistRecord*>(p->p_Record);
        if (a->u32_AssistId != assistId || a->u32_SessionType != sessionType) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_33: GNMInstance[%u] - AssistInstance[%u] found",
                  unsigned(p->u16_InstanceId), unsigned(assistId));
        return p;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_33: Instance Not Found for the AssistID:%d",
              int(assistId));
    return nullptr;
}

GnmInstance* Gnm02_34GetInstnFromMoSessId(uint32_t moSessionId) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->p_Record == nullptr ||
            (p->u32_Kind != GNM_INSTN_KIND_NAF && p->u32_Kind != GNM_INSTN_KIND_NAR))
            continue;
        uint32_t first;
        memcpy(&first, p->p_Record, sizeof first);
        if (first != moSessionId) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_34: GNMInstance[%u] - MoNafInstance[%u] found",
                  unsigned(p->u16_InstanceId), unsigned(moSessionId));
        return p;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_34: Instance Not Found for the MoSessId:%d",
              int(moSessionId));
    return nullptr;
}

GnmNafRecord* Gnm5_35GetPosCacheInstn(void) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* naf = NafOf(p);
        if (naf == nullptr || naf->u8_PosType != GNM_POS_TYPE_POS_CACHE) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_35: GNMInstance[%u] - PosCInstance[%u] found",
                  unsigned(p->u16_InstanceId), unsigned(naf->u32_NafId));
        return static_cast<GnmNafRecord*>(p->p_Record);
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_35: PosC Instance Not Found");
    return nullptr;
}

GnmInstance* Gnm02_36GetNarInstn(void) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_NAR || p->p_Record == nullptr) continue;
        if (static_cast<const GnmNarRecord*>(p->p_Record)->u32_Active == 0) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_36: GNMInstance[%u] - NarInstance found",
                  unsigned(p->u16_InstanceId));
        return p;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_36: NAR Instance Not Found");
    return nullptr;
}

GnmInstance* Gnm02_36GetInstnAssistReq(void) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || AssistNeeded(*p) == 0) continue;
        uint32_t first;
        memcpy(&first, p->p_Record, sizeof first);
        GNM_TRACE(LBS_OSA_SEV_INFO, "GNMInstance[%u] - NafInstn[%u] found requiring assistance",
                  unsigned(p->u16_InstanceId), unsigned(first));
        return p;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_36: Instance Not Found");
    return nullptr;
}

GnmInstance* Gnm02_37GetInstnFromTriggerTimerId(uint8_t timerHandle) {
    if (timerHandle == GNM_TIMER_NONE) return nullptr;
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->p_Record == nullptr || p->u8_TimerHandle != timerHandle) continue;
        GNM_TRACE(LBS_OSA_SEV_INFO, "TRGS GNMInstance[%u] - TriggerTimer[%u] found ",
                  unsigned(p->u16_InstanceId), unsigned(timerHandle));
        return p;
    }
    return nullptr;
}

uint16_t Gnm02_41GetInstnCount(void) {
    return g_GnmInstances.u16_Count;
}

uint32_t Gnm02_42GetAssistPosSessionCount(void) {
    uint32_t n = 0;
    for (const GnmInstance* p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_ASSIST || p->p_Record == nullptr)
            continue;
        const GnmAssistRecord* a = static_cast<const GnmAssistRecord*>(p->p_Record);
        if (a->u8_RequestType != 0 && a->u32_SessionType == 0) ++n;
    }
    return n;
}

uint32_t Gnm02_43GetNavSessionCount(void) {
    uint32_t n = 0;
    for (const GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* naf = NafOf(p);
        if (naf != nullptr && IsNavSession(*naf)) ++n;
    }
    return n;
}

bool Gnm02_53IsValidNavSession(const GnmNafRecord* p_Naf) {
    if (p_Naf == nullptr) return false;
    for (const GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* naf = NafOf(p);
        if (naf != nullptr && naf->u32_NafId == p_Naf->u32_NafId && IsNavSession(*naf)) return true;
    }
    return false;
}

bool Gnm02_54IsEmerSessionOngoing(void) {
    for (const GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->u8_Emergency == 1) return true;
    return false;
}
