#pragma once

#include <cstdint>

#include "QXUVC.h"

// Turns the frame rings of a camera's streams into one grab that yields a matching set of
// frames: in paired mode the Z and Left-Right frames share a frame number and the Third frame is
// the one that belongs to them by the ratio of the frame rates; unpaired, each stream gives its
// next frame within a time budget. Failures throw std::runtime_error.
class FrameGrabber {
public:
    // The last frame of one stream; data points into the stream's ring until its next fetch.
    struct GrabbedFrame {
        uint32_t frameNumber = 0;
        double time1 = 0;
        double time2 = 0;
        uint8_t* data = nullptr;
    };

    // Catch-up fetches of one stream before a grab gives up on it.
    static constexpr int kCatchUpFetches = 6;
    static constexpr int kSyncAttempts = 4;

    explicit FrameGrabber(QXUVC* transport);
    ~FrameGrabber() = default;
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    void configure(uint32_t streamMask, int32_t thirdFormat, int32_t lrOffset, int32_t zOffset,
                   int32_t thirdOffset, int32_t rate, int32_t thirdRate, bool paired,
                   int32_t zClockOffset);
    void grab(uint8_t** zData, uint8_t** lrData, uint8_t** thirdData, uint32_t* frameNumber,
              uint32_t* thirdFrameNumber, double* time1, double* time2, double* thirdTime);
    void grabIndependent();
    void grabPaired();

    uint32_t ratio() const { return m_ratio; }
    uint32_t phase() const { return m_phase; }
    int32_t waitZ() const { return m_waitZ; }
    int32_t waitLR() const { return m_waitLR; }
    int32_t waitThird() const { return m_waitThird; }
    uint32_t budget() const { return m_budget; }

private:
    bool fetch(int32_t stream, GrabbedFrame& record, int32_t wait);
    void fetchOrThrow(int32_t stream, GrabbedFrame& record, int32_t wait, const char* message);
    // Fetches until one comes, each failed fetch counting its wait against the budget.
    void fetchWithinBudget(int32_t stream, GrabbedFrame& record, int32_t wait, uint32_t* elapsed,
                           const char* message);
    void synchronise();
    void alignFirstGrab(int32_t stream, GrabbedFrame& record, int32_t wait, const char* message);
    void fetchThirdFor(uint32_t primary, bool lrPrimary);
    bool has(uint32_t bit) const { return (m_streamMask & bit) != 0; }

    bool m_paired = true;
    uint32_t m_streamMask = 0;
    uint32_t m_ratio = 0;
    uint32_t m_phase = 0;
    int32_t m_waitZ = 0;
    int32_t m_waitLR = 0;
    int32_t m_waitThird = 0;
    GrabbedFrame m_z;
    GrabbedFrame m_lr;
    GrabbedFrame m_third;
    uint32_t m_budget = 0;
    QXUVC* m_transport;
    bool m_firstGrab = true;
    uint32_t m_lastThirdFrameNumber = 0;
};
