#pragma once
// The area-id event check: whether the stored serving cell and WLAN access point lie inside the
// area-id sets of a SUPL session.
#include <cstdint>

#include "lsim15mobinfo.h"

// Kinds of an area id.
enum {
    LSIM_AREA_ID_GSM = 0,
    LSIM_AREA_ID_WCDMA = 1,
    LSIM_AREA_ID_LTE = 3,
    LSIM_AREA_ID_WLAN = 4,
};

// Validity-mask bits of a cellular area id.
enum {
    LSIM_AREA_ID_MCC = 0x1,
    LSIM_AREA_ID_MNC = 0x2,
    LSIM_AREA_ID_LAC = 0x4,
    LSIM_AREA_ID_CELL = 0x8,
};

typedef struct LsimAreaId {
    uint32_t v_Kind;
    union {
        struct {
            uint16_t v_Mcc, v_Mnc, v_Lac, v_CellId, v_ValidityMask;
        } gsm;
        struct {
            uint16_t v_Mcc, v_Mnc, v_Lac;
            uint32_t v_CellId;
            uint16_t v_ValidityMask;
        } wcdma;
        struct {
            uint16_t v_Mcc, v_Mnc;
            uint32_t v_CellId;
            uint16_t v_ValidityMask;
        } lte;
        struct {
            uint8_t a_Mac[6];
        } wlan;
    } u;
} LsimAreaId;

// Set types: a border set, and two kinds of within sets (the second also decides the final rule
// of the list check). Other values take part in no comparison.
enum {
    LSIM_AREA_ID_SET_BORDER = 0,
    LSIM_AREA_ID_SET_WITHIN = 1,
    LSIM_AREA_ID_SET_WITHIN_DECIDING = 3,
};

typedef struct LsimAreaIdSet {
    uint32_t v_SetType;
    LsimAreaId* p_AreaIds;
    uint8_t v_NumAreaIds;
} LsimAreaIdSet;

// Check results, sent as the position status.
enum {
    LSIM_AREA_INSIDE = 0,
    LSIM_AREA_OUTSIDE = 1,
    LSIM_AREA_UNDECIDED = 2,
};

// The list of a session against the mobile information.
uint8_t lsim19_07CheckLocInAreaIdList(const LsimAreaIdSet* p_Sets, uint8_t count,
                                      const LsimMobInfo* p_MobInfo);
// One set against the mobile information.
uint8_t lsim19_06CheckLocInAreaId(const LsimAreaIdSet* p_Set, const LsimMobInfo* p_MobInfo);
// The comparisons of one area id with the stored cell (null: no cell) or WLAN record.
uint8_t lsim19_01CheckLocInGsmAreaId(const GnsCellInfoRecord* p_Cell, const LsimAreaId* p_AreaId);
uint8_t lsim19_02CheckLocInWcdmaFddAreaId(const GnsCellInfoRecord* p_Cell,
                                          const LsimAreaId* p_AreaId);
uint8_t lsim19_03CheckLocInWcdmaTddAreaId(const GnsCellInfoRecord* p_Cell,
                                          const LsimAreaId* p_AreaId);
uint8_t lsim19_04CheckLocInLteAreaId(const GnsCellInfoRecord* p_Cell, const LsimAreaId* p_AreaId);
uint8_t lsim19_05CheckLocInWlanAreaId(const GnsWlanRecord* p_Wlan, const LsimAreaId* p_AreaId);
