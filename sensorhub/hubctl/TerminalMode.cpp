#include "TerminalMode.h"

#include <unistd.h>

#include <cstdlib>

int TerminalMode::raw() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    noted = true;
    return system("/bin/stty raw");
}

int TerminalMode::restore() {
    if (!noted) return 0;
    noted = false;
    // "stty cooked" would not give back what the user had (it turns on ISTRIP, for one).
    return tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
