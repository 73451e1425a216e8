#include "FrameGrabber.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr uint32_t kZ = kMaskZ;
constexpr uint32_t kLR = kMaskLeftRight;
constexpr uint32_t kThird = kMaskThird;
constexpr uint32_t kBadFrameNumber = 0xFFFFFFFFu;

constexpr const char* kLRFailed = "Failed to grab the LR frame";
constexpr const char* kZFailed = "Failed to grab the Z frame";
constexpr const char* kThirdFailed = "Failed to grab the Third frame";
constexpr const char* kThirdNotNew = "Failed to grab the Third frame with valid";
constexpr const char* kLRNotNew = "Failed to grab the LR frame with valid";
constexpr const char* kZNotNew = "Failed to grab the Z frame with valid";
constexpr const char* kSyncFailed = "Failed to sync LR and Z frames";

// A wait of 0 ms only polls; a loop bounded by the sum of its waits then counts each poll as
// 1 ms and waits that long, so that it ends within its budget and does not spin.
int32_t pollingWait(int32_t wait) {
    return std::max(wait, 1);
}
}  // namespace

FrameGrabber::FrameGrabber(QXUVC* transport) : m_transport(transport) {}

void FrameGrabber::configure(uint32_t streamMask, int32_t thirdFormat, int32_t lrOffset,
                             int32_t zOffset, int32_t thirdOffset, int32_t rate, int32_t thirdRate,
                             bool paired, int32_t zClockOffset) {
    // Pairing the Third stream divides by the ratio of the rates: it must be a whole number of
    // at least 1.
    if (paired && (streamMask & kThird) && (streamMask & (kZ | kLR)) &&
        (rate <= 0 || thirdRate <= 0 || thirdRate > rate)) {
        throw std::runtime_error("Bad FPS specified");
    }
    m_streamMask = streamMask;
    m_paired = paired;
    m_z = GrabbedFrame{};
    m_lr = GrabbedFrame{};
    m_third = GrabbedFrame{};

    if (paired) {
        if (rate > 0) {
            m_waitZ = m_waitLR = static_cast<int32_t>(150000.0 / rate);
            m_ratio = 0;
        }
        if (thirdRate > 0) {
            m_waitThird = static_cast<int32_t>(150000.0 / thirdRate);
            if (rate > 0) m_ratio = static_cast<uint32_t>(rate / thirdRate);
            m_phase = m_ratio - 1;
        }
    } else {
        if (rate <= 0 && thirdRate <= 0) throw std::runtime_error("Bad FPS specified");
        m_budget = 0;
        if ((streamMask & kLR) && rate > 0) {
            m_waitLR = static_cast<int32_t>(10000.0 / rate);
            m_budget = 2000;
        }
        if ((streamMask & kZ) && rate > 0) {
            m_waitZ = static_cast<int32_t>(10000.0 / rate);
            m_budget += 2000;
        }
        if ((streamMask & kThird) && thirdRate > 0) {
            m_waitThird = ((streamMask & (kZ | kLR)) && rate > 0)
                              ? 0
                              : static_cast<int32_t>(2000.0 / thirdRate);
            m_budget += 3000;
        }
    }
    m_firstGrab = true;

    const int32_t step = (rate > 0 && thirdRate > 0) ? rate / thirdRate : 1;
    m_transport->SetUpFrameChecks(lrOffset, zOffset, thirdOffset, thirdFormat, streamMask == kThird,
                                  step, zClockOffset);
}

bool FrameGrabber::fetch(int32_t stream, GrabbedFrame& record, int32_t wait) {
    uint8_t* data = nullptr;
    int32_t number = 0;
    double time1 = 0, time2 = 0;
    if (!m_transport->GetFrame(stream, &data, &number, &time1, &time2, wait) || !data) {
        return false;
    }
    record.frameNumber = static_cast<uint32_t>(number);
    record.time1 = time1;
    record.time2 = time2;
    record.data = data;
    return true;
}

