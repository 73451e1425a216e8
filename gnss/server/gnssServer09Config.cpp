// Configuration wire records and their conversion, used by the configuration commands, and
// GNM's answer to a configuration read.
#include "gnssServer09Config.h"

#include <stdlib.h>
#include <string.h>

#include "HalLittleEndian.h"
#include "PorticoMem.h"
#include "agpscodec.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

namespace {

// Offsets of the user configuration wire record.
enum {
    W_CFG_CHANGE = 0,
    W_CFG_MASK = 4,
    W_SECTIONS = 8,
    W_TTFF = 12,
    W_POWER = 13,
    W_SENS_MODE = 14,
    W_COLD_START = 15,
    W_CONSTELLATIONS = 16,  // six rows of 8 bytes, 5 used
    W_SUPL_MASK = 64,
    W_SUPL_CHANGE = 68,
    W_SUPL_SET = 72,
    W_POS_METHOD = 76,
    W_MIN_INTERVAL = 80,
    W_MAX_INTERVAL = 84,
    W_SIM_SLP = 88,   // 4 x 268
    W_SIM_WL = 1160,  // 4 x 257
    W_WLAN_SLP = 2188,
    W_WLAN_WL = 2456,
    W_UT2 = 2713,
    W_UT3 = 2714,
    W_CP_MASK = 2716,
    W_CP_CHANGE = 2720,
    W_SENSORS = 2724,    // 5 bytes
    W_POS_READY = 2732,  // 3 x u16
    W_NOTIF_TIMEOUT = 2740,
    W_EARLIEST_YEAR = 2742,
};
const uint32_t k_WireRow = 8;
const uint32_t k_WireWhiteList = 257;

// Offsets inside a wire SLP entry.
enum { S_SIM = 0, S_ADDRESS = 1, S_TYPE = 260, S_LENGTH = 264, S_PORT = 266 };

// Offsets of the platform wire record, which has the layout of the request.
enum {
    P_MASK = 0,
    P_MSA = 4,
    P_MSB = 18,
    P_CACHE = 32,
    P_NV_DIR = 36,
    P_CALIB_DIR = 280,
    P_LOG_DIR = 524,
    P_BAUD = 768,
    P_DEVICE = 772,
    P_SLEEP = 1012,
};

// A wire SLP entry as the user configuration takes it: the length is that of the address up to
// its first zero byte. False when the address has none within its 256 bytes.
bool UserSlpFromWire(const uint8_t* w, GnmSlpAddrEntry* out) {
    const void* end = memchr(w + S_ADDRESS, 0, sizeof out->a_Address);
    out->u8_SimId = w[S_SIM];
    out->u32_AddressType = Hal_LoadLe32(w + S_TYPE);
    out->u16_Port = Hal_LoadLe16(w + S_PORT);
    if (end == nullptr) return false;
    const size_t len = size_t(static_cast<const uint8_t*>(end) - (w + S_ADDRESS));
    out->u8_AddressLength = uint8_t(len);
    memcpy(out->a_Address, w + S_ADDRESS, len);
    return true;
}

void SlpToWire(const GnmSlpAddrEntry& in, uint8_t* w) {
    w[S_SIM] = in.u8_SimId;
    memcpy(w + S_ADDRESS, in.a_Address, sizeof in.a_Address);
    Hal_StoreLe32(w + S_TYPE, in.u32_AddressType);
    w[S_LENGTH] = in.u8_AddressLength;
    Hal_StoreLe16(w + S_PORT, in.u16_Port);
}

// The first text of a white list as the socket carries it: a 256-byte text that becomes the
// entry's first address.
bool WhiteListFromWire(const uint8_t* w, GnmEslpAddrList* out) {
    out->u8_SimId = w[0];
    char* text = static_cast<char*>(PORTICO_CALLOC(1, 257));
    if (text == nullptr) return false;
    memcpy(text, w + 1, 256);
    out->ap_Addresses[0] = text;
    return true;
}

void AidMaskFromWire(const uint8_t* w, GnmAidRequestMask* out) {
    out->u8_Common = w[0];
    for (uint32_t i = 0; i < 6; ++i) out->a_Items[i] = Hal_LoadLe16(w + 2 + 2 * i);
}

void AidMaskToWire(const GnmAidRequestMask& in, uint8_t* w) {
    w[0] = in.u8_Common;
    for (uint32_t i = 0; i < 6; ++i) Hal_StoreLe16(w + 2 + 2 * i, in.a_Items[i]);
}

void ModTraceFromWire(const uint8_t* w, GnmTraceModuleCfg* out) {
    const uint32_t module = Hal_LoadLe32(w);
    // A number beyond one byte stays out of range rather than naming another module.
    out->u8_Module = module > 0xFF ? 0xFF : uint8_t(module);
    out->u8_Destination = w[4];
    out->u16_FileSize = Hal_LoadLe16(w + 6);
    out->u8_Severity = w[8];
}

const char* const k_Fn = "gnssServer09_00ConfigReadCb";

}  // namespace

