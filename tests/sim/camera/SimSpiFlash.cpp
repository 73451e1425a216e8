#include "SimSpiFlash.h"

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
    kFlashAccess = 0x1C,
};
constexpr uint32_t kEraseSectorKind = 0x20;
constexpr uint32_t kEraseChipKind = 0x22;
constexpr uint32_t kCameraFlash = 0;

// The pages that follow a flash read command.
class ReadPhase : public SimDataPhase {
public:
    ReadPhase(std::shared_ptr<SimSpiFlash> flash, uint32_t address, uint32_t pages)
        : m_flash(std::move(flash)), m_address(address), m_left(pages) {}
    bool WritePage(const uint8_t*) override { return false; }
    bool ReadPage(uint8_t* page) override {
        if (m_left == 0 || !m_flash->ReadPage(m_address, page)) return false;
        m_address += SimSpiFlash::kPageSize;
        --m_left;
        return true;
    }
    bool Complete() const override { return m_left == 0; }
    bool TakesWrite(const uint8_t*) const override { return false; }

private:
    std::shared_ptr<SimSpiFlash> m_flash;
    uint32_t m_address;
    uint32_t m_left;
};

// The pages that follow a flash write command. After a refused page only a retry of that same
// page belongs to the transfer; anything else is the host's next request.
class WritePhase : public SimDataPhase {
public:
    WritePhase(std::shared_ptr<SimSpiFlash> flash, uint32_t address, uint32_t pages)
        : m_flash(std::move(flash)), m_address(address), m_left(pages) {}
    bool WritePage(const uint8_t* page) override {
        if (m_left == 0) return false;
        const uint32_t sector = m_address & ~(SimSpiFlash::kSectorSize - 1);
        if (m_address < m_flash->SelfErasingLimit() && (!m_erasedAny || sector != m_erased)) {
            if (!m_flash->DeviceEraseSector(sector)) return false;
            m_erasedAny = true;
            m_erased = sector;
        }
        if (!m_flash->ProgramPage(m_address, page)) {
            m_failed = true;
            std::memcpy(m_failedPage, page, sizeof m_failedPage);
            return false;
        }
        m_failed = false;
        m_address += SimSpiFlash::kPageSize;
        --m_left;
        return true;
    }
    bool ReadPage(uint8_t*) override { return false; }
    bool Complete() const override { return m_left == 0; }
    bool TakesWrite(const uint8_t* data) const override {
        return !m_failed || std::memcmp(data, m_failedPage, sizeof m_failedPage) == 0;
    }

private:
    std::shared_ptr<SimSpiFlash> m_flash;
    uint32_t m_address;
    uint32_t m_left;
    bool m_failed = false;
    bool m_erasedAny = false;
    uint32_t m_erased = 0;
    uint8_t m_failedPage[SimSpiFlash::kPageSize] = {};
};

// A page run must lie inside the chip and be whole pages; computed wide so nothing wraps.
bool validRun(uint32_t address, uint32_t byteCount) {
    return byteCount > 0 && byteCount % SimSpiFlash::kPageSize == 0 &&
           address % SimSpiFlash::kPageSize == 0 &&
           uint64_t(address) + byteCount <= SimSpiFlash::kSize;
}

}  // namespace

bool SimSpiFlash::Fault::Hit() {
    if (from == 0) return false;
    return ++seen >= from;
}

SimSpiFlash::SimSpiFlash() : m_image(kSize, 0xFF) {}

std::shared_ptr<SimSpiFlash> SimSpiFlash::Install(SimCameraDevice& device) {
    auto flash = std::make_shared<SimSpiFlash>();
    SimCommandChannel& channel = device.Channel();
    using Exchange = SimCommandChannel::Exchange;

    channel.SetHandler(kFlashRead, [flash](SimCameraDevice&, Exchange& x) {
        flash->CountCommand();
        const uint32_t address = x.request.Word(3), bytes = x.request.Word(4);
        if (x.request.Word(5) != kCameraFlash || !flash->BeginRead(address, bytes)) {
            x.stall = true;
            return;
        }
        x.dataPhase = std::make_unique<ReadPhase>(flash, address, bytes / kPageSize);
    });
    channel.SetHandler(kFlashWrite, [flash](SimCameraDevice&, Exchange& x) {
        flash->CountCommand();
        const uint32_t address = x.request.Word(3), bytes = x.request.Word(4);
        if (x.request.Word(5) != kCameraFlash || !flash->BeginWrite(address, bytes)) {
            x.stall = true;
            return;
        }
        x.dataPhase = std::make_unique<WritePhase>(flash, address, bytes / kPageSize);
    });
    channel.SetHandler(kFlashErase, [flash](SimCameraDevice&, Exchange& x) {
        flash->CountCommand();
        bool done = false;
        if (x.request.Word(5) == kCameraFlash) {
            if (x.request.Word(1) == kEraseSectorKind) done = flash->EraseSector(x.request.Word(3));
            if (x.request.Word(1) == kEraseChipKind) done = flash->EraseChip();
        }
        x.stall = !done;
    });
    channel.SetHandler(kFlashAccess, [flash](SimCameraDevice&, Exchange& x) {
        flash->CountCommand();
        if (flash->PoweredOff()) {
            x.stall = true;
            return;
        }
        flash->SetAccess(x.request.Word(3) == 0);
    });
    return flash;
}

void SimSpiFlash::Poke(uint32_t address, const void* data, size_t size) {
    if (address >= kSize || size == 0) return;
    const size_t n = std::min<size_t>(size, kSize - address);
    std::memcpy(m_image.data() + address, data, n);
}

