// Cell-ID reference-position adapter: opens the database with LSIM's platform configuration,
// feeds it the positions LSIM sees for the serving cell of every SIM, and answers GNM's requests
// for an outside reference position from it. LSIM's thread alone runs it.
#include "lsim16cbrp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "PorticoMem.h"
#include "cbrp01Api.h"
#include "lsim01main.h"

uint8_t g_LsimCbrpInit = 0;

namespace {

constexpr uint16_t k_UnsolMinIntervalS = 5;
// The longest text of one database log line.
constexpr size_t k_CbrpLogMax = 979;
// Sources the database knows; a higher one counts as the last.
constexpr uint32_t k_MaxSource = 5;
constexpr uint32_t k_SourceCbrp = 3;
constexpr int32_t k_RefPosEnd = 255;
constexpr uint16_t k_NoAltitude = 0x7FFF;
constexpr uint8_t k_NoAltitudeUnc = 127;

int32_t SignedLatitude(uint32_t sign, uint32_t magnitude) {
    return int32_t(sign != 0 ? 0u - magnitude : magnitude);
}

// One position for the serving cell of every SIM in use.
void Feed(const char* p_Fn, uint32_t source, const CbrpPosition& pos) {
    for (const GnsCellInfoRecord& entry : vg_LsimMobInfo.a_Cells) {
        if (entry.v_SimId == LSIM_SIM_ID_NONE) continue;
        uint32_t cellType = 0;
        CbrpCellKey key;
        if (!lsim16_03GetValidCellInfo(&cellType, &key, &entry)) {
            LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: No valid cell Info found", p_Fn);
            continue;
        }
        cbrp_UpdateRefPos(source > k_MaxSource ? k_MaxSource : source, cellType, &key, &pos);
    }
}

// The fields the database keeps of a GAD position or a reference position.
template <typename Position>
CbrpPosition CbrpPositionOf(const Position& p) {
    CbrpPosition pos{};
    pos.v_3DFix = uint8_t(p.v_3DFix);
    pos.v_Latitude = SignedLatitude(p.v_LatSign, p.v_Latitude);
    pos.v_Longitude = p.v_Longitude;
    pos.v_UncertaintyCode = p.v_UncSemiMajor;
    pos.v_Confidence = p.v_Confidence;
    return pos;
}

}  // namespace

void cbrp_WriteLog(uint8_t level, const char* format, ...) {
    if (level != CBRP_LOG_ERROR && level != CBRP_LOG_WARNING && level != CBRP_LOG_INFO &&
        level != CBRP_LOG_DEBUG) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "CBRP:Unknown CBRP Trace %d", int(level));
        return;
    }
    char text[k_CbrpLogMax + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LSIM_TRACE(level, "CBRP:%s", text);
}

void lsim16_01CbrpInit(const char* p_NvDir) {
    LSIM_FN_ENTRY(__func__);
    if (g_LsimCbrpInit == 1) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Cbrp Already Initialized", __func__);
        LSIM_FN_EXIT(__func__);
        return;
    }
    const CbrpInitParams params{p_NvDir, CBRP_DEFAULT_MAX_ENTRIES};
    if (cbrp_Init(&params) == CBRP_SUCCESS) {
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s(Dir:%s,MaxEntries:%d)", __func__,
                   p_NvDir != nullptr ? p_NvDir : "", CBRP_DEFAULT_MAX_ENTRIES);
        g_LsimCbrpInit = 1;
        LsimGnmUnsolRegInd* p_Msg =
            static_cast<LsimGnmUnsolRegInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmUnsolRegInd)));
        if (p_Msg != nullptr) {
            p_Msg->v_Register = 1;
            p_Msg->v_MinIntervalS = k_UnsolMinIntervalS;
            lsim0_07SendToGnm(LSIM_GNM_UNSOL_UPDT_REG_IND, "LSIM_GNM_UNSOL_UPDT_REG_IND", p_Msg);
        }
    }
    LSIM_FN_EXIT(__func__);
}

void lsim16_02CbrpDeInit(void) {
    LSIM_FN_ENTRY(__func__);
    if (g_LsimCbrpInit == 1) {
        cbrp_DeInit();
        g_LsimCbrpInit = 0;
    }
    LSIM_FN_EXIT(__func__);
}

