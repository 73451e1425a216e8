// Mobile and WLAN information: the clients' registration and records, the cell records per SIM,
// the report of a change of the data SIM's serving cell to GNM, and the readers other LSIM
// services use.
#include "lsim15mobinfo.h"

#include <algorithm>
#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim13config.h"
#include "lsim17siminfo.h"

LsimMobInfo vg_LsimMobInfo;
std::atomic<GnsMobInfoCallback> vg_GnsCellInfoCallback{nullptr};
std::atomic<GnsMobInfoCallback> vg_GnsWirelessInfoCallback{nullptr};

namespace {

bool KnownCellType(uint32_t type) {
    return type >= LSIM_CELL_TYPE_GSM && type <= LSIM_CELL_TYPE_LTE;
}

// Whether a new serving cell differs from the stored one in what identifies it.
bool CellChanged(const GnsCellInfoRecord& stored, const GnsCellInfoRecord& fresh) {
    if (!KnownCellType(fresh.v_CellType)) return false;
    if (stored.v_CellType != fresh.v_CellType) return true;
    if (stored.v_Mcc != fresh.v_Mcc || stored.v_Mnc != fresh.v_Mnc) return true;
    switch (fresh.v_CellType) {
        case LSIM_CELL_TYPE_GSM:
            return stored.u.gsm.v_CellId != fresh.u.gsm.v_CellId;
        case LSIM_CELL_TYPE_WCDMA_FDD:
            return stored.u.fdd.v_CellId != fresh.u.fdd.v_CellId;
        case LSIM_CELL_TYPE_WCDMA_TDD:
            return stored.u.tdd.v_CellId != fresh.u.tdd.v_CellId;
        default:
            return stored.u.lte.v_CellId != fresh.u.lte.v_CellId ||
                   stored.u.lte.v_PhysCellId != fresh.u.lte.v_PhysCellId;
    }
}

void TraceGsm(const GnsCellInfoRecord& c) {
    const GnsGsmCell& g = c.u.gsm;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "GSM: MCC %u MNC %u LAC %u CellId %u TA %u Neighbours %u",
               unsigned(c.v_Mcc), unsigned(c.v_Mnc), unsigned(g.v_Lac), unsigned(g.v_CellId),
               unsigned(g.v_TimingAdvance), unsigned(g.v_NumNeighbours));
    const uint32_t n = std::min<uint32_t>(g.v_NumNeighbours, LSIM_GSM_MAX_NEIGHBOURS);
    for (uint32_t i = 0; i < n; ++i)
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "GSM NB[%u]: ARFCN %u BSIC %u RxLev %u", unsigned(i),
                   unsigned(g.a_Neighbours[i].v_Arfcn), unsigned(g.a_Neighbours[i].v_Bsic),
                   unsigned(g.a_Neighbours[i].v_RxLev));
}

void TraceFdd(const GnsCellInfoRecord& c) {
    const GnsWcdmaFddCell& f = c.u.fdd;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "WCDMA FDD: MCC %u MNC %u LAC %u CellId %u UARFCN DL %u UL %u SC %u Freqs %u",
               unsigned(c.v_Mcc), unsigned(c.v_Mnc), unsigned(f.v_Lac), unsigned(f.v_CellId),
               unsigned(f.v_UarfcnDl), unsigned(f.v_UarfcnUl), unsigned(f.v_ScramblingCode),
               unsigned(f.v_NumFreqs));
    const uint32_t nf = std::min<uint32_t>(f.v_NumFreqs, LSIM_FDD_MAX_FREQS);
    for (uint32_t i = 0; i < nf; ++i) {
        const GnsFddFreqMeas& m = f.a_Freqs[i];
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "FDD Freq[%u]: UARFCN DL %u UL %u RSSI %u Cells %u",
                   unsigned(i), unsigned(m.v_UarfcnDl), unsigned(m.v_UarfcnUl),
                   unsigned(m.v_CarrierRssi), unsigned(m.v_NumCells));
        const uint32_t nc = std::min<uint32_t>(m.v_NumCells, LSIM_UMTS_MAX_CELLS);
        for (uint32_t j = 0; j < nc; ++j)
            LSIM_TRACE(LBS_OSA_SEV_DEBUG,
                       "FDD Cell[%u][%u]: CellId %u SC %u EcNo %u RSCP %u PathLoss %u", unsigned(i),
                       unsigned(j), unsigned(m.a_Cells[j].v_CellId),
                       unsigned(m.a_Cells[j].v_ScramblingCode), unsigned(m.a_Cells[j].v_EcNo),
                       unsigned(m.a_Cells[j].v_Rscp), unsigned(m.a_Cells[j].v_PathLoss));
    }
}

