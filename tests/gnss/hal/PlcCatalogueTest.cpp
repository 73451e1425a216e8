// The two message catalogues: their classes and counts, that every declared host size is the
// size its fields take, and an encode-decode round trip of an in-range record per message.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PlcRecordGen.h"
#include "plc00_Codec.h"
#include "plc_Catalogue.h"

namespace {

struct ClassCount {
    char cls;
    int count;
};

void expectClasses(const PlcClassEntry* list, const std::vector<ClassCount>& want, int total) {
    size_t n = 0;
    int sum = 0;
    for (; list[n].msgs != nullptr; ++n) {
        ASSERT_LT(n, want.size());
        EXPECT_EQ(list[n].classId, want[n].cls);
        EXPECT_EQ(list[n].msgCount, want[n].count) << want[n].cls;
        sum += list[n].msgCount;
        std::set<uint8_t> letters;
        for (uint8_t k = 0; k < list[n].msgCount; ++k)
            EXPECT_TRUE(letters.insert(list[n].msgs[k].msgId).second)
                << want[n].cls << list[n].msgs[k].msgId << " listed twice";
    }
    EXPECT_EQ(n, want.size());
    EXPECT_EQ(list[n].msgCount, 0);
    EXPECT_EQ(sum, total);
}

TEST(PlcCatalogue, ClassesAndMessageCounts) {
    expectClasses(g_ListAll_Host2Chip,
                  {{'A', 17},
                   {'C', 12},
                   {'D', 5},
                   {'E', 1},
                   {'F', 3},
                   {'N', 4},
                   {'P', 5},
                   {'V', 1},
                   {'X', 13}},
                  61);
    expectClasses(g_ListAll_Chip2Host,
                  {{'A', 2},
                   {'C', 4},
                   {'D', 14},
                   {'E', 1},
                   {'F', 3},
                   {'N', 11},
                   {'M', 1},
                   {'P', 6},
                   {'V', 1},
                   {'X', 11}},
                  54);
}

// Host size of a field list computed from the descriptors alone; checks every nested size on
// the way and reports the first inconsistency.
uint32_t hostSizeOf(const PlcFieldDesc* f, uint8_t count, std::string* problem);

uint32_t fieldHostSize(const PlcFieldDesc& f, std::string* problem) {
    auto width = [](uint8_t w) -> uint32_t { return w <= 2 ? w : 4; };
    switch (f.type) {
        case PLC_FT_UINT:
        case PLC_FT_INT:
            return width(f.size);
        case PLC_FT_UINT64:
        case PLC_FT_INT64:
            return 8;
        case PLC_FT_LIST:
            return 1;
        case PLC_FT_PAD:
            return f.size;
        case PLC_FT_BYTES:
            return (f.size ? width(f.size) : 0) + f.part.bytes.maxLen;
        case PLC_FT_PLBS:
            return 4 + f.part.bytes.maxLen;
        case PLC_FT_STRUCT: {
            const uint32_t size = f.part.st.hostSize4 >> 4;
            if (hostSizeOf(f.part.st.fields, f.part.st.fieldCount, problem) != size)
                *problem = "structure of " + std::to_string(size);
            return size;
        }
        case PLC_FT_ARRAY: {
            const uint32_t elem = f.part.array.elemSizeMinCount >> 4;
            if (hostSizeOf(f.part.array.fields, f.part.array.fieldCount, problem) != elem)
                *problem = "array element of " + std::to_string(elem);
            return (f.size ? width(f.size) : 0) + elem * f.part.array.maxCount;
        }
        case PLC_FT_UNION: {
            const uint32_t size = f.part.un.hostSize4 >> 4;
            for (uint8_t k = 0; k < f.part.un.choiceCount; ++k) {
                const PlcUnionChoice& c = f.part.un.choices[k];
                if (hostSizeOf(c.fields, c.fieldCount, problem) != c.hostSize || c.hostSize > size)
                    *problem = "union choice " + std::to_string(c.value);
            }
            return width(f.size) + size;
        }
        default:
            *problem = "type " + std::to_string(f.type);
            return 0;
    }
}

uint32_t hostSizeOf(const PlcFieldDesc* f, uint8_t count, std::string* problem) {
    uint32_t size = 0;
    for (uint8_t n = 0; n < count; ++n) size += fieldHostSize(f[n], problem);
    return size;
}

std::vector<PlcGenMsg> messagesOf(const PlcClassEntry* list) {
    std::vector<PlcGenMsg> out(256);
    out.resize(plcGenListMessages(list, out.data(), out.size()));
    return out;
}

std::string nameOf(const PlcGenMsg& m) {
    return std::string(1, char(m.cls)) + " " + char(m.msg->msgId);
}

TEST(PlcCatalogue, HostSizesAreTheSizesTheFieldsTake) {
    uint32_t largest = 0;
    for (const PlcClassEntry* list : {g_ListAll_Host2Chip, g_ListAll_Chip2Host}) {
        for (const PlcGenMsg& m : messagesOf(list)) {
            SCOPED_TRACE(nameOf(m));
            EXPECT_EQ(plcMsgKind(m.msg), uint32_t(PLC_MSG_KIND_FIELDS));
            std::string problem;
            EXPECT_EQ(hostSizeOf(m.msg->fields, m.msg->fieldCount, &problem),
                      plcMsgHostSize(m.msg));
            EXPECT_EQ(problem, "");
            if (plcMsgHostSize(m.msg) > largest) largest = plcMsgHostSize(m.msg);
        }
    }
    EXPECT_EQ(largest, uint32_t(PLC_HOST_REC_MAX));  // 'N' 'R'
}

TEST(PlcCatalogue, OnlyChipDebugTextsGoWithoutPayloadSum) {
    std::string withoutSum;
    for (const PlcClassEntry* list : {g_ListAll_Host2Chip, g_ListAll_Chip2Host})
        for (const PlcGenMsg& m : messagesOf(list))
            if (!plcMsgHasSum(m.msg)) withoutSum += nameOf(m) + ",";
    EXPECT_EQ(withoutSum, "D G,D N,D C,D E,D P,D S,D B,D R,D M,");
}

// Encodes in the sender's mode and decodes in the receiver's, and in mode BOTH both ways.
// Returns the encode error; a successful encode must decode back to the very record.
int32_t roundTrip(const PlcGenMsg& m, bool toChip, const std::vector<uint8_t>& host) {
    const uint8_t hdr[3] = {m.cls, m.msg->msgId, 0x5A};
    const uint32_t size = plcMsgHostSize(m.msg);
    int32_t firstErr = 0;
    const uint32_t sender = toChip ? PLC_CODEC_MODE_HOST : PLC_CODEC_MODE_CHIP;
    const uint32_t receiver = toChip ? PLC_CODEC_MODE_CHIP : PLC_CODEC_MODE_HOST;
    const uint32_t encModes[2] = {sender, PLC_CODEC_MODE_BOTH};
    const uint32_t decModes[2] = {receiver, PLC_CODEC_MODE_BOTH};
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t> rec(host.begin(), host.begin() + size);  // exactly the record
        std::vector<uint8_t> buf(PLC_ZX_MAX_FRAME_LEN);
        uint16_t len = 0;
        PlcResult res;
        const int32_t e = plc00_05EncodeMsg(encModes[k], hdr, rec.data(), buf.data(),
                                            uint16_t(buf.size()), &len, &res);
        if (k == 0) firstErr = e;
        EXPECT_EQ(e, firstErr);
        if (e != 0) return e;
        std::vector<uint8_t> back(PLC_HOST_REC_MAX, 0);
        uint8_t hdrOut[3];
        uint16_t pos = 0;
        const int32_t d =
            plc00_03DecodeMsg(decModes[k], buf.data(), len, back.data(), &pos, &res, hdrOut);
        char text[PLC_EXT_ERR_STR_LEN];
        plc00_15GetExtErrAsString(&res, text);
        EXPECT_EQ(d, 0) << text;
        EXPECT_EQ(pos, len - 1);
        EXPECT_EQ(std::memcmp(hdrOut, hdr, 3), 0);
        EXPECT_TRUE(std::equal(rec.begin(), rec.end(), back.begin()));
    }
    return firstErr;
}

