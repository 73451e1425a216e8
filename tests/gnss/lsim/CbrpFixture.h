#pragma once
// The cell-ID database in a private directory, with LSIM's traces captured; records of its file
// built byte by byte from the file's layout, and the file read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "cbrp01Api.h"
#include "cbrp02UpdateDb.h"

namespace cbrptest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRec = 28;

inline void Le(Bytes& b, size_t at, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline uint64_t LoadLe(const Bytes& b, size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = width; i > 0; --i) v = v << 8 | b[at + i - 1];
    return v;
}

// One record: latitude, longitude, count or flag, type, MCC, MNC, LAC or TAC, cell id, PCI.
inline Bytes Record(int32_t lat, int32_t lon, uint16_t count, uint8_t type, uint16_t mcc,
                    uint16_t mnc, uint32_t lacOrTac = 0, uint32_t cellId = 0, uint16_t pci = 0) {
    Bytes r(kRec, 0);
    Le(r, 0, uint32_t(lat), 4);
    Le(r, 4, uint32_t(lon), 4);
    Le(r, 8, count, 2);
    r[11] = type;
    Le(r, 12, mcc, 2);
    Le(r, 14, mnc, 2);
    Le(r, 16, lacOrTac, 4);
    Le(r, 20, cellId, 4);
    Le(r, 24, pci, 2);
    return r;
}

inline CbrpCellKey Gsm(uint16_t mcc, uint16_t mnc, uint32_t lac, uint16_t cid) {
    CbrpCellKey k{};
    k.v_Mcc = mcc;
    k.v_Mnc = mnc;
    k.v_LacOrCellId = lac;
    k.u.v_GsmCellId = cid;
    return k;
}
inline CbrpCellKey Wcdma(uint16_t mcc, uint16_t mnc, uint32_t lac, uint32_t cid) {
    CbrpCellKey k{};
    k.v_Mcc = mcc;
    k.v_Mnc = mnc;
    k.v_LacOrCellId = lac;
    k.u.v_WcdmaCellId = cid;
    return k;
}
inline CbrpCellKey Lte(uint16_t mcc, uint16_t mnc, uint32_t cid, uint16_t pci, uint16_t tac) {
    CbrpCellKey k{};
    k.v_Mcc = mcc;
    k.v_Mnc = mnc;
    k.v_LacOrCellId = cid;
    k.u.lte.v_PhyCellId = pci;
    k.u.lte.v_Tac = tac;
    return k;
}
inline CbrpPosition Pos(int32_t lat, int32_t lon, uint8_t unc = 20, uint8_t conf = 68) {
    CbrpPosition p{};
    p.v_Latitude = lat;
    p.v_Longitude = lon;
    p.v_UncertaintyCode = unc;
    p.v_Confidence = conf;
    return p;
}

struct Answer {
    int32_t result;
    CbrpPosition pos;
};

class CbrpTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cbrptest.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        m_dir = tmpl;
    }
    void TearDown() override {
        cbrp_DeInit();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    int32_t Init(int32_t max = 0) {
        const CbrpInitParams p{m_dir.c_str(), max};
        return cbrp_Init(&p);
    }
    // DeInit and Init again: a restart.
    int32_t Restart(int32_t max = 0) {
        cbrp_DeInit();
        return Init(max);
    }
    std::string file() const { return m_dir + "/GNSSCbrp.bin"; }
    Bytes readFile() const {
        Bytes out;
        FILE* f = fopen(file().c_str(), "rb");
        if (f == nullptr) return out;
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        fclose(f);
        return out;
    }
    // Record n (from 1) of the file; empty when the file is shorter.
    Bytes recordOf(int32_t n) const {
        const Bytes all = readFile();
        const size_t at = size_t(n - 1) * kRec;
        if (all.size() < at + kRec) return {};
        return Bytes(all.begin() + long(at), all.begin() + long(at + kRec));
    }
    void writeFile(const std::vector<Bytes>& records, size_t extra = 0) const {
        FILE* f = fopen(file().c_str(), "wb");
        ASSERT_NE(nullptr, f);
        for (const Bytes& r : records) fwrite(r.data(), 1, r.size(), f);
        for (size_t i = 0; i < extra; ++i) fputc(0x5A, f);
        fclose(f);
    }
    static Answer Get(uint32_t type, const CbrpCellKey& k, uint16_t presetCount = 0) {
        Answer a{};
        a.pos.v_NumUpdates = presetCount;
        a.result = cbrp_GetRefPos(type, &k, &a.pos);
        return a;
    }
    static int32_t Put(uint32_t source, uint32_t type, const CbrpCellKey& k,
                       const CbrpPosition& p) {
        return cbrp_UpdateRefPos(source, type, &k, &p);
    }
    bool logged(const std::string& text) const { return traces.lsim("CBRP:" + text); }
    // How many times LSIM traced the database's text.
    size_t count(const std::string& text) const {
        const auto t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
        return size_t(std::count(t.begin(), t.end(), "CBRP:" + text));
    }
    bool loggedAt(uint8_t severity, const std::string& text) const {
        for (const auto& l : traces.lines())
            if (l.module == LBS_OSA_TRACE_MOD_LSIM && l.severity == severity &&
                l.text == "CBRP:" + text)
                return true;
        return false;
    }

    std::string m_dir;
    lsimtest::LsimTraces traces;
};

// 45 degrees north (the GAD code of 2^23 x 45 / 90) and a longitude west of Greenwich, so that
// averages of negative codes show their rounding.
constexpr int32_t kLat = 4194304;
constexpr int32_t kLon = -4853438;

// The eleven built-in countries: records 1 to 11 of a new file.
constexpr uint32_t kBuiltIn = 11;

}  // namespace cbrptest