void TraceTdd(const GnsCellInfoRecord& c) {
    const GnsWcdmaTddCell& t = c.u.tdd;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "WCDMA TDD: MCC %u MNC %u LAC %u CellId %u UARFCN %u CellParamId %u Freqs %u",
               unsigned(c.v_Mcc), unsigned(c.v_Mnc), unsigned(t.v_Lac), unsigned(t.v_CellId),
               unsigned(t.v_Uarfcn), unsigned(t.v_CellParamId), unsigned(t.v_NumFreqs));
    const uint32_t nf = std::min<uint32_t>(t.v_NumFreqs, LSIM_TDD_MAX_FREQS);
    for (uint32_t i = 0; i < nf; ++i) {
        const GnsTddFreqMeas& m = t.a_Freqs[i];
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, "TDD Freq[%u]: UARFCN %u RSSI %u Cells %u", unsigned(i),
                   unsigned(m.v_Uarfcn), unsigned(m.v_CarrierRssi), unsigned(m.v_NumCells));
        const uint32_t nc = std::min<uint32_t>(m.v_NumCells, LSIM_UMTS_MAX_CELLS);
        for (uint32_t j = 0; j < nc; ++j) {
            const GnsTddCellMeas& cell = m.a_Cells[j];
            LSIM_TRACE(LBS_OSA_SEV_DEBUG,
                       "TDD Cell[%u][%u]: CellId %u CellParamId %u TGSN %u RSCP %u PathLoss %u",
                       unsigned(i), unsigned(j), unsigned(cell.v_CellId),
                       unsigned(cell.v_CellParamId), unsigned(cell.v_Tgsn), unsigned(cell.v_Rscp),
                       unsigned(cell.v_PathLoss));
            const uint32_t nl = std::min<uint32_t>(cell.v_NumListBytes, LSIM_TDD_MAX_LIST_BYTES);
            for (uint32_t k = 0; k < nl; ++k)
                LSIM_TRACE(LBS_OSA_SEV_DEBUG, "TDD List[%u][%u][%u]: %u", unsigned(i), unsigned(j),
                           unsigned(k), unsigned(cell.a_List[k]));
        }
    }
}

void TraceLte(const GnsCellInfoRecord& c) {
    const GnsLteCell& l = c.u.lte;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "LTE: MCC %u MNC %u CellId %u PCI %u TAC %u RSRP %u RSRQ %u EARFCN %u TA %u "
               "Neighbours %u",
               unsigned(c.v_Mcc), unsigned(c.v_Mnc), unsigned(l.v_CellId), unsigned(l.v_PhysCellId),
               unsigned(l.v_Tac), unsigned(l.v_Rsrp), unsigned(l.v_Rsrq), unsigned(l.v_Earfcn),
               unsigned(l.v_TimingAdvance), unsigned(l.v_NumNeighbours));
    const uint32_t n = std::min<uint32_t>(l.v_NumNeighbours, LSIM_LTE_MAX_NEIGHBOURS);
    for (uint32_t i = 0; i < n; ++i) {
        const GnsLteNeighbour& nb = l.a_Neighbours[i];
        LSIM_TRACE(LBS_OSA_SEV_DEBUG,
                   "LTE NB[%u]: MCC %u MNC %u CellId %u PCI %u RSRP %u RSRQ %u TAC %u EARFCN %u",
                   unsigned(i), unsigned(nb.v_Mcc), unsigned(nb.v_Mnc), unsigned(nb.v_CellId),
                   unsigned(nb.v_PhysCellId), unsigned(nb.v_Rsrp), unsigned(nb.v_Rsrq),
                   unsigned(nb.v_Tac), unsigned(nb.v_Earfcn));
    }
}

void TraceCell(const GnsCellInfoRecord& c) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "SimId %u CellType %u RegState %u CellPresent %u",
               unsigned(c.v_SimId), unsigned(c.v_CellType), unsigned(c.v_RegState),
               unsigned(c.v_CellPresent));
    switch (c.v_CellType) {
        case LSIM_CELL_TYPE_GSM:
            TraceGsm(c);
            break;
        case LSIM_CELL_TYPE_WCDMA_FDD:
            TraceFdd(c);
            break;
        case LSIM_CELL_TYPE_WCDMA_TDD:
            TraceTdd(c);
            break;
        case LSIM_CELL_TYPE_LTE:
            TraceLte(c);
            break;
        default:
            LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Cell Type Not Set", "lsim15_12HandleMobileInfo");
    }
}

