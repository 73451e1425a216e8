#include "SimIspFlash.h"

#include <algorithm>
#include <cstring>

#include "SimCameraDevice.h"
#include "SimCommandChannel.h"
#include "SimImageFile.h"

namespace qxsim {

namespace {

enum : uint32_t {
    kFlashWrite = 0x19,
    kFlashRead = 0x1A,
    kFlashErase = 0x1B,
};
constexpr uint32_t kIspTarget = 1;
constexpr uint32_t kEraseChipKind = 0x22;

class IspPhase : public SimDataPhase {
public:
    IspPhase(std::shared_ptr<SimIspFlash> flash, bool write, uint32_t address, uint32_t pages)
        : m_flash(std::move(flash)), m_write(write), m_address(address), m_left(pages) {}
    bool WritePage(const uint8_t* page) override {
        if (!m_write || m_left == 0) return false;
        if (!m_flash->ProgramPage(m_address, page)) {
            m_failed = true;
            std::memcpy(m_failedPage, page, sizeof m_failedPage);
            return false;
        }
        m_failed = false;
        Advance();
        return true;
    }
    bool ReadPage(uint8_t* page) override {
        if (m_write || m_left == 0 || !m_flash->ReadPage(m_address, page)) return false;
        Advance();
        return true;
    }
    bool Complete() const override { return m_left == 0; }
    // After a refused page only a retry of that page belongs to the transfer.
    bool TakesWrite(const uint8_t* data) const override {
        return m_write && (!m_failed || std::memcmp(data, m_failedPage, sizeof m_failedPage) == 0);
    }

private:
    void Advance() {
        m_address += SimIspFlash::kPageSize;
        --m_left;
    }
    std::shared_ptr<SimIspFlash> m_flash;
    bool m_write;
    uint32_t m_address;
    uint32_t m_left;
    bool m_failed = false;
    uint8_t m_failedPage[SimIspFlash::kPageSize] = {};
};

}  // namespace

SimIspFlash::SimIspFlash() : m_image(kSize, 0xFF) {}

std::shared_ptr<SimIspFlash> SimIspFlash::Install(SimCameraDevice& device) {
    auto flash = std::make_shared<SimIspFlash>();
    SimCommandChannel& channel = device.Channel();
    using Exchange = SimCommandChannel::Exchange;
    using Handler = SimCommandChannel::Handler;

    for (const uint32_t opcode : {kFlashRead, kFlashWrite, kFlashErase}) {
        Handler previous = channel.GetHandler(opcode);
        channel.SetHandler(opcode, [flash, opcode, previous](SimCameraDevice& d, Exchange& x) {
            if (x.request.Word(5) != kIspTarget) {
                if (previous) {
                    previous(d, x);
                } else {
                    x.stall = true;
                }
                return;
            }
            flash->CountCommand();
            const uint32_t address = x.request.Word(3), bytes = x.request.Word(4);
            if (opcode == kFlashErase) {
                x.stall = x.request.Word(1) != kEraseChipKind || !flash->EraseAll();
                return;
            }
            if (!flash->BeginRun(address, bytes)) {
                x.stall = true;
                return;
            }
            x.dataPhase = std::make_unique<IspPhase>(flash, opcode == kFlashWrite, address,
                                                     bytes / kPageSize);
        });
    }
    return flash;
}

void SimIspFlash::Poke(uint32_t address, const void* data, size_t size) {
    if (address >= kSize || size == 0) return;
    std::memcpy(m_image.data() + address, data, std::min<size_t>(size, kSize - address));
}

bool SimIspFlash::Load(const std::string& path) {
    return LoadImageFile(path, kSize, &m_image);
}

bool SimIspFlash::Save(const std::string& path) const {
    return SaveImageFile(path, m_image);
}

void SimIspFlash::ClearFaults() {
    m_failErase = false;
    m_readFault = m_writeFault = m_corruptFault = Fault();
}

bool SimIspFlash::BeginRun(uint32_t address, uint32_t byteCount) const {
    return byteCount > 0 && byteCount % kPageSize == 0 && address % kPageSize == 0 &&
           uint64_t(address) + byteCount <= kSize;
}

bool SimIspFlash::ReadPage(uint32_t address, uint8_t* page) {
    if (m_readFault.Hit()) return false;
    std::memcpy(page, m_image.data() + address, kPageSize);
    ++m_counts.pageReads;
    return true;
}

bool SimIspFlash::ProgramPage(uint32_t address, const uint8_t* page) {
    if (m_writeFault.Hit()) return false;
    uint8_t* target = m_image.data() + address;
    bool setsBit = false;
    for (uint32_t i = 0; i < kPageSize; ++i) {
        if (page[i] & ~target[i]) setsBit = true;
        target[i] &= page[i];
    }
    if (m_corruptFault.Hit()) {
        // A weak cell: the lowest set bit of the page does not hold.
        for (uint32_t i = 0; i < kPageSize; ++i) {
            if (target[i] != 0) {
                target[i] &= static_cast<uint8_t>(target[i] - 1);
                break;
            }
        }
    }
    if (setsBit) ++m_counts.programErrors;
    ++m_counts.pagePrograms;
    return true;
}

bool SimIspFlash::EraseAll() {
    if (m_failErase) return false;
    std::fill(m_image.begin(), m_image.end(), 0xFF);
    ++m_counts.erases;
    return true;
}

}  // namespace qxsim
