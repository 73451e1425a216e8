#pragma once
// Files of the chip's non-volatile data and XO calibration as the tests write and expect them,
// laid out byte by byte (little-endian) from their published formats.
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nvtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
inline uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline Bytes Cat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// "GNSS_PNV.bin": {u32 version, u16 total size, u8 count, u8 0}, count entries {u16 size, u16
// offset}, then the data as given.
inline Bytes PnvFile(uint32_t version, uint16_t total, uint8_t count,
                     const std::vector<std::pair<uint16_t, uint16_t>>& entries, const Bytes& data) {
    Bytes f;
    Put32(&f, version);
    Put16(&f, total);
    f.push_back(count);
    f.push_back(0);
    for (const auto& e : entries) {
        Put16(&f, e.first);
        Put16(&f, e.second);
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// "GNSS_RTC.bin" with the check the format asks: the 32-bit sum of the four words plus
// 0x55555555 (plus a deliberate error when asked).
inline Bytes RtcFile(uint32_t mark, int32_t sec, int32_t ms, uint32_t rms,
                     uint32_t checkError = 0) {
    Bytes f;
    Put32(&f, mark);
    Put32(&f, uint32_t(sec));
    Put32(&f, uint32_t(ms));
    Put32(&f, rms);
    Put32(&f, mark + uint32_t(sec) + uint32_t(ms) + rms + 0x55555555u + checkError);
    return f;
}

// A calibration part: n data bytes from seed on, then their 16-bit byte sum.
inline Bytes Part(size_t n, uint8_t seed, int sumError = 0) {
    Bytes p;
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        p.push_back(uint8_t(seed + 37 * i));
        sum += p.back();
    }
    Put16(&p, uint16_t(sum + uint32_t(sumError)));
    return p;
}

// The 44-byte record: u32 kind, WP part at 4, ME part at 12 (kind 0), ME part at 24 (kind 1).
inline Bytes CalibRecord(uint32_t kind, const Bytes& wp, const Bytes& me, const Bytes& meOnly) {
    Bytes r;
    Put32(&r, kind);
    r.resize(44, 0);
    std::copy(wp.begin(), wp.end(), r.begin() + 4);
    std::copy(me.begin(), me.end(), r.begin() + 12);
    std::copy(meOnly.begin(), meOnly.end(), r.begin() + 24);
    return r;
}

inline std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

// UTC milliseconds now.
inline int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// UTC milliseconds of a calendar time.
inline int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t)) * 1000 + ms;
}

}  // namespace nvtest
