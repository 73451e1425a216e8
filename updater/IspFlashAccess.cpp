#include "IspFlashAccess.h"

#include <cstring>
#include <vector>

#include "CommandBlock.h"
#include "QXDeviceCallback.h"
#include "QXUVC.h"

CIspFlashAccess::CIspFlashAccess(QXUVC* transport, QXDeviceCallback* callback)
    : m_transport(transport), m_callback(callback) {}

bool CIspFlashAccess::Transfer(bool write, uint32_t address, uint8_t* data, uint32_t byteCount) {
    const uint32_t pages = byteCount / kPageSize;
    if (!m_transport || !data || pages == 0) return false;
    // The device is told the bytes that will really move.
    const uint32_t bytes = pages * kPageSize;
    CommandBlock request =
        write
            ? CommandBlock::FlashWrite(*m_transport, address, bytes, CommandBlock::kTargetIspFlash)
            : CommandBlock::FlashRead(*m_transport, address, bytes, CommandBlock::kTargetIspFlash);
    CommandReply reply;
    if (!m_transport->SendCommand(request.data(), reply.data())) return false;
    for (uint32_t i = 0; i < pages; ++i) {
        if (m_callback) m_callback->tick(0);
        int32_t size = kPageSize;
        uint8_t* page = data + size_t(i) * kPageSize;
        const bool done = write ? m_transport->XUWrite(kXUCommand, page, &size)
                                : m_transport->XURead(kXUCommand, page, &size);
        if (!done) return false;
    }
    return true;
}

bool CIspFlashAccess::ReadBytes(uint32_t address, uint8_t* destination, uint32_t byteCount) {
    return Transfer(false, address, destination, byteCount);
}

bool CIspFlashAccess::WriteBytes(uint32_t address, const uint8_t* source, uint32_t byteCount) {
    if (!source) return false;
    // The transport takes mutable pages; the caller's image is never changed.
    std::vector<uint8_t> copy(source, source + (byteCount / kPageSize) * kPageSize);
    return Transfer(true, address, copy.data(), byteCount);
}

bool CIspFlashAccess::EraseAll() {
    if (!m_transport) return false;
    CommandBlock request = CommandBlock::FlashErase(*m_transport, CommandBlock::kEraseChip, 0,
                                                    CommandBlock::kTargetIspFlash);
    CommandReply reply;
    return m_transport->SendCommand(request.data(), reply.data());
}

bool CIspFlashAccess::Upload(const uint8_t* image) {
    if (!image || !EraseAll() || !WriteBytes(0, image, kSize)) return false;
    // A page the flash did not take as sent would leave the ISP with a broken image: only a
    // read-back tells.
    std::vector<uint8_t> check(kSize);
    return ReadAll(check.data()) && std::memcmp(check.data(), image, kSize) == 0;
}

bool CIspFlashAccess::ReadAll(uint8_t* destination) {
    return ReadBytes(0, destination, kSize);
}
