// Fix registrations: checks, the request record and the synchronous call.
#include "gnm00PosApi.h"

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"

namespace {

uint32_t Refuse(const char* text) {
    GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", text);
    return GNM_STATUS_INVALID_PARAMETER;
}

bool OutsideRange(uint32_t v, uint32_t lo, uint32_t hi) {
    return v < lo || v > hi;
}

uint8_t OutputBits(uint8_t outputType) {
    switch (outputType) {
        case 0:
            return GNM_OUTPUT_BITS_NMEA;
        case 1:
            return GNM_OUTPUT_BITS_NAV;
        default:
            return GNM_OUTPUT_BITS_BOTH;
    }
}

uint32_t IntervalOrDefault(uint32_t interval) {
    return interval == 0 ? GNM_FIX_RATE_DEFAULT : interval;
}

uint16_t OrDefault(uint16_t value, uint16_t fallback) {
    return value == 0 ? fallback : value;
}

// Periodic parameters: time-out and age limit count for a single fix, start and stop for a run
// of fixes.
void FillFromParams(const PositioningParams& p, GnmRegPosReq* r) {
    r->u32_FixInterval = IntervalOrDefault(p.v_FixInterval);
    if (p.v_NumberOfFixes == 1) {
        r->u32_Timeout = p.v_Timeout;
        r->u32_AgeLimit = p.v_AgeLimit;
    }
    if (p.v_NumberOfFixes >= 2) {
        r->u32_StartTime = p.v_StartTime;
        r->u32_StopTime = p.v_StopTime;
    }
    r->u16_NumFixes = p.v_NumberOfFixes;
    r->u16_HorAcc = p.v_HorizAccuracy;
    r->u16_VerAcc = p.v_VertAccuracy;
}

uint32_t Register(const char* name, const GnmFixArgs& args) {
    GNM_FN_ENTRY(name);
    uint32_t status = Gnm00_20CheckFixArgs(&args);
    if (status == GNM_STATUS_SUCCESS) {
        GnmRegPosReq* req = static_cast<GnmRegPosReq*>(PORTICO_CALLOC(1, sizeof(GnmRegPosReq)));
        if (req == nullptr) {
            status = GNM_STATUS_NO_RESOURCE;
        } else {
            Gnm00_21FillPosReq(&args, req);
            status = GNM_STATUS_NO_RESOURCE;
            req->p_Status = &status;
            if (!Gnm00_PostAndWait(GNM_REG_POS_REQ, req)) status = GNM_STATUS_NO_RESOURCE;
        }
    }
    if (status != GNM_STATUS_SUCCESS) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Return Failure, Err %u", status);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", name, status);
    } else {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Return Success");
        GNM_FN_EXIT(name);
    }
    return status;
}

}  // namespace

uint32_t Gnm00_20CheckFixArgs(const GnmFixArgs* p_Args) {
    const GnmFixArgs& a = *p_Args;
    const bool updates = a.function == GNM_FIX_UPDATES;
    if (updates ? a.callback.p_Update == nullptr : a.callback.p_Fix == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Callback");
        return GNM_STATUS_INVALID_PARAMETER;
    }
    if (updates) {
        if (a.outputType != GNM_OUTPUT_REQ_UPDATES) return Refuse("Invalid Output Req");
    } else {
        if (a.outputType > 2) return Refuse("Invalid Output Type >3");
        if (a.outputType != 1 && OutsideRange(a.nmeaMask, 1, GNM_NMEA_MASK_MAX))
            return Refuse("Invalid NMEA mask <1 or >512");
    }
    const bool periodic = a.function == GNM_FIX_PERIODIC || a.function == GNM_FIX_PERIODIC2 ||
                          a.function == GNM_FIX_UPDATES;
    if (periodic) {
        const uint32_t interval =
            a.function == GNM_FIX_PERIODIC ? a.fixRate : a.params.v_FixInterval;
        if (interval != 0 && OutsideRange(interval, GNM_FIX_RATE_MIN, GNM_FIX_RATE_MAX))
            return Refuse("Invalid FixRate <100 or >604800000");
    }
    if (a.function == GNM_FIX_PERIODIC2 || updates) {
        const PositioningParams& p = a.params;
        if (p.v_NumberOfFixes == 1) {
            if (OutsideRange(p.v_Timeout, GNM_TIMEOUT_MIN, GNM_TIMEOUT_MAX))
                return Refuse("Invalid TimeOut <1000 or >3600000");
            if (p.v_AgeLimit > GNM_AGE_LIMIT_MAX) return Refuse("Invalid Agelimit >86400000");
        }
        if (p.v_StopTime < p.v_StartTime) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid v_StopTime time v_StartTime=%d,v_StopTime=%d",
                      int(p.v_StartTime), int(p.v_StopTime));
            return GNM_STATUS_INVALID_PARAMETER;
        }
        if (p.v_StartTime > GNM_START_TIME_MAX) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid v_StartTime=%d which is > 2678400",
                      int(p.v_StartTime));
            return GNM_STATUS_INVALID_PARAMETER;
        }
        if (p.v_StopTime > GNM_STOP_TIME_MAX) {
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid v_StopTime =%d which is > 11318399",
                      int(p.v_StopTime));
            return GNM_STATUS_INVALID_PARAMETER;
        }
    }
    if (a.function == GNM_FIX_SINGLE || a.function == GNM_FIX_FIX) {
        if (OutsideRange(a.timeout, GNM_TIMEOUT_MIN, GNM_TIMEOUT_MAX))
            return Refuse("Invalid Timeout <1000 or >3600000");
        if (a.ageLimit > GNM_AGE_LIMIT_MAX) return Refuse("Invalid Agelimit >86400000");
        if (a.function == GNM_FIX_FIX && a.fixRate != 0 &&
            (OutsideRange(a.fixRate, GNM_FIX_RATE_MIN, GNM_FIX_RATE_MAX) || a.fixRate > a.timeout))
            return Refuse("Invalid FixRate <100 or >604800000 or >Timeout");
    }
    return GNM_STATUS_SUCCESS;
}

