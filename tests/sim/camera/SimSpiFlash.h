#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxsim {

class SimCameraDevice;

// The camera's 1 MB NOR flash behind the page read, page write, erase and access commands of the
// command channel. Erasing sets bytes to 0xFF; programming can only clear bits, and a program
// that would set one is recorded as an error (the flash keeps the AND of old and new, as the
// chip does). Every operation is counted so that tests can tell what a caller cost and prove
// that nothing was written. The image can be loaded from and saved to a file so that device
// state survives between runs.
class SimSpiFlash {
public:
    static constexpr uint32_t kSize = 0x100000;
    static constexpr uint32_t kPageSize = 256;
    static constexpr uint32_t kSectorSize = 0x1000;

    struct Counts {
        uint32_t commands = 0;      // flash commands taken (read, write, erase, access)
        uint32_t pageReads = 0;     // pages handed out
        uint32_t pagePrograms = 0;  // pages programmed
        uint32_t sectorErases = 0;  // sectors erased, a chip erase counting none
        uint32_t chipErases = 0;
        uint32_t programErrors = 0;   // programs that tried to set a bit
        uint32_t unframedWrites = 0;  // programs and erases outside an access-begin/end frame
        uint32_t deviceErases = 0;    // sectors the camera erased by itself during a write
    };

    struct Operation {
        // DeviceErase: a sector the camera erased by itself (self-erasing range).
        enum Kind { Program, Erase, ChipErase, DeviceErase } kind;
        uint32_t address;
    };

    SimSpiFlash();

    // Puts the flash commands into the device's command channel; the channel's handlers keep
    // the flash alive.
    static std::shared_ptr<SimSpiFlash> Install(SimCameraDevice& device);

    // Image access for fixtures and checks; Poke bypasses the NOR rules and counts nothing.
    const std::vector<uint8_t>& Image() const { return m_image; }
    void Poke(uint32_t address, const void* data, size_t size);
    void PokeWord(uint32_t address, uint32_t value);
    uint32_t Word(uint32_t address) const;
    void Blank();
    // A freshly formatted file system: superblock with the fixed region addresses, an empty
    // file table record in its slot, and the serial number as u32 at byte 2048 of region 0.
    void FormatWithSerial(uint32_t serial);

    // The image file holds exactly the 1 MB of the chip. Save replaces the file atomically.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

    const Counts& Count() const { return m_counts; }
    const std::vector<Operation>& Operations() const { return m_operations; }
    // Start addresses of the pages whose program tried to set a bit.
    const std::vector<uint32_t>& ProgramErrorPages() const { return m_errorPages; }
    void ResetCounts();

    // Faults. The nth operation of the kind from now on (counted from 1) and every later one
    // fails: the command stalls or the page transfer is refused, and the flash is not touched.
    void FailPageReadsFrom(uint32_t nth);
    void FailPageWritesFrom(uint32_t nth);
    void FailErasesFrom(uint32_t nth);
    // After writes more programs or erases the power is cut: every later flash command stalls
    // and nothing more reaches the chip until RestorePower.
    void CutPowerAfterWrites(uint32_t writes);
    void RestorePower();
    bool PoweredOff() const { return m_poweredOff; }
    void ClearFaults();

    // Firmware that erases by itself: a page write command below limit erases each sector that
    // its pages enter, just before the first page programmed there (0: off).
    void SetSelfErasingBelow(uint32_t limit) { m_selfErasingLimit = limit; }
    uint32_t SelfErasingLimit() const { return m_selfErasingLimit; }
    // The sector erase that a self-erasing write does; false once the power is off.
    bool DeviceEraseSector(uint32_t address);

    // The command handlers and their page transfers.
    bool BeginRead(uint32_t address, uint32_t byteCount);
    bool BeginWrite(uint32_t address, uint32_t byteCount);
    bool ReadPage(uint32_t address, uint8_t* page);
    bool ProgramPage(uint32_t address, const uint8_t* page);
    bool EraseSector(uint32_t address);
    bool EraseChip();
    void SetAccess(bool open);
    void CountCommand() { ++m_counts.commands; }

private:
    struct Fault {
        uint32_t from = 0;  // 0: none
        uint32_t seen = 0;
        bool Hit();
    };
    bool Write();  // one more write towards a power cut; false once the power is off

    std::vector<uint8_t> m_image;
    Counts m_counts;
    std::vector<Operation> m_operations;
    std::vector<uint32_t> m_errorPages;
    Fault m_readFault, m_writeFault, m_eraseFault;
    bool m_powerCutArmed = false;
    uint32_t m_writesBeforeCut = 0;
    bool m_poweredOff = false;
    bool m_accessOpen = false;
    uint32_t m_selfErasingLimit = 0;
};

}  // namespace qxsim
