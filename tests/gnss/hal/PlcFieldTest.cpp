// Field coding of the Zx codec, per field type, on small field lists of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plc03_Fields.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

namespace {

using Bytes = std::vector<uint8_t>;

struct Coded {
    int32_t err;
    Bytes out;  // what was written: payload (encode) or host record (decode)
    PlcResult res;
    uint32_t srcUsed;
    uint32_t dstUsed;
};

// Codes msg from exactly the given bytes into a buffer of room bytes, so that a read or write
// past either end shows under AddressSanitizer.
Coded run(uint32_t dir, const PlcMsgEntry& msg, const Bytes& src, size_t room,
          uint8_t fill = 0xEE) {
    Coded c{};
    std::vector<uint8_t> in(src);
    c.out.assign(room, fill);
    c.err = plc00_13CodecProcess(dir, &msg, in.data(), uint32_t(in.size()), c.out.data(),
                                 uint32_t(room), &c.srcUsed, &c.dstUsed, &c.res);
    EXPECT_EQ(c.err, c.res.errCode);
    if (c.err == 0) c.out.resize(c.dstUsed);
    return c;
}
Coded enc(const PlcMsgEntry& m, const Bytes& host, size_t room = 64) {
    return run(PLC_DIR_ENC, m, host, room);
}
// Decodes into a zeroed record unless another fill shows which bytes were left alone.
Coded dec(const PlcMsgEntry& m, const Bytes& wire, size_t room = PLC_HOST_REC_MAX,
          uint8_t fill = 0) {
    return run(PLC_DIR_DEC, m, wire, room, fill);
}

std::string extText(const PlcResult& r) {
    char buf[PLC_EXT_ERR_STR_LEN];
    plc00_15GetExtErrAsString(&r, buf);
    return buf;
}

template <typename T>
Bytes hostOf(T v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// One field, one message; host size as the field takes it.
constexpr PlcFieldDesc kU1[] = {u(1, 0, 7)};
constexpr PlcFieldDesc kU2[] = {u(2)};
constexpr PlcFieldDesc kU3[] = {u(3, 0, 16777216)};
constexpr PlcFieldDesc kU4[] = {u(4, 5, 4000000000u)};
constexpr PlcFieldDesc kI1[] = {i(1, -7, 13)};
constexpr PlcFieldDesc kI2[] = {i(2)};
constexpr PlcFieldDesc kI3[] = {i(3)};
constexpr PlcFieldDesc kI4[] = {i(4, -100, 100)};
constexpr uint64_t kU64Max = 0x123456789Aull;
constexpr PlcFieldDesc kU64Bounded[] = {{PLC_FT_UINT64, 8, PlcU64Part{nullptr, &kU64Max}}};
constexpr PlcFieldDesc kU64x5[] = {u64(5)};
constexpr PlcFieldDesc kI64x3[] = {i64(3)};
constexpr int64_t kI64Min = -5;
constexpr PlcFieldDesc kI64Bounded[] = {{PLC_FT_INT64, 8, PlcI64Part{&kI64Min, nullptr}}};
constexpr uint8_t kLetters[] = {'C', 'F'};
constexpr PlcFieldDesc kList[] = {list(kLetters)};
constexpr PlcFieldDesc kFixed[] = {bytes(3)};
constexpr PlcFieldDesc kVar[] = {bytes(1, 1, 4)};

const PlcMsgEntry kMsgU1 = msg('a', 1, true, kU1);
const PlcMsgEntry kMsgU2 = msg('a', 2, true, kU2);
const PlcMsgEntry kMsgU3 = msg('a', 4, true, kU3);
const PlcMsgEntry kMsgU4 = msg('a', 4, true, kU4);
const PlcMsgEntry kMsgI1 = msg('a', 1, true, kI1);
const PlcMsgEntry kMsgI2 = msg('a', 2, true, kI2);
const PlcMsgEntry kMsgI3 = msg('a', 4, true, kI3);
const PlcMsgEntry kMsgI4 = msg('a', 4, true, kI4);
const PlcMsgEntry kMsgU64Bounded = msg('a', 8, true, kU64Bounded);
const PlcMsgEntry kMsgU64x5 = msg('a', 8, true, kU64x5);
const PlcMsgEntry kMsgI64x3 = msg('a', 8, true, kI64x3);
const PlcMsgEntry kMsgI64Bounded = msg('a', 8, true, kI64Bounded);
const PlcMsgEntry kMsgList = msg('a', 1, true, kList);
const PlcMsgEntry kMsgFixed = msg('a', 3, true, kFixed);
const PlcMsgEntry kMsgVar = msg('a', 5, true, kVar);

struct ValueCase {
    const char* name;
    const PlcMsgEntry* msg;
    Bytes host;
    Bytes wire;
};

// Values that code both ways: the host record gives exactly the wire bytes and back.
TEST(PlcFieldTypes, InRangeValuesCodeBothWays) {
    const ValueCase cases[] = {
        {"u1", &kMsgU1, {7}, {7}},
        {"u2", &kMsgU2, hostOf<uint16_t>(0x1234), {0x34, 0x12}},
        {"u3 in a u32", &kMsgU3, hostOf<uint32_t>(0xABCDEF), {0xEF, 0xCD, 0xAB}},
        {"u4", &kMsgU4, hostOf<uint32_t>(4000000000u), {0x00, 0x28, 0x6B, 0xEE}},
        {"i1", &kMsgI1, hostOf<int8_t>(-7), {0xF9}},
        {"i2", &kMsgI2, hostOf<int16_t>(-32768), {0x00, 0x80}},
        {"i3 sign-extended", &kMsgI3, hostOf<int32_t>(-1), {0xFF, 0xFF, 0xFF}},
        {"i3 lowest", &kMsgI3, hostOf<int32_t>(-8388608), {0x00, 0x00, 0x80}},
        {"i4", &kMsgI4, hostOf<int32_t>(-100), {0x9C, 0xFF, 0xFF, 0xFF}},
        {"u64 at its bound",
         &kMsgU64Bounded,
         hostOf<uint64_t>(kU64Max),
         {0x9A, 0x78, 0x56, 0x34, 0x12, 0, 0, 0}},
        {"u64 in 5 bytes", &kMsgU64x5, hostOf<uint64_t>(0xFF00000001ull), {1, 0, 0, 0, 0xFF}},
        {"i64 in 3 bytes", &kMsgI64x3, hostOf<int64_t>(-2), {0xFE, 0xFF, 0xFF}},
        {"i64 at its bound",
         &kMsgI64Bounded,
         hostOf<int64_t>(-5),
         {0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"list", &kMsgList, {'F'}, {'F'}},
        {"fixed bytes", &kMsgFixed, {'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {"variable bytes", &kMsgVar, {2, 'x', 'y', 0, 0}, {2, 'x', 'y'}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Coded e = enc(*c.msg, c.host);
        ASSERT_EQ(e.err, E_PLC_NO_ERR) << e.res.detail;
        EXPECT_EQ(e.out, c.wire);
        EXPECT_EQ(e.srcUsed, c.host.size());
        Coded d = dec(*c.msg, c.wire);
        ASSERT_EQ(d.err, E_PLC_NO_ERR) << d.res.detail;
        EXPECT_EQ(d.out, c.host);
    }
}

struct ErrorCase {
    const char* name;
    uint32_t dir;
    const PlcMsgEntry* msg;
    Bytes src;
    int32_t err;
    const char* detail;
};

TEST(PlcFieldTypes, ValuesOutsideTheirRangeAreRefused) {
    const ErrorCase cases[] = {
        {"u1 above", PLC_DIR_ENC, &kMsgU1, {8}, E_PLC_ERR_OUT_OF_RANGE, "E UINT B 1 [0 7] V 8"},
        {"u1 decoded", PLC_DIR_DEC, &kMsgU1, {9}, E_PLC_ERR_OUT_OF_RANGE, "D UINT B 1 [0 7] V 9"},
        {"u4 below",
         PLC_DIR_DEC,
         &kMsgU4,
         {4, 0, 0, 0},
         E_PLC_ERR_OUT_OF_RANGE,
         "D UINT B 4 [5 4000000000] V 4"},
        // The catalogue allows 16777216 in three bytes; it would arrive as 0.
        {"u3 wider than the wire", PLC_DIR_ENC, &kMsgU3, hostOf<uint32_t>(16777216),
         E_PLC_ERR_OUT_OF_RANGE, "E UINT B 3 [0 16777216] V 16777216"},
        {"i1 below", PLC_DIR_ENC, &kMsgI1, hostOf<int8_t>(-8), E_PLC_ERR_OUT_OF_RANGE,
         "E INT B 1 [-7 13] V -8"},
        {"i1 decoded",
         PLC_DIR_DEC,
         &kMsgI1,
         {14},
         E_PLC_ERR_OUT_OF_RANGE,
         "D INT B 1 [-7 13] V 14"},
        {"i3 wider than the wire", PLC_DIR_ENC, &kMsgI3, hostOf<int32_t>(8388608),
         E_PLC_ERR_OUT_OF_RANGE, "E INT B 3 [-8388608 8388607] V 8388608"},
        {"u64 above its bound",
         PLC_DIR_DEC,
         &kMsgU64Bounded,
         {0x9B, 0x78, 0x56, 0x34, 0x12, 0, 0, 0},
         E_PLC_ERR_OUT_OF_RANGE,
         "D INT B 8 [(0 0) (12 3456789a)] V (12 3456789b)"},
        {"u64 wider than the wire", PLC_DIR_ENC, &kMsgU64x5, hostOf<uint64_t>(1ull << 40),
         E_PLC_ERR_OUT_OF_RANGE, "E INT B 5 [(0 0) (ffffffff ffffffff)] V (100 0)"},
        {"i64 below its bound", PLC_DIR_ENC, &kMsgI64Bounded, hostOf<int64_t>(-6),
         E_PLC_ERR_OUT_OF_RANGE,
         "E INT B 8 [(ffffffff fffffffb) (7fffffff ffffffff)] V (ffffffff fffffffa)"},
        {"list", PLC_DIR_ENC, &kMsgList, {'B'}, E_PLC_ERR_OUT_OF_RANGE, "E UINT LIST 66 INV"},
        {"byte stream length",
         PLC_DIR_ENC,
         &kMsgVar,
         {5, 1, 2, 3, 4},
         E_PLC_ERR_OUT_OF_RANGE,
         "E UINT B 1 [1 4] V 5"},
        {"byte stream length decoded",
         PLC_DIR_DEC,
         &kMsgVar,
         {0},
         E_PLC_ERR_OUT_OF_RANGE,
         "D UINT B 1 [1 4] V 0"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Coded r = run(c.dir, *c.msg, c.src, c.dir == PLC_DIR_ENC ? 64 : PLC_HOST_REC_MAX);
        EXPECT_EQ(r.err, c.err);
        EXPECT_STREQ(r.res.detail, c.detail);
        EXPECT_EQ(r.res.fieldIdx, 1);
        EXPECT_EQ(r.res.path[0], PLC_PATH_FIELDS << 6);
    }
}

constexpr PlcFieldDesc kBadU0[] = {{PLC_FT_UINT, 0, PlcRangePart{0, 0}}};
constexpr PlcFieldDesc kBadI5[] = {{PLC_FT_INT, 5, PlcRangePart{0, 0}}};
constexpr PlcFieldDesc kBadU64x9[] = {{PLC_FT_UINT64, 9, PlcU64Part{nullptr, nullptr}}};
constexpr PlcFieldDesc kBadList[] = {{PLC_FT_LIST, 2, PlcListPart{2, kLetters}}};
constexpr PlcFieldDesc kBadArrayPrefix[] = {{PLC_FT_ARRAY, 3, PlcArrayPart{1 << 4 | 1, 3, 1, kU2}}};
constexpr PlcFieldDesc kBadArrayFixed[] = {{PLC_FT_ARRAY, 0, PlcArrayPart{2 << 4 | 1, 3, 1, kU2}}};
constexpr PlcFieldDesc kBadType[] = {{11, 1, PlcRangePart{0, 0}}};

TEST(PlcFieldTypes, SizesAndTypesTheCodecDoesNotKnowAreRefused) {
    struct {
        const char* name;
        PlcMsgEntry msg;
        int32_t err;
        const char* detail;
    } const table[] = {
        {"unsigned of 0 bytes", msg('a', 0, true, kBadU0), E_PLC_ERR_FIELD_SIZE, "E UINT B 0"},
        {"signed of 5 bytes", msg('a', 4, true, kBadI5), E_PLC_ERR_FIELD_SIZE, "E INT B 5"},
        {"64-bit of 9 bytes", msg('a', 8, true, kBadU64x9), E_PLC_ERR_FIELD_SIZE, "E UINT B 9"},
        {"list of 2 bytes", msg('a', 1, true, kBadList), E_PLC_ERR_FIELD_SIZE,
         "E UINT LIST B 2 != 1"},
        {"array count of 3 bytes", msg('a', 7, true, kBadArrayPrefix), E_PLC_ERR_FIELD_SIZE,
         "E ARR B 3 L [1 3]"},
        {"uncounted array of 1 to 3", msg('a', 6, true, kBadArrayFixed), E_PLC_ERR_FIELD_SIZE,
         "E ARR B 0 L [1 3]"},
        {"type 11", msg('a', 1, true, kBadType), E_PLC_ERR_DATA_TYPE, "E TYPE 11 ERR\n"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        Coded r = enc(c.msg, Bytes(16, 0));
        EXPECT_EQ(r.err, c.err);
        EXPECT_STREQ(r.res.detail, c.detail);
    }
}

// A field whose wire bytes are not all there fails before anything is read past the payload.
TEST(PlcFieldTypes, DecodeStopsAtTheEndOfThePayload) {
    const struct {
        const char* name;
        const PlcMsgEntry* msg;
        Bytes wire;
        const char* detail;
    } cases[] = {
        {"u2 with one byte", &kMsgU2, {1}, "D PL LEFT 1 < 2"},
        {"fixed stream", &kMsgFixed, {'a', 'b'}, "D PL LEFT 2 < 3"},
        {"length beyond the payload", &kMsgVar, {4, 'a'}, "D PL LEFT 1 < 4"},
        {"length prefix missing", &kMsgVar, {}, "D PL LEFT 0 < 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Coded r = dec(*c.msg, c.wire);
        EXPECT_EQ(r.err, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
        EXPECT_STREQ(r.res.detail, c.detail);
    }
}

TEST(PlcFieldTypes, EncodeStopsAtTheEndOfTheOutput) {
    Coded r = enc(kMsgU2, hostOf<uint16_t>(1), 1);
    EXPECT_EQ(r.err, E_PLC_ERR_ENC_BUF_LEN);
    EXPECT_STREQ(r.res.detail, "E BUF LEFT 1 < 2");
    r = enc(kMsgVar, {3, 'a', 'b', 'c', 0}, 3);
    EXPECT_EQ(r.err, E_PLC_ERR_ENC_BUF_LEN);
    EXPECT_STREQ(r.res.detail, "E BUF LEFT 2 < 3");
    EXPECT_EQ(r.out[0], 3);
    EXPECT_EQ(r.out[1], 0xEE);  // nothing of the stream was written
}

// Pads take host bytes only; decode leaves them as they were.
constexpr PlcFieldDesc kPadded[] = {pad(2), u(1), pad(1)};
const PlcMsgEntry kMsgPadded = msg('a', 4, true, kPadded);

TEST(PlcFieldTypes, PadsSkipHostBytesOnly) {
    Coded e = enc(kMsgPadded, {0x11, 0x22, 0x33, 0x44});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, Bytes{0x33});
    Coded d = dec(kMsgPadded, {0x33}, 4, 0xEE);
    ASSERT_EQ(d.err, 0);
    EXPECT_EQ(d.out, (Bytes{0xEE, 0xEE, 0x33, 0xEE}));
}

// Unions: selector, then the chosen member; the host side moves by the union's size.
constexpr PlcFieldDesc kMemberA[] = {u(1)};
constexpr PlcFieldDesc kMemberB[] = {u(2)};
constexpr PlcFieldDesc kMemberShort[] = {u(1)};
constexpr PlcUnionChoice kChoices[] = {choice('A', 1, kMemberA), choice('B', 2, kMemberB),
                                       none('N'), choice('S', 2, kMemberShort)};
constexpr PlcFieldDesc kUnion[] = {unionOf(1, 2, kChoices), u(1, 0, 0)};
const PlcMsgEntry kMsgUnion = msg('a', 4, true, kUnion);
constexpr PlcFieldDesc kUnion2[] = {unionOf(2, 2, kChoices)};
const PlcMsgEntry kMsgUnion2 = msg('a', 4, true, kUnion2);

TEST(PlcFieldTypes, UnionCodesTheChosenMember) {
    Coded e = enc(kMsgUnion, {'A', 7, 0xAA, 0});
    ASSERT_EQ(e.err, 0) << e.res.detail;
    EXPECT_EQ(e.out, (Bytes{'A', 7, 0}));
    e = enc(kMsgUnion, {'B', 0x34, 0x12, 0});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, (Bytes{'B', 0x34, 0x12, 0}));
    e = enc(kMsgUnion, {'N', 0xAA, 0xAA, 0});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, (Bytes{'N', 0}));
    Coded d = dec(kMsgUnion, {'A', 9, 0}, PLC_HOST_REC_MAX, 0xEE);
    ASSERT_EQ(d.err, 0);
    EXPECT_EQ(d.out, (Bytes{'A', 9, 0xEE, 0}));
}

TEST(PlcFieldTypes, UnionErrors) {
    Coded r = dec(kMsgUnion, {'C', 1, 0});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(r.res.detail, "D UNION CHOICE 67('C') INV");
    r = dec(kMsgUnion, {0, 1, 0});
    EXPECT_STREQ(r.res.detail, "D UNION CHOICE 0('?') INV");
    r = dec(kMsgUnion2, {1, 2, 3});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(r.res.detail, "D UNION CHOICE 513 INV");
    // A member whose fields do not take its declared size.
    r = enc(kMsgUnion, {'S', 1, 0, 0});
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    EXPECT_STREQ(r.res.detail, "E U 83 T 1 != S 2\n");
    EXPECT_EQ(r.res.path[1], PLC_PATH_UNION << 6 | 3);
}

// Arrays.
constexpr PlcFieldDesc kElem[] = {u(1), pad(1)};
constexpr PlcFieldDesc kCounted[] = {array(1, 1, 3, 2, kElem), u(1, 0, 0)};
const PlcMsgEntry kMsgCounted = msg('a', 8, true, kCounted);
constexpr PlcFieldDesc kFixedArray[] = {array(3, 1, kMemberA)};
const PlcMsgEntry kMsgFixedArray = msg('a', 3, true, kFixedArray);
constexpr PlcFieldDesc kWrongElem[] = {array(1, 1, 3, 3, kElem)};
const PlcMsgEntry kMsgWrongElem = msg('a', 10, true, kWrongElem);

TEST(PlcFieldTypes, ArraysCodeTheirCountAndElements) {
    Coded e = enc(kMsgFixedArray, {1, 2, 3});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, (Bytes{1, 2, 3}));
    e = enc(kMsgCounted, {2, 0xA1, 0, 0xB2, 0, 0xEE, 0xEE, 0});
    ASSERT_EQ(e.err, 0) << e.res.detail;
    EXPECT_EQ(e.out, (Bytes{2, 0xA1, 0xB2, 0}));
    Coded d = dec(kMsgCounted, {1, 0x55, 0}, PLC_HOST_REC_MAX, 0xEE);
    ASSERT_EQ(d.err, 0);
    EXPECT_EQ(d.out, (Bytes{1, 0x55, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0}));
}

TEST(PlcFieldTypes, ArrayErrors) {
    Coded r = enc(kMsgCounted, {4, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(r.res.detail, "E UINT B 1 [1 3] V 4");
    EXPECT_EQ(r.res.fieldIdx, 1);  // the count is a field of its own
    r = dec(kMsgCounted, {0, 0});
    EXPECT_STREQ(r.res.detail, "D UINT B 1 [1 3] V 0");
    r = enc(kMsgWrongElem, Bytes(10, 1));
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    EXPECT_STREQ(r.res.detail, "E A 0 T 2 != S 3\n");
}

constexpr PlcFieldDesc kInner[] = {u(1), pad(1)};
constexpr PlcFieldDesc kStruct[] = {structure(2, kInner), u(1)};
const PlcMsgEntry kMsgStruct = msg('a', 3, true, kStruct);
constexpr PlcFieldDesc kBadStruct[] = {structure(3, kInner)};
const PlcMsgEntry kMsgBadStruct = msg('a', 3, true, kBadStruct);

TEST(PlcFieldTypes, StructuresMustTakeTheirSize) {
    Coded e = enc(kMsgStruct, {1, 0, 2});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, (Bytes{1, 2}));
    Coded r = enc(kMsgBadStruct, {1, 0, 0});
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    EXPECT_STREQ(r.res.detail, "E S T 2 != S 3\n");
}

// Payload byte streams take whatever payload is left.
constexpr PlcFieldDesc kRest[] = {u(1), rest(0, 8), pad(1)};
const PlcMsgEntry kMsgRest = msg('a', 14, true, kRest);
constexpr PlcFieldDesc kRestBounded[] = {rest(1, 2)};
const PlcMsgEntry kMsgRestBounded = msg('a', 6, true, kRestBounded);

TEST(PlcFieldTypes, PayloadByteStreams) {
    Coded d = dec(kMsgRest, {9, 'a', 'b', 'c'}, PLC_HOST_REC_MAX, 0xEE);
    ASSERT_EQ(d.err, 0) << d.res.detail;
    Bytes want = {9, 3, 0, 0, 0, 'a', 'b', 'c', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(d.out, want);
    Coded e = enc(kMsgRest, {9, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(e.err, 0);
    EXPECT_EQ(e.out, (Bytes{9, 'a', 'b', 'c'}));
    d = dec(kMsgRest, {9});  // empty
    ASSERT_EQ(d.err, 0);
    EXPECT_EQ(d.out[1], 0);

    Coded r = dec(kMsgRestBounded, {1, 2, 3});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(r.res.detail, "P INT B 4 [1 2] V 3");
    r = enc(kMsgRestBounded, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_STREQ(r.res.detail, "G INT B 4 [1 2] V 0");
    r = enc(kMsgRest, {9, 6, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0}, 6);
    EXPECT_EQ(r.err, E_PLC_ERR_ENC_BUF_LEN);
    EXPECT_STREQ(r.res.detail, "E PLBS SPACE 5 < 6");
    EXPECT_EQ(r.res.fieldIdx, 3);
    r = dec(kMsgRest, {9, 1, 2, 3}, 7);  // host room ends two bytes into the stream
    EXPECT_EQ(r.err, E_PLC_ERR_DEC_BUF_LEN);
    EXPECT_STREQ(r.res.detail, "D PLBS SPACE 2 < 3");
}

// Field index and path: prefixes count as fields, pads do not.
constexpr PlcFieldDesc kIndexed[] = {pad(1), u(1), bytes(1, 0, 2), u(1, 0, 0)};
const PlcMsgEntry kMsgIndexed = msg('a', 6, true, kIndexed);

TEST(PlcFieldResult, PrefixesCountAsFieldsAndPadsDoNot) {
    Coded r = dec(kMsgIndexed, {1, 1, 'x', 5});
    EXPECT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_EQ(r.res.fieldIdx, 4);
    EXPECT_EQ(r.res.errPos, 3);
    EXPECT_EQ(extText(r.res), "E_PLC_ERR_OUT_OF_RANGE : PL->F(3) : D UINT B 1 [0 0] V 5");
}

constexpr PlcFieldDesc kPair[] = {u(1), u(1, 0, 7)};
constexpr PlcFieldDesc kListOfPairs[] = {u(1), array(1, 0, 8, 2, kPair)};
const PlcMsgEntry kMsgListOfPairs = msg('a', 18, true, kListOfPairs);

TEST(PlcFieldResult, RendersTheNestedPathOfTheFailingField) {
    Bytes wire = {0x42, 5, 0, 0, 1, 1, 2, 2, 3, 9, 4, 4};
    Coded r = dec(kMsgListOfPairs, wire);
    ASSERT_EQ(r.err, E_PLC_ERR_OUT_OF_RANGE);
    EXPECT_EQ(r.res.fieldIdx, 2);
    EXPECT_EQ(r.res.errPos, 9);
    EXPECT_EQ(extText(r.res),
              "E_PLC_ERR_OUT_OF_RANGE : PL->F(2)->A(3)->F(1) : D UINT B 1 [0 7] V 9");
}

// Nesting: top list, then one structure per level.
constexpr PlcFieldDesc kL8[] = {u(1)};
constexpr PlcFieldDesc kL7[] = {structure(1, kL8)};
constexpr PlcFieldDesc kL6[] = {structure(1, kL7)};
constexpr PlcFieldDesc kL5[] = {structure(1, kL6)};
constexpr PlcFieldDesc kL4[] = {structure(1, kL5)};
constexpr PlcFieldDesc kL3[] = {structure(1, kL4)};
constexpr PlcFieldDesc kL2[] = {structure(1, kL3)};
constexpr PlcFieldDesc kL1[] = {structure(1, kL2)};
constexpr PlcFieldDesc kL0[] = {structure(1, kL1)};
const PlcMsgEntry kMsgDepth8 = msg('a', 1, true, kL1);
const PlcMsgEntry kMsgDepth9 = msg('a', 1, true, kL0);
// Arrays and unions open levels of their own.
// Levels: list, array, element list, union, then four (or five) more lists.
constexpr PlcUnionChoice kDeepChoice[] = {choice(1, 1, kL5)};
constexpr PlcFieldDesc kDeepElem[] = {unionOf(1, 1, kDeepChoice)};
constexpr PlcFieldDesc kDeepTop[] = {array(1, 2, kDeepElem)};
const PlcMsgEntry kMsgDeepMixed = msg('a', 2, true, kDeepTop);
constexpr PlcUnionChoice kTooDeepChoice[] = {choice(1, 1, kL4)};
constexpr PlcFieldDesc kTooDeepElem[] = {unionOf(1, 1, kTooDeepChoice)};
constexpr PlcFieldDesc kTooDeepTop[] = {array(1, 2, kTooDeepElem)};
const PlcMsgEntry kMsgTooDeepMixed = msg('a', 2, true, kTooDeepTop);

TEST(PlcFieldResult, EightLevelsOfNestingAreAcceptedNineRefused) {
    Coded ok = enc(kMsgDepth8, {5});
    ASSERT_EQ(ok.err, 0) << ok.res.detail;
    EXPECT_EQ(ok.out, Bytes{5});
    Coded r = enc(kMsgDepth9, {5});
    EXPECT_EQ(r.err, E_PLC_ERR_TOO_MANY_NESTED);
    for (uint8_t b : r.res.path) EXPECT_EQ(b, PLC_PATH_FIELDS << 6);

    ok = enc(kMsgDeepMixed, {1, 7});
    ASSERT_EQ(ok.err, 0) << ok.res.detail;
    EXPECT_EQ(ok.out, (Bytes{1, 7}));
    r = dec(kMsgTooDeepMixed, {1, 7});
    EXPECT_EQ(r.err, E_PLC_ERR_TOO_MANY_NESTED);
    EXPECT_EQ(extText(r.res),
              "E_PLC_ERR_TOO_MANY_NESTED : PL->F(0)->A(0)->F(1)->U(0)->F(0)->F(0)->F(0)->F(0) : "
              "D NEST 9 > 8");
}

// The message's host size bounds the host side: a walk that would take more is refused
// before it reads or writes past the record.
constexpr PlcFieldDesc kFourBytes[] = {u(4)};
const PlcMsgEntry kMsgDeclaredShort = msg('a', 2, true, kFourBytes);
const PlcMsgEntry kMsgDeclaredLong = msg('a', 6, true, kFourBytes);

TEST(PlcFieldResult, HostRecordSizeIsEnforced) {
    Coded r = enc(kMsgDeclaredShort, {1, 2});
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    EXPECT_STREQ(r.res.detail, "E HOST T 4 > S 2");
    r = dec(kMsgDeclaredShort, {1, 2, 3, 4});
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    r = enc(kMsgDeclaredLong, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(r.err, E_PLC_ERR_STRUCT_MISMATCH);
    EXPECT_STREQ(r.res.detail, "E PL T 4 != S 6\n");
}

int32_t echoRoutine(uint32_t, const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen,
                    uint32_t* srcUsed, uint32_t* dstUsed, PlcResult*) {
    const uint32_t n = srcLen < dstLen ? srcLen : dstLen;
    std::memcpy(dst, src, n);
    *srcUsed = *dstUsed = n;
    return 0;
}

TEST(PlcFieldResult, MessageKinds) {
    const PlcMsgEntry empty = {'a', 0, PLC_MSG_KIND_EMPTY << PLC_MSG_KIND_SHIFT, nullptr, nullptr};
    Coded r = enc(empty, {});
    EXPECT_EQ(r.err, 0);
    EXPECT_TRUE(r.out.empty());
    const PlcMsgEntry routine = {'a', 0, PLC_MSG_KIND_ROUTINE << PLC_MSG_KIND_SHIFT, nullptr,
                                 echoRoutine};
    r = run(PLC_DIR_ENC, routine, {1, 2, 3}, 3);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.out, (Bytes{1, 2, 3}));
    for (uint16_t kind : {0, 4, 7}) {
        const PlcMsgEntry bad = {'a', 0, uint16_t(kind << PLC_MSG_KIND_SHIFT), nullptr, nullptr};
        EXPECT_EQ(enc(bad, {}).err, E_PLC_ERR_MSG_KIND);
    }
}

}  // namespace