void FrameGrabber::fetchOrThrow(int32_t stream, GrabbedFrame& record, int32_t wait,
                                const char* message) {
    if (!fetch(stream, record, wait)) throw std::runtime_error(message);
}

void FrameGrabber::fetchWithinBudget(int32_t stream, GrabbedFrame& record, int32_t wait,
                                     uint32_t* elapsed, const char* message) {
    if (fetch(stream, record, wait)) return;
    const int32_t poll = pollingWait(wait);
    for (;;) {
        *elapsed += static_cast<uint32_t>(poll);
        if (*elapsed > m_budget) throw std::runtime_error(message);
        if (fetch(stream, record, poll)) return;
    }
}

void FrameGrabber::grab(uint8_t** zData, uint8_t** lrData, uint8_t** thirdData,
                        uint32_t* frameNumber, uint32_t* thirdFrameNumber, double* time1,
                        double* time2, double* thirdTime) {
    if (m_paired) {
        grabPaired();
    } else {
        grabIndependent();
    }

    if (!m_firstGrab && has(kThird)) {
        const uint32_t target = has(kZ) ? m_z.frameNumber : m_lr.frameNumber;
        const uint32_t before = m_third.frameNumber;
        for (int fetches = 0; target > m_third.frameNumber + m_ratio;) {
            fetchOrThrow(kStreamThird, m_third, m_waitThird, kThirdFailed);
            if (++fetches == kCatchUpFetches) {
                if (m_third.frameNumber == before) throw std::runtime_error(kThirdNotNew);
                break;
            }
        }
    }

    if (has(kZ)) {
        if (zData) *zData = m_z.data;
        if (frameNumber) *frameNumber = m_z.frameNumber;
        if (time1) *time1 = m_z.time1;
        if (time2) *time2 = m_z.time2;
    }
    if (has(kLR)) {
        if (lrData) *lrData = m_lr.data;
        if (frameNumber) *frameNumber = m_lr.frameNumber;
    }
    if (has(kThird)) {
        if (thirdData) *thirdData = m_third.data;
        if (m_third.frameNumber != m_lastThirdFrameNumber && time1 && *time1 > 0.0 && thirdTime) {
            *thirdTime = *time1;
        }
        if (thirdFrameNumber) *thirdFrameNumber = m_third.frameNumber;
        m_lastThirdFrameNumber = m_third.frameNumber;
    }
}

void FrameGrabber::grabIndependent() {
    uint32_t elapsed = 0;
    if (has(kLR)) {
        fetchWithinBudget(kStreamLeftRight, m_lr, m_waitLR, &elapsed,
                          "Failed to grab the left/right frame");
    }
    if (has(kZ)) {
        fetchWithinBudget(kStreamZ, m_z, m_waitZ, &elapsed, "Failed to grab the depth frame");
    }
    if (!has(kThird)) return;

    GrabbedFrame fresh;
    if (fetch(kStreamThird, fresh, m_waitThird)) {
        m_third = fresh;
        return;
    }
    if (m_streamMask == kThird) {
        if (!fetch(kStreamThird, fresh, m_waitThird)) {
            throw std::runtime_error("Failed to grab the third frame");
        }
        m_third = fresh;
        return;
    }
    // With other streams running, an earlier Third frame may serve again.
    if (m_third.data) return;
    const int32_t poll = pollingWait(m_waitThird);
    for (;;) {
        elapsed += static_cast<uint32_t>(poll);
        if (elapsed > m_budget) throw std::runtime_error("Failed to grab the third frame");
        if (fetch(kStreamThird, fresh, poll)) break;
    }
    m_third = fresh;
}

