// Whole Zx frames through the codec and the real catalogues: header, payload sum, look-up
// by mode, buffer limits and the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plc00_Codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame built independently of the codec.
Bytes frame(char cls, char id, uint8_t ext, const Bytes& payload, bool withSum) {
    Bytes pl(payload);
    if (withSum && !pl.empty()) {
        uint32_t sum = 0;
        for (uint8_t b : payload) sum += b;
        pl.push_back(uint8_t(sum));
        pl.push_back(uint8_t(sum >> 8));
    }
    Bytes f = {
        'z', 'x', uint8_t(cls), uint8_t(id), ext, uint8_t(pl.size()), uint8_t(pl.size() >> 8), 0};
    f[7] = uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]);
    for (uint8_t b : pl) f.push_back(b);
    f.push_back('\n');
    return f;
}

struct Decoded {
    int32_t err;
    Bytes host;
    PlcResult res;
    uint16_t pos;
    uint8_t hdr[3];
};

// Decodes from a copy of exactly the frame's bytes, so any read past it shows under ASan.
Decoded decode(uint32_t mode, const Bytes& f) {
    Decoded d{};
    Bytes copy(f);
    d.host.assign(PLC_HOST_REC_MAX, 0);
    d.err = plc00_03DecodeMsg(mode, copy.data(), uint16_t(copy.size()), d.host.data(), &d.pos,
                              &d.res, d.hdr);
    EXPECT_EQ(d.err, d.res.errCode);
    return d;
}

struct Encoded {
    int32_t err;
    Bytes frame;
    PlcResult res;
};

Encoded encode(uint32_t mode, char cls, char id, uint8_t ext, const Bytes& host,
               size_t bufSize = PLC_ZX_MAX_FRAME_LEN) {
    Encoded e{};
    const uint8_t hdr[3] = {uint8_t(cls), uint8_t(id), ext};
    Bytes rec(host);
    e.frame.assign(bufSize, 0xEE);
    uint16_t len = 0xBEEF;
    e.err =
        plc00_05EncodeMsg(mode, hdr, rec.data(), e.frame.data(), uint16_t(bufSize), &len, &e.res);
    EXPECT_EQ(e.err, e.res.errCode);
    if (e.err == 0)
        e.frame.resize(len);
    else
        EXPECT_EQ(len, 0);
    return e;
}

std::string extText(const PlcResult& r) {
    char buf[PLC_EXT_ERR_STR_LEN];
    plc00_15GetExtErrAsString(&r, buf);
    return buf;
}

TEST(PlcFrame, EncodesAWholeFrame) {
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'N', 't', 0x81, {0x34, 0x12, 0xAA, 0xAA});
    ASSERT_EQ(e.err, 0) << e.res.detail;
    const Bytes want = {'z', 'x', 'N', 't', 0x81, 4, 0, 0x47, 0x34, 0x12, 0x46, 0x00, '\n'};
    EXPECT_EQ(e.frame, want);
}

TEST(PlcFrame, EmptyPayloadCarriesNoSum) {
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'N', 'e', 3, {0});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.frame, frame('N', 'e', 3, {}, true));
    EXPECT_EQ(e.frame.size(), 9u);
    Decoded d = decode(PLC_CODEC_MODE_CHIP, e.frame);
    EXPECT_EQ(d.err, 0);
}

TEST(PlcFrame, DecodesAFrameAndReportsItsHeader) {
    Decoded d = decode(PLC_CODEC_MODE_HOST, frame('N', 'S', 7, {0x34, 0x12, 5}, true));
    ASSERT_EQ(d.err, 0) << d.res.detail;
    EXPECT_EQ(Bytes(d.host.begin(), d.host.begin() + 4), (Bytes{0x34, 0x12, 5, 0}));
    EXPECT_EQ(d.hdr[0], 'N');
    EXPECT_EQ(d.hdr[1], 'S');
    EXPECT_EQ(d.hdr[2], 7);
    EXPECT_EQ(d.pos, 8 + 5);
}

