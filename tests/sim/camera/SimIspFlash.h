#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxsim {

class SimCameraDevice;

// The 128 KB flash of the camera's image signal processor: the flash commands of the command
// channel with target word 1 (page read, page write, whole-flash erase). Erasing sets bytes to
// 0xFF; programming only clears bits. Every operation is counted, and faults can be injected so
// that tests see what a caller does with a flash that misbehaves.
class SimIspFlash {
public:
    static constexpr uint32_t kSize = 0x20000;
    static constexpr uint32_t kPageSize = 256;

    struct Counts {
        uint32_t commands = 0;       // ISP flash commands taken
        uint32_t pageReads = 0;      // pages handed out
        uint32_t pagePrograms = 0;   // pages programmed
        uint32_t erases = 0;         // whole-flash erases
        uint32_t programErrors = 0;  // programs that tried to set a bit
    };

    SimIspFlash();

    // Takes the flash commands with target 1 and hands every other one to the handler that was
    // installed before (the SPI flash): install it after SimSpiFlash.
    static std::shared_ptr<SimIspFlash> Install(SimCameraDevice& device);

    const std::vector<uint8_t>& Image() const { return m_image; }
    // Bypasses the NOR rules and counts nothing.
    void Poke(uint32_t address, const void* data, size_t size);
    // The image file holds exactly the 128 KB of the flash. Save replaces the file atomically.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

    const Counts& Count() const { return m_counts; }
    void ResetCounts() { m_counts = Counts(); }

    // Faults, counted from 1 from now on; the nth operation of the kind and every later one.
    void FailErase(bool fail) { m_failErase = fail; }
    void FailPageReadsFrom(uint32_t nth) { m_readFault = {nth, 0}; }
    void FailPageWritesFrom(uint32_t nth) { m_writeFault = {nth, 0}; }
    // The nth page programmed and every later one keeps one bit cleared that the host sent as
    // set: the transfer succeeds, the flash holds something else.
    void CorruptProgramsFrom(uint32_t nth) { m_corruptFault = {nth, 0}; }
    void ClearFaults();

    // The command handlers and their page transfers.
    bool BeginRun(uint32_t address, uint32_t byteCount) const;
    bool ReadPage(uint32_t address, uint8_t* page);
    bool ProgramPage(uint32_t address, const uint8_t* page);
    bool EraseAll();
    void CountCommand() { ++m_counts.commands; }

private:
    struct Fault {
        uint32_t from = 0;  // 0: none
        uint32_t seen = 0;
        bool Hit() { return from != 0 && ++seen >= from; }
    };

    std::vector<uint8_t> m_image;
    Counts m_counts;
    bool m_failErase = false;
    Fault m_readFault, m_writeFault, m_corruptFault;
};

}  // namespace qxsim