void FrameGrabber::synchronise() {
    for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
        fetchOrThrow(kStreamLeftRight, m_lr, m_waitLR, kLRFailed);
        fetchOrThrow(kStreamZ, m_z, m_waitZ, kZFailed);
        if (m_z.frameNumber < m_lr.frameNumber) {
            fetchOrThrow(kStreamZ, m_z, m_waitZ, kZFailed);
        } else if (m_z.frameNumber > m_lr.frameNumber) {
            fetchOrThrow(kStreamLeftRight, m_lr, m_waitLR, kLRFailed);
        }
        if (m_z.frameNumber == m_lr.frameNumber) {
            if (m_z.frameNumber == kBadFrameNumber) break;
            return;
        }
    }
    throw std::runtime_error(kSyncFailed);
}

void FrameGrabber::alignFirstGrab(int32_t stream, GrabbedFrame& record, int32_t wait,
                                  const char* message) {
    for (int fetches = 0;
         fetches < kCatchUpFetches && m_ratio > 1 && record.frameNumber % m_ratio != m_phase;
         ++fetches) {
        fetchOrThrow(stream, record, wait, message);
    }
}

void FrameGrabber::grabPaired() {
    const bool z = has(kZ), lr = has(kLR), third = has(kThird);
    if (z && lr) {
        synchronise();
        if (!third) return;
        if (m_firstGrab) {
            for (int more = 0;
                 more < kCatchUpFetches && m_ratio > 1 && m_lr.frameNumber % m_ratio != m_phase;
                 ++more) {
                synchronise();
            }
            m_firstGrab = false;
        }
        fetchThirdFor(m_lr.frameNumber, true);
    } else if (z) {
        fetchOrThrow(kStreamZ, m_z, m_waitZ, kZFailed);
        if (!third) return;
        if (m_firstGrab) {
            alignFirstGrab(kStreamZ, m_z, m_waitZ, kZFailed);
            m_firstGrab = false;
        }
        fetchThirdFor(m_z.frameNumber, false);
    } else if (lr) {
        fetchOrThrow(kStreamLeftRight, m_lr, m_waitLR, kLRFailed);
        if (!third) return;
        if (m_firstGrab) {
            // Bounded like the other streams: a camera whose numbers never reach the phase
            // must not hold the grab for ever.
            alignFirstGrab(kStreamLeftRight, m_lr, m_waitLR, kLRFailed);
            m_firstGrab = false;
        }
        fetchThirdFor(m_lr.frameNumber, true);
    } else if (third) {
        fetchOrThrow(kStreamThird, m_third, m_waitThird, kThirdFailed);
    } else {
        throw std::runtime_error("No video stream enabled");
    }
}

void FrameGrabber::fetchThirdFor(uint32_t primary, bool lrPrimary) {
    if (m_ratio != 1 && primary % m_ratio != m_phase) return;
    fetchOrThrow(kStreamThird, m_third, m_waitThird, kThirdFailed);
    const uint32_t t = m_third.frameNumber;
    if (t < primary) {
        for (int fetches = 1; m_third.frameNumber < primary; ++fetches) {
            fetchOrThrow(kStreamThird, m_third, m_waitThird, kThirdFailed);
            if (fetches == kCatchUpFetches) {
                if (m_third.frameNumber == t) throw std::runtime_error(kThirdNotNew);
                break;
            }
        }
        return;
    }
    if (t == primary || m_ratio != 1) return;
    // The Third stream is ahead: the primary stream catches up with it.
    GrabbedFrame& record = lrPrimary ? m_lr : m_z;
    const int32_t stream = lrPrimary ? kStreamLeftRight : kStreamZ;
    const int32_t wait = lrPrimary ? m_waitLR : m_waitZ;
    for (int fetches = 1; record.frameNumber < t; ++fetches) {
        fetchOrThrow(stream, record, wait, lrPrimary ? kLRFailed : kZFailed);
        if (fetches == kCatchUpFetches) {
            if (record.frameNumber == primary) {
                throw std::runtime_error(lrPrimary ? kLRNotNew : kZNotNew);
            }
            break;
        }
    }
}
