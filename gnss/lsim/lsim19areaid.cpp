// The area-id event check on LSIM's thread: GNM's check request for a SUPL session, and the
// rules that decide from the stored serving cell and WLAN access point whether the device is
// inside the session's area-id sets.
#include "lsim19areaid.h"

#include <cstring>

#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim09supl.h"
#include "lsim13config.h"

namespace {

// The cellular fields every comparison works on, whatever the cell's kind.
struct CellValues {
    uint32_t v_Mcc, v_Mnc, v_Lac, v_CellId;
};

// MCC, MNC, LAC and cell id in turn, each only while the validity mask asks for it.
uint8_t CompareUpToCell(const char* p_Function, const CellValues& stored, const CellValues& area,
                        uint16_t mask) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "%s: Stored MCC:%u, MNC:%u, LAC:%u, CellId:%u; Area MCC:%u, MNC:%u, LAC:%u, "
               "CellId:%u, ValidityMask:%x",
               p_Function, unsigned(stored.v_Mcc), unsigned(stored.v_Mnc), unsigned(stored.v_Lac),
               unsigned(stored.v_CellId), unsigned(area.v_Mcc), unsigned(area.v_Mnc),
               unsigned(area.v_Lac), unsigned(area.v_CellId), unsigned(mask));
    if ((mask & LSIM_AREA_ID_MCC) == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Nothing to compare!: ValidityMask:%x", p_Function,
                   unsigned(mask));
        return LSIM_AREA_UNDECIDED;
    }
    if (stored.v_Mcc != area.v_Mcc) return LSIM_AREA_OUTSIDE;
    if ((mask & LSIM_AREA_ID_MNC) == 0) return LSIM_AREA_INSIDE;
    if (stored.v_Mnc != area.v_Mnc) return LSIM_AREA_OUTSIDE;
    if ((mask & LSIM_AREA_ID_LAC) == 0) return LSIM_AREA_INSIDE;
    if (stored.v_Lac != area.v_Lac) return LSIM_AREA_OUTSIDE;
    if ((mask & LSIM_AREA_ID_CELL) == 0) return LSIM_AREA_INSIDE;
    return stored.v_CellId != area.v_CellId ? LSIM_AREA_OUTSIDE : LSIM_AREA_INSIDE;
}

bool CellGiven(const GnsCellInfoRecord* p_Cell, const LsimAreaId* p_AreaId,
               const char* p_Function) {
    if (p_Cell != nullptr && p_AreaId != nullptr) return true;
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Cell Info", p_Function);
    return false;
}

uint8_t CompareWcdma(const char* p_Function, const GnsCellInfoRecord* p_Cell, uint32_t lac,
                     uint32_t cellId, const LsimAreaId* p_AreaId) {
    const CellValues stored{p_Cell->v_Mcc, p_Cell->v_Mnc, lac, cellId};
    const CellValues area{p_AreaId->u.wcdma.v_Mcc, p_AreaId->u.wcdma.v_Mnc, p_AreaId->u.wcdma.v_Lac,
                          p_AreaId->u.wcdma.v_CellId};
    return CompareUpToCell(p_Function, stored, area, p_AreaId->u.wcdma.v_ValidityMask);
}

// The area id against the data SIM's cell, by the cell's type; other pairings leave `current`.
uint8_t CompareCell(const GnsCellInfoRecord& cell, const LsimAreaId& areaId, uint8_t current) {
    switch (cell.v_CellType) {
        case LSIM_CELL_TYPE_GSM:
            if (areaId.v_Kind == LSIM_AREA_ID_GSM)
                return lsim19_01CheckLocInGsmAreaId(&cell, &areaId);
            break;
        case LSIM_CELL_TYPE_WCDMA_FDD:
            if (areaId.v_Kind == LSIM_AREA_ID_WCDMA)
                return lsim19_02CheckLocInWcdmaFddAreaId(&cell, &areaId);
            break;
        case LSIM_CELL_TYPE_WCDMA_TDD:
            if (areaId.v_Kind == LSIM_AREA_ID_WCDMA)
                return lsim19_03CheckLocInWcdmaTddAreaId(&cell, &areaId);
            break;
        case LSIM_CELL_TYPE_LTE:
            if (areaId.v_Kind == LSIM_AREA_ID_LTE)
                return lsim19_04CheckLocInLteAreaId(&cell, &areaId);
            break;
        default:
            break;
    }
    return current;
}

bool IsWithin(uint32_t setType) {
    return setType == LSIM_AREA_ID_SET_WITHIN || setType == LSIM_AREA_ID_SET_WITHIN_DECIDING;
}

}  // namespace