uint32_t gnssServer09_20UserWireToReq(const uint8_t* w, GnmUserCfgReq* q) {
    memset(q, 0, sizeof *q);
    q->u32_ConfigChangeMask = Hal_LoadLe32(w + W_CFG_CHANGE);
    q->u32_ConfigMask = Hal_LoadLe32(w + W_CFG_MASK);
    q->u32_SectionMask = Hal_LoadLe32(w + W_SECTIONS);
    q->u32_SensitivityTtff = w[W_TTFF];
    q->u32_PowerPref = w[W_POWER];
    q->u32_SensitivityMode = w[W_SENS_MODE];
    q->u32_ColdStartMode = w[W_COLD_START];
    q->u16_NotificationTimeout = Hal_LoadLe16(w + W_NOTIF_TIMEOUT);
    q->u16_EarliestYear = Hal_LoadLe16(w + W_EARLIEST_YEAR);
    for (uint32_t row = 0; row < GNM_USR_NUM_CONSTELLATIONS; ++row)
        memcpy(q->a_Constellations[row], w + W_CONSTELLATIONS + k_WireRow * row,
               GNM_USR_CONSTELLATION_SWITCHES);
    q->u32_SuplMask = Hal_LoadLe32(w + W_SUPL_MASK);
    q->u32_SuplChangeMask = Hal_LoadLe32(w + W_SUPL_CHANGE);
    q->u32_SuplSetMask = Hal_LoadLe32(w + W_SUPL_SET);
    q->u32_SuplPrefPosMethod = w[W_POS_METHOD];
    q->u32_SuplMinReportInterval = Hal_LoadLe32(w + W_MIN_INTERVAL);
    q->u32_SuplMaxReportInterval = Hal_LoadLe32(w + W_MAX_INTERVAL);
    q->u8_SuplUt2 = w[W_UT2];
    q->u8_SuplUt3 = w[W_UT3];

    // An address GNM takes must fit its record with its end.
    const bool supl = (q->u32_SectionMask & GNM_USR_SECTION_SUPL) != 0;
    const bool simSlpTaken = supl && (q->u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_SLP) != 0;
    const bool wlanSlpTaken = supl && (q->u32_SuplSetMask & GNM_USR_SUPL_SET_WLAN_SLP) != 0;
    bool fits = true;
    for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
        fits &= UserSlpFromWire(w + W_SIM_SLP + GNSS_WIRE_SLP_SIZE * i, &q->a_SimSlp[i]) ||
                !simSlpTaken;
    fits &= UserSlpFromWire(w + W_WLAN_SLP, &q->wlanSlp) || !wlanSlpTaken;
    if (!fits) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : SLP address without its end, refused",
                     "gnssServer09_10SetUserConfig");
        return 1;
    }

    bool allocated = true;
    for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
        allocated =
            allocated && WhiteListFromWire(w + W_SIM_WL + k_WireWhiteList * i, &q->a_SimEslp[i]);
    allocated = allocated && WhiteListFromWire(w + W_WLAN_WL, &q->wlanEslp);
    if (!allocated) {
        gnssServer09_21ReleaseUserCfgReq(q);
        return 6;
    }

    q->u32_CpMask = Hal_LoadLe32(w + W_CP_MASK);
    q->u32_CpChangeMask = Hal_LoadLe32(w + W_CP_CHANGE);
    memcpy(q->a_SensorAiding, w + W_SENSORS, 5);
    for (uint32_t i = 0; i < 3; ++i) q->a_PosReady[i] = Hal_LoadLe16(w + W_POS_READY + 2 * i);
    return 0;
}

