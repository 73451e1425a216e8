// NMEA sentence writers and the encoder's entry.
#include "NMEA_Encode.h"

#include <cstddef>

#include "Constell_NMEA.h"
#include "int_nint.h"
#include "sprintf.h"

int16_t NMEA_orc[NMEA_SENTENCE_TYPES];

namespace {

// Room for everything one writer produces (at most about 2.5 KB: GSV with 64 satellites).
constexpr size_t kSentenceScratch = 4096;

// 3600 / 1853: knots per metre per second as the receiver has always reported them.
constexpr float kKnotsPerMps = 1.9427955f;
constexpr float kKmhPerMps = 3.6f;

const char* const kTalkers[2] = {"GP", "GN"};

bool FixValid(const NmeaInputRecord* r) {
    return r->v_PosValid != 0 && r->v_FixMode != 0;
}

// Mode indicator of GLL, RMC and VTG.
const char* ModeIndicator(int32_t fixMode) {
    switch (fixMode) {
        case 2:
        case 4:
            return "A";
        case 3:
        case 5:
            return "D";
        case 1:
            return "E";
        default:
            return "N";
    }
}

char GgaQuality(int32_t fixMode) {
    switch (fixMode) {
        case 2:
        case 4:
            return '1';
        case 3:
        case 5:
            return '2';
        case 1:
            return '6';
        default:
            return '0';
    }
}

char GsaFixType(int32_t fixMode) {
    return fixMode == 4 || fixMode == 5 ? '3' : (fixMode == 2 || fixMode == 3 ? '2' : '1');
}

// Signal id character of GSV; 0 when the code prints nothing.
char SignalChar(uint32_t code) {
    switch (code) {
        case 0:
            return 0;
        case 17:
        case 33:
        case 35:
        case 49:
        case 65:
        case 81:
        case 98:
            return '1';
        case 18:
        case 34:
        case 36:
        case 50:
            return '3';
        case 19:
        case 51:
        case 101:
            return '5';
        case 20:
        case 52:
        case 97:
            return '7';
        case 82:
        case 99:
            return '2';
        case 83:
        case 100:
            return '3';
        default:
            return '0';
    }
}

char* Begin(cyc_buf* p_Buf, const char* p_Talker, const char* p_Name) {
    char* dollar = p_Buf->pWrite;
    GNM_sprintf_c(p_Buf, '$');
    GNM_sprintf_str(p_Buf, p_Talker);
    GNM_sprintf_str(p_Buf, p_Name);
    return dollar;
}

void TimeField(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    sprintf_HHMMSS(p_Buf, r->v_TimeValid != 0, r->v_Hour, r->v_Minute, r->v_Second,
                   r->v_Millisecond);
}

void LatLon(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    sprintf_LatLon(p_Buf, r->v_Latitude, true);
    sprintf_LatLon(p_Buf, r->v_Longitude, false);
}

int32_t Knots(const NmeaInputRecord* r) {
    return nintX_R4(3, kKnotsPerMps * r->v_Speed);
}

size_t Room(const cyc_buf* p_Buf) {
    return static_cast<size_t>(p_Buf->pEnd - p_Buf->pWrite);
}

// Copies the sentences of text (each ended by CR LF) while each fits with a byte to spare;
// false at the first that does not.
bool CopyWhole(cyc_buf* p_Dst, const char* p_Text, size_t length) {
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && !(p_Text[end] == '\n' && end > start && p_Text[end - 1] == '\r')) {
            ++end;
        }
        const size_t sentence = (end < length ? end + 1 : length) - start;
        if (sentence + 1 > Room(p_Dst)) return false;
        pBuffer_BlockMove(p_Dst, p_Text + start, static_cast<uint32_t>(sentence));
        start += sentence;
    }
    return true;
}

typedef void (*SentenceWriter)(cyc_buf*, const NmeaInputRecord*);

const SentenceWriter kWriters[NMEA_SENTENCE_TYPES] = {
    GNM_NMEA_Encode_GGA, GNM_NMEA_Encode_GLL, GNM_NMEA_Encode_GSA,
    GNM_NMEA_Encode_GST, GNM_NMEA_Encode_GSV, GNM_NMEA_Encode_RMC,
    GNM_NMEA_Encode_VTG, GNM_NMEA_Encode_ZCD, GNM_NMEA_Encode_ZDA};

// Mask bit of each sentence, in sentence order.
const uint16_t kMaskBits[NMEA_SENTENCE_TYPES] = {NMEA_MASK_GGA, NMEA_MASK_GLL, NMEA_MASK_GSA,
                                                 NMEA_MASK_GST, NMEA_MASK_GSV, NMEA_MASK_RMC,
                                                 NMEA_MASK_VTG, NMEA_MASK_ZCD, NMEA_MASK_ZDA};

}  // namespace

