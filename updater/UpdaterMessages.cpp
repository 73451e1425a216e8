#include "UpdaterMessages.h"

#include <cstdarg>
#include <cstdio>

namespace flashkit {

void FormatMessage(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kMessageSize, format, args);
    va_end(args);
}

void Print(const char* message, Form form, When when, bool interactive) {
    if (when == When::LogOnly || (when == When::Interactive && !interactive)) return;
    switch (form) {
        case Form::A:
            std::printf("%s\n", message);
            break;
        case Form::B:
            std::printf("%s\n\n", message);
            break;
        case Form::C:
            std::printf("\n%s\n", message);
            break;
        case Form::D:
            std::printf("\n\n%s\n", message);
            break;
        case Form::E:
            std::printf("\n%s", message);
            break;
    }
}

}  // namespace flashkit