TEST(PlcFrame, ModeSelectsTheCatalogue) {
    const Bytes toChip = frame('N', 't', 1, {1, 0}, true);
    EXPECT_EQ(decode(PLC_CODEC_MODE_CHIP, toChip).err, 0);
    EXPECT_EQ(decode(PLC_CODEC_MODE_BOTH, toChip).err, 0);
    EXPECT_EQ(decode(PLC_CODEC_MODE_HOST, toChip).err, E_PLC_ERR_MSG_ID);
    const Bytes fromChip = frame('N', 'S', 1, {1, 0, 0}, true);
    EXPECT_EQ(decode(PLC_CODEC_MODE_CHIP, fromChip).err, E_PLC_ERR_MSG_ID);
    EXPECT_EQ(decode(PLC_CODEC_MODE_BOTH, fromChip).err, 0);
    // 'M' is a chip-to-host class only.
    EXPECT_EQ(decode(PLC_CODEC_MODE_CHIP, frame('M', 'm', 1, {}, true)).err, E_PLC_ERR_MSG_CLASS);
    EXPECT_EQ(encode(PLC_CODEC_MODE_BOTH, 'M', 'm', 0, Bytes(2044, 0)).err, 0);
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'M', 'm', 0, Bytes(2044, 0)).err, E_PLC_ERR_MSG_CLASS);
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'Z', 'a', 0, Bytes(4, 0)).err, E_PLC_ERR_MSG_CLASS);
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'N', 'x', 0, Bytes(4, 0)).err, E_PLC_ERR_MSG_ID);
}

TEST(PlcFrame, ModeAboveTwoIsRefusedAndNothingWritten) {
    const uint8_t hdr[3] = {'N', 't', 0};
    uint8_t host[4] = {1, 0, 0, 0};
    uint8_t buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    uint16_t len = 0xBEEF;
    PlcResult res;
    EXPECT_EQ(plc00_05EncodeMsg(3, hdr, host, buf, sizeof buf, &len, &res), E_PLC_ERR_CODEC_MODE);
    EXPECT_EQ(res.errCode, E_PLC_ERR_CODEC_MODE);
    EXPECT_EQ(res.errPos, 0);
    EXPECT_EQ(len, 0xBEEF);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(decode(3, frame('N', 'S', 1, {1, 0, 0}, true)).err, E_PLC_ERR_CODEC_MODE);
}

TEST(PlcFrame, HeaderErrors) {
    Bytes good = frame('N', 'S', 1, {1, 0, 0}, true);
    Bytes longLen = good;
    longLen[5] = 0xF8;  // 2040
    longLen[6] = 0x07;
    longLen[7] = uint8_t(longLen[2] + longLen[3] + longLen[4] + longLen[5] + longLen[6]);
    Bytes badSum = good;
    badSum[7] ^= 1;
    Bytes badSumAndLen = longLen;
    badSumAndLen[7] ^= 1;
    Bytes extra = good;
    extra.push_back(0);
    const struct {
        const char* name;
        Bytes f;
        int32_t err;
        const char* detail;
    } cases[] = {
        {"shorter than a header", Bytes(good.begin(), good.begin() + 7), E_PLC_ERR_HDR_LEN,
         "D HDR L 7 < 8"},
        {"LEN above 2039", longLen, E_PLC_ERR_PL_LEN, "D HDR PL 2040 > 2039"},
        {"LEN not the frame length", extra, E_PLC_ERR_PL_LEN, "D HDR PL 14 != L 15"},
        {"header sum", badSum, E_PLC_ERR_HEADER_CS, nullptr},
        {"header sum wins over LEN", badSumAndLen, E_PLC_ERR_HEADER_CS, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(PLC_CODEC_MODE_HOST, c.f);
        EXPECT_EQ(d.err, c.err);
        if (c.detail != nullptr) {
            EXPECT_STREQ(d.res.detail, c.detail);
        }
    }
    Decoded d = decode(PLC_CODEC_MODE_HOST, badSumAndLen);
    EXPECT_EQ(d.hdr[0], 'N');  // the header bytes are reported even so
}

TEST(PlcFrame, PayloadSumIsChecked) {
    Bytes f = frame('N', 'S', 1, {1, 0, 0}, true);
    f[11] ^= 0x10;
    Decoded d = decode(PLC_CODEC_MODE_HOST, f);
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_CS);
    EXPECT_STREQ(d.res.detail, "D PL CS 17 != 1\n");
}

