#include "QXCalibRectParameters.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "QXCalibConversion.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The calibration block is converted by reversing bytes, which needs a little-endian host"
#endif

namespace {

// Reads big-endian fields one after another and fails, without reading, once a field would pass
// the end of the bytes received.
class BlockReader {
public:
    BlockReader(const uint8_t* block, size_t length) : m_pos(block), m_left(block ? length : 0) {}

    bool ok() const { return m_ok; }
    size_t left() const { return m_left; }

    template <typename T>
    void field(T& value) {
        static_assert(sizeof(T) <= 8, "fields are at most 8 bytes");
        if (!m_ok || m_left < sizeof(T)) {
            m_ok = false;
            return;
        }
        uint8_t host[sizeof(T)];
        myNtoh(host, m_pos, static_cast<int32_t>(sizeof(T)));
        std::memcpy(&value, host, sizeof(T));
        m_pos += sizeof(T);
        m_left -= sizeof(T);
    }

    template <typename T, size_t N>
    void run(T (&values)[N]) {
        for (T& v : values) field(v);
    }

    template <typename I>
    void intrinsics(I& c) {
        field(c.fx);
        field(c.fy);
        field(c.px);
        field(c.py);
        run(c.k);
        field(c.w);
        field(c.h);
    }

    void rectified(QXCalibIntrinsicsRectified& r) {
        field(r.rfx);
        field(r.rfy);
        field(r.rpx);
        field(r.rpy);
        field(r.rw);
        field(r.rh);
    }

private:
    const uint8_t* m_pos;
    size_t m_left;
    bool m_ok = true;
};

class BlockWriter {
public:
    BlockWriter(uint8_t* block, size_t capacity) : m_pos(block), m_left(block ? capacity : 0) {}

    bool ok() const { return m_ok; }
    size_t left() const { return m_left; }

    template <typename T>
    void field(const T& value) {
        if (!m_ok || m_left < sizeof(T)) {
            m_ok = false;
            return;
        }
        uint8_t host[sizeof(T)];
        std::memcpy(host, &value, sizeof(T));
        myNtoh(m_pos, host, static_cast<int32_t>(sizeof(T)));
        m_pos += sizeof(T);
        m_left -= sizeof(T);
    }

    template <typename T, size_t N>
    void run(const T (&values)[N]) {
        for (const T& v : values) field(v);
    }

    void intrinsics(const QXCalibIntrinsicsNonRectified& c) {
        field(c.fx);
        field(c.fy);
        field(c.px);
        field(c.py);
        run(c.k);
        field(c.w);
        field(c.h);
    }

    void rectified(const QXCalibIntrinsicsRectified& r) {
        field(r.rfx);
        field(r.rfy);
        field(r.rpx);
        field(r.rpy);
        field(r.rw);
        field(r.rh);
    }

private:
    uint8_t* m_pos;
    size_t m_left;
    bool m_ok = true;
};

template <typename R, size_t N>
void readRectifiedArray(BlockReader& r, R (&modes)[N]) {
    for (auto& m : modes) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(m)>,
                                     QXCalibIntrinsicsRectified>) {
            r.rectified(m);
        } else {
            readRectifiedArray(r, m);
        }
    }
}

template <typename R, size_t N>
void writeRectifiedArray(BlockWriter& w, const R (&modes)[N]) {
    for (const auto& m : modes) {
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_reference_t<decltype(m)>>,
                                     QXCalibIntrinsicsRectified>) {
            w.rectified(m);
        } else {
            writeRectifiedArray(w, m);
        }
    }
}

// Reads a [sets][values] matrix field row by row.
template <typename T, size_t S, size_t N>
void readMatrix(BlockReader& r, T (&m)[S][N]) {
    for (auto& row : m) r.run(row);
}

template <typename T, size_t S, size_t N>
void writeMatrix(BlockWriter& w, const T (&m)[S][N]) {
    for (const auto& row : m) w.run(row);
}

bool countFits(const char* who, const char* name, unsigned value, unsigned capacity) {
    if (value <= capacity) return true;
    printf("%s(): %s is %u, at most %u fit\n", who, name, value, capacity);
    return false;
}

