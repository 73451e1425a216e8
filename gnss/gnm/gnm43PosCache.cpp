// Position cache: registration, removal and retrieval, and the chip's class P answers.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the
// function that takes the chip's frames only traces that it was called.
#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_09PosCacheReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_09PosCacheReq", "GNM_REG_POS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_10PosCacheStopReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_10PosCacheStopReq", "GNM_DEREG_POS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_11GetPosCacheRecords(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_11GetPosCacheRecords", "GNM_GET_POS_CACHE_RECORDS");
    return nullptr;
}

void Gnm08_69HandlePMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm08_69HandlePMessages");
}