TEST(PlcCatalogue, EveryMessageRoundTripsAnInRangeRecord) {
    for (const PlcClassEntry* list : {g_ListAll_Host2Chip, g_ListAll_Chip2Host}) {
        const bool toChip = list == g_ListAll_Host2Chip;
        for (const PlcGenMsg& m : messagesOf(list)) {
            SCOPED_TRACE(nameOf(m));
            std::vector<uint8_t> host(PLC_HOST_REC_MAX);
            PlcGenSource src;
            plcGenInit(&src, nullptr, 0, m.cls * 256u + m.msg->msgId, PLC_GEN_SMALL);
            ASSERT_TRUE(plcGenRecord(&src, m.msg, host.data(), host.size()));
            EXPECT_EQ(roundTrip(m, toChip, host), 0);
        }
    }
}

// Wider records: any count or length in range, every union choice in turn. A record that makes
// a frame longer than 2048 bytes may be refused for its size, and for nothing else.
TEST(PlcCatalogue, RandomRecordsRoundTripOrAreTooLong) {
    int encoded = 0;
    for (const PlcClassEntry* list : {g_ListAll_Host2Chip, g_ListAll_Chip2Host}) {
        const bool toChip = list == g_ListAll_Host2Chip;
        for (const PlcGenMsg& m : messagesOf(list)) {
            SCOPED_TRACE(nameOf(m));
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                std::vector<uint8_t> host(PLC_HOST_REC_MAX);
                PlcGenSource src;
                plcGenInit(&src, nullptr, 0, seed, PLC_GEN_RANDOM);
                ASSERT_TRUE(plcGenRecord(&src, m.msg, host.data(), host.size()));
                const int32_t e = roundTrip(m, toChip, host);
                EXPECT_TRUE(e == 0 || e == E_PLC_ERR_ENC_BUF_LEN || e == E_PLC_ERR_PL_LEN) << e;
                encoded += e == 0;
            }
        }
    }
    EXPECT_GT(encoded, 115 * 12 / 2);
}

}  // namespace