void gnssServer09_21ReleaseUserCfgReq(GnmUserCfgReq* p_Req) {
    auto release = [](GnmEslpAddrList& l) {
        for (const char*& a : l.ap_Addresses) {
            free(const_cast<char*>(a));
            a = nullptr;
        }
    };
    for (GnmEslpAddrList& l : p_Req->a_SimEslp) release(l);
    release(p_Req->wlanEslp);
}

void gnssServer09_22PltfmWireToReq(const uint8_t* w, GnmPltfmConfigReq* q) {
    memset(q, 0, sizeof *q);
    q->u32_Mask = Hal_LoadLe32(w + P_MASK);
    AidMaskFromWire(w + P_MSA, &q->msa);
    AidMaskFromWire(w + P_MSB, &q->msb);
    q->u32_PosCacheMaxSize = Hal_LoadLe32(w + P_CACHE);
    q->u32_SleepTimeout = Hal_LoadLe32(w + P_SLEEP);
    if (q->u32_Mask & GNM_PLTFM_NV_DIR) memcpy(q->a_NvDir, w + P_NV_DIR, sizeof q->a_NvDir);
    if (q->u32_Mask & GNM_PLTFM_CALIB_DIR)
        memcpy(q->a_CalibDir, w + P_CALIB_DIR, sizeof q->a_CalibDir);
    if (q->u32_Mask & GNM_PLTFM_LOG_DIR) memcpy(q->a_LogDir, w + P_LOG_DIR, sizeof q->a_LogDir);
    if (q->u32_Mask & GNM_PLTFM_LINK) {
        q->u32_BaudRate = Hal_LoadLe32(w + P_BAUD);
        memcpy(q->a_DeviceName, w + P_DEVICE, sizeof q->a_DeviceName);
    }
}

void gnssServer09_23ModTraceWireToReq(const uint8_t* w, GnmTraceModuleCfg* p_Setting) {
    memset(p_Setting, 0, sizeof *p_Setting);
    ModTraceFromWire(w, p_Setting);
}

void gnssServer09_24TraceWireToReq(const uint8_t* w, GnmTraceCfgReq* q) {
    memset(q, 0, sizeof *q);
    q->u8_FlowTraces = w[0];
    q->u8_PrivateInfo = w[1];
    for (uint32_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m)
        ModTraceFromWire(w + 8 + GNSS_WIRE_MOD_TRACE_SIZE * m, &q->a_Modules[m]);
}

void gnssServer09_25TaWireToReq(const uint8_t* w, GnmTaTraceCfgReq* q) {
    for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g) {
        q->a_Groups[g].u32_Group = Hal_LoadLe32(w + 8 * g);
        q->a_Groups[g].u32_Severity = Hal_LoadLe32(w + 8 * g + 4);
    }
}

void gnssServer09_26SlpWireToReq(const uint8_t* w, GnmSlpAddrEntry* s) {
    memset(s, 0, sizeof *s);
    s->u8_SimId = w[S_SIM];
    s->u32_AddressType = Hal_LoadLe32(w + S_TYPE);
    s->u8_AddressLength = w[S_LENGTH];
    s->u16_Port = Hal_LoadLe16(w + S_PORT);
    memcpy(s->a_Address, w + S_ADDRESS, s->u8_AddressLength);
}

void gnssServer09_27MeWireToReq(const uint8_t* w, GnmMeTraceCfg* p_Cfg) {
    p_Cfg->u8_First = w[0];
    memcpy(p_Cfg->a_Block, w + 1, sizeof p_Cfg->a_Block);
    p_Cfg->u8_Last = w[33];
}