void TraceWlan(const GnsWlanRecord& w) {
    const uint8_t* m = w.a_ApMac;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "WLAN AP MAC %02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2],
               m[3], m[4], m[5]);
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "WLAN AP TxPower %d AntennaGain %d SNR %d SNRDelta %u DeviceType %u RSS %d "
               "RSSDelta %u ChannelFreq %u",
               int(w.v_ApTxPower), int(w.v_ApAntennaGain), int(w.v_ApSnr), unsigned(w.v_ApSnrDelta),
               unsigned(w.v_ApDeviceType), int(w.v_ApSignalStrength),
               unsigned(w.v_ApSignalStrengthDelta), unsigned(w.v_ApChannelFrequency));
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "WLAN AP RTD %u Units %u Accuracy %u",
               unsigned(w.v_ApRoundTripDelay), unsigned(w.v_ApRoundTripUnits),
               unsigned(w.v_ApRoundTripAccuracy));
    // The SSID fills its field without a terminator when it is 32 bytes long.
    const void* zero = memchr(w.a_ApSsid, 0, LSIM_WLAN_SSID_BYTES);
    const int ssidLen = zero != nullptr ? int(static_cast<const uint8_t*>(zero) - w.a_ApSsid)
                                        : int(LSIM_WLAN_SSID_BYTES);
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "WLAN AP SSID %.*s OperatingClass %u PhyType %u", ssidLen,
               reinterpret_cast<const char*>(w.a_ApSsid), unsigned(w.v_ApOperatingClass),
               unsigned(w.v_ApPhyType));
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "WLAN AP Lat %lld (res %u) Lon %lld (res %u) Alt %u (type %u res %u) Datum %u",
               static_cast<long long>(w.v_ApLatitude), unsigned(w.v_ApLatitudeResolution),
               static_cast<long long>(w.v_ApLongitude), unsigned(w.v_ApLongitudeResolution),
               unsigned(w.v_ApAltitude), unsigned(w.v_ApAltitudeType),
               unsigned(w.v_ApAltitudeResolution), unsigned(w.v_ApDatum));
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "WLAN AP LocationDescription %u LocationAccuracy %u",
               unsigned(w.v_ApLocationDescription), unsigned(w.v_ApLocationAccuracy));
    const uint8_t* s = w.a_SetMac;
    LSIM_TRACE(LBS_OSA_SEV_DEBUG,
               "WLAN SET TxPower %d AntennaGain %d SNR %d SNRDelta %u RSS %d RSSDelta %u "
               "MAC %02x:%02x:%02x:%02x:%02x:%02x",
               int(w.v_SetTxPower), int(w.v_SetAntennaGain), int(w.v_SetSnr),
               unsigned(w.v_SetSnrDelta), int(w.v_SetSignalStrength),
               unsigned(w.v_SetSignalStrengthDelta), s[0], s[1], s[2], s[3], s[4], s[5]);
}

void StoreCell(const GnsCellInfoRecord& fresh) {
    const char* const fn = "lsim15_12HandleMobileInfo";
    if (fresh.v_SimId == LSIM_SIM_ID_NONE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Sim Id provided with Mobile Information!!",
                   fn);
        return;
    }
    GnsCellInfoRecord* p_Slot = nullptr;
    for (GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells)
        if (c.v_SimId == fresh.v_SimId) {
            p_Slot = &c;
            break;
        }
    if (p_Slot == nullptr)
        for (GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells)
            if (c.v_SimId == LSIM_SIM_ID_NONE) {
                p_Slot = &c;
                break;
            }
    if (p_Slot == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Incorrect Sim Id!!", fn);
        return;
    }
    // Only a slot already held for the data SIM has a serving cell to compare with; a free
    // slot (SIM id 255) is claimed by the store below without a report.
    if (p_Slot->v_SimId == fresh.v_SimId && fresh.v_SimId == lsim17_11GetDataSimId() &&
        CellChanged(*p_Slot, fresh)) {
        AgpsFsmMsgHdr* p_Msg =
            static_cast<AgpsFsmMsgHdr*>(PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr)));
        if (p_Msg != nullptr)
            lsim0_07SendToGnm(LSIM_GNM_CELL_CHANGE_IND, "LSIM_GNM_CELL_CHANGE_IND", p_Msg);
    }
    *p_Slot = fresh;
    if (p_Slot->v_CellPresent == 1u)
        vg_LsimMobInfo.v_Flags |= LSIM_MOBINFO_FLAG_CELL;
    else
        vg_LsimMobInfo.v_Flags &= uint8_t(~LSIM_MOBINFO_FLAG_CELL);
    TraceCell(*p_Slot);
}

