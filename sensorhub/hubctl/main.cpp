#include "HubctlMain.h"

int main(int argc, char** argv) {
    return HubctlMain(argc, argv);
}
