#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Four-slot frame ring between a node's reader thread (producer) and the application (consumer).
// A push copies the frame and drops the oldest one when the ring is full; a pop waits a bounded
// time and hands out the oldest frame by exchanging its buffer with a spare, so it never copies.
class CDataBuffer {
public:
    static constexpr int kSlots = 4;

    CDataBuffer();
    ~CDataBuffer();
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    // Empties the ring and gives every slot (and the spare) a buffer of size bytes.
    void Allocate(uint32_t size);
    void Clear();

    // A frame larger than the slot size is dropped and logged; nothing in the ring changes.
    void Push(int32_t hostFrameNumber, int32_t frameNumber, const uint8_t* data, uint32_t size,
              double time1, double time2);

    // The buffer handed out stays valid and unchanged until the next Pop, Allocate or destruction.
    bool Pop(uint8_t** data, int32_t* frameNumber, uint32_t timeoutMs, double* time1,
             double* time2);

private:
    struct FrameSlot {
        int32_t m_hostFrameNumber = 0;
        int32_t m_frameNumber = 0;
        uint32_t m_size = 0;
        std::unique_ptr<uint8_t[]> m_data;
        double m_time1 = 0;
        double m_time2 = 0;
    };

    pthread_mutex_t m_ringMutex;
    int32_t m_first = 0;
    int32_t m_last = 0;
    // Changed by both threads under the ring mutex but tested by a waiting pop under the signal
    // mutex alone, hence atomic.
    std::atomic<int32_t> m_count{0};
    uint32_t m_slotSize = 0;
    std::unique_ptr<uint8_t[]> m_spare;
    FrameSlot m_buf[kSlots];
    pthread_mutex_t m_signalMutex;
    pthread_cond_t m_frameReady;
};
