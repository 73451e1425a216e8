// Client frame codec: decoding used by the command dispatcher, encoding by the senders to
// clients.
#include "agpscodec.h"

#include <cstdlib>
#include <cstring>

#include "HalLittleEndian.h"
#include "PorticoMem.h"

namespace {

#define VAR SOCKET_LEN_VAR
#define N12 SOCKET_LEN_NESTED12
#define N20 SOCKET_LEN_NESTED20
#define NONE SOCKET_LEN_NONE

// Payload bytes of each command id 0 to 79.
const int32_t v_PayloadRule[GNSS_SOCKET_LAST_COMMAND_TYPE] = {
    0,    196, 0,   8,     32,   16,   20,  36,  968, N12,   // 0-9
    2256, 4,   204, 0,     12,   40,   4,   20,  12,  2,     // 10-19
    0,    0,   4,   12808, 2748, 1016, 12,  8,   272, 56,    // 20-29
    34,   268, 4,   2748,  1016, 272,  56,  VAR, VAR, VAR,   // 30-39
    N20,  N20, N12, 312,   8,    976,  396, 1,   76,  6284,  // 40-49
    1,    312, 0,   7,     0,    0,    16,  0,   24,  4,     // 50-59
    4,    112, 112, 0,     0,    0,    4,   8,   0,   0,     // 60-69
    VAR,  0,   VAR, 0,     NONE, NONE, VAR, VAR, 0,   VAR,   // 70-79
};

#undef VAR
#undef N12
#undef N20
#undef NONE

uint8_t Xor(const uint8_t* p, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

// Payload length L of the command about to be encoded; false when it has none.
bool EncodedLength(const SocketCommand* command, uint32_t* length) {
    const int32_t rule = agpscodec_PayloadRule(command->command);
    const SocketPayload* payload = command->payload;
    const SocketNestedPayload* nested =
        payload != nullptr ? static_cast<const SocketNestedPayload*>(payload->data) : nullptr;
    switch (rule) {
        case SOCKET_LEN_NONE:
            return false;
        case SOCKET_LEN_VAR:
            *length = payload != nullptr ? payload->length : 0;
            return true;
        case SOCKET_LEN_NESTED12:
        case SOCKET_LEN_NESTED20:
            if (nested == nullptr) return false;
            *length = uint32_t(nested->length) + (rule == SOCKET_LEN_NESTED12 ? 12u : 20u);
            return true;
        default:
            *length = uint32_t(rule);
            return true;
    }
}

}  // namespace

int32_t agpscodec_PayloadRule(uint32_t command) {
    if (command >= GNSS_SOCKET_LAST_COMMAND_TYPE) return SOCKET_LEN_NONE;
    return v_PayloadRule[command];
}

bool agpscodec_IsHeaderPresent(const uint8_t* bytes) {
    return bytes != nullptr && Hal_LoadLe32(bytes) == AGPS_CODEC_MAGIC;
}

uint32_t agpscodec_EncodeData(const void* data, uint8_t* destination, uint32_t room, uint32_t kind,
                              uint32_t length) {
    if (destination == nullptr || room < SOCKET_DATA_BLOCK_HEAD ||
        length > room - SOCKET_DATA_BLOCK_HEAD || (length > 0 && data == nullptr)) {
        return 0;
    }
    Hal_StoreLe32(destination, kind);
    Hal_StoreLe32(destination + 4, length);
    if (length > 0) memcpy(destination + SOCKET_DATA_BLOCK_HEAD, data, length);
    return length + SOCKET_DATA_BLOCK_HEAD;
}

uint32_t agpscodec_DecodeData_Alloc(uint8_t** data, const uint8_t* source, uint32_t* kind,
                                    uint32_t* length) {
    *kind = Hal_LoadLe32(source);
    *length = Hal_LoadLe32(source + 4);
    *data = nullptr;
    if (*length == 0) return SOCKET_DATA_BLOCK_HEAD;
    *data = static_cast<uint8_t*>(PORTICO_CALLOC(1, *length));
    if (*data == nullptr) return 0;
    memcpy(*data, source + SOCKET_DATA_BLOCK_HEAD, *length);
    return *length + SOCKET_DATA_BLOCK_HEAD;
}

uint32_t agpscodec_EncodeCommand(const SocketCommand* command, SocketEncodedFrame* out) {
    if (out == nullptr) return 0;
    out->buffer = nullptr;
    out->length = 0;
    if (command == nullptr) return 0;
    uint32_t length = 0;
    if (!EncodedLength(command, &length) || length > UINT32_MAX - SOCKET_FRAME_OVERHEAD) return 0;

    const uint32_t total = length + SOCKET_FRAME_OVERHEAD;
    uint8_t* frame = static_cast<uint8_t*>(PORTICO_CALLOC(1, total));
    if (frame == nullptr) return 0;
    Hal_StoreLe32(frame, AGPS_CODEC_MAGIC);
    Hal_StoreLe32(frame + 4, command->command);
    Hal_StoreLe32(frame + 8, command->requestId);
    Hal_StoreLe32(frame + 12, length);

    uint8_t* body = frame + SOCKET_FRAME_HEADER_SIZE;
    const SocketPayload* payload = command->payload;
    const int32_t rule = agpscodec_PayloadRule(command->command);
    bool ok = true;
    if (length == 0) {
        // nothing to write
    } else if (rule == SOCKET_LEN_NESTED12) {
        const SocketNestedPayload* nested = static_cast<const SocketNestedPayload*>(payload->data);
        body[0] = nested->lead;
        memcpy(body + 1, nested->bytes, sizeof nested->bytes);
        ok = agpscodec_EncodeData(nested->data, body + 4, length - 4, SOCKET_DATA_KIND_BYTES,
                                  nested->length) != 0;
    } else if (rule == SOCKET_LEN_NESTED20) {
        const SocketNestedPayload* nested = static_cast<const SocketNestedPayload*>(payload->data);
        uint8_t value[4] = {nested->lead, nested->bytes[0], nested->bytes[1], nested->bytes[2]};
        ok = agpscodec_EncodeData(value, body, 12, SOCKET_DATA_KIND_VALUE, sizeof value) != 0 &&
             agpscodec_EncodeData(nested->data, body + 12, length - 12, SOCKET_DATA_KIND_BYTES,
                                  nested->length) != 0;
    } else if (command->command == GNSS_SOCKET_NI_NOTIFICATION) {
        // The byte travels in place of the data pointer.
        body[0] = payload != nullptr ? uint8_t(reinterpret_cast<uintptr_t>(payload->data)) : 0;
    } else if (payload != nullptr && payload->data != nullptr) {
        // A sender that gives fewer bytes than the command's size leaves the rest zero.
        const uint32_t n = payload->length < length ? payload->length : length;
        memcpy(body, payload->data, n);
    }
    if (!ok) {
        free(frame);
        return 0;
    }
    frame[total - 1] = Xor(frame, total - 1);
    out->buffer = frame;
    out->length = total;
    return total;
}

uint32_t agpscodec_DecodeCommand(SocketCommand* command, const uint8_t* bytes, uint32_t available) {
    if (command == nullptr) return 0;
    command->payload = nullptr;
    if (bytes == nullptr || available < SOCKET_FRAME_OVERHEAD) return 0;
    if (!agpscodec_IsHeaderPresent(bytes)) return 0;
    const uint32_t length = Hal_LoadLe32(bytes + 12);
    // Compared without adding to L, so that no L can wrap around.
    if (length > available - SOCKET_FRAME_OVERHEAD) return 0;
    const uint32_t total = length + SOCKET_FRAME_OVERHEAD;
    if (Xor(bytes, total - 1) != bytes[total - 1]) return 0;

    const uint32_t id = Hal_LoadLe32(bytes + 4);
    const int32_t rule = agpscodec_PayloadRule(id);
    const uint8_t* body = bytes + SOCKET_FRAME_HEADER_SIZE;
    // The inner blocks of nested payloads must lie inside L.
    if (length > 0 && rule == SOCKET_LEN_NESTED12) {
        if (length < 12 || Hal_LoadLe32(body + 8) > length - 12 ||
            Hal_LoadLe32(body + 8) > UINT16_MAX)
            return 0;
    } else if (length > 0 && rule == SOCKET_LEN_NESTED20) {
        if (length < 20 || Hal_LoadLe32(body + 4) > length - 8 ||
            Hal_LoadLe32(body + 16) > length - 20 || Hal_LoadLe32(body + 16) > UINT16_MAX) {
            return 0;
        }
    }

    SocketPayload* payload = static_cast<SocketPayload*>(PORTICO_CALLOC(1, sizeof(SocketPayload)));
    if (payload == nullptr) return 0;
    command->command = id;
    command->requestId = Hal_LoadLe32(bytes + 8);
    payload->length = length;
    if (length == 0) {
        command->payload = payload;
        return total;
    }
    if (rule == SOCKET_LEN_NESTED12 || rule == SOCKET_LEN_NESTED20) {
        SocketNestedPayload* nested =
            static_cast<SocketNestedPayload*>(PORTICO_CALLOC(1, sizeof(SocketNestedPayload)));
        if (nested != nullptr) {
            const uint8_t* lead = rule == SOCKET_LEN_NESTED12 ? body : body + 8;
            const uint8_t* block = rule == SOCKET_LEN_NESTED12 ? body + 4 : body + 12;
            nested->lead = lead[0];
            memcpy(nested->bytes, lead + 1, sizeof nested->bytes);
            uint32_t kind = 0, n = 0;
            if (agpscodec_DecodeData_Alloc(&nested->data, block, &kind, &n) != 0) {
                nested->length = uint16_t(n);
                payload->data = nested;
            } else {
                free(nested);  // decoded without data
            }
        }
    } else {
        uint8_t* data = static_cast<uint8_t*>(PORTICO_CALLOC(1, length));
        if (data == nullptr) {
            free(payload);
            return 0;
        }
        // NI_NOTIFICATION carries one byte whatever L says.
        memcpy(data, body, id == GNSS_SOCKET_NI_NOTIFICATION ? 1u : length);
        payload->data = data;
    }
    command->payload = payload;
    return total;
}
