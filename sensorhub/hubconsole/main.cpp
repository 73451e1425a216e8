#include "CommandLineApp.h"
#include "StandardDescriptors.h"

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    return HubConsoleMain(argc, argv);
}
