// Position cache: registration, removal and retrieval, and the chip's class P answers.
// Not served yet: the requests are answered unsupported (2), releasing their callers (Init and
// Reset refuse them elsewhere); the other functions only trace that they were called.
#include "gnm43PosCache.h"

#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm00SyncCall.h"

const AgpsFsmStateRow* Gnm01_09PosCacheReq(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm01_09PosCacheReq", "GNM_REG_POS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_10PosCacheStopReq(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm01_10PosCacheStopReq", "GNM_DEREG_POS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_11GetPosCacheRecords(AgpsFsmObject* p_Obj) {
    Gnm00_AnswerNotServed(p_Obj, "Gnm01_11GetPosCacheRecords", "GNM_GET_POS_CACHE_RECORDS");
    return nullptr;
}

void Gnm08_69HandlePMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm08_69HandlePMessages");
}

void Gnm07_17SendPStopPosCache(void) {
    Gnm01_PlaceholderCall("Gnm07_17SendPStopPosCache");
}

void Gnm43_ReportPosCacheAbort(const GnmNafRecord*, uint32_t) {
    Gnm01_PlaceholderCall("Gnm43_ReportPosCacheAbort");
}
