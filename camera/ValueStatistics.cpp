#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CalibParamTolvar.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t kStrBufferSize = 20000;
// Room reserved per code when the length of a result is estimated.
constexpr size_t kCodeEstimate = 20;
constexpr size_t kMaxNameLength = 4096;

// Each thread formats into its own buffer, so results of two threads never overwrite each other.
thread_local char t_strBuffer[kStrBufferSize];
thread_local size_t t_strPosition = 0;

// Appends to a fixed buffer, truncating; needed counts what an unbounded buffer would have held.
class BoundedText {
public:
    BoundedText(char* out, size_t capacity) : m_out(out), m_capacity(capacity) { m_out[0] = '\0'; }

    void append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        const size_t room = m_capacity - m_length;
        const int n = vsnprintf(m_out + m_length, room, format, args);
        va_end(args);
        if (n < 0) return;
        m_needed += static_cast<size_t>(n);
        m_length += std::min(static_cast<size_t>(n), room - 1);
    }

    // Bytes an unbounded buffer would have used, terminator included.
    size_t needed() const { return m_needed + 1; }

private:
    char* m_out;
    size_t m_capacity;
    size_t m_length = 0;
    size_t m_needed = 0;
};

}  // namespace

CalibParamTolvar::ValueStatistics::ValueStatistics(const char* label)
    : sumVals(0.0), sumSquaredVals(0.0), maxVal(kNaN), minVal(kNaN), numVals(0), name(label) {}

void CalibParamTolvar::ValueStatistics::add(double v) {
    if (std::isnan(v)) return;
    if (numVals == std::numeric_limits<int32_t>::max()) return;  // the count would overflow
    if (numVals == 0) {
        maxVal = v;
        minVal = v;
    } else if (v > maxVal) {
        maxVal = v;
    } else if (v < minVal) {
        minVal = v;
    }
    ++numVals;
    sumVals += v;
    sumSquaredVals += v * v;
}

void CalibParamTolvar::ValueStatistics::add(float v) {
    add(static_cast<double>(v));
}
void CalibParamTolvar::ValueStatistics::add(int32_t v) {
    add(static_cast<double>(v));
}
void CalibParamTolvar::ValueStatistics::add(int64_t v) {
    add(static_cast<double>(v));
}

void CalibParamTolvar::ValueStatistics::shift(double x) {
    if (numVals <= 0) return;
    const double n = numVals;
    sumSquaredVals += 2.0 * x * sumVals + n * x * x;
    sumVals += n * x;
    maxVal += x;
    minVal += x;
}

double CalibParamTolvar::ValueStatistics::getMean() const {
    return numVals ? sumVals / numVals : kNaN;
}

double CalibParamTolvar::ValueStatistics::getMeanOfSquares() const {
    return numVals ? sumSquaredVals / numVals : kNaN;
}

double CalibParamTolvar::ValueStatistics::getVar() const {
    if (!numVals) return kNaN;
    const double mean = sumVals / numVals;
    const double var = sumSquaredVals / numVals - mean * mean;
    // Cancellation can leave a small negative variance (a large one with values far from zero);
    // the variance itself is never negative.
    return var < 0.0 ? 0.0 : var;
}

double CalibParamTolvar::ValueStatistics::getStdDev() const {
    return std::sqrt(getVar());
}

const char* CalibParamTolvar::ValueStatistics::str(const char* format) const {
    if (!format) return "";
    const char* label = getName();
    const size_t nameLength = strnlen(label, kMaxNameLength);

    size_t estimate = 1;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1]) {
            estimate += p[1] == 'l' ? nameLength : kCodeEstimate;
            ++p;
        } else {
            ++estimate;
        }
    }
    if (estimate > kStrBufferSize) {
        printf("ValueStatistics::str(): String is too long\n");
        return "";
    }
    if (t_strPosition + estimate > kStrBufferSize) t_strPosition = 0;

    const size_t start = t_strPosition;
    char* out = t_strBuffer + start;
    BoundedText text(out, kStrBufferSize - start);
    for (const char* p = format; *p; ++p) {
        if (p[0] != '%' || !p[1]) {
            text.append("%c", *p);
            continue;
        }
        const char code = *++p;
        switch (code) {
            case '%':
                text.append("%%");
                break;
            case 'N':
                text.append("%i", getCount());
                break;
            case 'l':
                text.append("%.*s", static_cast<int>(nameLength), label);
                break;
            case 'm':
                text.append("%g", getMean());
                break;
            case 'n':
                text.append("%g", getMin());
                break;
            case 's':
                text.append("%g", getStdDev());
                break;
            case 'v':
                text.append("%g", getVar());
                break;
            case 'x':
                text.append("%g", getMax());
                break;
            default:
                printf("CalibParamTolvar::ValueStatistics::str(): ignoring unknown format '%%%c'\n",
                       code);
                break;
        }
    }

    const size_t end = start + text.needed();
    if (end > kStrBufferSize) {
        // Truncated: the result ends at the buffer's end; start over next time.
        printf("CalibParamTolvar::ValueStatistics::str(): base pointer went too far (%i > %i)\n",
               static_cast<int>(std::min<size_t>(end, std::numeric_limits<int>::max())),
               static_cast<int>(kStrBufferSize));
        t_strPosition = 0;
    } else {
        t_strPosition = end;
    }
    return out;
}