bool lsim16_03GetValidCellInfo(uint32_t* p_CellType, CbrpCellKey* p_Key,
                               const GnsCellInfoRecord* p_Entry) {
    LSIM_FN_ENTRY(__func__);
    if (p_CellType == nullptr || p_Key == nullptr || p_Entry == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Input Parameters!", __func__);
        LSIM_FN_EXIT(__func__);
        return false;
    }
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "%s : CellInfo %d, RegState %d CellInfoType %d", __func__,
               int(p_Entry->v_CellPresent), int(p_Entry->v_RegState), int(p_Entry->v_CellType));
    bool valid = p_Entry->v_CellPresent == 1;
    if (valid) {
        memset(p_Key, 0, sizeof *p_Key);
        p_Key->v_Mcc = p_Entry->v_Mcc;
        p_Key->v_Mnc = p_Entry->v_Mnc;
        switch (p_Entry->v_CellType) {
            case LSIM_CELL_TYPE_GSM:
                *p_CellType = CBRP_CELL_GSM;
                p_Key->v_LacOrCellId = p_Entry->u.gsm.v_Lac;
                p_Key->u.v_GsmCellId = p_Entry->u.gsm.v_CellId;
                break;
            case LSIM_CELL_TYPE_WCDMA_FDD:
                *p_CellType = CBRP_CELL_WCDMA;
                p_Key->v_LacOrCellId = p_Entry->u.fdd.v_Lac;
                p_Key->u.v_WcdmaCellId = p_Entry->u.fdd.v_CellId;
                break;
            case LSIM_CELL_TYPE_WCDMA_TDD:
                *p_CellType = CBRP_CELL_WCDMA;
                p_Key->v_LacOrCellId = p_Entry->u.tdd.v_Lac;
                p_Key->u.v_WcdmaCellId = p_Entry->u.tdd.v_CellId;
                break;
            case LSIM_CELL_TYPE_LTE:
                *p_CellType = CBRP_CELL_LTE;
                p_Key->v_LacOrCellId = p_Entry->u.lte.v_CellId;
                p_Key->u.lte.v_PhyCellId = p_Entry->u.lte.v_PhysCellId;
                p_Key->u.lte.v_Tac = p_Entry->u.lte.v_Tac;
                break;
            default:
                LSIM_TRACE(LBS_OSA_SEV_WARNING, "Unknown Cell type");
                valid = false;
                break;
        }
        // MCC or MNC 1: a simulated network, whose cells are anywhere.
        valid = valid && p_Entry->v_Mcc != 1 && p_Entry->v_Mnc != 1;
    }
    LSIM_FN_EXIT(__func__);
    return valid;
}

void lsim16_04CbrpUpdateGpsRefPos(uint32_t source, const GadPosition* p_Pos) {
    LSIM_FN_ENTRY(__func__);
    if (p_Pos == nullptr)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: No valid Position Data", __func__);
    else
        Feed(__func__, source, CbrpPositionOf(*p_Pos));
    LSIM_FN_EXIT(__func__);
}

void lsim16_05CbrpUpdateGnssRefPos(uint32_t source, const GnssRefPosition* p_Pos) {
    LSIM_FN_ENTRY(__func__);
    if (p_Pos == nullptr || p_Pos->v_Status == 1)
        LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: No valid Position Data", __func__);
    else
        Feed(__func__, source, CbrpPositionOf(*p_Pos));
    LSIM_FN_EXIT(__func__);
}

void lsim16_06GetCbrpRefPos(void) {
    LSIM_FN_ENTRY(__func__);
    CbrpPosition answer{};
    bool found = false;
    for (const GnsCellInfoRecord& entry : vg_LsimMobInfo.a_Cells) {
        if (entry.v_SimId == LSIM_SIM_ID_NONE) continue;
        uint32_t cellType = 0;
        CbrpCellKey key;
        if (!lsim16_03GetValidCellInfo(&cellType, &key, &entry)) continue;
        // Only the cell's own position: a network's or country's is too coarse to send.
        answer = CbrpPosition{};
        if (cbrp_GetRefPos(cellType, &key, &answer) == CBRP_SUCCESS && answer.v_NumUpdates != 0) {
            found = true;
            break;
        }
    }
    if (found) {
        LsimGnmRefPosInd* p_Msg =
            static_cast<LsimGnmRefPosInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmRefPosInd)));
        if (p_Msg != nullptr) {
            GnssRefPosition& p = p_Msg->position;
            p.v_Status = 0;
            p.v_3DFix = 0;
            p.v_Shape = GAD_SHAPE_CIRCLE;
            if (answer.v_Latitude <= 0) {
                p.v_LatSign = 1;
                p.v_Latitude = 0u - uint32_t(answer.v_Latitude);
            } else {
                p.v_LatSign = 0;
                p.v_Latitude = uint32_t(answer.v_Latitude);
            }
            p.v_Latitude &= 0x7FFFFFu;
            p.v_Longitude = answer.v_Longitude;
            p.v_Altitude = k_NoAltitude;
            p.v_UncSemiMajor = answer.v_UncertaintyCode;
            p.v_UncSemiMinor = answer.v_UncertaintyCode;
            p.v_Orientation = 0;
            p.v_AltDirection = GAD_ALT_DIR_NONE;
            p.v_AltUnc = k_NoAltitudeUnc;
            p.v_Confidence = answer.v_Confidence;
            p.v_IncludedAngle = 0;
            p.v_OffsetAngle = 0;
            p.v_InnerRadius = -1;
            p_Msg->v_Source = k_SourceCbrp;
            p_Msg->v_End = k_RefPosEnd;
            lsim0_07SendToGnm(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND,
                              "LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND", p_Msg);
        }
    }
    LSIM_FN_EXIT(__func__);
}

const AgpsFsmStateRow* lsim16_07HandleCbrpPosUpdt(AgpsFsmObject* p_Obj) {
    LSIM_FN_ENTRY(__func__);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "GNM_LSIM_UNSOL_POS_UPDT_IND GNM-->LSIM");
    if (p_Obj != nullptr && p_Obj->p_MsgData != nullptr)
        lsim16_05CbrpUpdateGnssRefPos(
            4u, &static_cast<const GnmLsimUnsolPosInd*>(p_Obj->p_MsgData)->position);
    LSIM_FN_EXIT(__func__);
    return nullptr;
}
