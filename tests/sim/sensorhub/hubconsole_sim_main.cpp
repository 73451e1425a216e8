// hubconsole on simulated hubs: the same run routine, with the hubs' state kept in the directory
// named by HUBSIM_DIR (none: a fresh state that is not kept).
#include <cstdlib>
#include <memory>

#include "CommandLineApp.h"
#include "SimHub.h"
#include "StandardDescriptors.h"

namespace {

// Lives until exit so that the console's exit path still finds its device.
std::unique_ptr<SimHub> hub;

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    const char* dir = std::getenv("HUBSIM_DIR");
    hub = std::make_unique<SimHub>(dir ? dir : "");
    HubDeviceIo::Install(hub.get());
    const int status = HubConsoleMain(argc, argv);
    return status;
}