void NMEA_Add_checksum(cyc_buf* p_Buf, char* p_Dollar) {
    uint8_t sum = 0;
    char* p = p_Dollar + 1;
    if (p == p_Buf->pEnd) p = p_Buf->pStart;
    while (p != p_Buf->pWrite) {
        if (*p == ' ') *p = '0';
        sum ^= static_cast<uint8_t>(*p);
        if (++p == p_Buf->pEnd) p = p_Buf->pStart;
    }
    GNM_sprintf_c(p_Buf, '*');
    GNM_sprintf_02x(p_Buf, sum);
    GNM_sprintf_crlf(p_Buf);
}

void GNM_NMEA_Encode_GGA(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    for (const char* talker : kTalkers) {
        char* dollar = Begin(p_Buf, talker, "GGA,");
        TimeField(p_Buf, r);
        if (FixValid(r)) {
            LatLon(p_Buf, r);
            GNM_sprintf_c(p_Buf, GgaQuality(r->v_FixMode));
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_1d(p_Buf, r->v_NumSvUsed);
            GNM_sprintf_comma(p_Buf);
            sprintf_DOP(p_Buf, r->v_Hdop);
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_5f3(p_Buf, nintX_R4(3, r->v_Altitude));
            GNM_sprintf_str(p_Buf, ",M,");
            GNM_sprintf_5f3(p_Buf, nintX_R4(3, r->v_EllipsoidHeight - r->v_Altitude));
            GNM_sprintf_str(p_Buf, ",M,");
            GNM_sprintf_comma(p_Buf);
        } else {
            GNM_sprintf_str(p_Buf, ",,,,0,0,,,M,,M,,");
        }
        NMEA_Add_checksum(p_Buf, dollar);
    }
}

void GNM_NMEA_Encode_GLL(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    for (const char* talker : kTalkers) {
        char* dollar = Begin(p_Buf, talker, "GLL,");
        if (FixValid(r)) {
            LatLon(p_Buf, r);
            TimeField(p_Buf, r);
            switch (r->v_FixMode) {
                case 2:
                case 4:
                    GNM_sprintf_str(p_Buf, "A,A");
                    break;
                case 3:
                case 5:
                    GNM_sprintf_str(p_Buf, "A,D");
                    break;
                case 1:
                    GNM_sprintf_str(p_Buf, "V,E");
                    break;
                default:
                    GNM_sprintf_str(p_Buf, "V,N");
                    break;
            }
        } else {
            GNM_sprintf_str(p_Buf, ",,,,");
            TimeField(p_Buf, r);
            GNM_sprintf_str(p_Buf, "V,N");
        }
        NMEA_Add_checksum(p_Buf, dollar);
    }
}

void GNM_NMEA_Encode_GSA(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    static const uint8_t kSystemId[7] = {0, 1, 2, 4, 1, 5, 3};
    uint32_t used[7] = {0};
    for (int i = 0; i < NMEA_MAX_SV; ++i) {
        const uint32_t c = r->a_Constellation[i];
        if (r->a_Used[i] != 0 && r->a_SvNumber[i] != 0 && c >= 1 && c <= 6) ++used[c];
    }
    const char selection = r->v_SelectionMode == 1 ? 'M' : 'A';
    const char fixType = r->v_PosValid != 0 ? GsaFixType(r->v_FixMode) : '1';
    const bool valid = FixValid(r);
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t c = NMEA_CONST_GPS; c <= NMEA_CONST_GALILEO; ++c) {
            const bool write = c == NMEA_CONST_GPS || (c == NMEA_CONST_SBAS && used[c] > 0) ||
                               (pass == 1 && used[c] > 0);
            if (!write) continue;
            char* dollar = Begin(p_Buf, kTalkers[pass], "GSA,");
            GNM_sprintf_c(p_Buf, selection);
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_c(p_Buf, fixType);
            GNM_sprintf_comma(p_Buf);
            if (valid) {
                int listed = 0;
                for (int i = 0; i < NMEA_MAX_SV && listed < 12; ++i) {
                    if (r->a_Constellation[i] != c || r->a_Used[i] == 0 || r->a_SvNumber[i] == 0) {
                        continue;
                    }
                    GNM_sprintf_02d(p_Buf, Encode_Nmea_Id(r->a_SvNumber[i], c));
                    GNM_sprintf_comma(p_Buf);
                    ++listed;
                }
                GNM_sprintf_cc(p_Buf, ',', static_cast<uint32_t>(12 - listed));
                sprintf_DOP(p_Buf, r->v_Pdop);
                GNM_sprintf_comma(p_Buf);
                sprintf_DOP(p_Buf, r->v_Hdop);
                GNM_sprintf_comma(p_Buf);
                sprintf_DOP(p_Buf, r->v_Vdop);
            } else {
                GNM_sprintf_cc(p_Buf, ',', 14);
            }
            if (pass == 1) {
                GNM_sprintf_comma(p_Buf);
                GNM_sprintf_1d(p_Buf, kSystemId[c]);
            }
            NMEA_Add_checksum(p_Buf, dollar);
        }
    }
}

