// Position cache registration, removal and retrieval.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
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
