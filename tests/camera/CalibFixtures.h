#pragma once

// Calibration records and blocks for the calibration suites, built independently of the library's
// own serialiser.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QXCalibRectParameters.h"

namespace calibtest {

inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Writes big-endian fields at given offsets of a block.
class BigEndianBlock {
public:
    explicit BigEndianBlock(size_t size, uint8_t fill = 0) : bytes(size, fill) {}

    void u16(size_t at, uint16_t v) {
        bytes.at(at) = uint8_t(v >> 8);
        bytes.at(at + 1) = uint8_t(v);
    }
    void u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(v >> (24 - 8 * i));
    }
    void f32(size_t at, float v) { u32(at, bitsOf(v)); }
    void f64(size_t at, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.at(at + i) = uint8_t(u >> (56 - 8 * i));
    }

    // A stored raw intrinsics set of versions 1 and 2 (44 bytes).
    void intrinsics(size_t at, float fx, float fy, float px, float py, uint32_t w, uint32_t h,
                    const float (&k)[5] = {0, 0, 0, 0, 0}) {
        f32(at, fx);
        f32(at + 4, fy);
        f32(at + 8, px);
        f32(at + 12, py);
        for (int i = 0; i < 5; ++i) f32(at + 16 + 4 * i, k[i]);
        u32(at + 36, w);
        u32(at + 40, h);
    }
    // A stored rectified mode (24 bytes).
    void mode(size_t at, float rfx, float rfy, float rpx, float rpy, uint32_t rw, uint32_t rh) {
        f32(at, rfx);
        f32(at + 4, rfy);
        f32(at + 8, rpx);
        f32(at + 12, rpy);
        u32(at + 16, rw);
        u32(at + 20, rh);
    }

    std::vector<uint8_t> bytes;
};

// Offsets of the version-1/2 layout.
constexpr size_t kOffLeft = 16, kOffRight = 60, kOffThird = 148, kOffPlatform = 280;
constexpr size_t kOffModesLR = 456, kOffModesThird = 648, kOffModesPlatform = 1080;
constexpr size_t kOffRleft = 1272, kOffRright = 1344, kOffRthird = 1416, kOffRplatform = 1488;
constexpr size_t kOffB = 1560, kOffT = 1568, kOffTplatform = 1592, kOffRworld = 1616,
                 kOffTworld = 1652;

// A plausible calibration with one left-right set and one mode that lies well inside both raw
// images (margin of about 160 pixels).
inline QXCalibRectParameters validCalibration() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 1;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {600, 600, 320, 240, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int s = 0; s < 2; ++s) {
        std::memcpy(c.Rleft[s], identity, sizeof(identity));
        std::memcpy(c.Rright[s], identity, sizeof(identity));
    }
    c.B[0] = -58.8f;
    return c;
}

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    int ch;
    while ((ch = fgetc(f)) != EOF) {
        line.push_back(char(ch));
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    fclose(f);
    return lines;
}

// What the call printed on standard output.
inline std::string stdoutOf(const std::function<void()>& run) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace calibtest