void GNM_NMEA_Encode_GST(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    char* dollar = Begin(p_Buf, "GN", "GST,");
    TimeField(p_Buf, r);
    if (r->v_NumSvUsed != 0) GNM_sprintf_AccEst(p_Buf, r->v_RangeRms);
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_AccEst(p_Buf, r->v_SemiMajor);
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_AccEst(p_Buf, r->v_SemiMinor);
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_1d(p_Buf, intX_R4(0, r->v_Orientation));
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_AccEst(p_Buf, r->v_LatDev);
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_AccEst(p_Buf, r->v_LonDev);
    GNM_sprintf_comma(p_Buf);
    GNM_sprintf_AccEst(p_Buf, r->v_AltDev);
    NMEA_Add_checksum(p_Buf, dollar);
}

void GNM_NMEA_Encode_GSV(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    struct Group {
        const char* talker;
        uint32_t first;
        uint32_t second;  // SBAS shares the GPS group
    };
    static const Group kGroups[] = {{"GP", NMEA_CONST_GPS, NMEA_CONST_SBAS},
                                    {"GL", NMEA_CONST_GLONASS, NMEA_CONST_GLONASS},
                                    {"GQ", NMEA_CONST_QZSS, NMEA_CONST_QZSS},
                                    {"GA", NMEA_CONST_GALILEO, NMEA_CONST_GALILEO},
                                    {"GB", NMEA_CONST_BEIDOU, NMEA_CONST_BEIDOU}};
    for (const Group& g : kGroups) {
        auto member = [&](int i) {
            const uint32_t c = r->a_Constellation[i];
            return r->a_SvNumber[i] != 0 && (c == g.first || c == g.second);
        };
        uint32_t n = 0;
        for (int i = 0; i < NMEA_MAX_SV; ++i) n += member(i) ? 1 : 0;
        if (n == 0) continue;
        const uint32_t sentences = ((n - 1) >> 2) + 1;
        int slot = 0;
        uint32_t lastSignal = 0;
        for (uint32_t s = 1; s <= sentences; ++s) {
            char* dollar = Begin(p_Buf, g.talker, "GSV,");
            GNM_sprintf_1d(p_Buf, sentences);
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_1d(p_Buf, s);
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_02d(p_Buf, n);
            for (int k = 0; k < 4 && slot < NMEA_MAX_SV; ++slot) {
                if (!member(slot)) continue;
                GNM_sprintf_comma(p_Buf);
                GNM_sprintf_02d(p_Buf,
                                Encode_Nmea_Id(r->a_SvNumber[slot], r->a_Constellation[slot]));
                GNM_sprintf_comma(p_Buf);
                if (r->a_Elevation[slot] < -4) {
                    GNM_sprintf_comma(p_Buf);
                } else {
                    GNM_sprintf_02d(p_Buf, r->a_Elevation[slot]);
                    GNM_sprintf_comma(p_Buf);
                    GNM_sprintf_03d(p_Buf, r->a_Azimuth[slot]);
                }
                GNM_sprintf_comma(p_Buf);
                if (r->a_Cn0[slot] != 0) GNM_sprintf_02d(p_Buf, r->a_Cn0[slot]);
                lastSignal = r->a_SignalCode[slot];
                ++k;
            }
            GNM_sprintf_comma(p_Buf);
            const char signal = SignalChar(lastSignal);
            if (signal != 0) GNM_sprintf_c(p_Buf, signal);
            NMEA_Add_checksum(p_Buf, dollar);
        }
    }
}

void GNM_NMEA_Encode_RMC(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    const bool valid = FixValid(r);
    for (const char* talker : kTalkers) {
        char* dollar = Begin(p_Buf, talker, "RMC,");
        TimeField(p_Buf, r);
        if (valid) {
            GNM_sprintf_c(p_Buf, r->v_FixMode < 2 ? 'V' : 'A');
            GNM_sprintf_comma(p_Buf);
            LatLon(p_Buf, r);
            GNM_sprintf_5f3(p_Buf, Knots(r));
            GNM_sprintf_comma(p_Buf);
            GNM_sprintf_3f1(p_Buf, nintX_R4(1, r->v_Course));
            GNM_sprintf_comma(p_Buf);
        } else {
            GNM_sprintf_str(p_Buf, "V,,,,,,,");
        }
        if (r->v_DateValid != 0) {
            GNM_sprintf_02d(p_Buf, r->v_Day);
            GNM_sprintf_02d(p_Buf, r->v_Month);
            GNM_sprintf_02d(p_Buf, r->v_Year % 100);
        }
        GNM_sprintf_str(p_Buf, ",,,");
        GNM_sprintf_str(p_Buf, valid ? ModeIndicator(r->v_FixMode) : "N");
        GNM_sprintf_str(p_Buf, ",V");
        NMEA_Add_checksum(p_Buf, dollar);
    }
}

