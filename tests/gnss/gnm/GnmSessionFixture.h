#pragma once
// GNM alone in the messaging service with its real state tables (so that its handlers move it
// between Idle and Active), its chip traffic set up as GNM_INIT would, and the test in place of
// the chip: what GNM writes into ring 1 is taken out and decoded, and answers are written into
// ring 0 coded as the chip codes them. Code runs on GNM's thread through a configuration read,
// which every state serves.
#include <gtest/gtest.h>
#include <semaphore.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "AgpsFsm.h"
#include "GnmStateTables.h"
#include "TraceCapture.h"
#include "gnm00ConfigApi.h"
#include "gnm00GnmSem.h"
#include "gnm02Instance.h"
#include "gnm04Timers.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm12AidStatus.h"
#include "gnm31UserCfg.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace gnmtest {

using Bytes = std::vector<uint8_t>;

// A frame GNM sent, as the chip decodes it.
struct SentFrame {
    uint8_t mc, mid, seq;
    Bytes record;  // the decoded host record (PLC_HOST_REC_MAX bytes)
    uint16_t u16(size_t at) const { return uint16_t(record[at] | record[at + 1] << 8); }
    uint32_t u32(size_t at) const {
        return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 |
               uint32_t(record[at + 2]) << 16 | uint32_t(record[at + 3]) << 24;
    }
};

inline std::string ExtErr(const PlcResult& res) {
    char text[PLC_EXT_ERR_STR_LEN];
    plc00_15GetExtErrAsString(&res, text);
    return text;
}

// A frame as the chip codes it; the record is padded to the codec's room.
inline Bytes ChipFrame(uint8_t mc, uint8_t mid, uint8_t seq, Bytes record) {
    record.resize(PLC_HOST_REC_MAX, 0);
    const uint8_t hdr[3] = {mc, mid, seq};
    Bytes f(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    EXPECT_EQ(plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, record.data(), f.data(),
                                uint16_t(f.size()), &len, &res),
              E_PLC_NO_ERR)
        << ExtErr(res);
    f.resize(len);
    return f;
}

class GnmSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Spawn(a_GnmIdleState); }
    void TearDown() override { Stop(); }

    void Spawn(const AgpsFsmStateRow* state) {
        m_trace.reset();  // the old capture's end would stop the new one's
        m_trace = std::make_unique<qxtest::TraceCapture>();
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x0F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        tmBufMgt_Init();
        Gnm07_03InitMsgQueue();
        Gnm04_01InitTimers();
        g_AcKMsgSeqNum = 0;
        memset(&g_GnmInstances, 0, sizeof g_GnmInstances);
        memset(&g_RecoveryTimer, 0, sizeof g_RecoveryTimer);
        memset(&g_GnmAidPending, 0, sizeof g_GnmAidPending);
        Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
        Gnm00_01CreateSem2();
        tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Gnm_ReceiveData);
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_MODULE_ID, state, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
        ASSERT_TRUE(m_spawned);
    }
    // Stops GNM (every message posted so far is handled first) and frees what it kept.
    void Stop() {
        if (!m_spawned) return;
        AgpsShutdownAllFsm();
        m_spawned = false;
        tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, nullptr);
        Gnm02_52DeInitializeInstances();
        Gnm07_03InitMsgQueue();
        sem_destroy(&g_GnmSem2);
    }

    // Runs fn on GNM's thread; returns once it has run, after every message posted before.
    static void RunOnGnm(const std::function<void()>& fn) {
        struct Job {
            const std::function<void()>* fn;
            std::promise<void> done;
        };
        static Job* s_Job = nullptr;
        Job job{&fn, {}};
        s_Job = &job;
        auto done = job.done.get_future();
        ASSERT_EQ(Gnm_GetLogConfig(0,
                                   [](uint32_t, uint32_t, const void*) {
                                       (*s_Job->fn)();
                                       s_Job->done.set_value();
                                   }),
                  0u);
        done.wait();
    }
    static void Settle() {
        RunOnGnm([] {});
    }
    // GNM's state once it has handled everything posted so far (a handler releases its caller
    // before the state it returns is taken).
    static const AgpsFsmStateRow* State() {
        Settle();
        const AgpsFsmStateRow* s = nullptr;
        AgpsGetFsmState(GNM_MODULE_ID, &s);
        return s;
    }

    // Every frame GNM has written into ring 1 so far, taken out and decoded.
    static std::vector<SentFrame> Take() {
        uint16_t room = 0;
        tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
        Bytes b(TMBUF_RING_SIZE - room);
        if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
        std::vector<SentFrame> out;
        size_t at = 0;
        while (at + PLC_ZX_HDR_LEN <= b.size()) {
            const size_t len = size_t(b[at + 5]) | size_t(b[at + 6]) << 8;
            const size_t frameLen = len + 9;
            if (at + frameLen > b.size()) break;
            SentFrame f{b[at + 2], b[at + 3], b[at + 4], Bytes(PLC_HOST_REC_MAX)};
            uint16_t pos = 0;
            PlcResult res;
            uint8_t hdr[3];
            EXPECT_EQ(plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, &b[at], uint16_t(frameLen),
                                        f.record.data(), &pos, &res, hdr),
                      E_PLC_NO_ERR);
            out.push_back(f);
            at += frameLen;
        }
        EXPECT_EQ(at, b.size()) << "ring 1 held a partial frame";
        return out;
    }
    // Writes a frame into ring 0 as the chip link does.
    static void FromChip(const Bytes& f) {
        ASSERT_EQ(
            tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, f.data(), uint16_t(f.size())), 0);
    }
    // Once GNM has handled everything posted so far, takes what it sent, answers every start
    // with the result (and every stop as accepted), waits until GNM has handled the answers and
    // returns the frames.
    static std::vector<SentFrame> Chip(uint8_t startResult = 0) {
        Settle();
        std::vector<SentFrame> frames = Take();
        for (const SentFrame& f : frames) {
            if (f.mc != 'N' || (f.mid != 's' && f.mid != 't')) continue;
            const uint8_t result = f.mid == 's' ? startResult : 0;
            FromChip(ChipFrame('N', uint8_t(f.mid - 'a' + 'A'), f.seq,
                               {f.record[0], f.record[1], result, 0}));
        }
        Settle();
        return frames;
    }
    // Chip(), without the assistance-status polls, which are counted in m_polls.
    std::vector<SentFrame> ChipWithoutPolls(uint8_t startResult = 0) {
        std::vector<SentFrame> frames = Chip(startResult);
        const auto poll = [](const SentFrame& f) { return f.mc == 'A' && f.mid == 's'; };
        m_polls += size_t(std::count_if(frames.begin(), frames.end(), poll));
        frames.erase(std::remove_if(frames.begin(), frames.end(), poll), frames.end());
        return frames;
    }
    size_t m_polls = 0;

    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : m_trace->texts(LBS_OSA_TRACE_MOD_GNM)) n += t == text;
        return n;
    }
    std::vector<std::string> Texts() const { return m_trace->texts(LBS_OSA_TRACE_MOD_GNM); }

    std::unique_ptr<qxtest::TraceCapture> m_trace;
    bool m_spawned = false;
};

}  // namespace gnmtest
