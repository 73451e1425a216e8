#include "DataBuffer.h"

#include <log4cxx/logger.h>

#include <cstring>
#include <ctime>

namespace {
log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

class RingLock {
public:
    explicit RingLock(pthread_mutex_t& m) : m_mutex(m) { pthread_mutex_lock(&m_mutex); }
    ~RingLock() { pthread_mutex_unlock(&m_mutex); }
    RingLock(const RingLock&) = delete;
    RingLock& operator=(const RingLock&) = delete;

private:
    pthread_mutex_t& m_mutex;
};

timespec deadlineAfter(uint32_t timeoutMs) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += timeoutMs / 1000;
    ts.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}
}  // namespace

CDataBuffer::CDataBuffer() {
    pthread_mutex_init(&m_ringMutex, nullptr);
    pthread_mutex_init(&m_signalMutex, nullptr);
    // Waits are measured on the monotonic clock so that a change of the system time cannot
    // stretch or cut short a pop's time-out.
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (pthread_cond_init(&m_frameReady, &attr) != 0) {
        LOG4CXX_TRACE(logger, "Error in CDataBuffer Construct");
    }
    pthread_condattr_destroy(&attr);
}

CDataBuffer::~CDataBuffer() {
    pthread_cond_destroy(&m_frameReady);
    if (pthread_mutex_destroy(&m_signalMutex) != 0 || pthread_mutex_destroy(&m_ringMutex) != 0) {
        LOG4CXX_TRACE(logger, "Error in CDataBuffer Destruct");
    }
}

void CDataBuffer::Allocate(uint32_t size) {
    // Every buffer is obtained before the ring changes, so a failed allocation leaves no slot
    // claiming more room than its buffer has.
    std::unique_ptr<uint8_t[]> fresh[kSlots + 1];
    for (auto& buffer : fresh) buffer.reset(new uint8_t[size]);
    RingLock lock(m_ringMutex);
    m_first = 0;
    m_last = 0;
    m_count = 0;
    m_slotSize = size;
    m_spare = std::move(fresh[kSlots]);
    for (int i = 0; i < kSlots; ++i) {
        m_buf[i].m_size = size;
        m_buf[i].m_data = std::move(fresh[i]);
    }
}

void CDataBuffer::Clear() {
    RingLock lock(m_ringMutex);
    m_first = 0;
    m_last = 0;
    m_count = 0;
}

void CDataBuffer::Push(int32_t hostFrameNumber, int32_t frameNumber, const uint8_t* data,
                       uint32_t size, double time1, double time2) {
    RingLock lock(m_ringMutex);
    // Slots all have the same capacity; a frame that does not fit is refused before it can
    // displace a good one.
    if (size > m_buf[m_last].m_size || (size > 0 && !m_buf[m_last].m_data)) {
        LOG4CXX_ERROR(logger, "Frame " << frameNumber << " of " << size
                                       << " bytes exceeds the frame slot size of "
                                       << m_buf[m_last].m_size << " bytes, dropped");
        return;
    }
    if (m_count == 0) {
        m_count = 1;
    } else if (m_count == kSlots) {
        m_first = (m_first + 1) % kSlots;
        m_last = (m_last + 1) % kSlots;
    } else {
        m_count++;
        m_last = (m_last + 1) % kSlots;
    }
    FrameSlot& slot = m_buf[m_last];
    slot.m_hostFrameNumber = hostFrameNumber;
    slot.m_frameNumber = frameNumber;
    slot.m_time1 = time1;
    slot.m_time2 = time2;
    if (size > 0) std::memcpy(slot.m_data.get(), data, size);

    pthread_mutex_lock(&m_signalMutex);
    pthread_cond_signal(&m_frameReady);
    pthread_mutex_unlock(&m_signalMutex);
}

bool CDataBuffer::Pop(uint8_t** data, int32_t* frameNumber, uint32_t timeoutMs, double* time1,
                      double* time2) {
    *data = nullptr;
    {
        pthread_mutex_lock(&m_signalMutex);
        const timespec deadline = deadlineAfter(timeoutMs);
        int rc = 0;
        while (m_count == 0) {
            rc = pthread_cond_timedwait(&m_frameReady, &m_signalMutex, &deadline);
            if (rc != 0 && m_count == 0) {
                pthread_mutex_unlock(&m_signalMutex);
                return false;
            }
        }
        pthread_mutex_unlock(&m_signalMutex);
        if (rc != 0) return false;
    }
    if (m_count == 0) return false;

    RingLock lock(m_ringMutex);
    FrameSlot& slot = m_buf[m_first];
    *data = slot.m_data.get();
    *frameNumber = slot.m_frameNumber;
    *time1 = slot.m_time1;
    *time2 = slot.m_time2;
    slot.m_data.swap(m_spare);
    if (m_count > 1) m_first = (m_first + 1) % kSlots;
    m_count--;
    return true;
}