void SimSpiFlash::PokeWord(uint32_t address, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    Poke(address, bytes, sizeof bytes);
}

uint32_t SimSpiFlash::Word(uint32_t address) const {
    if (uint64_t(address) + 4 > kSize) return 0;
    const uint8_t* p = m_image.data() + address;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SimSpiFlash::Blank() {
    std::fill(m_image.begin(), m_image.end(), 0xFF);
}

void SimSpiFlash::FormatWithSerial(uint32_t serial) {
    Blank();
    constexpr uint32_t kSuperblock = 0xA0000;
    const uint32_t words[14] = {0xA1000,    0xA2000,    0xA3000, 0xA4000, 0xA5000,
                                0xFFFFFFFF, 0xFFFFFFFF, 0xA6000, 0xA7000, 0xA8000,
                                0xA9000,    0xFFFFFFFF, 0xAB000, 0xAC000};
    for (uint32_t i = 0; i < 14; ++i) PokeWord(kSuperblock + 4 * i, words[i]);
    PokeWord(kSuperblock + 4092, 0);
    // Region 0: the serial number, and the counter of its first erase.
    PokeWord(0xA1000 + 2048, serial);
    PokeWord(0xA1000 + 4092, 0);
    // File-table slot: one record of an empty table with every page free, bitmap and counter.
    PokeWord(0xA2000 + 4088, 0xFFFFFFFE);
    PokeWord(0xA2000 + 4092, 0);
}

bool SimSpiFlash::Load(const std::string& path) {
    return LoadImageFile(path, kSize, &m_image);
}

bool SimSpiFlash::Save(const std::string& path) const {
    return SaveImageFile(path, m_image);
}

void SimSpiFlash::ResetCounts() {
    m_counts = Counts();
    m_operations.clear();
    m_errorPages.clear();
}

void SimSpiFlash::FailPageReadsFrom(uint32_t nth) {
    m_readFault = {nth, 0};
}

void SimSpiFlash::FailPageWritesFrom(uint32_t nth) {
    m_writeFault = {nth, 0};
}

void SimSpiFlash::FailErasesFrom(uint32_t nth) {
    m_eraseFault = {nth, 0};
}

void SimSpiFlash::CutPowerAfterWrites(uint32_t writes) {
    m_powerCutArmed = true;
    m_writesBeforeCut = writes;
}

void SimSpiFlash::RestorePower() {
    m_poweredOff = false;
    m_powerCutArmed = false;
    m_accessOpen = false;
}

void SimSpiFlash::ClearFaults() {
    m_readFault = m_writeFault = m_eraseFault = Fault();
    RestorePower();
}

bool SimSpiFlash::Write() {
    if (m_poweredOff) return false;
    if (!m_powerCutArmed) return true;
    if (m_writesBeforeCut == 0) {
        m_poweredOff = true;
        return false;
    }
    --m_writesBeforeCut;
    return true;
}

bool SimSpiFlash::BeginRead(uint32_t address, uint32_t byteCount) {
    return !m_poweredOff && validRun(address, byteCount);
}

bool SimSpiFlash::BeginWrite(uint32_t address, uint32_t byteCount) {
    return !m_poweredOff && validRun(address, byteCount);
}

bool SimSpiFlash::ReadPage(uint32_t address, uint8_t* page) {
    if (m_poweredOff || m_readFault.Hit()) return false;
    std::memcpy(page, m_image.data() + address, kPageSize);
    ++m_counts.pageReads;
    return true;
}

bool SimSpiFlash::ProgramPage(uint32_t address, const uint8_t* page) {
    if (m_poweredOff || m_writeFault.Hit() || !Write()) return false;
    if (!m_accessOpen) ++m_counts.unframedWrites;
    uint8_t* target = m_image.data() + address;
    bool setsBit = false;
    for (uint32_t i = 0; i < kPageSize; ++i) {
        if (page[i] & ~target[i]) setsBit = true;
        target[i] &= page[i];
    }
    if (setsBit) {
        ++m_counts.programErrors;
        m_errorPages.push_back(address);
    }
    ++m_counts.pagePrograms;
    m_operations.push_back({Operation::Program, address});
    return true;
}

bool SimSpiFlash::EraseSector(uint32_t address) {
    if (address >= kSize || m_poweredOff || m_eraseFault.Hit() || !Write()) return false;
    if (!m_accessOpen) ++m_counts.unframedWrites;
    // The chip ignores the address bits inside the sector.
    const uint32_t start = address & ~(kSectorSize - 1);
    std::fill_n(m_image.begin() + start, kSectorSize, 0xFF);
    ++m_counts.sectorErases;
    m_operations.push_back({Operation::Erase, start});
    return true;
}

bool SimSpiFlash::DeviceEraseSector(uint32_t address) {
    if (address >= kSize || m_poweredOff || !Write()) return false;
    const uint32_t start = address & ~(kSectorSize - 1);
    std::fill_n(m_image.begin() + start, kSectorSize, 0xFF);
    ++m_counts.deviceErases;
    m_operations.push_back({Operation::DeviceErase, start});
    return true;
}

bool SimSpiFlash::EraseChip() {
    if (m_poweredOff || m_eraseFault.Hit() || !Write()) return false;
    if (!m_accessOpen) ++m_counts.unframedWrites;
    Blank();
    ++m_counts.chipErases;
    m_operations.push_back({Operation::ChipErase, 0});
    return true;
}

void SimSpiFlash::SetAccess(bool open) {
    m_accessOpen = open;
}

}  // namespace qxsim
