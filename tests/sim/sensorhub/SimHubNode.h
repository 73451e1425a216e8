#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stm32l051.h"

// Model of one STM32L051 hub behind its driver node, as the tools see it through the driver's
// requests and read(). Open hands out one end of a real socket pair that is readable exactly while
// records wait, so poll and epoll work unchanged on it; it can also be made to report an error.
// Each streamed record carries the hub time and the host time of its own sample; a blocking read
// waits until a record comes, streaming stops or the node is closed.
class SimHubNode {
public:
    static constexpr size_t kEepromSize = 2048;
    static constexpr size_t kFifoCapacity = 4096;
    static constexpr uint32_t kMaxFirmwareLength = 64 * 1024;
    static constexpr uint32_t kErrorFifoOverflow = 0x1;

    struct Request {
        unsigned nr;
        std::string text;  // request, arguments, stream state and result
    };

    SimHubNode();
    ~SimHubNode();
    SimHubNode(const SimHubNode&) = delete;
    SimHubNode& operator=(const SimHubNode&) = delete;

    // Driver side. Each returns what the system call would, with errno set on failure.
    int Open(int flags);
    int Close();
    int Ioctl(unsigned long request, void* arg);
    ssize_t Read(void* buffer, size_t length);
    bool IsOpen() const;

    // Configuration of the model (before or between opens).
    bool present = true;
    stm32l051_init_cmd_status initStatus = STM32L051_INIT_STATUS_SUCCESS;
    bool firmwareCorrupted = false;
    uint32_t driverVersion = 0x010203;
    uint32_t fwVersion = 0x0104;
    uint32_t errorMask = 0;
    // Values the driver reports instead of the real count (to model a faulty driver); -1: none.
    int64_t deviceInfoCountOverride = -1;
    int64_t sensorsListCountOverride = -1;
    std::vector<uint8_t> eeprom;
    std::vector<uint8_t> lastFirmware;
    std::vector<stm32l051_sensor_t> sensors;
    // Report POLLERR from the moment the node is opened.
    bool pollErrorOnOpen = false;
    // Time from a sample to its arrival in the driver, the host time stamp of streamed records.
    static constexpr int64_t kDriverLatencyNs = 150000;

    // Makes request nr fail with error, after skip successful calls, times times (0: always).
    void InjectError(unsigned nr, int error, unsigned skip = 0, unsigned times = 0);
    // Makes call skip + 1 of request nr never return, as a driver that hangs in it: the caller
    // waits until the process ends. The request is logged as "<NAME> held" when it starts waiting.
    void HoldRequest(unsigned nr, unsigned skip = 0);
    // Makes the next reads fail with error (times 0: every read).
    void InjectReadError(int error, unsigned times = 0);
    // Makes the next reads return at most bytes bytes, cutting a record short (times 0: every
    // read); the records cut are lost, as a faulty driver would lose them.
    void InjectShortReads(size_t bytes, unsigned times = 0);
    // The open node reports POLLERR (EPOLLERR) from now on, as a driver does after a device error.
    void InjectPollError();
    // Queues records as if the hub had sent them.
    void InjectSamples(const std::vector<stm32l051_sensor_data>& records);

    std::vector<Request> Requests() const;
    std::vector<unsigned> RequestNumbers() const;
    void ClearRequests();
    stm32l051_state State() const;
    bool Initialized() const;
    size_t Pending() const;
    uint64_t HubTicks() const;

    // Called after every change worth keeping (EEPROM, firmware, init state).
    std::function<void()> onChange;
    // Called with every logged request.
    std::function<void(const std::string&)> onRequest;

    static std::vector<stm32l051_sensor_t> DefaultSensors();

private:
    struct Injection {
        int error;
        unsigned skip;
        unsigned times;
        unsigned fired = 0;
    };

    int Dispatch(unsigned nr, void* arg, std::string& text);
    int ConfigVector(unsigned nr, const stm32l051_vec_sensor_cfg_cmd& cmd, std::string& text);
    stm32l051_sensor_t* FindSensor(uint32_t handle, stm32l051_sensor_type type);
    void Producer();
    void GenerateLocked();
    void PushLocked(const stm32l051_sensor_data& record);
    void SignalLocked();
    void DrainLocked();
    void PollErrorLocked();
    uint64_t HubTicksLocked() const;
    uint64_t HubTicksAtLocked(int64_t monotonicNs) const;
    void ResetRatesLocked();
    void Changed();

    mutable std::mutex mutex;
    std::condition_variable cv;
    int nodeFd = -1;  // handed out; readable while records wait
    int peerFd = -1;  // the other end, written to make the node readable
    bool pollError = false;
    bool blocking = false;
    bool closing = false;
    std::thread producer;
    bool initialized = false;
    uint64_t stops = 0;  // streaming stops so far; a blocking read ends at the next one
    stm32l051_state state = STM32L051_STOP;
    uint32_t hwSync = 0;
    uint32_t tsFifo = 0;
    uint32_t imuFifo = 0;
    uint32_t resetValue = 0;
    uint32_t prescaler = 1;
    int64_t timestampBase = 0;  // monotonic ns at the last timestamp configuration
    int64_t streamStart = 0;
    std::map<uint32_t, uint64_t> produced;  // per handle, since the last start
    uint32_t sequence = 0;
    std::deque<stm32l051_sensor_data> fifo;
    std::vector<Request> requests;
    std::map<unsigned, Injection> injections;
    int heldRequest = -1;
    unsigned heldSkip = 0;
    int readError = 0;
    unsigned readErrorTimes = 0;
    size_t shortReadBytes = 0;
    unsigned shortReadTimes = 0;
};