void StoreWlan(const GnsWlanRecord& w) {
    vg_LsimMobInfo.v_Wlan = w;
    if (w.v_Present == 1u)
        vg_LsimMobInfo.v_Flags |= LSIM_MOBINFO_FLAG_WLAN;
    else
        vg_LsimMobInfo.v_Flags &= uint8_t(~LSIM_MOBINFO_FLAG_WLAN);
    if (w.v_NetworkType == LSIM_WLAN_TYPE_WIMAX) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "WIMAX not yet supported");
        vg_LsimMobInfo.v_Flags &= uint8_t(~LSIM_MOBINFO_FLAG_WLAN);
    } else if (w.v_NetworkType == LSIM_WLAN_TYPE_WLAN && w.v_Present == 1u) {
        TraceWlan(w);
    }
}

void SendCiReq(uint32_t mask) {
    GnsCiInfoReq req{};
    req.v_Mask = mask;
    req.v_SimId = LSIM_SIM_ID_NONE;
    GNS_ExecuteCiCb(E_gnsCI_INFO_REQ, sizeof req, &req);
}

void SendWlReq(uint32_t value) {
    GNS_ExecuteWlCb(E_gnsWL_INFO_REQ, sizeof value, &value);
}

uint32_t WlanAskValue() {
    return (g_LsimUserConfig.u32_Capabilities & GNM_LSIM_CAP_SUPL_V2) != 0u ? LSIM_WL_REQ_SUPL_V2
                                                                            : 0u;
}

uint8_t RegisterClient(std::atomic<GnsMobInfoCallback>& slot, GnsMobInfoCallback p_Callback,
                       uint32_t kind, const char* fn) {
    lsim0_12GnsRegister(slot, p_Callback, fn);
    if (p_Callback == nullptr) return 1;
    LsimGnsCall call{};
    GnsLsimRegMobInfoInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimRegMobInfoInd, 1);
    if (p_Msg != nullptr) p_Msg->v_Kind = kind;
    return lsim0_11GnsPost(&call, GNS_LSIM_REG_MOBINFO_IND);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client calls (caller's thread)

uint8_t GNS_CellInfoInitialize(GnsMobInfoCallback p_Callback) {
    return RegisterClient(vg_GnsCellInfoCallback, p_Callback, LSIM_MOBINFO_KIND_CELL, __func__);
}

uint8_t GNS_WlInitialize(GnsMobInfoCallback p_Callback) {
    return RegisterClient(vg_GnsWirelessInfoCallback, p_Callback, LSIM_MOBINFO_KIND_WLAN, __func__);
}

uint8_t GNS_CellInfo(const GnsCellInfoRecord* p_Cell, uint8_t simId) {
    if (vg_GnsCellInfoCallback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_CI, __func__, LBS_OSA_SEV_WARNING);
        return GNS_INFO_NOT_REGISTERED;
    }
    if (p_Cell == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s:Invalid data for Cell Info", __func__);
        return GNS_INFO_NO_DATA;
    }
    LsimGnsCall call{};
    GnsLsimMobileInfoInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimMobileInfoInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Cell = *p_Cell;
        p_Msg->v_Cell.v_SimId = simId;
        p_Msg->v_Kind = LSIM_MOBINFO_KIND_CELL;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_MOBILE_INFO_IND);
    return GNS_INFO_POSTED;
}

uint8_t GNS_WlNwInfo(const GnsWlanRecord* p_Wlan) {
    if (vg_GnsWirelessInfoCallback.load() == nullptr) {
        lsim0_13TraceNotRegistered(LSIM_GNS_CLIENT_WL, __func__, LBS_OSA_SEV_WARNING);
        return GNS_INFO_NOT_REGISTERED;
    }
    if (p_Wlan == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s:Invalid data for WLInfo", __func__);
        return GNS_INFO_NO_DATA;
    }
    LsimGnsCall call{};
    GnsLsimMobileInfoInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimMobileInfoInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Wlan = *p_Wlan;
        p_Msg->v_Kind = LSIM_MOBINFO_KIND_WLAN;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_MOBILE_INFO_IND);
    return GNS_INFO_POSTED;
}

