// Geofences: registration, update and removal, and the chip's class F reports.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the
// function that takes the chip's frames only traces that it was called.
#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm41_01DiscardGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm41_01DiscardGeoFencePosnReq", "GNM_REG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_02GeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm41_02GeoFencePosnReq", "GNM_REG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_03DiscardStopGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm41_03DiscardStopGeoFencePosnReq", "GNM_DEREG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_04StopGeoFencePosn(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm41_04StopGeoFencePosn", "GNM_DEREG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_05GeoFenceUpdateReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm41_05GeoFenceUpdateReq", "GNM_UPDATE_GEO_FENCE_POS_REQ");
    return nullptr;
}

void Gnm40_10HandleFMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm40_10HandleFMessages");
}
