// Frames from the chip through ring 0 into GNM: each class reaches its handler, the test classes
// go on undecoded, and frames that cannot be read or decoded are dropped without shifting the
// frames after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GnmTestModule.h"
#include "PorticoMem.h"
#include "TraceCapture.h"
#include "gnm06TestMode.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

using gnmtest::GnmTestModule;
using Bytes = std::vector<uint8_t>;

// A frame as the chip codes it.
Bytes ChipFrame(uint8_t mc, uint8_t mid, uint8_t seq, const Bytes& record) {
    Bytes rec = record;
    rec.resize(PLC_HOST_REC_MAX, 0);
    const uint8_t hdr[3] = {mc, mid, seq};
    Bytes f(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    EXPECT_EQ(plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, rec.data(), f.data(), uint16_t(f.size()),
                                &len, &res),
              E_PLC_NO_ERR)
        << mc << mid;
    f.resize(len);
    return f;
}

Bytes Raw(uint8_t mc, uint8_t mid, uint8_t seq, const Bytes& payload) {
    Bytes f(payload.size() + 9, '\n');
    const uint8_t head[7] = {
        'z', 'x', mc, mid, seq, uint8_t(payload.size()), uint8_t(payload.size() >> 8)};
    for (size_t i = 0; i < 7; ++i) f[i] = head[i];
    f[7] = uint8_t(mc + mid + seq + f[5] + f[6]);
    for (size_t i = 0; i < payload.size(); ++i) f[8 + i] = payload[i];
    return f;
}

class GnmRxDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        tmBufMgt_Init();
        m_gnm = std::make_unique<GnmTestModule>(a_GnmIdleState);
        ASSERT_TRUE(m_gnm->spawned());
        m_gnm->initTraffic();
    }
    void TearDown() override {
        portico_SetCallocFailHook(nullptr, nullptr);
        m_gnm.reset();
    }
    // Writes the frame into ring 0 as the chip link does; with settle, returns once GNM has
    // handled everything posted so far.
    void FromChip(const Bytes& f, uint8_t source = TMBUF_SRC_HAL, bool settle = true) {
        ASSERT_EQ(tmBufMgt_WriteData(source, TMBUF_CHIP_TO_GNM, f.data(), uint16_t(f.size())), 0);
        if (settle) m_gnm->run([] {});
    }
    std::vector<std::string> Texts() const { return m_trace.texts(LBS_OSA_TRACE_MOD_GNM); }
    uint16_t Ring0Fill() const {
        uint16_t room = 0;
        tmBufMgt_GetBufAvSpace(TMBUF_CHIP_TO_GNM, &room);
        return uint16_t(TMBUF_RING_SIZE - room);
    }

    qxtest::TraceCapture m_trace;
    std::unique_ptr<GnmTestModule> m_gnm;
};

// Frames that reach the test client, in order.
struct TestClientFrames {
    static std::vector<Bytes>& Frames() {
        static std::vector<Bytes> f;
        return f;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static void Take(uint32_t kind, const uint8_t* data, uint16_t length) {
        std::lock_guard<std::mutex> lock(Mutex());
        if (kind == GNM_TM_KIND_FRAME) Frames().push_back(Bytes(data, data + length));
    }
    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Frames().clear();
    }
    static std::vector<Bytes> Get() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Frames();
    }
};

