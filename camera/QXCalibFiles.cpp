#include "QXCalibFiles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "StdioFile.h"

namespace {

template <typename Record, typename Parser>
bool loadBlockFile(Record& out, const char* path, const char* who, Parser parse) {
    if (!path) return false;
    out = Record{};
    FILE* f = fopen(path, "rb");
    if (!f) {
        printf("%sCan't open '%s'\n", who, path);
        return false;
    }
    uint8_t block[kCalibRegionBlockSize] = {};
    const size_t got = fread(block, 1, sizeof(block), f);
    if (got == 0) {
        printf("%sNo data read from '%s'\n", who, path);
        fclose(f);
        return false;
    }
    if (fclose(f) != 0) {
        printf("%sCan't close '%s'\n", who, path);
        return false;
    }
    return parse(out, block, sizeof(block));
}

// Writes the TCSV lines; after the first failed write nothing more is written.
class TcsvWriter {
public:
    TcsvWriter(FILE* f, bool rows) : m_file(f), m_rows(rows) {}

    bool ok() const { return m_ok; }

    // Counts and sizes are unsigned; widened so that no value prints as negative.
    void intLine(const char* name, long long value) { put("%-25s, % -18lli\n", name, value); }
    void floatLine(const char* name, float value) {
        put("%-25s, % -18.10g\n", name, static_cast<double>(value));
    }
    void floatRow(const char* name, const float* values, int n) {
        put("%-25s", name);
        for (int i = 0; i < n; ++i) put(", % -18.10g", static_cast<double>(values[i]));
        put("\n");
    }
    void intRow(const char* name, const long long* values, int n) {
        put("%-25s", name);
        for (int i = 0; i < n; ++i) put(", % -18lli", values[i]);
        put("\n");
    }

    void intrinsicsLines(const char* prefix, const QXCalibIntrinsicsNonRectified& c) {
        floatLine(named("%s_fx", prefix).c_str(), c.fx);
        floatLine(named("%s_fy", prefix).c_str(), c.fy);
        floatLine(named("%s_px", prefix).c_str(), c.px);
        floatLine(named("%s_py", prefix).c_str(), c.py);
        for (int i = 0; i < 5; ++i) floatLine(named("%s_k_%i", prefix, i).c_str(), c.k[i]);
        intLine(named("%s_w", prefix).c_str(), c.w);
        intLine(named("%s_h", prefix).c_str(), c.h);
    }

    template <int N>
    void intrinsicsArray(const char* name, const QXCalibIntrinsicsNonRectified (&sets)[N]) {
        if (!m_rows) {
            for (int i = 0; i < N; ++i) intrinsicsLines(named("%s_%i", name, i).c_str(), sets[i]);
            return;
        }
        float v[N];
        long long n[N];
        auto floats = [&](const char* suffix, auto get) {
            for (int i = 0; i < N; ++i) v[i] = get(sets[i]);
            floatRow(named("%s%s", name, suffix).c_str(), v, N);
        };
        floats("_fx", [](const auto& c) { return c.fx; });
        floats("_fy", [](const auto& c) { return c.fy; });
        floats("_px", [](const auto& c) { return c.px; });
        floats("_py", [](const auto& c) { return c.py; });
        for (int k = 0; k < 5; ++k) {
            for (int i = 0; i < N; ++i) v[i] = sets[i].k[k];
            floatRow(named("%s_k_%i", name, k).c_str(), v, N);
        }
        for (int i = 0; i < N; ++i) n[i] = sets[i].w;
        intRow(named("%s_w", name).c_str(), n, N);
        for (int i = 0; i < N; ++i) n[i] = sets[i].h;
        intRow(named("%s_h", name).c_str(), n, N);
    }

    // The modes of one set s under prefix_s.
    template <int M>
    void modes(const char* prefix, int s, const QXCalibIntrinsicsRectified (&modes)[M]) {
        const std::string b = named("%s_%i", prefix, s);
        const char* base = b.c_str();
        if (m_rows) {
            float v[M];
            long long n[M];
            auto floats = [&](const char* suffix, auto get) {
                for (int m = 0; m < M; ++m) v[m] = get(modes[m]);
                floatRow(named("%s%s", base, suffix).c_str(), v, M);
            };
            floats("_rfx", [](const auto& r) { return r.rfx; });
            floats("_rfy", [](const auto& r) { return r.rfy; });
            floats("_rpx", [](const auto& r) { return r.rpx; });
            floats("_rpy", [](const auto& r) { return r.rpy; });
            for (int m = 0; m < M; ++m) n[m] = modes[m].rw;
            intRow(named("%s_rw", base).c_str(), n, M);
            for (int m = 0; m < M; ++m) n[m] = modes[m].rh;
            intRow(named("%s_rh", base).c_str(), n, M);
            return;
        }
        for (int m = 0; m < M; ++m) {
            const QXCalibIntrinsicsRectified& r = modes[m];
            floatLine(named("%s_%i_rfx", base, m).c_str(), r.rfx);
            floatLine(named("%s_%i_rfy", base, m).c_str(), r.rfy);
            floatLine(named("%s_%i_rpx", base, m).c_str(), r.rpx);
            floatLine(named("%s_%i_rpy", base, m).c_str(), r.rpy);
            intLine(named("%s_%i_rw", base, m).c_str(), r.rw);
            intLine(named("%s_%i_rh", base, m).c_str(), r.rh);
        }
    }