TEST(PlcFrame, BytesBetweenFieldsAndSum) {
    // Up to three are tolerated and covered by the sum at the end of the payload.
    Decoded d = decode(PLC_CODEC_MODE_HOST, frame('N', 'S', 1, {1, 0, 2, 0xA, 0xB, 0xC}, true));
    EXPECT_EQ(d.err, 0) << d.res.detail;
    EXPECT_EQ(d.host[2], 2);
    d = decode(PLC_CODEC_MODE_HOST, frame('N', 'S', 1, {1, 0, 2, 0xA, 0xB, 0xC, 0xD}, true));
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_EXCESS);
}

TEST(PlcFrame, SumIsReadOnlyInsideThePayload) {
    // 'D' 'L' has two field bytes; in a payload of two there is no room for the sum.
    Decoded d = decode(PLC_CODEC_MODE_HOST, frame('D', 'L', 0, {' ', 'r'}, false));
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
    EXPECT_STREQ(d.res.detail, "D PL CS L 2 < 4");
    d = decode(PLC_CODEC_MODE_HOST, frame('D', 'L', 0, {' '}, false));
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
    // 'P' 'N' has no field bytes: one byte cannot be a sum, two can.
    d = decode(PLC_CODEC_MODE_HOST, frame('P', 'N', 0, {0}, false));
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
    d = decode(PLC_CODEC_MODE_HOST, frame('P', 'N', 0, {0, 0}, false));
    EXPECT_EQ(d.err, 0);
}

TEST(PlcFrame, StreamLongerThanTheFrameIsRefused) {
    // 'X' 'P' non-volatile sector claiming 1024 bytes but carrying 3.
    const Bytes payload = {1, 2, 3, 4, 5, 6, 1, 0, 0x00, 0x04, 'a', 'b', 'c'};
    Decoded d = decode(PLC_CODEC_MODE_HOST, frame('X', 'P', 0, payload, true));
    EXPECT_EQ(d.err, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
    EXPECT_STREQ(d.res.detail, "D PL LEFT 3 < 1024");
    EXPECT_EQ(d.res.fieldIdx, 6);
}

TEST(PlcFrame, DebugTextHasNoSum) {
    Bytes text(100);
    for (size_t k = 0; k < text.size(); ++k) text[k] = uint8_t('A' + k % 26);
    Decoded d = decode(PLC_CODEC_MODE_HOST, frame('D', 'G', 0, text, false));
    ASSERT_EQ(d.err, 0) << d.res.detail;
    uint32_t len;
    std::memcpy(&len, d.host.data(), 4);
    EXPECT_EQ(len, 100u);
    EXPECT_EQ(Bytes(d.host.begin() + 4, d.host.begin() + 104), text);
}

TEST(PlcFrame, EncoderStaysInsideItsBuffer) {
    const Bytes host = {0x34, 0x12, 0, 0};
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'N', 't', 0, host, 13).err, 0);
    for (size_t size : {12, 11, 9, 8, 0}) {
        SCOPED_TRACE(size);
        Encoded e = encode(PLC_CODEC_MODE_HOST, 'N', 't', 0, host, size);
        EXPECT_EQ(e.err, E_PLC_ERR_ENC_BUF_LEN);
    }
    // An empty payload needs header and footer only.
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'N', 'e', 0, {0}, 9).err, 0);
}