TEST_F(GnmRxDataTest, EachFrameReachesTheHandlerOfItsClass) {
    struct Case {
        const char* what;
        Bytes frame;
        std::vector<std::string> lines;  // after "HAL-->GNM : GNM_RX_DATA_IND"
    };
    const Case cases[] = {
        {"class A",
         ChipFrame('A', 'F', 5, {'H', 1}),
         {"GNC-->GNM : zxAF(5)", "Gnm22_12HandleCCHwResp : GNC Freq Aid Resp Type H Status 1",
          "Gnm22_12HandleCCHwResp : Not expecting GNC resp in state <0>"}},
        // Configuration replies are taken without further action.
        {"class C", ChipFrame('C', 'S', 130, {1}), {"GNC-->GNM : zxCS(130)"}},
        {"class D", ChipFrame('D', 'D', 131, {' '}), {"GNC-->GNM : zxDD(131)"}},
        {"class F",
         ChipFrame('F', 'S', 132, {1, 0}),
         {"GNC-->GNM : zxFS(132)", "Gnm05_36 :Session Id = 1,v_StopCode = 0 ",
          "Gnm02_31: Instance Not Found for the InstnID:1",
          "Gnm05_35 : Provided session id is not valid "}},
        {"class N, an answer",
         ChipFrame('N', 'S', 7, {1, 0}),
         {"GNC-->GNM : zxNS(7)", "Gnm07_09 : Ack Received for N S - 7",
          "Gnm05_54: Pos request Response for Session 1",
          "Gnm02_31: Instance Not Found for the InstnID:1", "Gnm05_54: Pos request Accepted"}},
        {"class P, an answer",
         ChipFrame('P', 'T', 8, {}),
         {"GNC-->GNM : zxPT(8)", "Gnm07_09 : Ack Received for P T - 8"}},
        {"class X",
         ChipFrame('X', 'T', 133, {' '}),
         {"GNC-->GNM : zxXT(133)", "Gnm08_79 : HW version Unknown"}},
        {"class E, decoded but not served",
         ChipFrame('E', 'G', 134, {0, 'G'}),
         {"GNC-->GNM : zxEG(134)", "Gnm08_80 : Unsupported message received"}},
        {"class M, decoded but not served",
         ChipFrame('M', 'm', 135, {}),
         {"GNC-->GNM : zxMm(135)", "Gnm08_80 : Unsupported message received"}},
        // The test classes go undecoded to the test client (checked below).
        {"test class T", Raw('T', 'x', 1, {0xFF, 0xFE}), {}},
        {"test class V", Raw('V', 'N', 1, {}), {}},
        {"test class O", Raw('O', 'q', 1, {1, 2, 3}), {}},
        {"no Zx frame", {'h', 'e', 'l', 'l', 'o'}, {"Gnm08_81 : Unsupported message received"}},
        {"one byte", {'z'}, {"Gnm08_81 : Unsupported message received"}},
    };
    Gnm_TMRegisterCb(&TestClientFrames::Take);
    TestClientFrames::Clear();
    std::vector<Bytes> testFrames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace.clear();
        FromChip(c.frame);
        std::vector<std::string> expect{"HAL-->GNM : GNM_RX_DATA_IND"};
        expect.insert(expect.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Texts(), expect);
        EXPECT_EQ(Ring0Fill(), 0u);
        if (c.frame.size() > 2 && strchr("TVO", c.frame[2]) != nullptr)
            testFrames.push_back(c.frame);
    }
    EXPECT_EQ(TestClientFrames::Get(), testFrames);
}

TEST_F(GnmRxDataTest, FrameTheCodecRefusesIsTracedAndDropped) {
    Bytes f = ChipFrame('N', 'S', 7, {1, 0});
    f[f.size() - 2] ^= 0x01;  // payload sum
    FromChip(f);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].rfind("Error decoding MC N MID S  Error E_PLC_ERR_PAYLOAD_CS", 0), 0u)
        << texts[1];
    char head[80];
    snprintf(head, sizeof head, "Error decoding Msg Header 7A 78 4E 53 7 %X %X %X", f[5], f[6],
             f[7]);
    EXPECT_EQ(texts[2], head);
    // A short frame: the header line shows zeros for the bytes it does not have.
    m_trace.clear();
    FromChip({'z', 'x', 'N'});
    EXPECT_EQ(Texts().back(), "Error decoding Msg Header 7A 78 4E 0 0 0 0 0");
}

// Fails the allocations of one function at the given calls (counted from 1).
struct FailPlan {
    std::mutex mutex;
    std::map<std::string, std::vector<int>> failAt;
    std::map<std::string, int> calls;
};

bool FailHook(void* context, const char* function) {
    FailPlan* plan = static_cast<FailPlan*>(context);
    std::lock_guard<std::mutex> lock(plan->mutex);
    auto it = plan->failAt.find(function);
    if (it == plan->failAt.end()) return false;
    const int n = ++plan->calls[function];
    for (int at : it->second)
        if (at == n) return true;
    return false;
}

TEST_F(GnmRxDataTest, FramesAfterFailedAllocationsAndAStrangeSourceStillDecode) {
    LbsOsaTrace_UpdateFlwConfig(1);
    FailPlan plan;
    plan.failAt["Gnm_ReceiveData"] = {2, 3};    // frames 2 and 3 are never posted
    plan.failAt["Gnm08_02HandleRxData"] = {3};  // the read buffer of frame 5
    portico_SetCallocFailHook(FailHook, &plan);
    for (uint8_t seq = 1; seq <= 8; ++seq) {
        // Frame 7 comes from a source other than the chip link.
        FromChip(ChipFrame('N', 'S', seq, {seq, 0}), seq == 7 ? TMBUF_SRC_GNM : TMBUF_SRC_HAL,
                 false);
    }
    m_gnm->run([] {});
    portico_SetCallocFailHook(nullptr, nullptr);
    std::vector<std::string> decoded;
    for (const std::string& t : Texts())
        if (t.rfind("GNC-->GNM : ", 0) == 0) decoded.push_back(t);
    EXPECT_EQ(decoded, (std::vector<std::string>{"GNC-->GNM : zxNS(1)", "GNC-->GNM : zxNS(4)",
                                                 "GNC-->GNM : zxNS(6)", "GNC-->GNM : zxNS(8)"}));
    EXPECT_EQ(Ring0Fill(), 0u);
    const auto texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-Gnm_ReceiveData Err2"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input Err - Invalid source 0"), 1);
}

}  // namespace
