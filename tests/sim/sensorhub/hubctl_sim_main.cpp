// hubctl on simulated hubs and cameras: the same run routine, with the hubs' state kept in the
// directory named by HUBSIM_DIR (none: a fresh state that is not kept).
#include <cstdlib>
#include <memory>

#include "HubctlMain.h"
#include "SimHub.h"
#include "StandardDescriptors.h"

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    const char* dir = std::getenv("HUBSIM_DIR");
    auto hub = std::make_unique<SimHub>(dir ? dir : "");
    HubDeviceIo::Install(hub.get());
    const int status = HubctlMain(argc, argv);
    HubDeviceIo::Install(nullptr);
    return status;
}
