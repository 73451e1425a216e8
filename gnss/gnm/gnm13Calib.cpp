// XO calibration store and read for the test clients.
#include "gnm13Calib.h"

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm06TestMode.h"

void Gnm_StoreCalibData(const GnmXoCalibData* p_Record) {
    static const char* const fn = "Gnm_StoreCalibData";
    GNM_FN_ENTRY(fn);
    if (p_Record == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input error - NULL pointer");
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", fn);
        return;
    }
    GnmCalibStoreMsg* msg = static_cast<GnmCalibStoreMsg*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", fn);
        return;
    }
    msg->record = *p_Record;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_CALIB_STORE, msg);
    GNM_FN_EXIT(fn);
}

void Gnm_ReadCalibData(void) {
    static const char* const fn = "Gnm_ReadCalibData";
    GNM_FN_ENTRY(fn);
    void* msg = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", fn);
        return;
    }
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_CALIB_READ, msg);
    GNM_FN_EXIT(fn);
}

const AgpsFsmStateRow* Gnm13_02HandleStoreCalibData(AgpsFsmObject* p_Obj) {
    const GnmCalibStoreMsg* msg =
        static_cast<const GnmCalibStoreMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_CALIB_STORE"));
    if (msg == nullptr) return nullptr;
    Gnm12_82StoreCalibData(&msg->record);
    return nullptr;
}

const AgpsFsmStateRow* Gnm13_04HandleReadCalibReq(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_CALIB_READ") == nullptr) return nullptr;
    GnmXoCalibData record;
    if (Gnm12_83ReadCalibData(&record))
        Gnm06_03SendReadCalibRsp(reinterpret_cast<const uint8_t*>(&record), sizeof record);
    else
        Gnm06_03SendReadCalibRsp(nullptr, 0);
    return nullptr;
}
