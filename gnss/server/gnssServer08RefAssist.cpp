// Reference time and reference location from a client, handed to location services as
// assistance from the client's own source.
#include <cstring>

#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServerTrace.h"
#include "lsim04asst.h"

namespace {

constexpr int32_t k_NoSession = -1;
constexpr uint8_t k_NoFlag = 255;

const uint8_t* Payload(const SocketCommand* command) {
    return static_cast<const uint8_t*>(command->payload->data);
}

}  // namespace

uint32_t gnssServer08_27SetRefTime(const SocketCommand* command, int32_t) {
    // The record lives only for the call: the entry point copies what it posts.
    GnssUtcTime time;
    memset(&time, 0, sizeof time);
    memcpy(&time, Payload(command), 12);
    return GNS_AsstUtcRefTime(LSIM_ASST_SOURCE_CLIENT, &time) ? GNSS_STATUS_SUCCESS
                                                              : GNSS_STATUS_INVALID_PARAMETER;
}

uint32_t gnssServer08_28SetRefPosition(const SocketCommand* command, int32_t) {
    const uint8_t* p = Payload(command);
    uint8_t record[sizeof(GnssRefPosition)] = {};
    // Client payload offset, record offset, width.
    static const struct {
        uint8_t from, to, width;
    } k_Map[] = {{0, 12, 4},  {4, 16, 4},  {8, 20, 4},  {12, 32, 4}, {16, 24, 2},
                 {18, 26, 1}, {19, 27, 1}, {20, 36, 1}, {21, 37, 1}};
    for (const auto& m : k_Map) memcpy(record + m.to, p + m.from, m.width);
    GnssRefPosition pos;
    memcpy(&pos, record, sizeof pos);
    return GNS_AsstRefPos(k_NoSession, LSIM_ASST_SOURCE_CLIENT, &pos, k_NoFlag)
               ? GNSS_STATUS_SUCCESS
               : GNSS_STATUS_INVALID_PARAMETER;
}