void GNM_NMEA_Encode_VTG(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    const bool valid = FixValid(r);
    for (const char* talker : kTalkers) {
        char* dollar = Begin(p_Buf, talker, "VTG,");
        if (valid) {
            GNM_sprintf_3f1(p_Buf, nintX_R4(1, r->v_Course));
            GNM_sprintf_str(p_Buf, ",T,");
            GNM_sprintf_str(p_Buf, ",M,");
            GNM_sprintf_5f3(p_Buf, Knots(r));
            GNM_sprintf_str(p_Buf, ",N,");
            GNM_sprintf_5f3(p_Buf, nintX_R4(3, kKmhPerMps * r->v_Speed));
            GNM_sprintf_str(p_Buf, ",K,");
            GNM_sprintf_str(p_Buf, ModeIndicator(r->v_FixMode));
        } else {
            GNM_sprintf_str(p_Buf, ",T,,M,,N,,K,N");
        }
        NMEA_Add_checksum(p_Buf, dollar);
    }
}

void GNM_NMEA_Encode_ZCD(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    char* dollar = Begin(p_Buf, "GN", "ZCD,");
    // Seconds with three decimals: the tag in ms printed as thousandths.
    GNM_sprintf_5f3(p_Buf, r->v_TimeTag);
    GNM_sprintf_str(p_Buf, ",+");
    NMEA_Add_checksum(p_Buf, dollar);
}

void GNM_NMEA_Encode_ZDA(cyc_buf* p_Buf, const NmeaInputRecord* r) {
    char* dollar = Begin(p_Buf, "GN", "ZDA,");
    TimeField(p_Buf, r);
    if (r->v_DateValid != 0) {
        GNM_sprintf_02d(p_Buf, r->v_Day);
        GNM_sprintf_comma(p_Buf);
        GNM_sprintf_02d(p_Buf, r->v_Month);
        GNM_sprintf_comma(p_Buf);
        GNM_sprintf_1d(p_Buf, r->v_Year);
    } else {
        GNM_sprintf_str(p_Buf, ",,");
    }
    GNM_sprintf_str(p_Buf, ",,");
    NMEA_Add_checksum(p_Buf, dollar);
}

void GNM_NMEA_Encode(cyc_buf* p_Buf, const int16_t* p_Rates, const NmeaInputRecord* p_Rec) {
    if (p_Buf == nullptr || p_Rates == nullptr || p_Rec == nullptr) return;
    const char* entry = p_Buf->pWrite;
    bool full = false;
    char scratch[kSentenceScratch];
    for (int i = 0; i < NMEA_SENTENCE_TYPES; ++i) {
        if (p_Rates[i] <= 0) continue;
        if (++NMEA_orc[i] < p_Rates[i]) continue;
        NMEA_orc[i] = 0;
        if (full) continue;
        // Each writer works in scratch space, so that only whole sentences reach the buffer.
        cyc_buf text;
        buffer_allocate_memory(&text, scratch);
        buffer_initialise(&text, sizeof(scratch));
        kWriters[i](&text, p_Rec);
        full = !CopyWhole(p_Buf, scratch, static_cast<size_t>(text.pWrite - text.pStart));
    }
    if (p_Buf->pWrite != entry && Room(p_Buf) >= 3) GNM_sprintf_crlf(p_Buf);
}

uint32_t GNM_GNSS_Encode_NMEA(uint16_t size, char* p_Buffer, uint16_t mask,
                              const NmeaInputRecord* p_Rec) {
    if (p_Buffer == nullptr || size <= 3) return 0;
    if (mask == 0) {
        p_Buffer[0] = '\0';
        return 0;
    }
    cyc_buf buffer;
    buffer_allocate_memory(&buffer, p_Buffer);
    buffer_initialise(&buffer, size);
    int16_t rates[NMEA_SENTENCE_TYPES];
    for (int i = 0; i < NMEA_SENTENCE_TYPES; ++i) rates[i] = (mask & kMaskBits[i]) ? 1 : 0;
    GNM_NMEA_Encode(&buffer, rates, p_Rec);
    const uint32_t count = static_cast<uint32_t>(buffer.pWrite - buffer.pStart);
    *buffer.pWrite = '\0';
    return count;
}