void Gnm00_21FillPosReq(const GnmFixArgs* p_Args, GnmRegPosReq* p_Req) {
    const GnmFixArgs& a = *p_Args;
    GnmRegPosReq& r = *p_Req;
    r.u32_Handle = a.handle;
    r.callback = a.callback;
    r.u32_CallbackKind = GNM_CB_KIND_FIX;
    r.u16_NmeaMask = a.nmeaMask;
    r.u8_OutputBits = OutputBits(a.outputType);
    r.u8_ElementCount = 0;
    r.p_Elements = nullptr;
    switch (a.function) {
        case GNM_FIX_PERIODIC:
            r.u8_ReqKind = GNM_REQ_KIND_PERIODIC;
            r.u32_FixInterval = IntervalOrDefault(a.fixRate);
            break;
        case GNM_FIX_PERIODIC2:
            r.u8_ReqKind = GNM_REQ_KIND_PERIODIC;
            FillFromParams(a.params, &r);
            break;
        case GNM_FIX_SINGLE:
            r.u8_ReqKind = GNM_REQ_KIND_SINGLE;
            r.u32_Timeout = a.timeout;
            r.u32_AgeLimit = a.ageLimit;
            r.u16_NumFixes = 1;
            r.u16_HorAcc = OrDefault(a.horAcc, GNM_DEFAULT_HOR_ACC);
            r.u16_VerAcc = OrDefault(a.verAcc, GNM_DEFAULT_VER_ACC);
            break;
        case GNM_FIX_FIX:
            r.u8_ReqKind = GNM_REQ_KIND_SINGLE_THEN_PERIODIC;
            r.u32_FixInterval = IntervalOrDefault(a.fixRate);
            r.u32_Timeout = a.timeout;
            r.u32_AgeLimit = a.ageLimit;
            r.u16_HorAcc = OrDefault(a.horAcc, GNM_DEFAULT_HOR_ACC);
            r.u16_VerAcc = OrDefault(a.verAcc, GNM_DEFAULT_VER_ACC);
            break;
        case GNM_FIX_UPDATES:
            r.u8_ReqKind =
                a.params.v_NumberOfFixes == 1 ? GNM_REQ_KIND_SINGLE : GNM_REQ_KIND_PERIODIC;
            FillFromParams(a.params, &r);
            r.u8_OutputBits = GNM_OUTPUT_BITS_UPDATES;
            r.u32_CallbackKind = GNM_CB_KIND_UPDATE;
            break;
    }
}

uint32_t Gnm_RegisterPeriodicFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                 uint16_t nmeaMask, uint32_t fixRate) {
    GnmFixArgs a{};
    a.function = GNM_FIX_PERIODIC;
    a.handle = handle;
    a.callback.p_Fix = callback;
    a.outputType = outputType;
    a.nmeaMask = nmeaMask;
    a.fixRate = fixRate;
    return Register("Gnm_RegisterPeriodicFix", a);
}

uint32_t Gnm_RegisterPeriodicFix2(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                  uint16_t nmeaMask, PositioningParams params) {
    GnmFixArgs a{};
    a.function = GNM_FIX_PERIODIC2;
    a.handle = handle;
    a.callback.p_Fix = callback;
    a.outputType = outputType;
    a.nmeaMask = nmeaMask;
    a.params = params;
    return Register("Gnm_RegisterPeriodicFix2", a);
}

uint32_t Gnm_RegisterSingleShotFix(uint32_t handle, GnmFixCb callback, uint8_t outputType,
                                   uint16_t nmeaMask, uint32_t timeout, uint16_t horAcc,
                                   uint16_t verAcc, uint32_t ageLimit) {
    GnmFixArgs a{};
    a.function = GNM_FIX_SINGLE;
    a.handle = handle;
    a.callback.p_Fix = callback;
    a.outputType = outputType;
    a.nmeaMask = nmeaMask;
    a.timeout = timeout;
    a.horAcc = horAcc;
    a.verAcc = verAcc;
    a.ageLimit = ageLimit;
    return Register("Gnm_RegisterSingleShotFix", a);
}

uint32_t Gnm_RegisterFix(uint32_t handle, GnmFixCb callback, uint8_t outputType, uint16_t nmeaMask,
                         uint32_t fixRate, uint32_t timeout, uint16_t horAcc, uint16_t verAcc,
                         uint32_t ageLimit) {
    GnmFixArgs a{};
    a.function = GNM_FIX_FIX;
    a.handle = handle;
    a.callback.p_Fix = callback;
    a.outputType = outputType;
    a.nmeaMask = nmeaMask;
    a.fixRate = fixRate;
    a.timeout = timeout;
    a.horAcc = horAcc;
    a.verAcc = verAcc;
    a.ageLimit = ageLimit;
    return Register("Gnm_RegisterFix", a);
}

uint32_t Gnm_ReqPeriodicUpdates(uint32_t handle, GnmUpdateCb callback, uint8_t outputRequest,
                                uint16_t updateSelection, PositioningParams params) {
    GnmFixArgs a{};
    a.function = GNM_FIX_UPDATES;
    a.handle = handle;
    a.callback.p_Update = callback;
    a.outputType = outputRequest;
    a.nmeaMask = updateSelection;
    a.params = params;
    return Register("Gnm_ReqPeriodicUpdates", a);
}