bool countsFitV0(const QXCalibRectParametersV0& p, const char* who) {
    return countFits(who, "numIntrinsicsRight", p.numIntrinsicsRight, 2) &&
           countFits(who, "numIntrinsicsThird", p.numIntrinsicsThird, 3) &&
           countFits(who, "numRectifiedModesLR", p.numRectifiedModesLR, 4) &&
           countFits(who, "numRectifiedModesThird", p.numRectifiedModesThird, 4);
}

bool longEnough(const char* who, size_t length, size_t needed) {
    if (length >= needed) return true;
    printf("%s(): block of %zu bytes, %zu needed\n", who, length, needed);
    return false;
}

const char kUpdateSoftware[] = "\n\tPlease update your software\n\n";

}  // namespace

void myNtoh(void* result, const void* origin, int32_t length) {
    assert(result && origin && result != origin);
    if (!result || !origin || result == origin || length <= 0) return;
    auto* out = static_cast<uint8_t*>(result);
    const auto* in = static_cast<const uint8_t*>(origin);
    for (int32_t i = 0; i < length; ++i) out[i] = in[length - 1 - i];
}

bool calibRectCountsFit(const QXCalibRectParameters& p, const char* who) {
    return countFits(who, "numIntrinsicsRight", p.numIntrinsicsRight, 2) &&
           countFits(who, "numIntrinsicsThird", p.numIntrinsicsThird, 3) &&
           countFits(who, "numIntrinsicsPlatform", p.numIntrinsicsPlatform, 4) &&
           countFits(who, "numRectifiedModesLR", p.numRectifiedModesLR, 4) &&
           countFits(who, "numRectifiedModesThird", p.numRectifiedModesThird, 3) &&
           countFits(who, "numRectifiedModesPlatform", p.numRectifiedModesPlatform, 1);
}

bool loadCalibRectParametersMem(QXCalibRectParameters& out, const uint8_t* block, size_t length) {
    static const char kWho[] = "loadCalibRectParametersMem";
    out = QXCalibRectParameters{};
    if (!block) return false;
    if (!longEnough(kWho, length, sizeof(uint32_t))) return false;
    myNtoh(&out.versionNumber, block, sizeof(uint32_t));

    switch (out.versionNumber) {
        case 0: {
            QXCalibRectParametersV0 v0{};
            if (!loadCalibRectParametersMemV0(v0, block, length)) return false;
            return QXConvertFromV0(v0, out);
        }
        case 1:
        case 2: {
            const bool parsed = loadCalibRectParametersMemV1(out, block, length);
            if (parsed && out.versionNumber == 1) return QXConvertFromV1(out, out);
            return parsed;
        }
        default:
            printf(
                "loadCalibRectParametersMem(): version number is 0x%08x. It should be 0, 1 or 2\n",
                out.versionNumber);
            printf("%s", kUpdateSoftware);
            return false;
    }
}

bool loadCalibRectParametersMem(QXCalibRectParameters& out, const uint8_t* block) {
    return loadCalibRectParametersMem(out, block, kCalibRegionBlockSize);
}

bool loadCalibRectParametersMemV1(QXCalibRectParameters& out, const uint8_t* block, size_t length) {
    static const char kWho[] = "loadCalibRectParametersMemV1";
    if (!block) return false;
    if (!longEnough(kWho, length, kCalibBlockSize)) return false;

    BlockReader r(block, length);
    r.field(out.versionNumber);
    r.field(out.numIntrinsicsRight);
    r.field(out.numIntrinsicsThird);
    r.field(out.numIntrinsicsPlatform);
    r.field(out.numRectifiedModesLR);
    r.field(out.numRectifiedModesThird);
    r.field(out.numRectifiedModesPlatform);
    r.intrinsics(out.intrinsicsLeft);
    for (auto& c : out.intrinsicsRight) r.intrinsics(c);
    for (auto& c : out.intrinsicsThird) r.intrinsics(c);
    for (auto& c : out.intrinsicsPlatform) r.intrinsics(c);
    readRectifiedArray(r, out.modesLR);
    readRectifiedArray(r, out.modesThird);
    readRectifiedArray(r, out.modesPlatform);
    readMatrix(r, out.Rleft);
    readMatrix(r, out.Rright);
    readMatrix(r, out.Rthird);
    readMatrix(r, out.Rplatform);
    r.run(out.B);
    readMatrix(r, out.T);
    readMatrix(r, out.Tplatform);
    r.run(out.Rworld);
    r.run(out.Tworld);
    if (!r.ok() || length - r.left() != kCalibBlockSize) return false;

    if (out.versionNumber != 1 && out.versionNumber != 2) {
        printf(
            "loadCalibRectParametersMemV1(): version number is 0x%08x. This software only supports "
            "1 or 2.\n",
            out.versionNumber);
        if (out.versionNumber > 2) printf("%s", kUpdateSoftware);
        return false;
    }
    return calibRectCountsFit(out, kWho);
}

