#include "HexRecordLoader.h"

#include <cstring>

#include "HexImageHead.h"

namespace {

constexpr uint8_t kRecordMark = ':';
constexpr uint8_t kDataRecord = 0;
constexpr uint8_t kExtendedLinearAddress = 4;

uint8_t masked(uint8_t c) {
    return c & 0x7F;
}

}  // namespace

HexRecordLoader::HexRecordLoader(uint8_t* code, uint8_t* data) : m_code(code), m_data(data) {}

bool HexRecordLoader::ReadByte(uint8_t* value) {
    if (m_length - m_pos < 2) return false;
    *value = static_cast<uint8_t>(HexDigitValue(m_text[m_pos]) << 4 |
                                  (HexDigitValue(m_text[m_pos + 1]) & 0x0F));
    m_pos += 2;
    return true;
}

HexRecordLoader::Result HexRecordLoader::Load(const uint8_t* text, size_t length,
                                              bool endRecordRequired, uint32_t maxSectionsSize) {
    *this = HexRecordLoader(m_code, m_data);
    m_text = text;
    m_length = text ? length : 0;

    // Head: the version text ends at the fourth '.'; what follows it (signatures) is not kept.
    size_t kept = 0;
    int dots = 0;
    while (m_pos < m_length && masked(m_text[m_pos]) != kRecordMark) {
        const char c = static_cast<char>(masked(m_text[m_pos++]));
        if (c == '.') ++dots;
        if (dots < 4 && kept < kVersionTextSize - 1) m_version[kept++] = c;
    }
    if (m_pos == m_length) return kCorrupt;

    uint32_t extended = 0;
    for (;;) {
        ++m_pos;  // the ':'
        uint8_t count, high, low, type;
        if (!ReadByte(&count) || !ReadByte(&high) || !ReadByte(&low) || !ReadByte(&type)) {
            return kCorrupt;
        }
        uint8_t sum = static_cast<uint8_t>(count + high + low + type);
        if (count == 0) {
            uint8_t checksum;
            if (!ReadByte(&checksum)) return kCorrupt;
            if (static_cast<uint8_t>(sum + checksum) != 0) return kCorrupt;
            break;
        }
        const uint32_t address16 = uint32_t(high) << 8 | low;
        if (type == kDataRecord) {
            const uint32_t linear = extended + address16;
            const bool code = (extended & 0x40000000) != 0;
            uint8_t* target;
            if (code) {
                if (linear < kCodeBase || linear - kCodeBase > kCodeBufferSize - count) {
                    return kOverflow;
                }
                if (!m_hasCode || linear < m_codeStart) m_codeStart = linear;
                if (!m_hasCode || linear + count > m_codeEnd) m_codeEnd = linear + count;
                m_hasCode = true;
                m_codeTotal += count;
                if (m_codeTotal > kCodeBufferSize - 1) return kOverflow;
                target = m_code + ((extended & 0xF0000) + address16);
            } else {
                if (linear < kDataBase || linear - kDataBase > kDataBufferSize - count) {
                    return kOverflow;
                }
                if (!m_hasData || linear < m_dataStart) m_dataStart = linear;
                if (!m_hasData || linear + count > m_dataEnd) m_dataEnd = linear + count;
                m_hasData = true;
                m_dataTotal += count;
                if (m_dataTotal > kDataBufferSize - 1) return kOverflow;
                target = m_data + address16;
            }
            for (uint32_t i = 0; i < count; ++i) {
                if (!ReadByte(&target[i])) return kCorrupt;
                sum = static_cast<uint8_t>(sum + target[i]);
            }
        } else if (type == kExtendedLinearAddress) {
            uint8_t b0, b1;
            if (count != 2 || !ReadByte(&b0) || !ReadByte(&b1)) return kCorrupt;
            sum = static_cast<uint8_t>(sum + b0 + b1);
            extended = uint32_t(b0) << 24 | uint32_t(b1) << 16;
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t skipped;
                if (!ReadByte(&skipped)) return kCorrupt;
                sum = static_cast<uint8_t>(sum + skipped);
            }
        }
        uint8_t checksum;
        if (!ReadByte(&checksum)) return kCorrupt;
        if (static_cast<uint8_t>(sum + checksum) != 0) return kCorrupt;

        while (m_pos < m_length && masked(m_text[m_pos]) != kRecordMark) ++m_pos;
        if (m_pos == m_length) {
            if (endRecordRequired) return kCorrupt;
            break;
        }
    }
    return Finish(maxSectionsSize);
}

HexRecordLoader::Result HexRecordLoader::Finish(uint32_t maxSectionsSize) {
    // A partition holds exactly one data and one code section.
    if (!m_hasCode || !m_hasData) return kOverflow;
    const uint32_t span = m_codeEnd - m_codeStart;
    const uint32_t codeLength = (span + 3) & ~3u;
    // The rounded code section is taken from the code buffer and must stay inside it.
    if (m_codeStart - kCodeBase > kCodeBufferSize - codeLength) return kOverflow;
    const uint32_t dataLength = m_dataEnd - m_dataStart;
    if (uint64_t(dataLength) + codeLength > maxSectionsSize) return kOverflow;
    m_codeLength = codeLength;
    m_dataLength = dataLength;
    return kLoaded;
}
