// Encode and decode rates of the navigation reports the chip sends every fix ('N' 'N'
// navigation data, 'N' 'V' satellites, 'N' 'A' assistance status), fully populated, in
// messages and bytes per second. "x_line" is the byte rate over a 4,000,000 baud line
// (400,000 bytes/s): above 1 the codec keeps up with the line.
#include <benchmark/benchmark.h>

#include <vector>

#include "PlcRecordGen.h"
#include "plc00_Codec.h"
#include "plc03_Fields.h"
#include "plc_Catalogue.h"

namespace {

const double kLineBytesPerSecond = 400000.0;

struct Sample {
    std::vector<uint8_t> host;
    std::vector<uint8_t> frame;
};

Sample sampleOf(char id) {
    Sample s;
    const PlcMsgEntry* msg = nullptr;
    if (plc00_08GetPayloadFieldsDec(PLC_CODEC_MODE_HOST, 'N', uint8_t(id), &msg) != 0) return s;
    s.host.assign(PLC_HOST_REC_MAX, 0);
    PlcGenSource src;
    plcGenInit(&src, nullptr, 0, uint64_t(id), PLC_GEN_FULL);
    plcGenRecord(&src, msg, s.host.data(), s.host.size());
    s.frame.assign(PLC_ZX_MAX_FRAME_LEN, 0);
    const uint8_t hdr[3] = {'N', uint8_t(id), 1};
    uint16_t len = 0;
    PlcResult res;
    if (plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, s.host.data(), s.frame.data(),
                          uint16_t(s.frame.size()), &len, &res) != 0)
        len = 0;
    s.frame.resize(len);
    return s;
}

void report(benchmark::State& state, size_t frameBytes) {
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations() * frameBytes));
    state.counters["frame_bytes"] = double(frameBytes);
    state.counters["x_line"] =
        benchmark::Counter(double(state.iterations()) * double(frameBytes) / kLineBytesPerSecond,
                           benchmark::Counter::kIsRate);
}

void BM_Encode(benchmark::State& state, char id) {
    const Sample s = sampleOf(id);
    if (s.frame.empty()) {
        state.SkipWithError("no sample frame");
        return;
    }
    std::vector<uint8_t> buf(PLC_ZX_MAX_FRAME_LEN);
    const uint8_t hdr[3] = {'N', uint8_t(id), 1};
    PlcResult res;
    for (auto _ : state) {
        uint16_t len = 0;
        const int32_t e = plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, s.host.data(), buf.data(),
                                            uint16_t(buf.size()), &len, &res);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(buf.data());
    }
    report(state, s.frame.size());
}

void BM_Decode(benchmark::State& state, char id) {
    const Sample s = sampleOf(id);
    if (s.frame.empty()) {
        state.SkipWithError("no sample frame");
        return;
    }
    std::vector<uint8_t> host(PLC_HOST_REC_MAX);
    PlcResult res;
    for (auto _ : state) {
        uint16_t pos = 0;
        uint8_t hdr[3];
        const int32_t e = plc00_03DecodeMsg(PLC_CODEC_MODE_HOST, s.frame.data(),
                                            uint16_t(s.frame.size()), host.data(), &pos, &res, hdr);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(host.data());
    }
    report(state, s.frame.size());
}

BENCHMARK_CAPTURE(BM_Encode, NavData_NN, 'N');
BENCHMARK_CAPTURE(BM_Decode, NavData_NN, 'N');
BENCHMARK_CAPTURE(BM_Encode, SvList_NV, 'V');
BENCHMARK_CAPTURE(BM_Decode, SvList_NV, 'V');
BENCHMARK_CAPTURE(BM_Encode, AsstStatus_NA, 'A');
BENCHMARK_CAPTURE(BM_Decode, AsstStatus_NA, 'A');

}  // namespace

BENCHMARK_MAIN();