void gnssServer09_30UserReplyToWire(const GnmUserCfgReq* r, uint8_t* w) {
    memset(w, 0, GNSS_WIRE_USER_CFG_SIZE);
    Hal_StoreLe32(w + W_CFG_CHANGE, r->u32_ConfigChangeMask);
    Hal_StoreLe32(w + W_CFG_MASK, r->u32_ConfigMask);
    Hal_StoreLe32(w + W_SECTIONS, r->u32_SectionMask);
    w[W_TTFF] = uint8_t(r->u32_SensitivityTtff);
    w[W_POWER] = uint8_t(r->u32_PowerPref);
    w[W_SENS_MODE] = uint8_t(r->u32_SensitivityMode);
    w[W_COLD_START] = uint8_t(r->u32_ColdStartMode);
    Hal_StoreLe16(w + W_NOTIF_TIMEOUT, r->u16_NotificationTimeout);
    Hal_StoreLe16(w + W_EARLIEST_YEAR, r->u16_EarliestYear);
    const uint32_t sections = r->u32_SectionMask;
    if (sections & GNM_USR_SECTION_CONSTELLATION)
        for (uint32_t row = 0; row < GNM_USR_NUM_CONSTELLATIONS; ++row)
            memcpy(w + W_CONSTELLATIONS + k_WireRow * row, r->a_Constellations[row],
                   GNM_USR_CONSTELLATION_SWITCHES);
    if (sections & GNM_USR_SECTION_SUPL) {
        Hal_StoreLe32(w + W_SUPL_MASK, r->u32_SuplMask);
        Hal_StoreLe32(w + W_SUPL_CHANGE, r->u32_SuplChangeMask);
        Hal_StoreLe32(w + W_SUPL_SET, r->u32_SuplSetMask);
        w[W_POS_METHOD] = uint8_t(r->u32_SuplPrefPosMethod);
        Hal_StoreLe32(w + W_MIN_INTERVAL, r->u32_SuplMinReportInterval);
        Hal_StoreLe32(w + W_MAX_INTERVAL, r->u32_SuplMaxReportInterval);
        w[W_UT2] = r->u8_SuplUt2;
        w[W_UT3] = r->u8_SuplUt3;
        if (r->u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_SLP)
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
                SlpToWire(r->a_SimSlp[i], w + W_SIM_SLP + GNSS_WIRE_SLP_SIZE * i);
        if (r->u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_ESLP)
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i) {
                uint8_t* wl = w + W_SIM_WL + k_WireWhiteList * i;
                wl[0] = r->a_SimEslp[i].u8_SimId;
                for (const char* a : r->a_SimEslp[i].ap_Addresses) {
                    if (a == nullptr) continue;
                    const size_t n = strnlen(a, 256);
                    if (n >= 256) continue;
                    memcpy(wl + 1, a, n);
                    break;
                }
            }
    }
    if (sections & GNM_USR_SECTION_CP) {
        Hal_StoreLe32(w + W_CP_MASK, r->u32_CpMask);
        Hal_StoreLe32(w + W_CP_CHANGE, r->u32_CpChangeMask);
    }
    if (sections & GNM_USR_SECTION_SENSORS) memcpy(w + W_SENSORS, r->a_SensorAiding, 5);
    if (r->u32_ConfigMask & GNM_USR_CFG_POS_READY)
        for (uint32_t i = 0; i < 3; ++i) Hal_StoreLe16(w + W_POS_READY + 2 * i, r->a_PosReady[i]);
}

