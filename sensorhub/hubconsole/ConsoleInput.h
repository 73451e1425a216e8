#pragma once

#include <istream>
#include <streambuf>

// Standard input for std::cin while it is installed, waiting for a stop as well as for input: a
// wait ends at once, as at end of input, once stopFd is readable, however shortly before the wait
// the stop came (-1: input only). Whoever reads then tells a stop from the end of input.
class ConsoleInput : public std::streambuf {
public:
    explicit ConsoleInput(int stopFd);
    ~ConsoleInput() override;
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

protected:
    int_type underflow() override;

private:
    int stop;
    std::streambuf* previous;
    char buffer[4096];
};
