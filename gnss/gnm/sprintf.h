#pragma once
// Fixed-format printers of the NMEA encoder. Each formats into a 24-byte scratch area and then
// writes it to the cyclic buffer. Digits come from comparisons with multiples of the place value,
// never from division; magnitudes up to 2^32 - 1 print.
#include <cstdint>

#include "cyc_buf.h"

void GNM_sprintf_1d(cyc_buf* p_Buf, int64_t value);   // plain decimal
void GNM_sprintf_02d(cyc_buf* p_Buf, int64_t value);  // 0 to 99 with a leading zero
void GNM_sprintf_03d(cyc_buf* p_Buf, int64_t value);  // 0 to 999 with leading zeros
// The value times 10, 100, 1000 or 1,000,000, printed with 1, 2, 3 or 6 decimals.
void GNM_sprintf_3f1(cyc_buf* p_Buf, int64_t value);
void GNM_sprintf_4f2(cyc_buf* p_Buf, int64_t value);
void GNM_sprintf_5f3(cyc_buf* p_Buf, int64_t value);
void GNM_sprintf_8f6(cyc_buf* p_Buf, int64_t value);
// The value times 10, one decimal, right-aligned in eight characters.
void GNM_sprintf_8f1(cyc_buf* p_Buf, int64_t value);
void GNM_sprintf_02x(cyc_buf* p_Buf, uint32_t value);  // upper-case hexadecimal
void GNM_sprintf_c(cyc_buf* p_Buf, char c);
void GNM_sprintf_cc(cyc_buf* p_Buf, char c, uint32_t count);
void GNM_sprintf_str(cyc_buf* p_Buf, const char* p_Str);
void GNM_sprintf_comma(cyc_buf* p_Buf);
void GNM_sprintf_crlf(cyc_buf* p_Buf);

// Field writers of the sentences.
// Latitude (at least two degree digits) or longitude (three), minutes with six decimals, then
// ",N," / ",S," or ",E," / ",W,".
void sprintf_LatLon(cyc_buf* p_Buf, double degrees, bool isLatitude);
// hhmmss.sss when valid, nothing otherwise; a comma always follows.
void sprintf_HHMMSS(cyc_buf* p_Buf, bool valid, uint16_t hour, uint16_t minute, uint16_t second,
                    uint16_t millisecond);
// One dilution with two decimals when below 99.0, nothing otherwise.
void sprintf_DOP(cyc_buf* p_Buf, float dop);
// One accuracy value; nothing from 9999.0 up.
void GNM_sprintf_AccEst(cyc_buf* p_Buf, float value);
