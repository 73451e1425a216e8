// GAD uncertainty codes.
#include "gnm05AccCodes.h"

#include <cmath>

namespace {

constexpr double kLn1_1 = 0.09531017980432493;
constexpr double kLn1_025 = 0.024692612590371414;
constexpr uint8_t kVerCodeMax = 127;

uint32_t RoundToU32(double metres) {
    const double r = metres + 0.5;
    if (!(r < 4294967296.0)) return 0xFFFFFFFFu;
    return r > 0.0 ? static_cast<uint32_t>(r) : 0u;
}

}  // namespace

double Gnm05_HorAccKtoMetres(uint8_t k) {
    return 10.0 * (std::pow(1.1, k) - 1.0);
}

double Gnm05_VerAccKtoMetres(uint8_t k) {
    return 45.0 * (std::pow(1.025, k) - 1.0);
}

uint32_t Gnm05_14ConvertHorAccKtoMts(uint32_t k) {
    const uint8_t code = static_cast<uint8_t>(k);
    if (code == 255) return 0;
    return RoundToU32(Gnm05_HorAccKtoMetres(code));
}

uint32_t Gnm05_15ConvertVerAccKtoMts(uint32_t k) {
    const uint8_t code = static_cast<uint8_t>(k);
    if (code == 255) return 0;
    return RoundToU32(Gnm05_VerAccKtoMetres(code));
}

uint8_t Gnm05_16ConvertHorAccMtstoK(uint32_t metres) {
    // At most ln(429496730.5) / ln 1.1 = 208 for any 32-bit distance.
    return static_cast<uint8_t>(std::log(metres / 10.0 + 1.0) / kLn1_1);
}

uint8_t Gnm05_17ConvertVerAccMtstoK(uint32_t metres) {
    const double k = std::log(metres / 45.0 + 1.0) / kLn1_025;
    return k >= kVerCodeMax ? kVerCodeMax : static_cast<uint8_t>(k);
}
