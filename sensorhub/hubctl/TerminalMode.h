#pragma once

#include <termios.h>

// Standard input's terminal, raw while a log or a measurement waits for the key that ends it, and
// then put back exactly as it was. Input from a pipe or a file is no terminal and is left alone.
// A run in the background of its terminal (not in its foreground process group, as
// "hubctl -l > log &") leaves the terminal alone too and reads no key from it: job control would
// stop the run at either (SIGTTOU, SIGTTIN), and only the foreground job's user presses keys.
class TerminalMode {
public:
    TerminalMode() = default;
    ~TerminalMode() { restore(); }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // Notes the settings, then runs "/bin/stty raw": the result of system, or 0 when input is no
    // terminal or the run is in its background.
    int raw();
    // Whether the run takes keys (and the end of input) from standard input: false in the
    // background of its terminal.
    bool keys() const { return keysRead; }
    // Puts back the settings noted by raw (once): 0, or -1 when the terminal refused them. Also
    // when the run has been put in the background meanwhile: that never stops it.
    int restore();

private:
    struct termios saved {};
    bool noted = false;
    bool keysRead = true;
};
