#include "FlashAccess.h"

#include <cstdio>
#include <cstring>

#include "CommandBlock.h"
#include "QXDeviceCallback.h"
#include "QXUVC.h"

namespace {
constexpr uint32_t kBeforeWrite = 0;
constexpr uint32_t kAfterWrite = 1;
}  // namespace

CFlashAccess::CFlashAccess(QXUVC* transport, int32_t openArg, QXDeviceCallback* callback)
    : m_transport(transport), m_callback(callback) {
    if (!m_transport) {
        m_transport = CreateQXUVC();
        m_ownsTransport = true;
        m_opened = m_transport && m_transport->Open(openArg, true);
    }
    // A write frame left open by an earlier user is closed before anything else.
    EndAccess();
}

CFlashAccess::~CFlashAccess() {
    if (m_ownsTransport) DeleteQXUVC(m_transport);
}

bool CFlashAccess::SetWriteLatch(bool arm) {
    m_latchFlag = arm;
    m_latchValue = arm ? kArmingValue : 0;
    return true;
}

bool CFlashAccess::ClearWriteLatch() {
    m_latchFlag = false;
    m_latchValue = 0;
    return true;
}

bool CFlashAccess::InsideChip(uint32_t address, uint64_t bytes) {
    return uint64_t(address) + bytes <= kFlashSize;
}

void CFlashAccess::Tick() {
    if (m_progress && m_callback) m_callback->tick(0);
}

bool CFlashAccess::ReadVersions(VersionText& text, uint32_t* ispVersion) {
    if (!m_transport) return false;
    CommandBlock request = CommandBlock::GetVersions(*m_transport);
    CommandReply reply;
    if (!m_transport->SendCommand(request.data(), reply.data())) return false;
    std::memcpy(text, reply.VersionText(), kVersionTextSize);
    text[kVersionTextSize] = '\0';
    if (ispVersion) *ispVersion = reply.IspVersion();
    return true;
}

bool CFlashAccess::ReadPages(uint32_t address, void* destination, uint32_t pages) {
    if (!m_transport || !destination || pages == 0 ||
        !InsideChip(address, uint64_t(pages) * kPageSize)) {
        return false;
    }
    CommandBlock request = CommandBlock::FlashRead(*m_transport, address, pages * kPageSize);
    CommandReply reply;
    if (!m_transport->SendCommand(request.data(), reply.data())) return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < pages; ++i) {
        Tick();
        int32_t size = kPageSize;
        if (!m_transport->XURead(kXUCommand, out + size_t(i) * kPageSize, &size)) return false;
    }
    return true;
}

bool CFlashAccess::WritePages(uint32_t address, const void* source, uint32_t pages) {
    if (!m_transport || !source || pages == 0 ||
        !InsideChip(address, uint64_t(pages) * kPageSize)) {
        return false;
    }
    if ((!LatchArmed() && address < kProtectedEnd) || address >= kFlashSize) {
        printf("Write page at %d is not allowed\n", static_cast<int>(address));
        return false;
    }
    BeginAccess();
    CommandBlock request = CommandBlock::FlashWrite(*m_transport, address, pages * kPageSize);
    CommandReply reply;
    bool done = m_transport->SendCommand(request.data(), reply.data());
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; done && i < pages; ++i) {
        Tick();
        uint8_t page[kPageSize];
        std::memcpy(page, in + size_t(i) * kPageSize, kPageSize);
        int32_t size = kPageSize;
        done = m_transport->XUWrite(kXUCommand, page, &size);
    }
    EndAccess();
    return done;
}

bool CFlashAccess::EraseSector(uint32_t address) {
    if (!m_transport || !InsideChip(address, kSectorSize)) return false;
    if (!LatchArmed() && address < kProtectedEnd) {
        printf("Erase sector at %d is not allowed\n", static_cast<int>(address));
        return false;
    }
    BeginAccess();
    CommandBlock request =
        CommandBlock::FlashErase(*m_transport, CommandBlock::kEraseSector, address);
    CommandReply reply;
    const bool done = m_transport->SendCommand(request.data(), reply.data());
    EndAccess();
    return done;
}

bool CFlashAccess::EraseChip() {
    if (!m_transport) return false;
    if (!LatchArmed()) {
        printf("Erase chip is not allowed\n");
        return false;
    }
    BeginAccess();
    CommandBlock request = CommandBlock::FlashErase(*m_transport, CommandBlock::kEraseChip, 0);
    CommandReply reply;
    const bool done = m_transport->SendCommand(request.data(), reply.data());
    EndAccess();
    return done;
}

bool CFlashAccess::FlashAccessCommand(uint32_t after) {
    if (!m_transport) return false;
    CommandBlock request = CommandBlock::FlashAccess(*m_transport, after);
    CommandReply reply;
    return m_transport->SendCommand(request.data(), reply.data());
}

bool CFlashAccess::BeginAccess() {
    return FlashAccessCommand(kBeforeWrite);
}

bool CFlashAccess::EndAccess() {
    return FlashAccessCommand(kAfterWrite);
}

bool CFlashAccess::ProbeCommand() {
    if (!m_transport) return false;
    CommandBlock request = CommandBlock::Probe(*m_transport);
    CommandReply reply;
    return m_transport->SendCommand(request.data(), reply.data()) && reply.Value() == 0;
}

void CFlashAccess::Reserved(bool flag) {
    if (m_transport) m_transport->Reserved(flag);
}
