// GNSS data store and fix delivery.
// Not served yet: each function traces that it was called.
#include "gnm15DataStore.h"

#include "GnmTrace.h"

void Gnm15_00InitializeGNSSData(void) {
    Gnm01_PlaceholderCall("Gnm15_00InitializeGNSSData");
}

void Gnm15_05UpdateNavData(const void*) {
    Gnm01_PlaceholderCall("Gnm15_05UpdateNavData");
}

void Gnm15_06UpdateSvStatus(const void*) {
    Gnm01_PlaceholderCall("Gnm15_06UpdateSvStatus");
}

void Gnm15_07UpdateAssistStatus(const void*) {
    Gnm01_PlaceholderCall("Gnm15_07UpdateAssistStatus");
}

void Gnm15_23UpdateGadData(const void*) {
    Gnm01_PlaceholderCall("Gnm15_23UpdateGadData");
}

void Gnm15_46UpdateMeas(const void*) {
    Gnm01_PlaceholderCall("Gnm15_46UpdateMeas");
}

void Gnm15_52UpdateDetailedMeas(const void*) {
    Gnm01_PlaceholderCall("Gnm15_52UpdateDetailedMeas");
}

void Gnm02_26UpdatePosEstimate(const void*) {
    Gnm01_PlaceholderCall("Gnm02_26UpdatePosEstimate");
}
