// Client frame codec: frame layout, the command table's sizes, nested payloads, and decoding that
// never reads past what it is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TestClient.h"
#include "agpscodec.h"
#include "gnssServer03CmdNames.h"
#include "gnssServer04ProcessCmd.h"

namespace {

using gnsstest::Bytes;
using gnsstest::MakeFrame;

// Encodes a command whose payload data is the given bytes; empty when encoding fails.
Bytes Encode(uint32_t command, uint32_t requestId, const void* data, uint32_t length,
             bool withPayload = true) {
    SocketPayload payload = {length, const_cast<void*>(data)};
    SocketCommand cmd = {command, requestId, withPayload ? &payload : nullptr};
    uint8_t dummy = 0;
    SocketEncodedFrame out = {&dummy, 99};
    const uint32_t n = agpscodec_EncodeCommand(&cmd, &out);
    EXPECT_EQ(n, out.length);
    if (n == 0) {
        EXPECT_EQ(out.buffer, nullptr);
        return {};
    }
    Bytes bytes(out.buffer, out.buffer + out.length);
    free(out.buffer);
    return bytes;
}

Bytes EncodeNested(uint32_t command, const uint8_t lead[4], const std::string& inner) {
    SocketNestedPayload nested = {lead[0],
                                  {lead[1], lead[2], lead[3]},
                                  reinterpret_cast<uint8_t*>(const_cast<char*>(inner.data())),
                                  uint16_t(inner.size())};
    return Encode(command, 1, &nested, 0);
}

uint32_t U32At(const Bytes& b, size_t off) {
    uint32_t v;
    memcpy(&v, b.data() + off, 4);
    return v;
}

struct Decoded {
    explicit Decoded(const Bytes& bytes) {
        used = agpscodec_DecodeCommand(&cmd, bytes.data(), uint32_t(bytes.size()));
    }
    ~Decoded() { gnssServer04_02ReleaseCommand(&cmd); }
    const SocketNestedPayload* nested() const {
        return static_cast<const SocketNestedPayload*>(cmd.payload->data);
    }
    const uint8_t* data() const { return static_cast<const uint8_t*>(cmd.payload->data); }
    uint32_t used = 0;
    SocketCommand cmd = {0, 0, nullptr};
};

TEST(AgpscodecTest, StatusFrameHasTheDocumentedBytes) {
    const uint32_t status = 0;
    const Bytes expected = {0x5A, 0x7E, 0x3C, 0xA5, 0x3B, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
                            0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x85};
    EXPECT_EQ(Encode(59, 7, &status, 4), expected);
    Decoded d(expected);
    EXPECT_EQ(d.used, 21u);
    EXPECT_EQ(d.cmd.command, 59u);
    EXPECT_EQ(d.cmd.requestId, 7u);
    ASSERT_NE(d.cmd.payload, nullptr);
    EXPECT_EQ(d.cmd.payload->length, 4u);
}

TEST(AgpscodecTest, EmptyPayloadIsSeventeenBytesAndDecodesWithoutData) {
    for (const bool withPayload : {false, true}) {
        const Bytes frame = Encode(2, 0x01020304, nullptr, 0, withPayload);
        ASSERT_EQ(frame.size(), 17u);
        uint8_t x = 0;
        for (size_t i = 0; i < 16; ++i) x ^= frame[i];
        EXPECT_EQ(frame[16], x);
        EXPECT_EQ(U32At(frame, 12), 0u);
        Decoded d(frame);
        EXPECT_EQ(d.used, 17u);
        EXPECT_EQ(d.cmd.requestId, 0x01020304u);
        ASSERT_NE(d.cmd.payload, nullptr);
        EXPECT_EQ(d.cmd.payload->data, nullptr);
    }
}

TEST(AgpscodecTest, IdsWithoutALengthRuleCannotBeEncoded) {
    const uint8_t data[8] = {};
    for (const uint32_t id : {74u, 75u, 80u, 81u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(Encode(id, 1, data, sizeof data).empty()) << id;
    }
    SocketEncodedFrame out = {nullptr, 0};
    EXPECT_EQ(agpscodec_EncodeCommand(nullptr, &out), 0u);
    SocketCommand cmd = {0, 1, nullptr};
    EXPECT_EQ(agpscodec_EncodeCommand(&cmd, nullptr), 0u);
}

// Payload sizes of the command table, id by id (-1: the sender gives the length, -2: nested,
// -3: none).
TEST(AgpscodecTest, FixedCommandsTakeTheirTableSize) {
    const int sizes[80] = {
        0,  196,  0,    8,   32, 16, 20, 36,    968,  -2,   2256, 4,   204, 0,   12,  40,
        4,  20,   12,   2,   0,  0,  4,  12808, 2748, 1016, 12,   8,   272, 56,  34,  268,
        4,  2748, 1016, 272, 56, -1, -1, -1,    -2,   -2,   -2,   312, 8,   976, 396, 1,
        76, 6284, 1,    312, 0,  7,  0,  0,     16,   0,    24,   4,   4,   112, 112, 0,
        0,  0,    4,    8,   0,  0,  -1, 0,     -1,   0,    -3,   -3,  -1,  -1,  0,   -1,
    };
    Bytes big(13000, 0xA5);
    for (uint32_t id = 0; id < 80; ++id) {
        if (sizes[id] < 0 || id == 47) continue;
        const Bytes frame = Encode(id, 3, big.data(), uint32_t(big.size()));
        ASSERT_EQ(frame.size(), size_t(sizes[id]) + 17) << "id " << id;
        EXPECT_EQ(U32At(frame, 12), uint32_t(sizes[id])) << "id " << id;
    }
    // The sender's own length counts only for commands without a fixed size.
    for (const uint32_t id : {37u, 38u, 39u, 70u, 72u, 76u, 77u, 79u}) {
        EXPECT_EQ(Encode(id, 3, big.data(), 176).size(), 176u + 17) << "id " << id;
    }
}

TEST(AgpscodecTest, ShortSenderDataIsZeroFilledToTheFixedSize) {
    const uint8_t two[2] = {0x11, 0x22};
    const Bytes frame = Encode(60, 1, two, sizeof two);  // DELETE_AIDING_DATA: 4 bytes
    ASSERT_EQ(frame.size(), 21u);
    EXPECT_EQ(Bytes(frame.begin() + 16, frame.begin() + 20), (Bytes{0x11, 0x22, 0, 0}));
    Decoded d(frame);
    EXPECT_EQ(d.used, 21u);
}

TEST(AgpscodecTest, NmeaDataNestsItsTextInAKindThreeBlock) {
    const std::string text(100, 'G');
    const uint8_t lead[4] = {2, 0, 0, 0};
    const Bytes frame = EncodeNested(9, lead, text);
    ASSERT_EQ(frame.size(), 129u);
    EXPECT_EQ(U32At(frame, 12), 112u);
    EXPECT_EQ(frame[16], 2);
    EXPECT_EQ(U32At(frame, 20), 3u);
    EXPECT_EQ(U32At(frame, 24), 100u);
    EXPECT_EQ(std::string(frame.begin() + 28, frame.begin() + 128), text);

    Decoded d(frame);
    EXPECT_EQ(d.used, 129u);
    ASSERT_NE(d.cmd.payload, nullptr);
    ASSERT_NE(d.cmd.payload->data, nullptr);
    EXPECT_EQ(d.nested()->lead, 2);
    EXPECT_EQ(d.nested()->length, 100u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.nested()->data), 100), text);
}