TEST(PlcFrame, PayloadAbove2039IsRefused) {
    // 'E' 'g' block of 2024 bytes: 2038 payload bytes, 2040 with the sum.
    Bytes host(2044, 0);
    host[3] = 1;      // block choice
    host[7] = 'G';    // constellation
    host[17] = 1;     // block number
    host[18] = 0xE8;  // 2024
    host[19] = 0x07;
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'E', 'g', 0, host, 4096);
    EXPECT_EQ(e.err, E_PLC_ERR_PL_LEN);
    EXPECT_STREQ(e.res.detail, "E HDR PL 2040 > 2039");
    e = encode(PLC_CODEC_MODE_HOST, 'E', 'g', 0, host);
    EXPECT_EQ(e.err, E_PLC_ERR_ENC_BUF_LEN);
    EXPECT_STREQ(e.res.detail, "E BUF LEFT 2023 < 2024");
    host[18] = 0xE7;  // 2023 bytes fit a 2048-byte frame exactly
    e = encode(PLC_CODEC_MODE_HOST, 'E', 'g', 0, host);
    ASSERT_EQ(e.err, 0) << e.res.detail;
    EXPECT_EQ(e.frame.size(), size_t(PLC_ZX_MAX_FRAME_LEN));
}

TEST(PlcFrame, ListValueOutsideItsListIsRefused) {
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'A', 'r', 0, {'X', 0, 0, 0});
    EXPECT_EQ(e.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_EQ(extText(e.res), "E_PLC_ERR_OUT_OF_RANGE : PL->F(0) : E UINT LIST 88 INV");
    EXPECT_EQ(encode(PLC_CODEC_MODE_HOST, 'A', 'r', 0, {'W', 0, 1, 2}).err, 0);
}

TEST(PlcFrame, UnknownUnionChoiceIsRefused) {
    // 'A' 'p' reference position with a shape that is neither 'W' nor 'G'.
    Bytes host(36, 0);
    host[3] = 'X';
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'A', 'p', 0, host);
    EXPECT_EQ(e.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(e.res.detail, "E UNION CHOICE 88('X') INV");
}

TEST(PlcFrame, MeDebugSettingsUseTheirWholeRecord) {
    // Command letter, u32 length, 33 bytes of room and two pad bytes: 40 bytes.
    Bytes host(40, 0);
    host[0] = 'p';
    host[1] = 3;
    host[5] = 'a';
    host[6] = 'b';
    host[7] = 'c';
    Encoded e = encode(PLC_CODEC_MODE_HOST, 'D', 'l', 0, host);
    ASSERT_EQ(e.err, 0) << e.res.detail;
    EXPECT_EQ(e.frame, frame('D', 'l', 0, {'p', 'a', 'b', 'c'}, true));
    Decoded d = decode(PLC_CODEC_MODE_CHIP, e.frame);
    ASSERT_EQ(d.err, 0) << d.res.detail;
    EXPECT_EQ(Bytes(d.host.begin(), d.host.begin() + 40), host);
}

TEST(PlcFrame, HeaderAndSumAroundAPayloadInPlace) {
    // A soft reset command as the link builds it: payload written first at offset 8.
    Bytes buf(12, 0xEE);
    buf[8] = 's';
    const uint8_t hdr[3] = {'B', 'r', 'P'};
    PlcResult res{};
    ASSERT_EQ(plc00_10EncodeHdrPlCs(hdr, buf.data(), uint16_t(buf.size()), 1, true, &res), 0);
    EXPECT_EQ(buf, frame('B', 'r', 'P', {'s'}, true));
    Bytes small(11, 0xEE);
    EXPECT_EQ(plc00_10EncodeHdrPlCs(hdr, small.data(), uint16_t(small.size()), 1, true, &res),
              E_PLC_ERR_ENC_BUF_LEN);
    EXPECT_EQ(small[0], 0xEE);
    Bytes empty(9, 0xEE);
    ASSERT_EQ(plc00_10EncodeHdrPlCs(hdr, empty.data(), 9, 0, true, &res), 0);
    EXPECT_EQ(empty, frame('B', 'r', 'P', {}, true));

    uint8_t pl[4] = {0xFF, 0xFF, 0, 0};
    EXPECT_EQ(plc00_14AddPlCs(pl, 4, 2), 0);
    EXPECT_EQ(pl[2], 0xFE);
    EXPECT_EQ(pl[3], 0x01);
    EXPECT_EQ(plc00_14AddPlCs(pl, 3, 2), E_PLC_ERR_ENC_BUF_LEN);
    const Bytes f = frame('N', 'S', 1, {1, 0, 0}, true);
    EXPECT_EQ(plc00_09GetPayloadLength(f.data()), 6u);
}

