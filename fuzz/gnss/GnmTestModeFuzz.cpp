// Raw frames of a test client through Gnm_TMSendRawZx: any bytes, any claimed length up to the
// bytes given. GNM is not running, so an accepted frame's post is refused and freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gnm06TestMode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes claim the length; the call never reads past what it was given.
    uint16_t claimed = uint16_t(data[0] | data[1] << 8);
    std::vector<uint8_t> frame(data + 2, data + size);
    if (claimed > frame.size()) claimed = uint16_t(frame.size());
    const uint32_t rc = Gnm_TMSendRawZx(frame.empty() ? nullptr : frame.data(), claimed);
    const bool valid = !frame.empty() && claimed >= 9 && claimed <= 2048 && frame[0] == 'z' &&
                       frame[1] == 'x' && (frame[2] == 'T' || frame[2] == 'V');
    if (!valid && rc != 1) __builtin_trap();
    if (valid && rc == 1) __builtin_trap();
    return 0;
}