TEST(AgpscodecTest, SuplPushAndPduCarryTheirInnerBlocks) {
    const std::string pdu = "\x01\x02\x03\x04\x05";
    const uint8_t value[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    {
        const Bytes frame = EncodeNested(42, value, pdu);
        ASSERT_EQ(frame.size(), pdu.size() + 12 + 17);
        Decoded d(frame);
        EXPECT_EQ(d.used, frame.size());
        EXPECT_EQ(d.nested()->lead, 0xDE);
        EXPECT_EQ(d.nested()->bytes[2], 0xEF);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.nested()->data), pdu.size()), pdu);
    }
    for (const uint32_t id : {40u, 41u}) {
        const Bytes frame = EncodeNested(id, value, pdu);
        ASSERT_EQ(frame.size(), pdu.size() + 20 + 17);
        // A kind-0 block of 4 bytes with the value, then the kind-3 block.
        EXPECT_EQ(U32At(frame, 16), 0u);
        EXPECT_EQ(U32At(frame, 20), 4u);
        EXPECT_EQ(Bytes(frame.begin() + 24, frame.begin() + 28), Bytes(value, value + 4));
        EXPECT_EQ(U32At(frame, 28), 3u);
        EXPECT_EQ(U32At(frame, 32), uint32_t(pdu.size()));
        Decoded d(frame);
        EXPECT_EQ(d.used, frame.size());
        EXPECT_EQ(Bytes(&d.nested()->lead, &d.nested()->lead + 1), Bytes{0xDE});
        EXPECT_EQ(d.nested()->bytes[0], 0xAD);
        EXPECT_EQ(d.nested()->length, pdu.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.nested()->data), pdu.size()), pdu);
    }
}