TEST(PlcErrText, NamesOfEveryCode) {
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "E_PLC_NO_ERR"},
        {1, "E_PLC_ERR_HEADER"},
        {2, "E_PLC_ERR_MISSED_MSG"},
        {3, "E_PLC_ERR_HEADER_CS"},
        {4, "E_PLC_ERR_MSG_CLASS"},
        {5, "E_PLC_ERR_MSG_ID"},
        {6, "E_PLC_ERR_HDR_LEN"},
        {7, "E_PLC_ERR_PL_LEN"},
        {20, "E_PLC_ERR_PAYLOAD_INSUFFICIENT"},
        {21, "E_PLC_ERR_PAYLOAD_CS"},
        {22, "E_PLC_ERR_PAYLOAD_EXCESS"},
        {23, "E_PLC_ERR_CHAR"},
        {24, "E_PLC_ERR_OUT_OF_RANGE"},
        {50, "E_PLC_ERR_SPEC"},
        {51, "E_PLC_ERR_CODEC_MODE"},
        {52, "E_PLC_ERR_DATA_TYPE"},
        {53, "ERROR_CODE_UNKNOWN"},
        {54, "E_PLC_ERR_TOO_MANY_NESTED"},
        {55, "E_PLC_ERR_FIELD_SIZE"},
        {56, "E_PLC_ERR_STRUCT_MISMATCH"},
        {57, "E_PLC_ERR_ENC_BUF_LEN"},
        {58, "E_PLC_ERR_MIN_GREATER_THAN_MAX"},
        {59, "E_PLC_ERR_DEC_BUF_LEN"},
        {255, "E_PLC_ERR_LAST_CODE"},
        {-1, "ERROR_CODE_UNKNOWN"},
    };
    for (const auto& c : cases) {
        char buf[64];
        plc00_06GetErrAsString(c.code, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name) << c.code;
    }
    char small[6];
    plc00_06GetErrAsString(3, small, sizeof small);
    EXPECT_STREQ(small, "E_PLC");
}

TEST(PlcErrText, ExtendedTextWithoutDetailAndWithAFullDetail) {
    PlcResult r{};
    r.errCode = E_PLC_ERR_MSG_CLASS;
    EXPECT_EQ(extText(r), "E_PLC_ERR_MSG_CLASS : PL : NO ERROR DETAIL");
    r.errCode = E_PLC_ERR_PAYLOAD_CS;
    r.path[0] = PLC_PATH_FIELDS << 6 | 63;
    r.path[2] = PLC_PATH_UNION << 6 | 5;          // a zero byte between is skipped
    std::memset(r.detail, 'x', sizeof r.detail);  // no terminator
    const std::string text = extText(r);
    EXPECT_EQ(text, "E_PLC_ERR_PAYLOAD_CS : PL->F(63)->U(5) : " + std::string(128, 'x'));
    EXPECT_LT(text.size(), size_t(PLC_EXT_ERR_STR_LEN));
}

TEST(PlcErrText, VersionAndNames) {
    char buf[PLC_VERSION_BUF_LEN];
    plc00_11GetPlcVersion(buf);
    EXPECT_STREQ(buf, "Fenrix3x A2.3, C2.1, D1.0, E0.4, F1.10, G1.0, N3.8, P1.1, V1.3, X1.4");
    EXPECT_EQ(std::strlen(buf), 68u);
    EXPECT_STREQ(g_CodecModeAsString[PLC_CODEC_MODE_HOST], "HOST");
    EXPECT_EQ(g_CodecChar[PLC_DIR_DEC], 'D');
}

}  // namespace
