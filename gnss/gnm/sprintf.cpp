// Number and field printers of the NMEA encoder.
#include "sprintf.h"

#include "int_nint.h"

namespace {

constexpr int kScratch = 24;

// Decimal digits of v, at least minDigits of them (at most 10); returns how many were written.
int Digits(uint32_t v, int minDigits, char* out) {
    char rev[10];
    int n = 0;
    if (v == 0 && minDigits < 1) return 0;
    do {
        rev[n++] = static_cast<char>('0' + v % 10u);
        v /= 10u;
    } while (v != 0);
    while (n < minDigits && n < 10) rev[n++] = '0';
    for (int i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
    return n;
}

uint32_t Magnitude(int64_t value) {
    const uint64_t m = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return m > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(m);
}

void Emit(cyc_buf* p_Buf, const char* p_Text, int length) {
    for (int i = 0; i < length; ++i) pBuffer_putchar(p_Buf, p_Text[i]);
}

// Sign, integer digits (at least minDigits) and no decimals.
void PrintInteger(cyc_buf* p_Buf, int64_t value, int minDigits) {
    char s[kScratch];
    int n = 0;
    if (value < 0) s[n++] = '-';
    n += Digits(Magnitude(value), minDigits, s + n);
    Emit(p_Buf, s, n);
}

// Sign, the integer part with at least one digit, '.', and the decimals.
int FormatFixed(int64_t value, int decimals, char* s) {
    char digits[12];
    int n = 0;
    if (value < 0) s[n++] = '-';
    const int count = Digits(Magnitude(value), decimals + 1, digits);
    for (int i = 0; i < count; ++i) {
        if (i == count - decimals) s[n++] = '.';
        s[n++] = digits[i];
    }
    return n;
}

void PrintFixed(cyc_buf* p_Buf, int64_t value, int decimals) {
    char s[kScratch];
    Emit(p_Buf, s, FormatFixed(value, decimals, s));
}

}  // namespace

void GNM_sprintf_1d(cyc_buf* p_Buf, int64_t value) {
    PrintInteger(p_Buf, value, 1);
}

void GNM_sprintf_02d(cyc_buf* p_Buf, int64_t value) {
    PrintInteger(p_Buf, value, value < 0 ? 1 : 2);
}

void GNM_sprintf_03d(cyc_buf* p_Buf, int64_t value) {
    PrintInteger(p_Buf, value, value < 0 ? 2 : 3);
}

void GNM_sprintf_3f1(cyc_buf* p_Buf, int64_t value) {
    PrintFixed(p_Buf, value, 1);
}

void GNM_sprintf_4f2(cyc_buf* p_Buf, int64_t value) {
    PrintFixed(p_Buf, value, 2);
}

void GNM_sprintf_5f3(cyc_buf* p_Buf, int64_t value) {
    PrintFixed(p_Buf, value, 3);
}

void GNM_sprintf_8f6(cyc_buf* p_Buf, int64_t value) {
    PrintFixed(p_Buf, value, 6);
}

void GNM_sprintf_8f1(cyc_buf* p_Buf, int64_t value) {
    char s[kScratch];
    char text[kScratch];
    const int n = FormatFixed(value, 1, text);
    int pad = n < 8 ? 8 - n : 0;
    for (int i = 0; i < pad; ++i) s[i] = ' ';
    for (int i = 0; i < n; ++i) s[pad + i] = text[i];
    Emit(p_Buf, s, pad + n);
}

void GNM_sprintf_02x(cyc_buf* p_Buf, uint32_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    char s[kScratch];
    int n = 0;
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t nibble = (value >> shift) & 0xF;
        if (nibble != 0 || started || shift <= 4) {
            s[n++] = kHex[nibble];
            started = true;
        }
    }
    Emit(p_Buf, s, n);
}

void GNM_sprintf_c(cyc_buf* p_Buf, char c) {
    pBuffer_putchar(p_Buf, c);
}

void GNM_sprintf_cc(cyc_buf* p_Buf, char c, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) pBuffer_putchar(p_Buf, c);
}

void GNM_sprintf_str(cyc_buf* p_Buf, const char* p_Str) {
    pBuffer_PutString(p_Buf, p_Str);
}

void GNM_sprintf_comma(cyc_buf* p_Buf) {
    pBuffer_putchar(p_Buf, ',');
}

void GNM_sprintf_crlf(cyc_buf* p_Buf) {
    pBuffer_putchar(p_Buf, '\r');
    pBuffer_putchar(p_Buf, '\n');
}

void sprintf_LatLon(cyc_buf* p_Buf, double degrees, bool isLatitude) {
    constexpr int32_t kMinute6 = 60000000;  // 60 minutes with six decimals
    const int32_t whole = intX_R8(0, degrees);
    int64_t absDegrees = whole < 0 ? -int64_t(whole) : int64_t(whole);
    double minutes = 60.0 * (degrees - whole);
    if (minutes < 0) minutes = -minutes;
    int32_t minutes6 = nintX_R8(6, minutes);
    // Minutes that round up to 60 belong to the next degree.
    if (minutes6 >= kMinute6 && minutes6 < 2 * kMinute6) {
        minutes6 -= kMinute6;
        ++absDegrees;
    }
    PrintInteger(p_Buf, absDegrees, isLatitude ? 2 : 3);
    if (minutes6 < 10000000) GNM_sprintf_c(p_Buf, '0');
    GNM_sprintf_8f6(p_Buf, minutes6);
    if (isLatitude) {
        GNM_sprintf_str(p_Buf, degrees >= 0 ? ",N," : ",S,");
    } else {
        GNM_sprintf_str(p_Buf, degrees >= 0 ? ",E," : ",W,");
    }
}

void sprintf_HHMMSS(cyc_buf* p_Buf, bool valid, uint16_t hour, uint16_t minute, uint16_t second,
                    uint16_t millisecond) {
    if (valid) {
        GNM_sprintf_02d(p_Buf, hour);
        GNM_sprintf_02d(p_Buf, minute);
        GNM_sprintf_02d(p_Buf, second);
        GNM_sprintf_c(p_Buf, '.');
        GNM_sprintf_03d(p_Buf, millisecond);
    }
    GNM_sprintf_comma(p_Buf);
}

void sprintf_DOP(cyc_buf* p_Buf, float dop) {
    if (dop < 99.0f) GNM_sprintf_4f2(p_Buf, nintX_R4(2, dop));
}

void GNM_sprintf_AccEst(cyc_buf* p_Buf, float value) {
    if (!(value < 9999.0f)) return;
    if (value > 9.9f) {
        GNM_sprintf_1d(p_Buf, nint_R4(value));
    } else if (value > 0.99f) {
        GNM_sprintf_3f1(p_Buf, nintX_R4(1, value));
    } else if (value > 0.099f) {
        GNM_sprintf_4f2(p_Buf, nintX_R4(2, value));
    } else {
        GNM_sprintf_5f3(p_Buf, nintX_R4(3, value));
    }
}
