// Conversion of a sensor register text file into a depth-chip routine.
#include <cmath>
#include <cstring>

#include "MaskToShiftWidth.h"
#include "MipiRateBand.h"
#include "RoutineBuilder.h"
#include "TextLineReader.h"

namespace {

// The longest wait one wait instruction holds, in microseconds.
constexpr int64_t kLongestWait = 0xFFFFFF;

// Data rate of a "MIPI_DATA_RATE" line, truncated to whole Mbit/s. Values beyond any real rate
// are clamped so that the conversion stays defined; a rate that is not a number counts as
// unsupported.
int32_t dataRateOf(double rate) {
    if (std::isnan(rate)) return -1;
    if (rate >= 1e9) return 1000000000;
    if (rate <= -1e9) return -1000000000;
    return static_cast<int32_t>(rate);
}

enum PollKind { NoPoll, NotEqual, Less };

// The two polls the chip can do itself: wait while the field differs from, or is below, a value.
PollKind pollKindOf(const char* line, int& reg, int& mask, int& value, int& delay) {
    if (std::sscanf(line, "POLL_REG = %i, %i, !=%d, DELAY=%d, TIMEOUT=100", &reg, &mask, &value,
                    &delay) == 4 &&
        delay >= 0) {
        return NotEqual;
    }
    if (std::sscanf(line, "POLL_REG = %i, %i, <%i, DELAY=%d, TIMEOUT=100", &reg, &mask, &value,
                    &delay) == 4 &&
        delay >= 0) {
        return Less;
    }
    return NoPoll;
}

bool isBlank(char c) {
    return c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

}  // namespace

bool RoutineBuilder::callMipiSetup(int32_t lanes, int32_t rate) {
    int32_t lo, hi;
    if (!mipiRateBand(rate, lo, hi)) {
        std::printf("Cannot support mipi rates less than 80mbits");
        return false;
    }
    char name[96];
    std::snprintf(name, sizeof name, "SETUP_WEB_MIPI_%d_%d_%d_SUB", lanes, lo, hi);
    const int32_t id = routineIdByName(name);
    if (id < 0) {
        std::printf("Cannot find routine %s\n", name);
        return false;
    }
    callSubroutine(id);
    return true;
}

bool RoutineBuilder::convertRegisterFile(const char* path, int32_t id) {
    if (!path) return false;
    StdioFile in(std::fopen(path, "r"));
    if (!in) return false;
    comment(path);

    bool started = false;
    bool versioned = false;
    int major = 0, minor = 0, patch = 0;
    int32_t rate = 0;
    bool ok = true;
    TextLineReader reader(in.get());
    while (ok && reader.next()) {
        // Only the head of an over-long line is read; its tail is not a line of its own.
        reader.skipRest();
        const char* line = reader.line();
        const size_t length = std::strlen(line);
        // Every comment printed ends its line, also for a last line without a newline.
        const bool open = length == 0 || line[length - 1] != '\n';
        const char first = line[0];
        if (isBlank(first)) continue;
        if (first == ';') {
            commentLine(line + 1, open);
            int v[3];
            if (std::sscanf(line, "; version %i.%i.%i", &v[0], &v[1], &v[2]) == 3 ||
                std::sscanf(line, "; version %d.%d.%d", &v[0], &v[1], &v[2]) == 3) {
                major = v[0];
                minor = v[1];
                patch = v[2];
                versioned = true;
            }
            continue;
        }
        if (first == '[') {
            commentLine(line, open);
            continue;
        }

        if (!started) {
            if (!versioned) {
                std::printf("Warning: no version specified for file '%s'\n", path);
                major = minor = patch = 0;
            }
            startRoutine(id, major, minor, patch);
            started = true;
        }

        int reg, mask, value, delay;
        unsigned ureg, uvalue;
        double dataRate;
        int lanes;
        char word[1001];
        if (first == '/') {
            commentLine(line + (length < 2 ? length : 2), open);
            if (std::sscanf(line, "// MIPI_DATA_RATE = %lf", &dataRate) == 1) {
                rate = dataRateOf(dataRate);
            } else if (std::sscanf(line, "// MIPI_LANES = %d", &lanes) == 1 && rate != 0) {
                ok = callMipiSetup(lanes, rate);
            }
        } else if (const PollKind kind = pollKindOf(line, reg, mask, value, delay)) {
            if (int64_t(delay) * 1000 > kLongestWait) {
                std::printf("Poll delay of %d ms is too long in file '%s'\n", delay, path);
                ok = false;
                break;
            }
            int32_t shift, widthMinusOne;
            maskToShiftWidth(uint32_t(mask), shift, widthMinusOne);
            microSleep(delay * 1000, nullptr);
            i2cReadWeb(2, reg, 255, line);
            if (kind == NotEqual) {
                poll(1, 0, shift, widthMinusOne, value, line);
            } else {
                poll(0, 1, shift, widthMinusOne, value, line);
            }
        } else if (std::sscanf(line, "POLL_REG = 0x%x, %i", &ureg, &value) == 2) {
            std::printf("TODO: handle other polls...\n");
            microSleep(100000, line);
        } else {
            word[0] = '\0';
            const int n = std::sscanf(line, "REG = 0x%x, 0x%x %1000s", &ureg, &uvalue, word);
            if (n >= 2) {
                i2cWriteWebImm(2, int32_t(ureg & 0xFFFF), uvalue, word);
            } else {
                commentLine(line, open);
            }
        }
        // A routine that lost words cannot be completed; stop at the first loss.
        if (m_overflowed) ok = false;
    }
    if (ok && reader.failed()) {
        std::printf("Cannot read file '%s'\n", path);
        ok = false;
    }
    if (ok && !started) {
        std::printf("No register settings in file '%s'\n", path);
        ok = false;
    }
    if (!ok) return false;
    endRoutine();
    return !m_overflowed;
}