void gnssServer09_31PltfmReplyToWire(const GnmPltfmConfigReq* r, uint8_t* w) {
    memset(w, 0, GNSS_WIRE_PLTFM_CFG_SIZE);
    Hal_StoreLe32(w + P_MASK, r->u32_Mask);
    AidMaskToWire(r->msa, w + P_MSA);
    AidMaskToWire(r->msb, w + P_MSB);
    Hal_StoreLe32(w + P_CACHE, r->u32_PosCacheMaxSize);
    Hal_StoreLe32(w + P_SLEEP, r->u32_SleepTimeout);
    if (r->u32_Mask & GNM_PLTFM_NV_DIR) memcpy(w + P_NV_DIR, r->a_NvDir, sizeof r->a_NvDir);
    if (r->u32_Mask & GNM_PLTFM_CALIB_DIR)
        memcpy(w + P_CALIB_DIR, r->a_CalibDir, sizeof r->a_CalibDir);
    if (r->u32_Mask & GNM_PLTFM_LOG_DIR) memcpy(w + P_LOG_DIR, r->a_LogDir, sizeof r->a_LogDir);
    if (r->u32_Mask & GNM_PLTFM_LINK) {
        Hal_StoreLe32(w + P_BAUD, r->u32_BaudRate);
        memcpy(w + P_DEVICE, r->a_DeviceName, sizeof r->a_DeviceName);
    }
}

void gnssServer09_32TraceReplyToWire(const GnmTraceCfgReply* r, uint8_t* w) {
    memset(w, 0, GNSS_WIRE_TRACE_CFG_SIZE);
    w[0] = r->u8_FlowTraces;
    w[1] = r->u8_PrivateInfo;
    for (uint32_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
        uint8_t* e = w + 8 + GNSS_WIRE_MOD_TRACE_SIZE * m;
        const GnmTraceModuleCfg& c = r->a_Modules[m];
        Hal_StoreLe32(e, c.u8_Module);
        e[4] = c.u8_Destination;
        Hal_StoreLe16(e + 6, c.u16_FileSize);
        e[8] = c.u8_Severity;
    }
}

void gnssServer09_33TaReplyToWire(const GnmTaTraceCfgReply* r, uint8_t* w) {
    memset(w, 0, GNSS_WIRE_TA_TRACE_CFG_SIZE);
    for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g) {
        Hal_StoreLe32(w + 8 * g, r->a_Groups[g].u32_Group);
        Hal_StoreLe32(w + 8 * g + 4, r->a_Groups[g].u32_Severity);
    }
}

uint32_t gnssServer09_10SetUserConfig(const uint8_t* p_Wire) {
    GnmUserCfgReq req;
    const uint32_t converted = gnssServer09_20UserWireToReq(p_Wire, &req);
    if (converted != 0) return converted;
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Sending User configuration parameters to GNM");
    const uint32_t result = Gnm_SetUserConfig(&req);
    gnssServer09_21ReleaseUserCfgReq(&req);
    return result;
}

uint32_t gnssServer09_11SetPlatConfig(const uint8_t* p_Wire) {
    GnmPltfmConfigReq req;
    gnssServer09_22PltfmWireToReq(p_Wire, &req);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "Sending Platform configuration parameters to GNM");
    return Gnm_SetPlatfromConfig(&req);
}

uint32_t gnssServer09_12SetTraceModConfig(const uint8_t* p_Wire) {
    GnmTraceModuleCfg setting;
    gnssServer09_23ModTraceWireToReq(p_Wire, &setting);
    return Gnm_SetLogConfig(&setting);
}

uint32_t gnssServer09_13SetTraceSysConfig(const uint8_t* p_Wire) {
    GnmTraceCfgReq req;
    gnssServer09_24TraceWireToReq(p_Wire, &req);
    return Gnm_SetSysLogConfig(&req);
}

uint32_t gnssServer09_15SetSlpAddress(const uint8_t* p_Wire) {
    GnmSlpAddrEntry slp;
    gnssServer09_26SlpWireToReq(p_Wire, &slp);
    return Gnm_SetSlpAddress(&slp);
}

uint32_t gnssServer09_16SetMeTraceConfig(const uint8_t* p_Wire) {
    GnmMeTraceCfg cfg;
    gnssServer09_27MeWireToReq(p_Wire, &cfg);
    return Gnm_SetMeLogConfig(&cfg);
}

uint32_t gnssServer09_17SetSysTaTraceConfig(const uint8_t* p_Wire) {
    GnmTaTraceCfgReq req;
    gnssServer09_25TaWireToReq(p_Wire, &req);
    for (const GnmTaTraceSetting& g : req.a_Groups)
        SERVER_TRACE(LBS_OSA_SEV_INFO, "LogConfig Module=%02d Severity=%02d", int(g.u32_Group),
                     int(g.u32_Severity));
    return Gnm_SetTaLogConfig(&req);
}

