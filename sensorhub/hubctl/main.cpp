#include "HubctlMain.h"
#include "StandardDescriptors.h"

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    return HubctlMain(argc, argv);
}