TEST(AgpscodecTest, NiNotificationSendsTheByteHeldInPlaceOfThePointer) {
    const Bytes frame =
        Encode(47, 1, reinterpret_cast<void*>(uintptr_t(0x5C)), 1);  // the byte, not a pointer
    ASSERT_EQ(frame.size(), 18u);
    EXPECT_EQ(frame[16], 0x5C);
    Decoded d(frame);
    EXPECT_EQ(d.used, 18u);
    EXPECT_EQ(d.data()[0], 0x5C);
}

TEST(AgpscodecTest, AnySingleFlippedBitDecodesToNothing) {
    const uint32_t status = 3;
    const std::string text(40, 'N');
    const uint8_t lead[4] = {1, 0, 0, 0};
    for (const Bytes& good : {Encode(59, 9, &status, 4), EncodeNested(9, lead, text),
                              MakeFrame(70, 5, Bytes(33, 0x7E))}) {
        ASSERT_EQ(Decoded(good).used, good.size());
        for (size_t bit = 0; bit < good.size() * 8; ++bit) {
            Bytes bad = good;
            bad[bit / 8] ^= uint8_t(1u << (bit % 8));
            Decoded d(bad);
            EXPECT_EQ(d.used, 0u) << "bit " << bit;
            EXPECT_EQ(d.cmd.payload, nullptr) << "bit " << bit;
        }
    }
}

TEST(AgpscodecTest, DecoderNeedsTheWholeFrameAndTakesOnlyIt) {
    const Bytes first = MakeFrame(3, 1, Bytes(8, 1));
    const Bytes second = MakeFrame(2, 2, {});
    for (size_t n = 0; n < first.size(); ++n) {
        EXPECT_EQ(Decoded(Bytes(first.begin(), first.begin() + long(n))).used, 0u) << n;
    }
    const Bytes both = gnsstest::Concat({first, second});
    Decoded d(both);
    EXPECT_EQ(d.used, first.size());
    EXPECT_EQ(d.cmd.command, 3u);
    EXPECT_EQ(agpscodec_DecodeCommand(nullptr, both.data(), uint32_t(both.size())), 0u);
}

