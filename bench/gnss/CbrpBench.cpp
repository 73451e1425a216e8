// Cell-ID database: lookups (a cell that is there, one that is not) and updates of known cells at
// 1000, 5000, 10000 and 20000 nodes, and updates of new cells at capacity (each evicts one), in
// ns per operation and as a ratio to the same operation at 1000 nodes measured in the same run
// (cells are found through an index, and the least-updated through ordered sets: the ratios stay
// near 1);
// the file bytes one update writes, as the kernel counts them (the database flushes each
// record): 28 for the cell, plus 28 for each country or network node it makes;
// and the start's load of a file of 1000, 20000 and 100000 records in one network, in ns per
// record and as a ratio to the 1000-record file (a load that stays linear keeps it near 1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cbrp01Api.h"
#include "cbrp02UpdateDb.h"

namespace {

constexpr int32_t kLat = 4194304;
constexpr int32_t kLon = -4853438;
constexpr uint32_t kBase = 1000;
constexpr uint16_t kMcc = 262;
constexpr uint16_t kNetworks = 4;

// A database in a private directory, open for the object's life.
class Db {
public:
    explicit Db(int32_t max) {
        char tmpl[] = "/tmp/cbrpbench.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) abort();
        m_dir = tmpl;
        const CbrpInitParams p{m_dir.c_str(), max};
        if (cbrp_Init(&p) != CBRP_SUCCESS) abort();
    }
    ~Db() {
        cbrp_DeInit();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

private:
    std::string m_dir;
};

CbrpCellKey Key(uint32_t i, uint16_t mcc = kMcc) {
    CbrpCellKey k{};
    k.v_Mcc = mcc;
    k.v_Mnc = uint16_t(1 + i % kNetworks);
    k.v_LacOrCellId = 1 + i / 65536;
    k.u.v_WcdmaCellId = i;
    return k;
}

CbrpPosition Pos(int32_t lat) {
    CbrpPosition p{};
    p.v_Latitude = lat;
    p.v_Longitude = kLon;
    p.v_UncertaintyCode = 20;
    p.v_Confidence = 68;
    return p;
}

// Fills the open database with cells of one country in four networks up to n nodes (the 11
// built-in countries included); the keys of the cells.
std::vector<CbrpCellKey> Fill(uint32_t n) {
    std::vector<CbrpCellKey> keys;
    const CbrpPosition p = Pos(kLat);
    for (uint32_t i = 0; g_CbrpDb.v_NumEntries < n; ++i) {
        keys.push_back(Key(i));
        if (cbrp_UpdateRefPos(4, CBRP_CELL_WCDMA, &keys.back(), &p) != CBRP_SUCCESS) abort();
    }
    return keys;
}

enum Op { kHit, kMiss, kUpdate, kEvict };

// One operation on the i-th step.
void Run(Op op, const std::vector<CbrpCellKey>& keys, uint32_t i, uint32_t& fresh) {
    CbrpPosition out{};
    switch (op) {
        case kHit:
            benchmark::DoNotOptimize(
                cbrp_GetRefPos(CBRP_CELL_WCDMA, &keys[(i * 7919u) % keys.size()], &out));
            break;
        case kMiss: {
            // A cell the database never saw, in a network it knows: its whole list is walked.
            const CbrpCellKey k = Key(0x800000u + (i % kNetworks) * 1u);
            benchmark::DoNotOptimize(cbrp_GetRefPos(CBRP_CELL_WCDMA, &k, &out));
            break;
        }
        case kUpdate: {
            const CbrpPosition p = Pos(kLat + int32_t(i % 64));
            benchmark::DoNotOptimize(
                cbrp_UpdateRefPos(4, CBRP_CELL_WCDMA, &keys[(i * 7919u) % keys.size()], &p));
            break;
        }
        case kEvict: {
            const CbrpPosition p = Pos(kLat);
            const CbrpCellKey k = Key(0x1000000u + fresh++);
            benchmark::DoNotOptimize(cbrp_UpdateRefPos(4, CBRP_CELL_WCDMA, &k, &p));
            break;
        }
    }
}

// A database of n nodes (at capacity for eviction) and its cell keys.
std::vector<CbrpCellKey> Setup(Op op, uint32_t n, std::unique_ptr<Db>& db) {
    db = std::make_unique<Db>(op == kEvict ? int32_t(n) : int32_t(n * 2));
    return Fill(n);
}

// The fastest of five batches of 5000 operations on a database of n nodes: the machine is
// shared, and the least disturbed batch is the one to compare.
double NsPerOp(Op op, uint32_t n) {
    std::unique_ptr<Db> db;
    const std::vector<CbrpCellKey> keys = Setup(op, n, db);
    uint32_t fresh = 0, i = 0;
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        const auto t0 = std::chrono::steady_clock::now();
        for (uint32_t k = 0; k < 5000; ++k) Run(op, keys, i++, fresh);
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / 5000.0;
        if (batch == 0 || ns < best) best = ns;
    }
    return best;
}

// The same operation at 1000 nodes, measured once per run.
double Baseline(Op op) {
    static std::map<Op, double> base;
    auto it = base.find(op);
    if (it == base.end()) it = base.emplace(op, NsPerOp(op, kBase)).first;
    return it->second;
}

void BM_Cbrp(benchmark::State& state, Op op) {
    const uint32_t n = uint32_t(state.range(0));
    const double base = Baseline(op);
    // The 1000-node row shows the very figure the other rows are divided by.
    const double ns = n == kBase ? base : NsPerOp(op, n);
    std::unique_ptr<Db> db;
    const std::vector<CbrpCellKey> keys = Setup(op, n, db);
    uint32_t fresh = 0, i = 0;
    for (auto _ : state) Run(op, keys, i++, fresh);
    state.counters["nodes"] = double(g_CbrpDb.v_NumEntries);
    state.counters["best_ns_per_op"] = ns;
    state.counters["ratio_to_1000_nodes"] = ns / base;
}

// Bytes this process has written through system calls so far.
uint64_t BytesWritten() {
    FILE* f = fopen("/proc/self/io", "r");
    if (f == nullptr) return 0;
    char line[128];
    uint64_t wchar = 0;
    while (fgets(line, sizeof line, f) != nullptr)
        if (sscanf(line, "wchar: %llu", reinterpret_cast<unsigned long long*>(&wchar)) == 1) break;
    fclose(f);
    return wchar;
}

// A file of n records in one network, as a device that learned many cells holds it: its country,
// its network, then cells whose counts vary from 1 to 50.
std::vector<uint8_t> LoadFile(uint32_t n) {
    std::vector<uint8_t> bytes(size_t(n) * 28, 0);
    const auto put = [&](uint32_t rec, uint32_t at, uint32_t v, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i)
            bytes[size_t(rec) * 28 + at + i] = uint8_t(v >> (8 * i));
    };
    for (uint32_t r = 0; r < n; ++r) {
        const bool cell = r >= 2;
        put(r, 0, uint32_t(kLat + int32_t(cell ? r % 1000 : 0)), 4);
        put(r, 4, uint32_t(kLon), 4);
        put(r, 8, cell ? 1 + (r * 7919u) % 50 : 1, 2);
        bytes[size_t(r) * 28 + 11] = cell ? CBRP_CELL_WCDMA : 0;
        put(r, 12, kMcc, 2);
        put(r, 14, r == 0 ? 0 : 1, 2);
        if (cell) {
            put(r, 16, 1 + r / 65536, 4);
            put(r, 20, r, 4);
        }
    }
    return bytes;
}

