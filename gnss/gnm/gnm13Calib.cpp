// XO calibration store and read.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm13_02HandleStoreCalibData(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm13_02HandleStoreCalibData", "GNM_CALIB_STORE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm13_04HandleReadCalibReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm13_04HandleReadCalibReq", "GNM_CALIB_READ");
    return nullptr;
}
