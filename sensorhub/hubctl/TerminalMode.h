#pragma once

#include <termios.h>

// Standard input's terminal, raw while a log or a measurement waits for the key that ends it, and
// then put back exactly as it was. Input from a pipe or a file is no terminal and is left alone.
class TerminalMode {
public:
    TerminalMode() = default;
    ~TerminalMode() { restore(); }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // Notes the settings, then runs "/bin/stty raw": the result of system, or 0 when input is no
    // terminal.
    int raw();
    // Puts back the settings noted by raw (once): 0, or -1 when the terminal refused them.
    int restore();

private:
    struct termios saved {};
    bool noted = false;
};
