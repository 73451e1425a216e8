// Geofences: registration, update and removal, and the chip's class F reports.
// Not served yet: the requests are refused in Init and Reset (4) and answered unsupported (2)
// elsewhere, each releasing its caller; the other functions only trace that they were called.
#include "gnm41GeoFence.h"

#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm00SyncCall.h"

const AgpsFsmStateRow* Gnm41_01DiscardGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_REG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_02GeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm41_02GeoFencePosnReq", "GNM_REG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_03DiscardStopGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_DEREG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_04StopGeoFencePosn(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm41_04StopGeoFencePosn", "GNM_DEREG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_05GeoFenceUpdateReq(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm41_05GeoFenceUpdateReq", "GNM_UPDATE_GEO_FENCE_POS_REQ");
    return nullptr;
}

void Gnm40_10HandleFMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm40_10HandleFMessages");
}

void Gnm40_12SendRemoveGeofence(uint16_t) {
    Gnm01_PlaceholderCall("Gnm40_12SendRemoveGeofence");
}

void Gnm41_ReportGeofenceAbort(const GnmNafRecord*, uint32_t) {
    Gnm01_PlaceholderCall("Gnm41_ReportGeofenceAbort");
}