uint8_t lsim19_01CheckLocInGsmAreaId(const GnsCellInfoRecord* p_Cell, const LsimAreaId* p_AreaId) {
    if (!CellGiven(p_Cell, p_AreaId, __func__)) return LSIM_AREA_UNDECIDED;
    const CellValues stored{p_Cell->v_Mcc, p_Cell->v_Mnc, p_Cell->u.gsm.v_Lac,
                            p_Cell->u.gsm.v_CellId};
    const CellValues area{p_AreaId->u.gsm.v_Mcc, p_AreaId->u.gsm.v_Mnc, p_AreaId->u.gsm.v_Lac,
                          p_AreaId->u.gsm.v_CellId};
    return CompareUpToCell(__func__, stored, area, p_AreaId->u.gsm.v_ValidityMask);
}

uint8_t lsim19_02CheckLocInWcdmaFddAreaId(const GnsCellInfoRecord* p_Cell,
                                          const LsimAreaId* p_AreaId) {
    if (!CellGiven(p_Cell, p_AreaId, __func__)) return LSIM_AREA_UNDECIDED;
    return CompareWcdma(__func__, p_Cell, p_Cell->u.fdd.v_Lac, p_Cell->u.fdd.v_CellId, p_AreaId);
}

uint8_t lsim19_03CheckLocInWcdmaTddAreaId(const GnsCellInfoRecord* p_Cell,
                                          const LsimAreaId* p_AreaId) {
    if (!CellGiven(p_Cell, p_AreaId, __func__)) return LSIM_AREA_UNDECIDED;
    return CompareWcdma(__func__, p_Cell, p_Cell->u.tdd.v_Lac, p_Cell->u.tdd.v_CellId, p_AreaId);
}

uint8_t lsim19_04CheckLocInLteAreaId(const GnsCellInfoRecord* p_Cell, const LsimAreaId* p_AreaId) {
    if (!CellGiven(p_Cell, p_AreaId, __func__)) return LSIM_AREA_UNDECIDED;
    const uint16_t mask = p_AreaId->u.lte.v_ValidityMask;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "%s: Stored MCC:%u, MNC:%u, CellId:%u; Area MCC:%u, MNC:%u, CellId:%u, "
               "ValidityMask:%x",
               __func__, unsigned(p_Cell->v_Mcc), unsigned(p_Cell->v_Mnc),
               unsigned(p_Cell->u.lte.v_CellId), unsigned(p_AreaId->u.lte.v_Mcc),
               unsigned(p_AreaId->u.lte.v_Mnc), unsigned(p_AreaId->u.lte.v_CellId), unsigned(mask));
    if ((mask & LSIM_AREA_ID_MCC) == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Nothing to compare!: ValidityMask:%x", __func__,
                   unsigned(mask));
        return LSIM_AREA_UNDECIDED;
    }
    if (p_Cell->v_Mcc != p_AreaId->u.lte.v_Mcc) return LSIM_AREA_OUTSIDE;
    if ((mask & LSIM_AREA_ID_MNC) == 0) return LSIM_AREA_INSIDE;
    if (p_Cell->v_Mnc != p_AreaId->u.lte.v_Mnc) return LSIM_AREA_OUTSIDE;
    if ((mask & LSIM_AREA_ID_CELL) != 0 && p_Cell->u.lte.v_CellId != p_AreaId->u.lte.v_CellId)
        return LSIM_AREA_OUTSIDE;
    return LSIM_AREA_INSIDE;
}

uint8_t lsim19_05CheckLocInWlanAreaId(const GnsWlanRecord* p_Wlan, const LsimAreaId* p_AreaId) {
    if (p_Wlan == nullptr || p_AreaId == nullptr || p_Wlan->v_Present != 1u)
        return LSIM_AREA_UNDECIDED;
    const uint8_t* s = p_Wlan->a_ApMac;
    const uint8_t* a = p_AreaId->u.wlan.a_Mac;
    LSIM_TRACE(
        LBS_OSA_SEV_DEBUG,
        "%s: Stored MAC:%02X:%02X:%02X:%02X:%02X:%02X; Area MAC:%02X:%02X:%02X:%02X:%02X:%02X",
        __func__, s[0], s[1], s[2], s[3], s[4], s[5], a[0], a[1], a[2], a[3], a[4], a[5]);
    return memcmp(s, a, sizeof p_AreaId->u.wlan.a_Mac) == 0 ? LSIM_AREA_INSIDE : LSIM_AREA_OUTSIDE;
}