void GNS_ExecuteCiCb(uint32_t event, uint32_t length, void* p_Data) {
    lsim0_14GnsRaise(vg_GnsCellInfoCallback, LSIM_GNS_CLIENT_CI, __func__, event, length, p_Data);
}

void GNS_ExecuteWlCb(uint32_t event, uint32_t length, void* p_Data) {
    lsim0_14GnsRaise(vg_GnsWirelessInfoCallback, LSIM_GNS_CLIENT_WL, __func__, event, length,
                     p_Data);
}

// ---------------------------------------------------------------------------------------------
// LSIM side

void lsim15_21InitMobileInfo(void) {
    memset(&vg_LsimMobInfo, 0, sizeof vg_LsimMobInfo);
    for (GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells) c.v_SimId = LSIM_SIM_ID_NONE;
}

void lsim15_22DeInitMobileInfo(void) {
    vg_GnsCellInfoCallback.store(nullptr);
    vg_GnsWirelessInfoCallback.store(nullptr);
}

void lsim15_02SendMobileInfoReq(uint32_t cellMask, uint32_t wlanValue) {
    const bool neither = cellMask == 0u && wlanValue == 0u;
    if ((cellMask != 0u || neither) && vg_GnsCellInfoCallback.load() != nullptr)
        SendCiReq(cellMask);
    if ((wlanValue != 0u || neither) && vg_GnsWirelessInfoCallback.load() != nullptr)
        SendWlReq(wlanValue);
}

void lsim15_03LsimupMobileInfoReq(void) {
    lsim15_02SendMobileInfoReq(LSIM_CI_REQ_ALL_CELLS, WlanAskValue());
}

const AgpsFsmStateRow* lsim15_11HandleRegMobileInfo(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_REG_MOBINFO_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimRegMobInfoInd* p_Msg = static_cast<const GnsLsimRegMobInfoInd*>(p_Obj->p_MsgData);
    if (p_Msg->v_Kind == LSIM_MOBINFO_KIND_CELL)
        lsim15_02SendMobileInfoReq(LSIM_CI_REQ_ALL_CELLS, 0u);
    else if (p_Msg->v_Kind == LSIM_MOBINFO_KIND_WLAN)
        lsim15_02SendMobileInfoReq(0u, WlanAskValue());
    else
        lsim15_02SendMobileInfoReq(0u, 0u);
    return nullptr;
}

const AgpsFsmStateRow* lsim15_12HandleMobileInfo(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_MOBILE_INFO_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    const GnsLsimMobileInfoInd* p_Msg = static_cast<const GnsLsimMobileInfoInd*>(p_Obj->p_MsgData);
    if (p_Msg->v_Kind == LSIM_MOBINFO_KIND_CELL) {
        StoreCell(p_Msg->v_Cell);
    } else if (p_Msg->v_Kind == LSIM_MOBINFO_KIND_WLAN) {
        StoreWlan(p_Msg->v_Wlan);
    } else {
        memset(&vg_LsimMobInfo, 0, sizeof vg_LsimMobInfo);
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "Unknown Mobile Information received");
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Readers

bool lsim15_04IsSimulatedNetwork(void) {
    if ((vg_LsimMobInfo.v_Flags & LSIM_MOBINFO_FLAG_CELL) == 0u) return false;
    for (const GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells)
        if (c.v_CellPresent == 1u && KnownCellType(c.v_CellType) && c.v_Mcc == 1u && c.v_Mnc == 1u)
            return true;
    return false;
}

bool lsim15_05GetDataSimCellularInfo(GnsCellInfoRecord* p_Out) {
    const uint8_t dataSim = lsim17_11GetDataSimId();
    if (dataSim == LSIM_SIM_ID_NONE) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Data SIM Not Selected", __func__);
        return false;
    }
    for (const GnsCellInfoRecord& c : vg_LsimMobInfo.a_Cells)
        if (c.v_SimId == dataSim) {
            if (p_Out != nullptr) *p_Out = c;
            return true;
        }
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Error while Getting SIM Info", __func__);
    return false;
}
