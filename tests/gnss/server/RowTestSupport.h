#pragma once
// Shared by the row and callback tests: a client that asks and reads its answers, payloads
// written field by field at their offsets, and services started through the dispatcher.
#include <cstring>
#include <initializer_list>

#include "ServerFixture.h"
#include "gnssServer05SendToClient.h"

namespace gnsstest {

// Little-endian fields at their offsets; bytes between them are 0xEE so that a field read from
// the wrong place shows.
struct Field {
    size_t offset;
    size_t width;
    uint32_t value;
};
inline Bytes Layout(size_t size, std::initializer_list<Field> fields) {
    Bytes b(size, 0xEE);
    for (const Field& f : fields)
        for (size_t i = 0; i < f.width; ++i) b[f.offset + i] = uint8_t(f.value >> (8 * i));
    return b;
}

inline uint32_t U32At(const Bytes& b, size_t offset) {
    uint32_t v = 0;
    memcpy(&v, b.data() + offset, 4);
    return v;
}

class RowTest : public ServerTest {
protected:
    uint32_t Ask(const Pair& p, uint32_t command, uint32_t requestId, const Bytes& payload = {}) {
        EXPECT_TRUE(p.client->send(command, requestId, payload));
        Serve(p);
        auto f = p.client->readStatus();
        if (!f) return ~0u;
        EXPECT_EQ(f->requestId, requestId);
        return f->status();
    }
    // Starts a service under the request id and gives its GNM handle.
    uint32_t Start(const Pair& p, uint32_t requestId) {
        EXPECT_EQ(Ask(p, 0, requestId), 0u);
        return GnssServer03_05FindRequestHandle(p.serverFd, requestId);
    }
    uint32_t Register(const Pair& p, uint32_t capability, uint32_t services = 0) {
        return Ask(p, 61, 1, Layout(112, {{0, 4, capability}, {4, 4, services}}));
    }
    // Whatever was posted to the client before now has arrived once this marker frame does; the
    // frames before it are returned.
    std::vector<Frame> FramesBeforeMarker(const Pair& p) {
        const uint32_t marker = 0x5EA1;
        gnssServer05_01SendToClient(59, &marker, 4, p.serverFd, p.connection, marker);
        std::vector<Frame> out;
        for (;;) {
            auto f = p.client->read();
            if (!f) {
                ADD_FAILURE() << "marker frame missing";
                return out;
            }
            if (f->command == 59 && f->requestId == marker) return out;
            out.push_back(*f);
        }
    }
};

}  // namespace gnsstest
