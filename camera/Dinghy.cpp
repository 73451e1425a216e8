#include "Dinghy.h"

#include <log4cxx/logger.h>

#include <cstdio>
#include <stdexcept>

#include "InterfaceNames.h"
#include "LittleEndian.h"

namespace {
log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

constexpr uint32_t kMagicZ = 0x04030201;
constexpr uint32_t kMagicLR = 0x08070605;
constexpr uint32_t kMagicThird = 0x8A8B8C8D;

constexpr size_t kOffMagic = 0;
constexpr size_t kOffFrameNumber = 4;
constexpr size_t kOffFrameStatus = 8;
constexpr size_t kOffCamStatus = 36;
constexpr size_t kOffVdfStatus = 56;

template <typename... Args>
void logError(const char* format, Args... args) {
    if (!logger->isErrorEnabled()) return;
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    LOG4CXX_ERROR(logger, text);
}

// Start of a record of size bytes at start, or null when it does not lie inside the frame.
const uint8_t* recordAt(const uint8_t* frame, size_t length, int64_t start, size_t size) {
    if (start < 0 || static_cast<uint64_t>(start) > length || length - start < size) return nullptr;
    return frame + start;
}

// What is checked in the record of each stream, and the tag its messages start with.
struct RecordRule {
    uint32_t magic;
    const char* tag;
    bool checkFrameStatus;
    bool checkCamStatus;
};
constexpr RecordRule kZRule{kMagicZ, "Z", true, false};
constexpr RecordRule kLeftRightRule{kMagicLR, "LR", true, true};
constexpr RecordRule kThirdRule{kMagicThird, "Web", false, false};

// Runs every test of the rule (each one logs on its own) and reads the frame number.
bool checkRecord(const uint8_t* rec, const RecordRule& rule, int32_t* n) {
    if (!rec) return false;
    const uint32_t frameStatus = qx::LoadLe32(rec + kOffFrameStatus);
    const uint32_t camStatus = qx::LoadLe32(rec + kOffCamStatus);
    const uint32_t vdfStatus = qx::LoadLe32(rec + kOffVdfStatus);
    *n = int32_t(qx::LoadLe32(rec + kOffFrameNumber));
    bool good = true;
    if (qx::LoadLe32(rec + kOffMagic) != rule.magic) {
        logError("%s bad magic: frameNumber %d, REC magic 0x%x, cam 0x%x frame 0x%x\n", rule.tag,
                 *n, qx::LoadLe32(rec + kOffMagic), camStatus, frameStatus);
        good = false;
    }
    if (rule.checkFrameStatus && frameStatus != 0) {
        logError("%s frame status 0x%x\n", rule.tag, frameStatus);
        good = false;
    }
    if (vdfStatus != 0) {
        logError("%s VDF status 0x%x\n", rule.tag, vdfStatus);
        good = false;
    }
    if (rule.checkCamStatus && camStatus != 0) {
        logError("%s CAM Module status 0x%x\n", rule.tag, camStatus);
        good = false;
    }
    return good;
}
}  // namespace

CDinghy::CDinghy(int32_t stream, int32_t offset, int32_t format, bool counted)
    : m_stream(stream), m_offset(offset), m_format(format), m_counted(counted) {}

void CDinghy::Reinit(int32_t offset, int32_t step, int32_t format, bool counted) {
    m_offset = offset;
    m_step = step;
    m_format = format;
    m_counted = counted;
    m_counter = 0;
    m_firstFrame = true;
}

bool CDinghy::frameNumberOf(const uint8_t* frame, size_t length, int32_t* n) {
    switch (m_stream) {
        case 0:
            return checkRecord(recordAt(frame, length, 2 * int64_t(m_offset), kRecordSize), kZRule,
                               n);
        case 1:
            return checkRecord(recordAt(frame, length, m_offset, kRecordSize), kLeftRightRule, n);
        case 2:
            if (m_counted || m_format == kFormatCounted) {
                m_counter = int32_t(uint32_t(m_counter) + 1);
                *n = m_counter;
                return true;
            }
            if (m_format == kFormatYUYV) {
                const uint8_t* bits = recordAt(frame, length, m_offset, kYuyvBitsSize);
                if (!bits) return false;
                uint32_t value = 0;
                for (unsigned i = 0; i < 32; ++i) {
                    value |= uint32_t(bits[2 * i] & 1) << (31 - (i ^ 1));
                }
                *n = int32_t(value);
                return true;
            }
            return checkRecord(recordAt(frame, length, m_offset, kRecordSize), kThirdRule, n);
        default:
            throw std::runtime_error("Invalid device number");
    }
}

int32_t CDinghy::Checkup(const uint8_t* frame, size_t length) {
    int32_t n = -1;
    if (!frameNumberOf(frame, length, &n)) return -1;
    if (m_firstFrame) {
        m_previous = n;
        m_firstFrame = false;
        return n;
    }
    if (n == -1) {
        logError("Bad Frame Count for %s", qx::streamDisplayName(m_stream));
        return -1;
    }
    // Widened so that a counter near the end of its range cannot overflow.
    const int64_t expected = int64_t(m_previous) + m_step;
    if (n == m_previous) {
        logError("Repeated frame %d", n);
    } else if (n != expected) {
        logError("%d frame(s) dropped for %s after frame %d",
                 int32_t(uint32_t(n) - uint32_t(m_previous)), qx::streamDisplayName(m_stream),
                 m_previous);
    }
    m_previous = n;
    return n;
}
