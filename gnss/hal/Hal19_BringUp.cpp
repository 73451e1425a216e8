#include "Hal19_BringUp.h"

#include "Hal14_Settings.h"
#include "HalCommand.h"
#include "HalCommsItf.h"

// Patch, settings and configuration downloads join these sequences with the patch files; until
// then each sequence only leaves the link ready.
namespace {
int32_t Complete() {
    Hal14_SetHWState(1);
    Hal22_SetHalState(HAL_STATE_IDLE);
    Hal_CommsItfUpdateStatus(1);
    return 0;
}
}  // namespace

int32_t Hal19_PatchDnldPG1(int32_t*) {
    return Complete();
}

int32_t Hal19_PatchDnldPG2(int32_t*, bool) {
    return Complete();
}

int32_t Hal19_PatchDnldBrindel(int32_t*) {
    return Complete();
}

int32_t Hal19_PatchDnldVanta(int32_t*) {
    return Complete();
}