    // One row, or one line per value, under name.
    void values(const char* name, const float* v, int n) {
        if (m_rows) {
            floatRow(name, v, n);
            return;
        }
        for (int i = 0; i < n; ++i) floatLine(named("%s_%i", name, i).c_str(), v[i]);
    }

    template <int S, int N>
    void perSet(const char* name, const float (&v)[S][N]) {
        for (int j = 0; j < S; ++j) values(named("%s_%i", name, j).c_str(), v[j], N);
    }

private:
    static std::string named(const char* format, ...) __attribute__((format(printf, 1, 2))) {
        char name[64];
        va_list args;
        va_start(args, format);
        vsnprintf(name, sizeof(name), format, args);
        va_end(args);
        return name;
    }

    void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!m_ok) return;
        va_list args;
        va_start(args, format);
        if (vfprintf(m_file, format, args) <= 0) m_ok = false;
        va_end(args);
    }

    FILE* m_file;
    bool m_rows;
    bool m_ok = true;
};

}  // namespace

bool loadCalibRectParametersBin(QXCalibRectParameters& out, const char* path) {
    return loadBlockFile(out, path, "loadCalibRectParametersBin(): ",
                         [](QXCalibRectParameters& o, const uint8_t* b, size_t n) {
                             return loadCalibRectParametersMem(o, b, n);
                         });
}

bool loadCalibRectParametersBinV0(QXCalibRectParametersV0& out, const char* path) {
    return loadBlockFile(out, path, "loadCalibRectParametersBinV0(): ",
                         [](QXCalibRectParametersV0& o, const uint8_t* b, size_t n) {
                             return loadCalibRectParametersMemV0(o, b, n);
                         });
}

// The path is the user's: it is written in place, so a link is followed and a device stays a
// device. Buffered output that cannot be stored shows up as a failing close.
bool saveCalibRectParametersBin(const QXCalibRectParameters& params, const char* path) {
    if (!path) return false;
    StdioFile file(fopen(path, "wb"));
    if (!file) {
        printf("saveCalibRectParametersBin(): Can't open '%s'\n", path);
        return false;
    }
    uint8_t block[kCalibRegionBlockSize] = {};
    int32_t length = 0;
    const bool serialised = serializeCalibRectParameters(params, block, length);
    if (!serialised) printf("saveCalibRectParametersBin(): Couldn't save all fields\n");
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    if (fwrite(block, 1, n, file.get()) != n) {
        printf("saveCalibRectParametersBin(): Writing to '%s' failed\n", path);
        file.close();
        return false;
    }
    if (!file.close()) {
        printf("saveCalibRectParametersBin(): Can't close '%s'\n", path);
        return false;
    }
    return serialised;
}

bool saveCalibRectParametersTCSV(const QXCalibRectParameters& p, const char* path, bool rows) {
    if (!path) return false;
    StdioFile file(fopen(path, "w"));
    if (!file) {
        printf("saveCalibRectParametersTCSV(): Can't open '%s'\n", path);
        return false;
    }
    TcsvWriter t(file.get(), rows);
    t.intLine("versionNumber", p.versionNumber);
    t.intLine("numIntrinsicsRight", p.numIntrinsicsRight);
    t.intLine("numIntrinsicsThird", p.numIntrinsicsThird);
    t.intLine("numIntrinsicsPlatform", p.numIntrinsicsPlatform);
    t.intLine("numRectifiedModesLR", p.numRectifiedModesLR);
    t.intLine("numRectifiedModesThird", p.numRectifiedModesThird);
    t.intLine("numRectifiedModesPlatform", p.numRectifiedModesPlatform);
    t.intrinsicsLines("intrinsicsLeft", p.intrinsicsLeft);
    t.intrinsicsArray("intrinsicsRight", p.intrinsicsRight);
    t.intrinsicsArray("intrinsicsThird", p.intrinsicsThird);
    t.intrinsicsArray("intrinsicsPlatform", p.intrinsicsPlatform);
    for (int s = 0; s < 2; ++s) t.modes("modesLR", s, p.modesLR[s]);
    char prefix[32];
    for (int j = 0; j < 2; ++j) {
        snprintf(prefix, sizeof(prefix), "modesThird_%i", j);
        for (int s = 0; s < 3; ++s) t.modes(prefix, s, p.modesThird[j][s]);
    }
    for (int j = 0; j < 2; ++j) {
        snprintf(prefix, sizeof(prefix), "modesPlatform_%i", j);
        for (int s = 0; s < 4; ++s) t.modes(prefix, s, p.modesPlatform[j][s]);
    }
    t.perSet("Rleft", p.Rleft);
    t.perSet("Rright", p.Rright);
    t.perSet("Rthird", p.Rthird);
    t.perSet("Rplatform", p.Rplatform);
    t.floatLine("B_0", p.B[0]);
    t.floatLine("B_1", p.B[1]);
    t.perSet("T", p.T);
    t.perSet("Tplatform", p.Tplatform);
    t.values("Rworld", p.Rworld, 9);
    t.values("Tworld", p.Tworld, 3);
    if (!file.close()) {
        printf("saveCalibRectParametersTCSV(): Can't close '%s'\n", path);
        return false;
    }
    return t.ok();
}

void dumpFloatValue(const char* label, const void* bytes) {
    if (!label || !bytes) return;
    float value;
    uint8_t host[sizeof(value)];
    myNtoh(host, bytes, sizeof(host));
    std::memcpy(&value, host, sizeof(value));
    printf("%s  %p : %f\n", label, bytes, static_cast<double>(value));
}
