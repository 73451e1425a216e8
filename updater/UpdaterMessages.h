#pragma once

#include <log4cxx/logger.h>

#include <cstddef>

// How flashkit reports the messages of its run: each is formatted into the run's message text,
// logged to "QX" and printed in one of five forms, always, only in interactive mode or not at all.
namespace flashkit {

constexpr size_t kMessageSize = 1024;

enum class Form { A, B, C, D, E };
enum class When { Always, Interactive, LogOnly };

// The "QX" logger, held by the updater's main unit.
const log4cxx::LoggerPtr& RunLogger();

// Messages longer than the message text are cut.
__attribute__((format(printf, 2, 3))) void FormatMessage(char* text, const char* format, ...);

// A: "%s\n", B: "%s\n\n", C: "\n%s\n", D: "\n\n%s\n", E: "\n%s"; nothing when the message is
// log only, or interactive while the run is not.
void Print(const char* message, Form form, When when, bool interactive);

}  // namespace flashkit

// Formats a message of the run into its message text, logs it with the caller's source
// location and prints it in the form and mode given.
#define QX_REPORT_TEXT(text, interactive, level, form, when, ...)            \
    do {                                                                     \
        flashkit::FormatMessage((text), __VA_ARGS__);                        \
        LOG4CXX_LOG(flashkit::RunLogger(), log4cxx::Level::level(), (text)); \
        flashkit::Print((text), (form), (when), (interactive));              \
    } while (0)
#define QX_INFO(run, form, when, ...) \
    QX_REPORT_TEXT((run).message, (run).Interactive(), getInfo, form, when, __VA_ARGS__)
#define QX_ERROR(run, form, when, ...) \
    QX_REPORT_TEXT((run).message, (run).Interactive(), getError, form, when, __VA_ARGS__)
