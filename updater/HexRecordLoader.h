#pragma once

#include <cstddef>
#include <cstdint>

// Turns a firmware image in hexadecimal-record text into its code and data sections. The text
// before the first ':' is the version head; then come records of ':', byte count, 16-bit
// address, type, data and checksum, all as pairs of hexadecimal digits. Type 04 sets the upper
// 16 bits of the linear address. Code lives at 0x40000000..0x4003FFFF, data at
// 0x3FFF0000..0x3FFFFFFF; anything else cannot be placed in a partition and is refused.
class HexRecordLoader {
public:
    static constexpr uint32_t kCodeBase = 0x40000000;
    static constexpr uint32_t kCodeBufferSize = 0x40000;
    static constexpr uint32_t kDataBase = 0x3FFF0000;
    static constexpr uint32_t kDataBufferSize = 0x10000;
    static constexpr size_t kVersionTextSize = 32;

    enum Result {
        kOverflow = 0,  // a section too big for its buffer or the partition, or misplaced
        kCorrupt = 1,   // a checksum that does not add up, or a record cut short
        kMissing = 2,   // no image to read (reported by the caller)
        kLoaded = 3,
    };

    // The buffers belong to the caller and keep what earlier records stored.
    HexRecordLoader(uint8_t* code, uint8_t* data);

    // endRecordRequired: text read from a file must end with its end record (a file cut short
    // between records is refused); a package image may also end after any whole record.
    // maxSectionsSize: the room for data and code together behind the partition header.
    Result Load(const uint8_t* text, size_t length, bool endRecordRequired,
                uint32_t maxSectionsSize);

    // Terminated; at most 31 characters.
    const char* VersionText() const { return m_version; }
    uint32_t CodeAddress() const { return m_codeStart; }
    // Rounded up to a multiple of 4.
    uint32_t CodeLength() const { return m_codeLength; }
    uint32_t DataAddress() const { return m_dataStart; }
    uint32_t DataLength() const { return m_dataLength; }

private:
    bool ReadByte(uint8_t* value);
    Result Finish(uint32_t maxSectionsSize);

    uint8_t* m_code;
    uint8_t* m_data;
    const uint8_t* m_text = nullptr;
    size_t m_length = 0;
    size_t m_pos = 0;
    char m_version[kVersionTextSize] = {};
    bool m_hasCode = false;
    bool m_hasData = false;
    uint32_t m_codeStart = 0, m_codeEnd = 0, m_dataStart = 0, m_dataEnd = 0;
    uint32_t m_codeTotal = 0, m_dataTotal = 0;
    uint32_t m_codeLength = 0, m_dataLength = 0;
};
