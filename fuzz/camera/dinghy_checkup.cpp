// Frame metadata checker on arbitrary frame bytes, offsets, formats and lengths.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "Dinghy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t stream = in.ConsumeIntegralInRange<int32_t>(0, 2);
    const int32_t offset = in.ConsumeIntegral<int32_t>();
    const int32_t step = in.ConsumeIntegral<int32_t>();
    const int32_t format = in.PickValueInArray<int32_t>({-1, 1, 20, 22, 0});
    const bool counted = in.ConsumeBool();
    CDinghy checker(stream, 0, -1, false);
    checker.Reinit(offset, step, format, counted);
    while (in.remaining_bytes() > 0) {
        const size_t length = in.ConsumeIntegralInRange<size_t>(0, 4096);
        std::vector<uint8_t> frame = in.ConsumeBytes<uint8_t>(length);
        checker.Checkup(frame.data(), frame.size());
    }
    return 0;
}