uint8_t lsim19_06CheckLocInAreaId(const LsimAreaIdSet* p_Set, const LsimMobInfo* p_MobInfo) {
    if (p_Set == nullptr || p_MobInfo == nullptr) return LSIM_AREA_UNDECIDED;
    const uint8_t flags = p_MobInfo->v_Flags;
    if ((flags & (LSIM_MOBINFO_FLAG_CELL | LSIM_MOBINFO_FLAG_WLAN)) == 0) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Mobile Info Mask is not set", __func__);
        return LSIM_AREA_UNDECIDED;
    }
    uint8_t result = LSIM_AREA_UNDECIDED;
    if (p_Set->p_AreaIds == nullptr) return result;
    for (uint8_t i = 0; i < p_Set->v_NumAreaIds; ++i) {
        const LsimAreaId& areaId = p_Set->p_AreaIds[i];
        if (areaId.v_Kind == LSIM_AREA_ID_WLAN) {
            if ((flags & LSIM_MOBINFO_FLAG_WLAN) == 0) continue;
            result = lsim19_05CheckLocInWlanAreaId(&p_MobInfo->v_Wlan, &areaId);
        } else if (areaId.v_Kind == LSIM_AREA_ID_GSM || areaId.v_Kind == LSIM_AREA_ID_WCDMA ||
                   areaId.v_Kind == LSIM_AREA_ID_LTE) {
            if ((flags & LSIM_MOBINFO_FLAG_CELL) == 0) continue;
            GnsCellInfoRecord cell;
            if (!lsim15_05GetDataSimCellularInfo(&cell)) {
                LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: No data SIM available!", __func__);
                return result;
            }
            result = CompareCell(cell, areaId, result);
        }
        if (result == LSIM_AREA_INSIDE) return result;
    }
    return result;
}

uint8_t lsim19_07CheckLocInAreaIdList(const LsimAreaIdSet* p_Sets, uint8_t count,
                                      const LsimMobInfo* p_MobInfo) {
    if (p_Sets == nullptr || p_MobInfo == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Empty AreaID/ LocationID information", __func__);
        return LSIM_AREA_UNDECIDED;
    }
    if (count == 0) return LSIM_AREA_OUTSIDE;
    uint8_t last = LSIM_AREA_OUTSIDE;
    bool border = false, within = false, deciding = false;
    for (uint8_t i = 0; i < count; ++i) {
        const uint32_t type = p_Sets[i].v_SetType;
        within |= type == LSIM_AREA_ID_SET_WITHIN;
        deciding |= type == LSIM_AREA_ID_SET_WITHIN_DECIDING;
        border |= type == LSIM_AREA_ID_SET_BORDER;
        if (!IsWithin(type)) continue;
        last = lsim19_06CheckLocInAreaId(&p_Sets[i], p_MobInfo);
        if (last == LSIM_AREA_INSIDE) {
            LSIM_TRACE(LBS_OSA_SEV_INFO,
                       "%s: K_LSIMASSIST_AREA_ID_WITHIN-->K_LSIMASSIST_POSITION_INSIDE", __func__);
            return LSIM_AREA_INSIDE;
        }
    }
    for (uint8_t i = 0; i < count; ++i) {
        if (p_Sets[i].v_SetType != LSIM_AREA_ID_SET_BORDER) continue;
        last = lsim19_06CheckLocInAreaId(&p_Sets[i], p_MobInfo);
        if (last == LSIM_AREA_INSIDE) {
            LSIM_TRACE(LBS_OSA_SEV_INFO,
                       "%s: K_LSIMASSIST_AREA_ID_BORDER-->K_LSIMASSIST_POSITION_INSIDE", __func__);
            return LSIM_AREA_UNDECIDED;
        }
    }
    if (deciding) return last;
    // Only one kind of set: being in none of them cannot tell inside from outside.
    if (border != within) return LSIM_AREA_UNDECIDED;
    return last;
}

const AgpsFsmStateRow* lsim19_24TriggerAreaIdEventCheck(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_CHECK_AREA_EVENT_REQ --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnmLsimTrigSessionMsg* p_Req =
        static_cast<const GnmLsimTrigSessionMsg*>(p_Obj->p_MsgData);
    if ((g_LsimUserConfig.u32_Capabilities & GNM_LSIM_CAP_SUPL_V2) == 0) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: SUPL v2.0 Not supported", __func__);
        return nullptr;
    }
    for (const LsimSuplContext& c : s_LsimupSupl) {
        if (c.v_Active == 0u || c.v_GnmSessionId != p_Req->v_SessionId ||
            c.v_SessionKind != p_Req->v_SessionType)
            continue;
        GnmLsimTrigSessionMsg* p_Cnf =
            static_cast<GnmLsimTrigSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigSessionMsg)));
        if (p_Cnf == nullptr) return nullptr;
        p_Cnf->v_SessionId = c.v_GnmSessionId;
        p_Cnf->v_SessionType = c.v_SessionKind;
        p_Cnf->v_Value =
            lsim19_07CheckLocInAreaIdList(c.p_AreaIdSets, c.v_NumAreaIdSets, &vg_LsimMobInfo);
        lsim0_07SendToGnm(GNM_LSIM_CHECK_AREA_EVENT_CNF, "GNM_LSIM_CHECK_AREA_EVENT_CNF", p_Cnf);
        return nullptr;
    }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Handle Not Found", __func__);
    return nullptr;
}
