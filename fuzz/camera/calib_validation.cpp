// Validation, lens model, resolution change, conversions and statistics text on arbitrary
// calibration records (taken as raw memory, so counts, sizes and floats are all unchecked).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "CalibParamTolvar.h"
#include "QXCalibConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXCalibRectParameters cal{};
    const size_t n = size < sizeof(cal) ? size : sizeof(cal);
    std::memcpy(&cal, data, n);
    FuzzedDataProvider in(data + n, size - n);

    CalibParamTolvar::isCalibrationValid(cal);
    for (int s = -1; s <= 2; ++s) {
        CalibParamTolvar::isIntrinsicsSetLR(cal, s);
        for (int m = -1; m <= 4; ++m) CalibParamTolvar::isModeSetLR(cal, s, m, in.ConsumeBool());
    }
    CalibParamTolvar::getModeMarginLR(cal, in.ConsumeIntegralInRange<int32_t>(-1, 2),
                                      in.ConsumeIntegralInRange<int32_t>(-1, 4));

    QXCalibIntrinsicsNonRectified raw = cal.intrinsicsThird[0];
    ChangeResolution(raw, in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>());

    QXCalibRectParameters converted{};
    QXCalibRectParameters v1 = cal;
    v1.versionNumber = 1;
    QXConvertFromV1(v1, converted);
    QXConvertFromV1(v1, v1);

    CalibParamTolvar::ValueStatistics stats(in.ConsumeBool() ? "fuzz" : nullptr);
    float x, y;
    CalibParamTolvar::projectRectifiedToRaw(cal.intrinsicsLeft, cal.Rleft[0], cal.modesLR[0][0],
                                            in.ConsumeFloatingPoint<float>(),
                                            in.ConsumeFloatingPoint<float>(), x, y, stats, stats);
    stats.add(in.ConsumeFloatingPoint<double>());
    stats.shift(in.ConsumeFloatingPoint<double>());
    const std::string format = in.ConsumeRemainingBytesAsString();
    const char* text = stats.str(format.c_str());
    if (std::strlen(text) >= 20000) __builtin_trap();
    stats.getStdDev();
    return 0;
}
