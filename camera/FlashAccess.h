#pragma once

#include <cstddef>
#include <cstdint>

class QXUVC;
class QXDeviceCallback;

// The single gateway to the camera's 1 MB SPI flash: page reads and writes, sector and chip
// erase, the version query, and the write latch that guards the firmware partitions below
// 0xA0000. Everything goes through the 256-byte command channel of the transport.
class CFlashAccess {
public:
    static constexpr uint32_t kFlashSize = 0x100000;
    static constexpr uint32_t kPageSize = 256;
    static constexpr uint32_t kSectorSize = 0x1000;
    // Erasing or writing below this address needs the armed latch.
    static constexpr uint32_t kProtectedEnd = 0xA0000;
    static constexpr uint32_t kArmingValue = 0x7E41A5D3;
    // The 16 bytes of the firmware version text and its terminator.
    static constexpr size_t kVersionTextSize = 16;
    using VersionText = char[kVersionTextSize + 1];

    // With a null transport one is created, opened on the Left-Right node only with openArg,
    // and owned. The access-end command is sent before anything else.
    CFlashAccess(QXUVC* transport, int32_t openArg, QXDeviceCallback* callback);
    ~CFlashAccess();
    CFlashAccess(const CFlashAccess&) = delete;
    CFlashAccess& operator=(const CFlashAccess&) = delete;

    // Arming sets the latch flag and the arming value; disarming clears both, so a later
    // change of the flag alone can never arm the latch.
    bool SetWriteLatch(bool arm);
    bool ClearWriteLatch();
    bool LatchArmed() const { return m_latchFlag && m_latchValue == kArmingValue; }
    bool LatchFlag() const { return m_latchFlag; }
    uint32_t LatchValue() const { return m_latchValue; }

    // Page transfers tick the callback only while progress is on. It is independent of the
    // latch: turning it on arms nothing.
    void SetProgress(bool on) { m_progress = on; }
    bool Progress() const { return m_progress; }

    // The version text is copied terminated; on failure both outputs are left alone.
    bool ReadVersions(VersionText& text, uint32_t* ispVersion);
    bool ReadPages(uint32_t address, void* destination, uint32_t pages);
    bool WritePages(uint32_t address, const void* source, uint32_t pages);
    bool EraseSector(uint32_t address);
    bool EraseChip();
    bool BeginAccess();
    bool EndAccess();
    bool ProbeCommand();
    void Reserved(bool flag);

    bool Opened() const { return m_opened; }
    QXUVC* Transport() const { return m_transport; }

private:
    bool FlashAccessCommand(uint32_t after);
    // Whole pages from address up to count pages stay inside the chip.
    static bool InsideChip(uint32_t address, uint64_t bytes);
    void Tick();

    bool m_latchFlag = false;
    uint32_t m_latchValue = 0;
    QXUVC* m_transport;
    bool m_ownsTransport = false;
    bool m_opened = true;
    QXDeviceCallback* m_callback;
    bool m_progress = false;
};
