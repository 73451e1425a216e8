// Platform configuration updates.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm32_13UpdatePltfmCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm32_13UpdatePltfmCfg", "GNM_SET_PLTFM_CONFIG");
    return nullptr;
}
