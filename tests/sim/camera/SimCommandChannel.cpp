#include "SimCommandChannel.h"

#include <cstring>

namespace qxsim {

uint32_t SimBlock::Word(size_t index) const {
    if (index >= kSize / 4) return 0;
    const uint8_t* p = bytes + 4 * index;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SimBlock::SetWord(size_t index, uint32_t value) {
    if (index >= kSize / 4) return;
    uint8_t* p = bytes + 4 * index;
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

SimCommandChannel::SimCommandChannel() {
    InstallStandardCommandHandlers(*this);
}

void SimCommandChannel::SetHandler(uint32_t opcode, Handler handler) {
    if (handler) {
        m_handlers[opcode] = std::move(handler);
    } else {
        m_handlers.erase(opcode);
    }
}

SimCommandChannel::Handler SimCommandChannel::GetHandler(uint32_t opcode) const {
    auto it = m_handlers.find(opcode);
    return it == m_handlers.end() ? Handler() : it->second;
}

bool SimCommandChannel::Write(SimCameraDevice& device, const uint8_t* data, bool* isCommand) {
    *isCommand = false;
    if (m_state == State::DataPhase && !m_dataPhase->TakesWrite(data)) {
        m_dataPhase.reset();
        m_state = State::Idle;
    }
    if (m_state == State::DataPhase) {
        const bool ok = m_dataPhase->WritePage(data);
        if (m_dataPhase->Complete()) {
            m_dataPhase.reset();
            m_state = State::Idle;
        }
        return ok;
    }
    // A new request replaces a reply that was never read.
    *isCommand = true;
    SimBlock request;
    std::memcpy(request.bytes, data, SimBlock::kSize);
    m_requests.push_back(request);

    m_reply = SimBlock();
    Exchange exchange{request, m_reply, nullptr};
    auto handler = m_handlers.find(request.Word(0));
    if (handler != m_handlers.end()) {
        m_reply.SetWord(3, kStatusDone);
        handler->second(device, exchange);
    } else {
        m_reply.SetWord(3, kStatusUnknownCommand);
    }
    if (exchange.stall) {
        m_dataPhase.reset();
        m_state = State::Idle;
        return false;
    }
    m_dataPhase = std::move(exchange.dataPhase);
    m_state = State::ReplyReady;
    return true;
}

bool SimCommandChannel::Read(uint8_t* data) {
    switch (m_state) {
        case State::ReplyReady:
            std::memcpy(data, m_reply.bytes, SimBlock::kSize);
            m_state = m_dataPhase ? State::DataPhase : State::Idle;
            return true;
        case State::DataPhase: {
            const bool ok = m_dataPhase->ReadPage(data);
            if (m_dataPhase->Complete()) {
                m_dataPhase.reset();
                m_state = State::Idle;
            }
            return ok;
        }
        case State::Idle:
            // Nothing asked: an empty block, whose status is not "done".
            std::memset(data, 0, SimBlock::kSize);
            return true;
    }
    return false;
}

void SimCommandChannel::Reset() {
    m_state = State::Idle;
    m_reply = SimBlock();
    m_dataPhase.reset();
}

}  // namespace qxsim
