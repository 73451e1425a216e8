// Configuration payloads built from the platform's chip settings block, one builder per chip
// family and CPU; used by the settings update.
#include <string.h>

#include "Hal04_PatchFile.h"
#include "HalLittleEndian.h"
#include "HalSettings.h"
#include "HalTrace.h"

namespace {
// One section: block bytes (offset, count) copied in order, then zero fill up to size.
struct Piece {
    uint8_t offset, count;
};
struct Section {
    uint8_t size;
    Piece pieces[7];
    uint8_t pieceCount;
};

class Payload {
public:
    explicit Payload(uint16_t flags) { Hal_StoreLe16(m_buf, flags); }
    void section(const uint8_t* block, const Section& s) {
        uint16_t at = m_len;
        for (uint8_t i = 0; i < s.pieceCount; ++i) {
            memcpy(m_buf + at, block + s.pieces[i].offset, s.pieces[i].count);
            at = uint16_t(at + s.pieces[i].count);
        }
        m_len = uint16_t(m_len + s.size);
    }
    void finish(uint16_t* length, uint8_t* out) {
        const uint16_t sum = uint16_t(Hal04_ComputeChecksum(m_buf, m_len));
        Hal_StoreLe16(m_buf + m_len, sum);
        m_len = uint16_t(m_len + 2);
        memcpy(out, m_buf, m_len);
        *length = m_len;
    }

private:
    uint8_t m_buf[128] = {};
    uint16_t m_len = 2;
};

uint16_t Flags(const uint8_t* block, uint8_t at) {
    return Hal_LoadLe16(block + at);
}

void Build(const uint8_t* block, uint8_t flagsAt, const Section* sections, uint8_t count,
           uint16_t* length, uint8_t* out) {
    const uint16_t flags = Flags(block, flagsAt);
    Payload p(flags);
    for (uint8_t bit = 0; bit < count; ++bit)
        if ((flags & (1u << bit)) != 0 && sections[bit].size != 0) p.section(block, sections[bit]);
    p.finish(length, out);
}

// Little-endian u16 values in the block are copied byte by byte, low byte first, as stored.
const Section kBrindleMe[] = {
    {4, {{8, 1}}, 1},           {12, {{10, 1}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 1}}, 6},
    {4, {{24, 1}, {25, 1}}, 2}, {4, {{28, 1}}, 1},
    {8, {{29, 7}}, 1},          {4, {{37, 1}}, 1},
    {4, {{38, 1}}, 1},          {4, {{39, 1}}, 1},
    {4, {{40, 1}, {41, 1}}, 2},
};
const Section kVantaMe[] = {
    {4, {{34, 1}}, 1},          {12, {{36, 1}, {38, 2}, {40, 2}, {42, 2}, {44, 2}, {46, 1}}, 6},
    {4, {{50, 1}, {51, 1}}, 2}, {4, {{54, 1}}, 1},
    {8, {{55, 7}}, 1},          {0, {}, 0},
    {4, {{63, 1}}, 1},
};
const Section kVantaPe[] = {
    {6, {{2, 6}}, 1},
    {1, {{10, 1}}, 1},
    {15, {{16, 11}, {28, 4}}, 2},
};
const Section kBrindlePe[] = {{4, {{2, 4}}, 1}};
const Section kTesselPe[] = {
    {4, {{4, 4}}, 1},
    {3, {{8, 3}}, 1},
    {4, {{12, 4}}, 1},
    {2, {{16, 2}}, 1},
};
}  // namespace

void Hal12_TesselX0ConstructPEConfPayload(const uint8_t* b, uint16_t* length, uint8_t* out) {
    const uint16_t flags = Flags(b, 0);
    if (flags & 1)
        HAL_INFO(
            " SSF update ----> CPU ( CP ), Configuration ( Low Power ), Status ( %d ), WakeUp Host "
            "Interval ( %d ), AckTimeout ( %d ), InActivityTime ( %d )",
            b[4], b[5], b[6], b[7]);
    if (flags & 2)
        HAL_INFO(
            " SSF update ----> CPU ( CP ), Configuration ( XO Settings ), DCXO Mode ( %d ), "
            "SysClkOut Slew Rate ( %d ), NVRAM Host ( %d )",
            b[8], b[9], b[10]);
    if (flags & 4)
        HAL_INFO(
            " SSF update ----> CPU ( CP ), Configuration ( LNA Settings ), LNA Type ( %d ), "
            "LNA_EN_OE ( %d ), LNA_Gain ( %d ) , Supply_Ext_GNSS_LNA ( %d )",
            b[12], b[13], b[14], b[15]);
    if (flags & 8) {
        HAL_INFO(
            " SSF update ----> CPU ( CP ), Configuration ( GPIO parameters ), Gnss Cal Req ( %d )",
            b[16]);
        HAL_INFO(" SSF update ----> CPU ( CP ), Configuration ( GPIO parameters ), PPS Req ( %d )",
                 b[17]);
    }
    Build(b, 0, kTesselPe, 4, length, out);
}

void Hal12_BrindleConstructPEConfPayload(const uint8_t* b, uint16_t* length, uint8_t* out) {
    Build(b, 0, kBrindlePe, 1, length, out);
}

void Hal12_BrindleConstructMEConfPayload(const uint8_t* b, uint16_t* length, uint8_t* out) {
    Build(b, 6, kBrindleMe, 9, length, out);
}

void Hal12_VantaConstructPEConfPayload(const uint8_t* b, uint16_t* length, uint8_t* out) {
    Build(b, 0, kVantaPe, 3, length, out);
}

void Hal12_VantaConstructMEConfPayload(const uint8_t* b, uint16_t* length, uint8_t* out) {
    Build(b, 32, kVantaMe, 7, length, out);
}