uint32_t gnssServer09_18SetTaModTraceConfig(const uint8_t* p_Wire) {
    const GnmTaTraceSetting setting = {Hal_LoadLe32(p_Wire), Hal_LoadLe32(p_Wire + 4)};
    return Gnm_SetTaLogConfigEl(&setting);
}

uint32_t gnssServer09_14GetConfig(int32_t socket, uint32_t type) {
    static const char* const fn = "gnssServer09_14GetConfig";
    const uint32_t handle = GnssServer03_19GetSocketHandle(socket);
    switch (type) {
        case GNM_CFG_TYPE_USER:
            SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Requesting GNM for latest user configuration", fn);
            return Gnm_GetUserConfig(handle, gnssServer09_00ConfigReadCb);
        case GNM_CFG_TYPE_PLATFORM:
            SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Requesting GNM for latest platform configuration",
                         fn);
            return Gnm_GetPlatfromConfig(handle, gnssServer09_00ConfigReadCb);
        case GNM_CFG_TYPE_TRACE:
            SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Requesting GNM for latest logging configuration",
                         fn);
            return Gnm_GetLogConfig(handle, gnssServer09_00ConfigReadCb);
        case GNM_CFG_TYPE_TA_TRACE:
            SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Requesting GNM for latest logging configuration",
                         fn);
            return Gnm_GetTaLogConfig(handle, gnssServer09_00ConfigReadCb);
        default:
            SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : Invalid Input %d", fn, int(type));
            return 1;
    }
}

void gnssServer09_00ConfigReadCb(uint32_t handle, uint32_t type, const void* p_Reply) {
    if (p_Reply == nullptr || type == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Config details! Type - %d, Req Id - %d",
                     k_Fn, int(type), int(handle));
        return;
    }
    if (type > GNM_CFG_TYPE_TA_TRACE) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : Unknown Config Type %d", k_Fn, int(type));
        return;
    }
    static const struct {
        const char* what;
        uint32_t command;
        uint32_t size;
    } k_Answers[] = {
        {"User Config", GNSS_SOCKET_GET_USER_CONFIG_RSP, GNSS_WIRE_USER_CFG_SIZE},
        {"Plat Config", GNSS_SOCKET_GET_PLTFM_CONFIG_RSP, GNSS_WIRE_PLTFM_CFG_SIZE},
        {"Log Config", GNSS_SOCKET_GET_LOG_CONFIG_RSP, GNSS_WIRE_TRACE_CFG_SIZE},
        {"TA Log Config", GNSS_SOCKET_GET_TALOG_CONFIG_RSP, GNSS_WIRE_TA_TRACE_CFG_SIZE},
    };
    const auto& answer = k_Answers[type - 1];
    int32_t fd = -1;
    uint32_t connection = 0;
    if (!GnssServer03_20FindSocketHandle(handle, &fd, &connection) || connection == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: %s: Client %d does not exists!", k_Fn, answer.what,
                     int(fd));
        return;
    }
    uint8_t wire[GNSS_WIRE_USER_CFG_SIZE];
    switch (type) {
        case GNM_CFG_TYPE_USER:
            gnssServer09_30UserReplyToWire(static_cast<const GnmUserCfgReq*>(p_Reply), wire);
            break;
        case GNM_CFG_TYPE_PLATFORM:
            gnssServer09_31PltfmReplyToWire(static_cast<const GnmPltfmConfigReq*>(p_Reply), wire);
            break;
        case GNM_CFG_TYPE_TRACE:
            gnssServer09_32TraceReplyToWire(static_cast<const GnmTraceCfgReply*>(p_Reply), wire);
            break;
        default:
            gnssServer09_33TaReplyToWire(static_cast<const GnmTaTraceCfgReply*>(p_Reply), wire);
            break;
    }
    gnssServer05_01SendToClient(answer.command, wire, answer.size, fd, connection, 1u);
}
