#include "CommandLineApp.h"

int main(int argc, char** argv) {
    return HubConsoleMain(argc, argv);
}
