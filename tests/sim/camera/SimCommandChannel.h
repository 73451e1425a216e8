#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qxsim {

class SimCameraDevice;

// A 256-byte block of the command channel with little-endian word access.
struct SimBlock {
    static constexpr size_t kSize = 256;
    uint8_t bytes[kSize] = {};

    uint32_t Word(size_t index) const;
    void SetWord(size_t index, uint32_t value);
};

// A transfer of 256-byte pages that follows a command (flash pages): selector-1 traffic goes to
// it after the command's reply was read, until it reports that it is complete.
class SimDataPhase {
public:
    virtual ~SimDataPhase() = default;
    // False refuses the transfer as the camera would (the request stalls).
    virtual bool WritePage(const uint8_t* page) = 0;
    virtual bool ReadPage(uint8_t* page) = 0;
    virtual bool Complete() const = 0;
    // False when a selector-1 write is no page of this transfer (a read transfer, or one that
    // already failed and this is not a retry of the failed page): the transfer is dropped and
    // the write taken as a new request.
    virtual bool TakesWrite(const uint8_t* /*data*/) const { return true; }
};

// The camera side of the command channel: a request written to selector 1 is handled by the
// handler of its opcode, which fills the reply that the next read of selector 1 returns.
class SimCommandChannel {
public:
    static constexpr uint32_t kStatusDone = 16;
    // What the camera answers to an opcode it does not know.
    static constexpr uint32_t kStatusUnknownCommand = 0xE1;

    struct Exchange {
        const SimBlock& request;
        SimBlock& reply;
        // A handler that starts a page transfer sets it here.
        std::unique_ptr<SimDataPhase> dataPhase;
        // A handler that refuses the request sets it: the write of the request then fails as a
        // stalled control transfer and no reply is pending.
        bool stall = false;
    };
    using Handler = std::function<void(SimCameraDevice&, Exchange&)>;

    SimCommandChannel();

    // Replaces (or, with an empty handler, removes) the handler of an opcode.
    void SetHandler(uint32_t opcode, Handler handler);
    // The handler of an opcode (empty when none), so that a device model can chain to it.
    Handler GetHandler(uint32_t opcode) const;

    // Selector-1 transfers. isCommand tells whether a write was taken as a new request.
    bool Write(SimCameraDevice& device, const uint8_t* data, bool* isCommand);
    bool Read(uint8_t* data);

    void Reset();
    // Requests taken, in order.
    const std::vector<SimBlock>& Requests() const { return m_requests; }

private:
    enum class State { Idle, ReplyReady, DataPhase };

    std::map<uint32_t, Handler> m_handlers;
    State m_state = State::Idle;
    SimBlock m_reply;
    std::unique_ptr<SimDataPhase> m_dataPhase;
    std::vector<SimBlock> m_requests;
};

// Installs the handlers of the commands the simulated firmware understands.
void InstallStandardCommandHandlers(SimCommandChannel& channel);

}  // namespace qxsim