bool loadCalibRectParametersMemV1(QXCalibRectParameters& out, const uint8_t* block) {
    return loadCalibRectParametersMemV1(out, block, kCalibRegionBlockSize);
}

bool loadCalibRectParametersMemV0(QXCalibRectParametersV0& out, const uint8_t* block,
                                  size_t length) {
    static const char kWho[] = "loadCalibRectParametersMemV0";
    if (!block) return false;
    if (!longEnough(kWho, length, kCalibBlockSizeV0)) return false;

    BlockReader r(block, length);
    r.field(out.versionNumber);
    r.field(out.numIntrinsicsRight);
    r.field(out.numIntrinsicsThird);
    r.field(out.numRectifiedModesLR);
    r.field(out.numRectifiedModesThird);
    r.intrinsics(out.intrinsicsLeft);
    for (auto& c : out.intrinsicsRight) r.intrinsics(c);
    for (auto& c : out.intrinsicsThird) r.intrinsics(c);
    readRectifiedArray(r, out.modesLR);
    readRectifiedArray(r, out.modesThird);
    readMatrix(r, out.Rleft);
    readMatrix(r, out.Rright);
    readMatrix(r, out.Rthird);
    r.run(out.B);
    readMatrix(r, out.T);
    r.run(out.Rworld);
    r.run(out.Tworld);
    if (!r.ok() || length - r.left() != kCalibBlockSizeV0) return false;

    if (out.versionNumber != 0) {
        printf(
            "loadCalibRectParametersMemV0(): version number is 0x%08x. It should be 0x00000000\n",
            out.versionNumber);
        return false;
    }
    return countsFitV0(out, kWho);
}

bool loadCalibRectParametersMemV0(QXCalibRectParametersV0& out, const uint8_t* block) {
    return loadCalibRectParametersMemV0(out, block, kCalibRegionBlockSize);
}

bool serializeCalibRectParameters(const QXCalibRectParameters& p, uint8_t* block, int32_t& length) {
    length = 0;
    if (!block) return false;

    BlockWriter w(block, kCalibBlockSize);
    w.field(p.versionNumber);
    w.field(p.numIntrinsicsRight);
    w.field(p.numIntrinsicsThird);
    w.field(p.numIntrinsicsPlatform);
    w.field(p.numRectifiedModesLR);
    w.field(p.numRectifiedModesThird);
    w.field(p.numRectifiedModesPlatform);
    w.intrinsics(p.intrinsicsLeft);
    for (const auto& c : p.intrinsicsRight) w.intrinsics(c);
    for (const auto& c : p.intrinsicsThird) w.intrinsics(c);
    for (const auto& c : p.intrinsicsPlatform) w.intrinsics(c);
    writeRectifiedArray(w, p.modesLR);
    writeRectifiedArray(w, p.modesThird);
    writeRectifiedArray(w, p.modesPlatform);
    writeMatrix(w, p.Rleft);
    writeMatrix(w, p.Rright);
    writeMatrix(w, p.Rthird);
    writeMatrix(w, p.Rplatform);
    w.run(p.B);
    writeMatrix(w, p.T);
    writeMatrix(w, p.Tplatform);
    w.run(p.Rworld);
    w.run(p.Tworld);
    if (!w.ok() || w.left() != 0) return false;
    length = static_cast<int32_t>(kCalibBlockSize);
    return true;
}

bool serializeCalibRectParametersToRegion(const QXCalibRectParameters& params, uint8_t* region,
                                          size_t regionSize) {
    if (!region || regionSize < kCalibRegionBlockSize) return false;
    std::memset(region, 0xFF, kCalibRegionBlockSize);
    int32_t length = 0;
    return serializeCalibRectParameters(params, region, length);
}