// Frames whose length field or inner blocks point outside what they carry.
TEST(AgpscodecTest, LengthsOutsideTheFrameAreRefused) {
    auto nmea = [](uint32_t length, uint32_t inner, size_t body) {
        Bytes payload(body, 0);
        memcpy(payload.data() + 4, "\x03\0\0\0", 4);
        if (body >= 12) memcpy(payload.data() + 8, &inner, 4);
        return MakeFrame(9, 1, payload, length);
    };
    struct Case {
        const char* what;
        Bytes frame;
        uint32_t used;
    } cases[] = {
        {"L far beyond the bytes", MakeFrame(3, 1, Bytes(8, 0), 0xFFFFFFF0u), 0},
        {"L one beyond the bytes", MakeFrame(3, 1, Bytes(8, 0), 9), 0},
        {"inner block past L", nmea(20, 9, 20), 0},
        {"inner length huge", nmea(20, 0xFFFFFFF8u, 20), 0},
        {"L below the nested head", nmea(8, 0, 8), 0},
        {"inner block ends at L", nmea(20, 8, 20), 37},
        {"bytes after the inner block", nmea(30, 2, 30), 47},
        {"PDU block past L",
         MakeFrame(
             40, 1,
             gnsstest::Concat(
                 {Bytes{0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0, 5, 0, 0, 0}, Bytes(4, 0)})),
         0},
        {"PDU value block past L",
         MakeFrame(40, 1, Bytes{0, 0, 0, 0, 40, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0, 0, 0, 0, 0}), 0},
    };
    for (const Case& c : cases) {
        Decoded d(c.frame);
        EXPECT_EQ(d.used, c.used) << c.what;
        if (c.used != 0) {
            EXPECT_LE(d.nested()->length, c.frame.size()) << c.what;
        }
    }
}

TEST(AgpscodecTest, DataBlocksNeedRoomForTheirHead) {
    uint8_t out[16];
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(agpscodec_EncodeData(data, out, sizeof out, 3, 8), 16u);
    EXPECT_EQ(U32At(Bytes(out, out + 16), 0), 3u);
    EXPECT_EQ(agpscodec_EncodeData(data, out, 15, 3, 8), 0u);
    EXPECT_EQ(agpscodec_EncodeData(data, out, 7, 3, 0), 0u);
    EXPECT_TRUE(agpscodec_IsHeaderPresent(MakeFrame(0, 0, {}).data()));
    EXPECT_FALSE(agpscodec_IsHeaderPresent(out));
}

TEST(AgpscodecTest, CommandNamesComeFromTheNameTable) {
    struct Case {
        int32_t id;
        const char* name;
    } cases[] = {
        {0, "GNSS_SOCKET_SERVICE_START"},
        {51, "GNSS_SOCKET_WIRELESS_NETWORK_INFO_IND"},
        {52, "GNSS_SOCKET_WIRELESS_NETWORK_INFO_REQ"},
        {59, "GNSS_SOCKET_STATUS"},
        {73, "GNSS_SOCKET_READ_XO_CALIB"},
        {76, "GNSS_SOCKET_RECV_ZX_CMD_RESP"},
        {80, "GNSS_SOCKET_LAST_COMMAND_TYPE"},
        {74, nullptr},
        {75, nullptr},
        {81, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = GnssServer03_14GetEnumAsStr(c.id, a_SocketCommandEnumAsString);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.id;
        } else {
            ASSERT_NE(name, nullptr) << c.id;
            EXPECT_STREQ(name, c.name);
        }
    }
    EXPECT_STREQ(GnssServer03_14GetEnumAsStr(0, nullptr), "Invalid Table");

    // Rows 0 to 73 and 76 to 80 in id order except 52 before 51, then the end row.
    int rows = 0;
    while (a_SocketCommandEnumAsString[rows].id != -1) ++rows;
    EXPECT_EQ(rows, 79);
    EXPECT_EQ(a_SocketCommandEnumAsString[rows].name, nullptr);
    EXPECT_EQ(a_SocketCommandEnumAsString[51].id, 52);
    EXPECT_EQ(a_SocketCommandEnumAsString[52].id, 51);
    EXPECT_EQ(a_SocketCommandEnumAsString[74].id, 76);
}

}  // namespace