// The time the start takes to load it with LSIM's capacity (20000 nodes: the 100,000-record file
// evicts as it loads), the fastest of several starts, each on the file as it was written.
double NsPerLoadedRecord(uint32_t n) {
    char tmpl[] = "/tmp/cbrpload.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    const std::string dir = tmpl, path = dir + "/GNSSCbrp.bin";
    const std::vector<uint8_t> bytes = LoadFile(n);
    const CbrpInitParams p{dir.c_str(), 0};
    const int runs = n >= 100000 ? 3 : 5;
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        FILE* f = fopen(path.c_str(), "wb");
        if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
        fclose(f);
        const auto t0 = std::chrono::steady_clock::now();
        if (cbrp_Init(&p) != CBRP_SUCCESS) abort();
        const auto t1 = std::chrono::steady_clock::now();
        cbrp_DeInit();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(n);
        if (run == 0 || ns < best) best = ns;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return best;
}

void BM_CbrpLoad(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    static const double base = NsPerLoadedRecord(kBase);
    double ns = 0;
    for (auto _ : state) ns = n == kBase ? base : NsPerLoadedRecord(n);
    state.counters["records"] = double(n);
    state.counters["best_ns_per_record"] = ns;
    state.counters["ratio_to_1000_records"] = ns / base;
}

// 0: a known cell; 1: a new cell of a known network; 2: a new network; 3: a new country.
void BM_CbrpFileBytesPerUpdate(benchmark::State& state) {
    const int kind = int(state.range(0));
    Db db(0);
    const std::vector<CbrpCellKey> keys = Fill(kBase);
    const CbrpPosition p = Pos(kLat);
    uint32_t i = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        CbrpCellKey k = keys[i % keys.size()];
        if (kind >= 1) k.u.v_WcdmaCellId = 0x1000000u + i;
        // Every step's network and country are new within the 400 steps.
        if (kind >= 2) k.v_Mnc = uint16_t(100 + i);
        if (kind >= 3) k.v_Mcc = uint16_t(500 + i);
        ++i;
        const uint64_t before = BytesWritten();
        benchmark::DoNotOptimize(cbrp_UpdateRefPos(4, CBRP_CELL_WCDMA, &k, &p));
        bytes += BytesWritten() - before;
    }
    state.counters["file_bytes_per_update"] = double(bytes) / double(i);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Cbrp, lookup_hit, kHit)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000);
BENCHMARK_CAPTURE(BM_Cbrp, lookup_miss, kMiss)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000);
BENCHMARK_CAPTURE(BM_Cbrp, update_known_cell, kUpdate)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000);
BENCHMARK_CAPTURE(BM_Cbrp, update_evicting_at_capacity, kEvict)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000);
BENCHMARK(BM_CbrpFileBytesPerUpdate)->DenseRange(0, 3)->Iterations(400);
BENCHMARK(BM_CbrpLoad)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
