// Arbitrary client reference time (16 bytes) and reference location (24 bytes) through the two
// command rows into location services' entry points, whose checks refuse or copy them; LSIM does
// not run, so an accepted item is dropped by the messaging service. The first byte picks the row.
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gnssServer04ProcessCmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool time = (data[0] & 1) == 0;
    ++data;
    --size;
    // The frame codec hands over exactly the row's length.
    std::vector<uint8_t> bytes(time ? 16 : 24, 0);
    memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
    SocketPayload payload{uint32_t(bytes.size()), bytes.data()};
    SocketCommand command{time ? uint32_t(GNSS_SOCKET_SET_REFERENCE_TIME_IND)
                               : uint32_t(GNSS_SOCKET_SET_REFERENCE_LOCATION_IND),
                          1, &payload};
    const uint32_t status = time ? gnssServer08_27SetRefTime(&command, -1)
                                 : gnssServer08_28SetRefPosition(&command, -1);
    if (status > 1) __builtin_trap();  // posted or refused, nothing else
    return 0;
}
